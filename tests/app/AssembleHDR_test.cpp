// The exposure-sequence dialogs driven as a user would: Create/Assemble HDR,
// loading photographs, the step buttons, the cell editor, the channel radios,
// Calculate, Change curve and Generate into a new document, and dialog 159.
#include <QApplication>
#include <QImage>
#include <QTreeWidget>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/AppFixture.h"
#include "tests/app/SaveOnClose.h"
#include "tests/app/TextFit.h"
#include "tests/hdr/SyntheticBracket.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "app/ResponseChoice.h"
#include "app/ResponseCurves.h"
#include "app/SequenceDlg.h"
#include "image/GammaTable.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/DialogDriver.h"
#include "platform/Document.h"

namespace {

constexpr int kDlg = IDD_ASSEMBLE_HDR, kList = IDC_ASSEMBLE_HDR_LIST, kEditor = IDC_ASSEMBLE_HDR_CELL_EDITOR,
              kLoad = IDC_ASSEMBLE_HDR_LOAD, kRemove = IDC_ASSEMBLE_HDR_REMOVE,
              kAll = IDC_ASSEMBLE_HDR_CHANNEL_ALL, kRed = IDC_ASSEMBLE_HDR_CHANNEL_R,
              kStep1 = IDC_ASSEMBLE_HDR_STEP1, kStep2 = IDC_ASSEMBLE_HDR_STEP2,
              kCustom = IDC_ASSEMBLE_HDR_STEP_CUSTOM, kCalculate = IDC_ASSEMBLE_HDR_CALCULATE,
              kCurve = IDC_ASSEMBLE_HDR_CHANGE_CURVE, kLabel = IDC_ASSEMBLE_HDR_CURVE_LABEL,
              kLower = IDC_ASSEMBLE_HDR_LOWER_LIMIT, kUpper = IDC_ASSEMBLE_HDR_UPPER_LIMIT;

using synthetic::MakePhoto;
using synthetic::Rgb;

std::string WriteGrey(const std::string& name, unsigned char value, int width = 6, int height = 4) {
  auto photo = MakePhoto(width, height, [value](int, int) { return Rgb{value, value, value}; });
  const std::string path = testsupport::TempPath(name);
  EXPECT_TRUE(photo->WritePPM(path.c_str()));
  return path;
}

std::vector<std::string> Cells(CListCtrl& list, int row, int first, int last) {
  std::vector<std::string> out;
  for (int c = first; c <= last; ++c) out.push_back(list.GetItemText(row, c));
  return out;
}

std::vector<std::string> Names(CListCtrl& list) {
  std::vector<std::string> out;
  for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.GetItemText(r, 0));
  return out;
}

int g_waitDepthSeen = -1;
void RecordWaitDepth(const std::string&) { g_waitDepthSeen = theApp.WaitCursorDepth(); }

class AssembleHDRTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_responseCurveChoice = ResponseCurveChoice();
    ASSERT_TRUE(Start());
  }
  // Loads paths through the load button; the file dialog answers with them.
  static void Load(DialogDriver& d, const std::vector<std::string>& paths) {
    modal::ExpectFileDialog(paths);
    ASSERT_TRUE(d.Click(kLoad));
  }
};

using V = std::vector<std::string>;

TEST_F(AssembleHDRTest, LoadsDarkestFirstWithTheWaitCursorAndTheOneStopPreset) {
  const V paths = {WriteGrey("mid.ppm", 120), WriteGrey("dark.ppm", 30), WriteGrey("bright.ppm", 200)};
  CSequenceDlg::AddImageFileObserver = &RecordWaitDepth;
  g_waitDepthSeen = -1;
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    auto& dlg = d.As<CAssembleHDRDlg>();
    EXPECT_EQ(d.Title(), "组合HDR图像LDR序列");
    EXPECT_EQ(d.Text(kLabel), "伽玛 2.2");
    EXPECT_EQ(d.Text(kLower), "0.05");
    EXPECT_EQ(d.Text(kUpper), "0.80");
    EXPECT_TRUE(d.IsChecked(kAll));
    EXPECT_FALSE(d.IsVisible(kEditor));
    ASSERT_EQ(dlg.m_list.GetColumnCount(), 7);
    EXPECT_EQ(dlg.m_list.GetColumnText(1), "实际.尺度");
    EXPECT_EQ(dlg.m_list.GetColumnText(6), "Notes");
    EXPECT_EQ(dlg.m_list.GetColumnWidth(6), 300);
    Load(d, paths);
    EXPECT_EQ(Names(dlg.m_list), (V{"dark.ppm", "mid.ppm", "bright.ppm"}));
    EXPECT_EQ(g_waitDepthSeen, 1);
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
    // Each row refers to its record.
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(dlg.m_list.GetItemData(r), reinterpret_cast<uintptr_t>(&dlg.Sequence().Row(r)));
    ASSERT_TRUE(d.Click(kStep1));
    EXPECT_EQ(Cells(dlg.m_list, 0, 1, 4), (V{"1.0000", "1.0000", "0.0000", "0.0000"}));
    EXPECT_EQ(Cells(dlg.m_list, 1, 1, 4), (V{"2.0000", "2.0000", "1.0000", "1.0000"}));
    EXPECT_EQ(Cells(dlg.m_list, 2, 1, 4), (V{"2.0000", "4.0000", "1.0000", "2.0000"}));
    EXPECT_EQ(dlg.m_list.GetItemText(0, 5), "30.00");
    // A later load sorts with the rows there.
    Load(d, {WriteGrey("darker.ppm", 10)});
    EXPECT_EQ(Names(dlg.m_list), (V{"darker.ppm", "dark.ppm", "mid.ppm", "bright.ppm"}));
    // What the user sees, with the editor open over a cell.
    d.ClickCell(kList, 1, 2);
    const QImage shot = d.Screenshot();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(std::string(LUMIVEX_BINARY_DIR) + "/assemble-hdr-dialog.png"));
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  CSequenceDlg::AddImageFileObserver = nullptr;
  ASSERT_EQ(modal::FileDialogs().size(), 2u);
  const modal::FileDialogRecord& asked = modal::FileDialogs()[0];
  EXPECT_EQ(asked.defaultExtension, "bmp");
  EXPECT_TRUE(asked.flags & OFN_ALLOWMULTISELECT);
  EXPECT_EQ(asked.filter.substr(0, std::string("低动态范围图像").size()), "低动态范围图像");
  EXPECT_TRUE(Docs().empty());  // Escape leaves nothing behind
}

TEST_F(AssembleHDRTest, CellEditsPresetsAndChannels) {
  const V paths = {WriteGrey("e0.ppm", 20), WriteGrey("e1.ppm", 40), WriteGrey("e2.ppm", 60),
                   WriteGrey("e3.ppm", 80)};
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    auto& dlg = d.As<CAssembleHDRDlg>();
    Load(d, paths);
    d.Click(kStep1);  // 1, 2, 4, 8
    // Column 3 of row 2 to 2 stops over the row above (2): 8, which row 3 now equals.
    ASSERT_TRUE(d.ClickCell(kList, 2, 3));
    ASSERT_TRUE(d.IsVisible(kEditor));
    EXPECT_EQ(d.Text(kEditor), "1.0000");
    d.Type(kEditor, "2");
    d.PressKey(kEditor, VK_RETURN);  // commits and moves down
    EXPECT_EQ(Cells(dlg.m_list, 2, 1, 4), (V{"4.0000", "8.0000", "2.0000", "3.0000"}));
    EXPECT_EQ(Cells(dlg.m_list, 3, 1, 4), (V{"1.0000", "8.0000", "0.0000", "3.0000"}));
    ASSERT_TRUE(d.IsVisible(kEditor));
    EXPECT_EQ(dlg.m_editRow, 3);
    // Enter on the last row commits and closes the editor.
    d.Type(kEditor, "0.5");
    d.PressKey(kEditor, VK_RETURN);
    EXPECT_FALSE(d.IsVisible(kEditor));
    EXPECT_EQ(dlg.m_list.GetItemText(3, 2), "11.3137");  // the same column: 2^0.5 × 8
    // The name column takes no editor; the notes neither.
    d.ClickCell(kList, 1, 0);
    EXPECT_FALSE(d.IsVisible(kEditor));
    d.ClickCell(kList, 1, 6);
    EXPECT_FALSE(d.IsVisible(kEditor));
    // A key edit re-sorts at once: e0 moves to the bottom.
    d.ClickCell(kList, 0, 5);
    d.Type(kEditor, "99");
    d.Click(kAll);  // the focus leaves the editor: commit
    EXPECT_EQ(Names(dlg.m_list), (V{"e1.ppm", "e2.ppm", "e3.ppm", "e0.ppm"}));

    // Presets on the red channel leave the common scales alone.
    d.Click(kRed);
    EXPECT_EQ(Cells(dlg.m_list, 1, 2, 2), (V{"1.0000"}));  // red scales are still 1
    d.Click(kStep2);  // factor 4
    EXPECT_EQ(Cells(dlg.m_list, 2, 2, 2), (V{"16.0000"}));
    for (int r = 0; r < 4; ++r) {
      const SequenceImage& row = dlg.Sequence().Row(r);
      EXPECT_EQ(row.scaleGreen, 1.0f);
      EXPECT_EQ(row.scaleBlue, 1.0f);
    }
    d.Click(kAll);
    EXPECT_EQ(Cells(dlg.m_list, 0, 2, 2), (V{"2.0000"}));  // e1's common scale from the preset

    // The custom step asks for stops.
    modal::ExpectDialog(IDD_GET_NUMBER, [](DialogDriver& p) {
      EXPECT_EQ(p.Title(), "自定义图像序列比例因子");
      EXPECT_EQ(p.Text(IDC_GET_NUMBER_LABEL), "光圈差异");
      p.Type(IDC_GET_NUMBER_VALUE, "1.5");
      p.Click(IDOK);
    });
    d.Click(kCustom);
    EXPECT_EQ(dlg.m_list.GetItemText(3, 3), "1.5000");
    modal::ExpectDialog(IDD_GET_NUMBER, [](DialogDriver& p) { p.Click(IDCANCEL); });
    d.Click(kCustom);
    EXPECT_EQ(dlg.m_list.GetItemText(3, 3), "1.5000");

    // Removing row 0 makes the former row 1 relative to 1.
    d.ClickCell(kList, 0, 0);
    d.Click(kRemove);
    EXPECT_EQ(Names(dlg.m_list), (V{"e2.ppm", "e3.ppm", "e0.ppm"}));
    EXPECT_EQ(dlg.m_list.GetItemText(0, 1), dlg.m_list.GetItemText(0, 2));
    EXPECT_EQ(dlg.Sequence().RowCount(), 3);
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
}

TEST_F(AssembleHDRTest, RefusedFilesGetAMessageAndNoRow) {
  const std::string broken = testsupport::TempPath("broken.jpg");
  ASSERT_TRUE(testsupport::WriteFileText(broken, "not a jpeg"));
  const std::string unknown = testsupport::TempPath("photo.png");
  ASSERT_TRUE(testsupport::WriteFileText(unknown, "x"));
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    auto& dlg = d.As<CAssembleHDRDlg>();
    modal::ExpectFileDialog({broken, WriteGrey("good.ppm", 50), unknown});
    modal::ExpectMessageBox(IDOK);
    modal::ExpectMessageBox(IDOK);
    ASSERT_TRUE(d.Click(kLoad));
    EXPECT_EQ(Names(dlg.m_list), (V{"good.ppm"}));
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[0].caption, broken);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "无法读取图片文件");
  EXPECT_EQ(modal::MessageBoxes()[1].caption, unknown);
  EXPECT_EQ(modal::MessageBoxes()[1].text, "未知文件类型");
}

TEST_F(AssembleHDRTest, CalculateOnIdenticalImages) {
  const V paths = {WriteGrey("same1.ppm", 128), WriteGrey("same2.ppm", 128)};
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    auto& dlg = d.As<CAssembleHDRDlg>();
    Load(d, paths);
    d.Click(kStep2);
    ASSERT_TRUE(d.Click(kCalculate));
    EXPECT_EQ(Cells(dlg.m_list, 1, 1, 2), (V{"1.0000", "1.0000"}));
    EXPECT_EQ(dlg.m_list.GetItemText(1, 6), "Overlap 100.00%; 错误 1.00");
    EXPECT_EQ(dlg.m_list.GetItemText(0, 6), "");
    // Limits that exclude every pixel: ratio 0, shown as such.
    d.Type(kLower, "0.9");
    d.Click(kCalculate);
    EXPECT_EQ(dlg.m_list.GetItemText(1, 2), "0.0000");
    EXPECT_EQ(dlg.m_list.GetItemText(1, 6), "Overlap 0.00%; 错误 1.00");
    // Generate refuses the 0 before any document exists; the dialog stays open.
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    EXPECT_TRUE(Docs().empty());
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Error");
  EXPECT_NE(modal::MessageBoxes()[0].text.find("第 2 行 (same2.ppm)"), std::string::npos)
      << modal::MessageBoxes()[0].text;
}

TEST_F(AssembleHDRTest, GenerateRefusesAnEmptyTable) {
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    d.Click(kCalculate);  // nothing to measure
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  EXPECT_TRUE(Docs().empty());
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
}

// The table draws grid lines; every glyph of a row stays visible above its
// line: "br_0.jpg" must not read "br 0.jpg", nor lose the tails of j and p.
TEST_F(AssembleHDRTest, RowsShowUnderscoresAndDescendersAboveTheirGridLines) {
  auto photo = MakePhoto(6, 4, [](int, int) { return Rgb{40, 40, 40}; });
  const std::string jpeg = testsupport::TempPath("br_0.jpg");
  ASSERT_TRUE(photo->WriteJPEG(jpeg.c_str()));
  const V paths = {jpeg, WriteGrey("gyp_jq.ppm", 90), WriteGrey("曝光_图像.ppm", 160)};
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    Load(d, paths);
    QWidget* window = d.Dialog().GetWidget();
    auto* list = window->findChild<QTreeWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    window->show();
    QApplication::processEvents();
    // No row selected, so every row is dark text on a light ground.
    CListCtrl& rows = d.As<CAssembleHDRDlg>().m_list;
    for (int row = 0; row < 3; ++row) rows.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    QApplication::processEvents();
    EXPECT_EQ(Names(rows), (V{"br_0.jpg", "gyp_jq.ppm", "曝光_图像.ppm"}));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(WhyCellNotWhole(list, row, 0), "");
    window->hide();
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
}

TEST_F(AssembleHDRTest, GenerateOfASyntheticBracketIsTheMergeInANewDocument) {
  synthetic::Response gamma[3];
  synthetic::PowerLaws(2.2, 2.2, 2.2, gamma);
  synthetic::Bracket bracket = synthetic::MakeBracket(40, 30, 4, gamma, 0.0);
  V paths;
  for (int k = 3; k >= 0; --k) {
    paths.push_back(testsupport::TempPath("bracket" + std::to_string(k) + ".ppm"));
    ASSERT_TRUE(bracket.photos[size_t(k)]->WritePPM(paths.back().c_str()));
  }
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    Load(d, paths);
    d.Click(kStep2);  // common scales 1, 4, 16, 64: wrong, and unused below
    // With a single channel selected Generate uses every row's red, green and blue scales.
    d.Click(kRed);
    d.Click(kStep1);
    d.Click(IDC_ASSEMBLE_HDR_CHANNEL_G);
    d.Click(kStep1);
    d.Click(IDC_ASSEMBLE_HDR_CHANNEL_B);
    d.Click(kStep1);
    d.Click(IDOK);
    EXPECT_TRUE(d.Ended());
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  ASSERT_EQ(Docs().size(), 1u);
  CHDRDoc* doc = Docs()[0];
  EXPECT_EQ(doc->GetTitle(), "生成HDR图像");
  EXPECT_EQ(doc->GetPathName(), "");
  EXPECT_TRUE(doc->IsModified()) << "the merge exists nowhere else";
  EXPECT_EQ(WindowCount(), 1);

  float curve[256];
  BuildGammaTable(2.2f, curve);
  const std::vector<MergeExposure> e = bracket.Exposures();
  FloatImage expected;
  ASSERT_EQ(AssembleHDR(e.data(), 4, curve, curve, curve, expected), HdrMergeResult::Success);
  const FloatImage& got = *doc->m_image;
  ASSERT_EQ(got.width, 40);
  ASSERT_EQ(got.height, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(got.rows[y][x].r, expected.rows[y][x].r) << x << "," << y;
      ASSERT_EQ(got.rows[y][x].b, expected.rows[y][x].b) << x << "," << y;
    }
  EXPECT_EQ(saveonclose::CloseAnswerYesAndSave(doc, "generate-save"), "生成HDR图像.hdr");
  EXPECT_TRUE(Docs().empty());
}

TEST_F(AssembleHDRTest, SizeMismatchLeavesTheEmptyDocumentAsTheMergeReports) {
  const V paths = {WriteGrey("small.ppm", 40, 4, 4), WriteGrey("large.ppm", 90, 5, 4)};
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    Load(d, paths);
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_TRUE(d.Ended());
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "图片大小不匹配！");
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Error");
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_TRUE(Docs()[0]->m_image->IsEmpty());
  // Nothing to lose: closing the empty window asks nothing.
  EXPECT_FALSE(Docs()[0]->IsModified());
}

TEST_F(AssembleHDRTest, ChangeCurveShowsTheGammaAndCopiesTheCurves) {
  // Channel c of byte b reads (c + 1) · (b + 0.5) / 1000; the file holds natural logarithms.
  std::string text = "C = [\n";
  for (int b = 0; b < 256; ++b) {
    char line[128];
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", std::log((b + 0.5) / 1000.0),
                  std::log(2 * (b + 0.5) / 1000.0), std::log(3 * (b + 0.5) / 1000.0));
    text += line;
  }
  text += "];\n";
  const std::string curve = testsupport::TempPath("linear-curve.m");
  ASSERT_TRUE(testsupport::WriteFileText(curve, text));
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    auto& dlg = d.As<CAssembleHDRDlg>();
    g_responseCurveChoice.applyToAll = true;
    modal::ExpectDialog(IDD_RESPONSE_CURVE, [](DialogDriver& c) {
      EXPECT_EQ(c.Title(), "相机响应曲线");
      c.Type(IDC_RESPONSE_CURVE_GAMMA, "1.0");
      c.Click(IDOK);
    });
    d.Click(kCurve);
    EXPECT_FALSE(g_responseCurveChoice.applyToAll);
    EXPECT_EQ(d.Text(kLabel), "伽玛 1.00");
    EXPECT_NEAR(dlg.m_curves[1][128], 128 / 255.0, 1e-6);
    // Cancelled: the gamma and curves come back as they were before the opening.
    modal::ExpectDialog(IDD_RESPONSE_CURVE, [](DialogDriver& c) {
      c.Type(IDC_RESPONSE_CURVE_GAMMA, "3.0");
      c.Click(IDCANCEL);
    });
    d.Click(kCurve);
    EXPECT_EQ(d.Text(kLabel), "伽玛 1.00");
    EXPECT_NEAR(dlg.m_curves[2][64], 64 / 255.0, 1e-6);
    // A curve file chosen on its page: the label names it and the merge uses its curves.
    modal::ExpectDialog(IDD_RESPONSE_CURVE, [&](DialogDriver& c) {
      ASSERT_TRUE(c.SelectTab(IDC_RESPONSE_CURVE_TAB, 1));
      c.Click(IDC_RESPONSE_CURVE_RENORMALISE);  // no renormalising: the file's own values
      modal::ExpectFileDialog({curve});
      ASSERT_TRUE(c.Click(IDC_RESPONSE_CURVE_BROWSE));
      c.Click(IDOK);
    });
    d.Click(kCurve);
    EXPECT_EQ(d.Text(kLabel), "伽玛曲线:\nlinear-curve.m");
    EXPECT_EQ(dlg.m_curveFileName, "linear-curve.m");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(dlg.m_curves[c][200], (c + 1) * 200.5 / 1000.0, 1e-5) << c;
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
}

TEST_F(AssembleHDRTest, CalibrationSequenceDialogSteps) {
  const V paths = {WriteGrey("c1.ppm", 30), WriteGrey("c0.ppm", 10), WriteGrey("c2.ppm", 90)};
  CCalibSequenceDlg dlg;
  modal::ExpectDialog(IDD_CALIB_SEQUENCE, [&](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "选择标定图像序列");
    EXPECT_EQ(dlg.m_list.GetColumnCount(), 6);
    Load(d, paths);
    EXPECT_EQ(Names(dlg.m_list), (V{"c0.ppm", "c1.ppm", "c2.ppm"}));
    d.Click(IDC_CALIB_SEQUENCE_STEP2);  // half a stop
    EXPECT_EQ(Cells(dlg.m_list, 2, 3, 4), (V{"0.5000", "1.0000"}));
    d.Click(IDC_CALIB_SEQUENCE_STEP3);
    EXPECT_EQ(dlg.m_list.GetItemText(1, 3), "0.3333");
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.Sequence().RowCount(), 3);
  EXPECT_NEAR(dlg.Sequence().Row(2).scaleCommon, std::pow(2.0, 2 * 0.33333333333), 1e-5);
}

}  // namespace

// ---- tried as a new user would: a bracket of a known scene, assembled through
// the dialogs, saved as Radiance, and scored against the scene next to OpenCV.

constexpr int kSceneWidth = 240, kSceneHeight = 160, kExposures = 7;

// Smooth light over about nine stops, a little different in each channel, so
// that each exposure sees part of it well and the brightest clips.
double SceneLight(int x, int y, int c) {
  const double u = x / double(kSceneWidth - 1), v = y / double(kSceneHeight - 1);
  const double f = 0.55 * u + 0.45 * (0.5 + 0.5 * std::sin(6.0 * v + 2.0 * u) * std::cos(5.0 * u));
  const double tint[3] = {1.0, 0.85, 0.7};
  return tint[c] * std::exp2(-9.0 + 8.8 * f);
}

// Exposure k (light × 2^k, clipped at 1) as a PPM: 8-bit through gamma 2.2,
// or 16-bit linear for ImageMagick to encode.
std::string WriteExposure(const std::string& name, int k, bool sixteenBit) {
  std::string text = "P6\n" + std::to_string(kSceneWidth) + " " + std::to_string(kSceneHeight) + "\n" +
                     (sixteenBit ? "65535\n" : "255\n");
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (int y = 0; y < kSceneHeight; ++y)
    for (int x = 0; x < kSceneWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const double exposed = std::min(1.0, SceneLight(x, y, c) * std::exp2(k));
        if (sixteenBit) {
          const long v = std::lround(65535 * exposed);
          bytes.push_back(uint8_t(v >> 8));
          bytes.push_back(uint8_t(v & 255));
        } else {
          bytes.push_back(uint8_t(std::lround(255 * std::pow(exposed, 1 / 2.2))));
        }
      }
  const std::string path = testsupport::TempPath(name);
  EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
  return path;
}

std::string WriteScene() {
  std::vector<float> light;
  for (int y = 0; y < kSceneHeight; ++y)
    for (int x = 0; x < kSceneWidth; ++x)
      for (int c = 0; c < 3; ++c) light.push_back(float(SceneLight(x, y, c)));
  std::vector<uint8_t> bytes(light.size() * 4);
  std::memcpy(bytes.data(), light.data(), bytes.size());
  const std::string path = testsupport::TempPath("scene.f32");
  EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
  return path;
}

class AssembleHDRNewUserTest : public AssembleHDRTest {
 protected:
  // Load (in a shuffled order), Calculate, Generate, then File/Save As Radiance.
  // ratios: each row's measured step over the row above.
  void AssembleAndSave(const V& paths, const std::string& out, std::vector<double>* ratios) {
    V shuffled = paths;
    std::reverse(shuffled.begin(), shuffled.end());
    std::swap(shuffled[1], shuffled[4]);
    modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
      Load(d, shuffled);
      ASSERT_TRUE(d.Click(kCalculate));
      const ExposureSequence& s = d.As<CAssembleHDRDlg>().Sequence();
      for (int r = 0; r < s.RowCount(); ++r) {
        EXPECT_EQ(s.Row(r).path, paths[size_t(r)]);
        if (r > 0) ratios->push_back(double(s.Scale(r)) / double(s.Scale(r - 1)));
      }
      d.Click(IDOK);
    });
    ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
    ASSERT_EQ(Docs().size(), 1u);
    std::remove(out.c_str());
    modal::ExpectDialog(IDD_SAVE_FORMAT, [](DialogDriver& d) { d.Click(IDC_SAVE_FORMAT_RADIANCE); });
    modal::ExpectFileDialog({out});
    ASSERT_TRUE(Frame()->RunCommand(ID_FILE_SAVE_AS));
    ASSERT_TRUE(testsupport::FileExists(out));
  }

  // The oracle's lines: name -> median, p95, max.
  std::string Score(const std::string& result, const V& exposures) {
    std::string command = "/usr/bin/python3 " + testsupport::ShellQuote(std::string(LUMIVEX_SOURCE_DIR) +
                                                                        "/tests/app/assembly_oracle.py") +
                          " " + testsupport::ShellQuote(WriteScene()) + " " + std::to_string(kSceneWidth) +
                          " " + std::to_string(kSceneHeight) + " " + testsupport::ShellQuote(result);
    for (int k = 0; k < int(exposures.size()); ++k)
      command += " " + std::to_string(std::exp2(k)) + " " + testsupport::ShellQuote(exposures[size_t(k)]);
    std::string output;
    EXPECT_EQ(testsupport::RunCommand(command, &output), 0) << output;
    return output;
  }
  static double Figure(const std::string& output, const std::string& name, const std::string& what) {
    const size_t line = output.find(name + " ");
    if (line == std::string::npos) return -1;
    const size_t at = output.find(what + " ", line);
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + what.size() + 1);
  }
};

TEST_F(AssembleHDRNewUserTest, GammaPpmBracketMatchesTheScene) {
  REQUIRE_TOOL("python3");
  V paths;
  for (int k = 0; k < kExposures; ++k) paths.push_back(WriteExposure("scene" + std::to_string(k) + ".ppm", k, false));
  std::vector<double> ratios;
  const std::string out = testsupport::TempPath("assembled-ppm.hdr");
  AssembleAndSave(paths, out, &ratios);
  ASSERT_EQ(ratios.size(), size_t(kExposures - 1));
  for (size_t i = 0; i < ratios.size(); ++i) {
    EXPECT_NEAR(ratios[i], 2.0, 0.02) << "step " << i + 1;
    std::printf("PPM step %zu: measured ratio %.5f (true 2)\n", i + 1, ratios[i]);
  }
  const std::string output = Score(out, paths);
  std::printf("PPM |log2 error|:\n%s", output.c_str());
  // Byte rounding of a gamma-2.2 file and the RGBE mantissa: well under 1%.
  EXPECT_GE(Figure(output, "lumivex", "median"), 0.0);
  EXPECT_LT(Figure(output, "lumivex", "median"), 0.01);
  EXPECT_LT(Figure(output, "lumivex", "p95"), 0.02);
}

// ImageMagick encodes the linear exposures with the sRGB curve, which the
// assembly's gamma 2.2 only approximates: reported, not judged.
TEST_F(AssembleHDRNewUserTest, SrgbJpegBracketIsReported) {
  REQUIRE_TOOL("convert-im6.q16");
  V paths;
  for (int k = 0; k < kExposures; ++k) {
    const std::string linear = WriteExposure("linear" + std::to_string(k) + ".ppm", k, true);
    paths.push_back(testsupport::TempPath("scene" + std::to_string(k) + ".jpg"));
    ASSERT_EQ(testsupport::RunCommand("convert-im6.q16 " + testsupport::ShellQuote(linear) +
                                      " -set colorspace RGB -colorspace sRGB -quality 95 " +
                                      testsupport::ShellQuote(paths.back())),
              0);
  }
  std::vector<double> ratios;
  const std::string out = testsupport::TempPath("assembled-jpg.hdr");
  AssembleAndSave(paths, out, &ratios);
  for (size_t i = 0; i < ratios.size(); ++i)
    std::printf("JPEG step %zu: measured ratio %.5f (true 2)\n", i + 1, ratios[i]);
  const std::string output = Score(out, paths);
  std::printf("JPEG |log2 error|:\n%s", output.c_str());
  EXPECT_GE(Figure(output, "lumivex", "median"), 0.0);
}
