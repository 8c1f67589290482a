// The response-curve choice of 8-bit pictures: the first draw of a picture
// opened by name, "apply to all" across a batch, curve files, the help page and
// File/Import LDR images, driven through the commands and the modal seam.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/AppFixture.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "tests/app/TextFit.h"
#include "app/ResponseChoice.h"
#include "app/ResponseCurveDlg.h"
#include "app/ResponseCurves.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Document.h"
#include "platform/PostedCall.h"

namespace {

constexpr int kDlg = IDD_RESPONSE_CURVE, kTab = IDC_RESPONSE_CURVE_TAB, kGammaEdit = IDC_RESPONSE_CURVE_GAMMA,
              kSlider = IDC_RESPONSE_CURVE_SLIDER, kPreset100 = IDC_RESPONSE_CURVE_100,
              kPreset175 = IDC_RESPONSE_CURVE_175, kPreset220 = IDC_RESPONSE_CURVE_220,
              kCurveEdit = IDC_RESPONSE_CURVE_FILE, kBrowse = IDC_RESPONSE_CURVE_BROWSE,
              kRenormalise = IDC_RESPONSE_CURVE_RENORMALISE, kHelpText = IDC_RESPONSE_CURVE_HELP_TEXT,
              kPreview = IDC_RESPONSE_CURVE_PREVIEW;

// Four pixels whose channels all differ, written as a binary PPM.
const unsigned char kBytes[4][3] = {{0, 64, 128}, {255, 32, 200}, {10, 100, 250}, {128, 128, 128}};

std::string WritePicture(const std::string& name) {
  std::string text = "P6\n4 1\n255\n";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (const auto& p : kBytes) bytes.insert(bytes.end(), p, p + 3);
  std::string path = testsupport::TempPath(name);
  EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
  return path;
}

// The curve file's channels differ, so a channel read into the wrong table shows.
double CurveValue(int channel, int byte) { return (channel + 1) * (0.01 + 0.004 * byte); }

std::string WriteCurveFile(const std::string& name) {
  std::string text = "C = [\n";
  char line[128];
  for (int i = 0; i < 256; ++i) {
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", std::log(CurveValue(0, i)),
                  std::log(CurveValue(1, i)), std::log(CurveValue(2, i)));
    text += line;
  }
  text += "];\n";
  std::string path = testsupport::TempPath(name);
  EXPECT_TRUE(testsupport::WriteFileText(path, text));
  return path;
}

class ResponseCurveTest : public AppTest {
 protected:
  void SetUp() override {
    g_responseCurveChoice = ResponseCurveChoice();
    ASSERT_TRUE(Start());
  }
  static CHDRImageView* ViewOf(CHDRDoc* doc) { return static_cast<CHDRImageView*>(doc->Views().front()); }
  void OpenByName(const std::vector<std::string>& paths) {
    modal::ExpectFileDialog(paths);
    ASSERT_TRUE(AfxRunCommand(ID_FILE_OPEN));
  }
  // The view's paint finds the pending flag; the question comes after the paint.
  static void FirstPaint(CHDRImageView* view) {
    view->Invalidate(FALSE);
    view->PaintNow();
    RunPostedCalls(view);
  }
  static void ExpectPixelsAtGamma(CHDRDoc* doc, double gamma) {
    ASSERT_EQ(doc->m_image->width, 4);
    for (int x = 0; x < 4; ++x) {
      const FloatPixel& p = doc->m_image->rows[0][x];
      const float got[3] = {p.r, p.g, p.b};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], std::pow(kBytes[x][c] / 255.0, gamma), 1e-5) << "pixel " << x << " channel " << c;
    }
  }
  static void ExpectPixelsThroughCurveFile(CHDRDoc* doc, double divisor) {
    ASSERT_EQ(doc->m_image->width, 4);
    for (int x = 0; x < 4; ++x) {
      const FloatPixel& p = doc->m_image->rows[0][x];
      const float got[3] = {p.r, p.g, p.b};
      for (int c = 0; c < 3; ++c) {
        double want = CurveValue(c, kBytes[x][c]) / divisor;
        EXPECT_NEAR(got[c], want, 1e-5 * want) << "pixel " << x << " channel " << c;
      }
    }
  }
  // Display bytes of the view as red, green, blue.
  static std::vector<int> DisplayBytes(CHDRImageView* view) {
    ByteImage* display = view->CurrentDisplayImage();
    std::vector<int> bytes;
    for (int x = 0; x < display->width; ++x)
      for (int c = 2; c >= 0; --c) bytes.push_back(display->rows[0][3 * x + c]);
    return bytes;
  }
  static void ExpectDisplayNear(CHDRImageView* view, const std::function<double(int)>& shown, int slack) {
    std::vector<int> got = DisplayBytes(view);
    ASSERT_EQ(got.size(), 12u);
    for (int i = 0; i < 12; ++i) {
      double want = std::min(255.0, shown(kBytes[i / 3][i % 3]));
      EXPECT_NEAR(got[i], want, slack) << "display byte " << i;
    }
  }
};

// The picture opens showing its own bytes, the dialog comes only after the
// paint, and each way of setting the gamma on the first page is the gamma it
// is loaded with, shown afterwards at display gamma 2.2.
TEST_F(ResponseCurveTest, FirstDrawLoadsWithTheChosenGamma) {
  struct Case {
    const char* what;
    std::function<void(DialogDriver&)> act;
    double gamma;
  };
  const Case cases[] = {
      {"OK as it opens", [](DialogDriver&) {}, 2.2},
      {"preset 1.00", [](DialogDriver& d) { d.Click(kPreset100); }, 1.0},
      {"preset 1.75", [](DialogDriver& d) { d.Click(kPreset175); }, 1.75},
      {"preset 2.20 after 1.00", [](DialogDriver& d) { d.Click(kPreset100), d.Click(kPreset220); }, 2.2},
      {"typed 1.5", [](DialogDriver& d) { d.Type(kGammaEdit, "1.5"); }, 1.5},
      {"slider at 2.0", [](DialogDriver& d) { d.DragSlider(kSlider, 16384); }, 2.0},
      {"not a number is ignored", [](DialogDriver& d) { d.Type(kGammaEdit, "abc"); }, 2.2},
      {"zero is ignored", [](DialogDriver& d) { d.Type(kGammaEdit, "0"); }, 2.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenByName({WritePicture("first.ppm")});
    ASSERT_EQ(Docs().size(), 1u);
    CHDRDoc* doc = Docs()[0];
    CHDRImageView* view = ViewOf(doc);
    EXPECT_TRUE(doc->m_flags & kPendingResponseCurve);
    EXPECT_FLOAT_EQ(doc->m_loadGamma, 0.45454544f);
    ExpectDisplayNear(view, [](int b) { return 256.0 * b / 255.0; }, 2);

    bool ran = false;
    modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
      ran = true;
      EXPECT_EQ(d.Title(), "指定LDR图像的相机响应曲线");
      EXPECT_EQ(d.Text(kGammaEdit), "2.20");
      EXPECT_EQ(d.SliderPos(kSlider), 18022);
      EXPECT_EQ(d.Text(IDCANCEL), "应用到全部");
      EXPECT_TRUE(d.IsChecked(kPreview));
      EXPECT_FALSE(d.IsEnabled(kPreview));
      EXPECT_TRUE(d.IsChecked(kRenormalise));
      EXPECT_FALSE(d.IsVisible(kCurveEdit));
      c.act(d);
      d.Click(IDOK);
      EXPECT_TRUE(d.Ended());
    });
    view->Invalidate(FALSE);
    view->PaintNow();
    EXPECT_FALSE(ran) << "the dialog ran inside the paint";
    EXPECT_FALSE(doc->m_flags & kPendingResponseCurve);
    RunPostedCalls(view);
    EXPECT_TRUE(ran);

    EXPECT_NEAR(doc->m_loadGamma, c.gamma, 1e-5);
    EXPECT_FALSE(doc->m_flags & kPendingResponseCurve);
    EXPECT_FALSE(g_responseCurveChoice.useCustomCurve);
    ExpectPixelsAtGamma(doc, c.gamma);
    EXPECT_FLOAT_EQ(view->m_displayGamma, 2.2f);
    ExpectDisplayNear(view, [&](int b) { return 256.0 * std::pow(std::pow(b / 255.0, c.gamma), 1 / 2.2); }, 2);
    doc->OnCloseDocument();
  }
}

// The first-draw dialog as a user sees it: its help page and its
// "应用到全部" button show their whole texts.
TEST_F(ResponseCurveTest, HelpPageAndApplyToAllShowTheirWholeTexts) {
  OpenByName({WritePicture("fit.ppm")});
  CHDRImageView* view = ViewOf(Docs()[0]);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    QWidget* window = d.Dialog().GetWidget();
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(WhyNotFitting(window->findChild<QWidget*>(QString::number(IDCANCEL))), "");
    ASSERT_TRUE(d.SelectTab(kTab, 2));
    QApplication::processEvents();
    QWidget* help = window->findChild<QWidget*>(QString::number(kHelpText));
    ASSERT_TRUE(help && help->isVisible());
    EXPECT_EQ(WhyNotFitting(help), "");
    d.Click(IDCANCEL);
  });
  FirstPaint(view);
}

// A document window shows before its view's initial update (so the view knows
// its size), and on a desktop it is activated then: a paint flushed in between
// (the readouts redrawn at activation do that) must draw nothing yet, or it
// would start the question before the view shows the picture's bytes unchanged.
TEST_F(ResponseCurveTest, APaintBeforeTheInitialUpdateWaitsForIt) {
  const std::string path = WritePicture("early.ppm");
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* doc = NewDocumentWindow(&frame);
  ASSERT_TRUE(doc && frame);
  ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
  doc->SetPathName(path.c_str());
  CHDRImageView* view = ViewOf(doc);
  frame->GetWidget()->show();
  view->Invalidate(FALSE);
  view->PaintNow();
  RunPostedCalls(view);
  EXPECT_TRUE(doc->m_flags & kPendingResponseCurve);
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  EXPECT_FLOAT_EQ(view->m_displayGamma, 1 / 2.2f);
  ExpectDisplayNear(view, [](int b) { return 256.0 * b / 255.0; }, 2);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) { d.Click(IDOK); });
  FirstPaint(view);
  ExpectPixelsAtGamma(doc, 2.2);
}

// While the dialog is open the view previews the gamma on the picture itself:
// the bytes as they will look once linearised with it and shown at 2.2.
TEST_F(ResponseCurveTest, FirstDrawPreviewsTheTypedGamma) {
  OpenByName({WritePicture("preview.ppm")});
  CHDRImageView* view = ViewOf(Docs()[0]);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    d.Type(kGammaEdit, "1.0");
    EXPECT_FLOAT_EQ(view->m_displayGamma, 1.0f);
    ExpectDisplayNear(view, [](int b) { return 256.0 * std::pow(b / 255.0, 1 / 2.2); }, 2);
    d.Click(kPreset175);
    EXPECT_FLOAT_EQ(view->m_displayGamma, 0.5714286f);
    d.Click(IDOK);
  });
  FirstPaint(view);
  EXPECT_FLOAT_EQ(Docs()[0]->m_loadGamma, 1.75f);
}

// "Apply to all" answers the other pictures of the same batch; opening a file
// by name ends that, so the next picture asks again.
TEST_F(ResponseCurveTest, ApplyToAllAnswersTheBatchUntilAFileIsOpened) {
  OpenByName({WritePicture("batch1.ppm"), WritePicture("batch2.ppm")});
  ASSERT_EQ(Docs().size(), 2u);
  CHDRDoc* first = Docs()[0];
  CHDRDoc* second = Docs()[1];
  ASSERT_TRUE(second->m_flags & kPendingResponseCurve);

  modal::ExpectDialog(kDlg, [](DialogDriver& d) {
    d.Type(kGammaEdit, "1.5");
    d.Click(IDCANCEL);
    EXPECT_TRUE(d.Ended());
  });
  FirstPaint(ViewOf(first));
  EXPECT_TRUE(g_responseCurveChoice.applyToAll);
  EXPECT_NEAR(first->m_loadGamma, 1.5, 1e-5);

  modal::ExpectDialog(kDlg, [](DialogDriver& d) { EXPECT_TRUE(d.Ended()) << "the dialog waited for the user"; });
  FirstPaint(ViewOf(second));
  EXPECT_EQ(modal::Unmet(), "");
  EXPECT_NEAR(second->m_loadGamma, 1.5, 1e-5);
  ExpectPixelsAtGamma(second, 1.5);
  EXPECT_FLOAT_EQ(ViewOf(second)->m_displayGamma, 2.2f);

  OpenByName({WritePicture("batch3.ppm")});
  EXPECT_FALSE(g_responseCurveChoice.applyToAll);
  CHDRDoc* third = Docs()[2];
  modal::ExpectDialog(kDlg, [](DialogDriver& d) {
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(d.Text(kGammaEdit), "2.20");
    d.Click(IDOK);
  });
  FirstPaint(ViewOf(third));
  EXPECT_NEAR(third->m_loadGamma, 2.2, 1e-5);
}

// The first of a batch is asked about last-but-one: its window comes up above
// the later one when its dialog first paints, in place and without taking the
// activation; a dialog that closes by itself raises nothing.
TEST_F(ResponseCurveTest, AskedPictureComesToTheTopInPlace) {
  OpenByName({WritePicture("raise1.ppm"), WritePicture("raise2.ppm"), WritePicture("raise3.ppm")});
  ASSERT_EQ(Docs().size(), 3u);
  CHDRImageView* first = ViewOf(Docs()[0]);
  CHDRImageView* last = ViewOf(Docs()[2]);
  QMdiArea* mdi = Frame()->MdiArea();
  auto top = [mdi] { return mdi->subWindowList(QMdiArea::StackingOrder).back(); };
  ASSERT_EQ(top(), last->GetParentFrame()->GetWidget());
  CRect before;
  first->GetParentFrame()->GetWindowRect(&before);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    EXPECT_EQ(top(), first->GetParentFrame()->GetWidget());
    CRect now;
    first->GetParentFrame()->GetWindowRect(&now);
    EXPECT_EQ(now, before);
    EXPECT_EQ(Frame()->GetActiveView(), last);
    d.Click(IDCANCEL);  // apply to all
  });
  FirstPaint(first);
  // The second closes by itself and stays where it is in the order.
  modal::ExpectDialog(kDlg, [](DialogDriver&) {});
  FirstPaint(ViewOf(Docs()[1]));
  EXPECT_EQ(top(), first->GetParentFrame()->GetWidget());
}

// A curve file chosen with the browse button linearises the picture through
// its three curves, renormalised so the smallest white becomes 1, and the
// preview shows the final look at display gamma 2.2.
TEST_F(ResponseCurveTest, CurveFileLinearisesThroughItsCurves) {
  std::string curve = WriteCurveFile("camera.m");
  OpenByName({WritePicture("curved.ppm")});
  CHDRDoc* doc = Docs()[0];
  CHDRImageView* view = ViewOf(doc);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    d.Type(kGammaEdit, "1.3");
    ASSERT_TRUE(d.SelectTab(kTab, 1));
    EXPECT_FALSE(d.IsVisible(kGammaEdit));
    EXPECT_FALSE(d.IsVisible(kSlider));
    EXPECT_TRUE(d.IsVisible(kCurveEdit));
    EXPECT_TRUE(d.IsVisible(kBrowse));
    modal::ExpectFileDialog({curve});
    ASSERT_TRUE(d.Click(kBrowse));
    EXPECT_EQ(d.Text(kCurveEdit), curve);
    EXPECT_FLOAT_EQ(view->m_displayGamma, 2.2f);
    ExpectPixelsThroughCurveFile(doc, CurveValue(0, 255));
    d.Click(IDOK);
  });
  FirstPaint(view);
  EXPECT_TRUE(g_responseCurveChoice.useCustomCurve);
  ExpectPixelsThroughCurveFile(doc, CurveValue(0, 255));
  EXPECT_EQ(modal::FileDialogs().back().filter, "Matlab文件 (*.m)|*.m|所有文件 (*.*)|*.*||");
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(ResponseCurves[c][255], (c + 1.0), 1e-5);
  EXPECT_FLOAT_EQ(view->m_displayGamma, 2.2f);
  EXPECT_FALSE(doc->m_flags & kPendingResponseCurve);
}

// The renormalise box reloads at once; a file that cannot be read changes
// nothing and says nothing; going back to the gamma page reloads the bytes.
TEST_F(ResponseCurveTest, CurveFilePageReloadsOnEachChange) {
  std::string curve = WriteCurveFile("camera2.m");
  std::string broken = testsupport::TempPath("broken.m");
  testsupport::WriteFileText(broken, "C = [\n1 2 3\n];\n");
  OpenByName({WritePicture("renorm.ppm")});
  CHDRDoc* doc = Docs()[0];
  CHDRImageView* view = ViewOf(doc);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    ASSERT_TRUE(d.SelectTab(kTab, 1));
    d.Type(kCurveEdit, curve);
    ASSERT_TRUE(d.Click(kRenormalise));  // unticked: the file's own values
    ExpectPixelsThroughCurveFile(doc, 1.0);
    d.Type(kCurveEdit, broken);
    ASSERT_TRUE(d.Click(kRenormalise));
    ExpectPixelsThroughCurveFile(doc, 1.0);
    EXPECT_TRUE(modal::MessageBoxes().empty());
    ASSERT_TRUE(d.SelectTab(kTab, 0));
    EXPECT_TRUE(d.IsVisible(kGammaEdit));
    EXPECT_FALSE(d.IsVisible(kCurveEdit));
    EXPECT_FLOAT_EQ(doc->m_loadGamma, 0.45454544f);
    ExpectPixelsAtGamma(doc, 0.45454544);
    d.Click(IDOK);
  });
  FirstPaint(view);
  EXPECT_FALSE(g_responseCurveChoice.useCustomCurve);
  EXPECT_NEAR(doc->m_loadGamma, 2.2, 1e-5);
  EXPECT_FALSE(doc->m_flags & kPendingResponseCurve);
}

// "Apply to all" on the curve-file page keeps the file's curves for the rest of
// the batch: the later pictures are not linearised with a gamma of 2.2.
TEST_F(ResponseCurveTest, ApplyToAllFromCurveFileKeepsTheFileCurves) {
  std::string curve = WriteCurveFile("batch.m");
  OpenByName({WritePicture("cbatch1.ppm"), WritePicture("cbatch2.ppm")});
  CHDRDoc* first = Docs()[0];
  CHDRDoc* second = Docs()[1];
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    ASSERT_TRUE(d.SelectTab(kTab, 1));
    d.Type(kCurveEdit, curve);
    d.Click(kRenormalise);
    d.Click(kRenormalise);  // ticked again
    d.Click(IDCANCEL);
  });
  FirstPaint(ViewOf(first));
  EXPECT_TRUE(g_responseCurveChoice.applyToAll);
  EXPECT_TRUE(g_responseCurveChoice.useCustomCurve);
  ExpectPixelsThroughCurveFile(first, CurveValue(0, 255));

  modal::ExpectDialog(kDlg, [](DialogDriver& d) { EXPECT_TRUE(d.Ended()); });
  FirstPaint(ViewOf(second));
  ExpectPixelsThroughCurveFile(second, CurveValue(0, 255));
  EXPECT_FLOAT_EQ(ViewOf(second)->m_displayGamma, 2.2f);
}

// A curve file's path typed into its edit is the file OK uses; without a
// readable curve file the curve page does not close the dialog on OK (the
// picture would go black through empty curves), and "apply to all" there
// records the gamma page's choice.
TEST_F(ResponseCurveTest, CurvePageUsesTheTypedFileOrAsksForOne) {
  std::string curve = WriteCurveFile("typed.m");
  OpenByName({WritePicture("typed1.ppm"), WritePicture("typed2.ppm")});
  CHDRDoc* first = Docs()[0];
  CHDRDoc* second = Docs()[1];
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    ASSERT_TRUE(d.SelectTab(kTab, 1));
    d.Type(kCurveEdit, curve);
    d.Click(IDOK);
    EXPECT_TRUE(d.Ended());
  });
  FirstPaint(ViewOf(first));
  EXPECT_TRUE(g_responseCurveChoice.useCustomCurve);
  ExpectPixelsThroughCurveFile(first, CurveValue(0, 255));
  EXPECT_TRUE(modal::MessageBoxes().empty());

  for (int c = 0; c < 3; ++c) std::fill(ResponseCurves[c], ResponseCurves[c] + 256, 0.0f);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    ASSERT_TRUE(d.SelectTab(kTab, 1));
    d.Type(kCurveEdit, testsupport::TempPath("missing.m"));
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    ASSERT_EQ(modal::MessageBoxes().size(), 1u);
    EXPECT_EQ(modal::MessageBoxes()[0].text, "请选择一个伽玛曲线，或自定义曲线");
    d.Click(IDCANCEL);
    EXPECT_TRUE(d.Ended());
  });
  FirstPaint(ViewOf(second));
  EXPECT_FALSE(g_responseCurveChoice.useCustomCurve);
  EXPECT_NEAR(second->m_loadGamma, 2.2, 1e-5);
  ExpectPixelsAtGamma(second, 2.2);
}

// OK on the help page explains itself and leaves the dialog open; "apply to
// all" there records the gamma page's choice.
TEST_F(ResponseCurveTest, HelpPageKeepsTheDialogOpen) {
  OpenByName({WritePicture("help.ppm")});
  CHDRDoc* doc = Docs()[0];
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    EXPECT_FALSE(d.IsVisible(kHelpText));
    ASSERT_TRUE(d.SelectTab(kTab, 2));
    EXPECT_TRUE(d.IsVisible(kHelpText));
    EXPECT_FALSE(d.IsVisible(kGammaEdit));
    EXPECT_FALSE(d.IsVisible(kCurveEdit));
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    ASSERT_EQ(modal::MessageBoxes().size(), 1u);
    EXPECT_EQ(modal::MessageBoxes()[0].text, "请选择一个伽玛曲线，或自定义曲线");
    EXPECT_EQ(modal::MessageBoxes()[0].caption, "Error");
    d.Click(IDCANCEL);
    EXPECT_TRUE(d.Ended());
  });
  FirstPaint(ViewOf(doc));
  EXPECT_FALSE(g_responseCurveChoice.useCustomCurve);
  EXPECT_TRUE(g_responseCurveChoice.applyToAll);
  EXPECT_NEAR(doc->m_loadGamma, 2.2, 1e-5);
}

// A window closed before its question came asks nothing.
TEST_F(ResponseCurveTest, ClosedWindowIsNotAsked) {
  OpenByName({WritePicture("closed.ppm")});
  CHDRImageView* view = ViewOf(Docs()[0]);
  view->Invalidate(FALSE);
  view->PaintNow();
  Docs()[0]->OnCloseDocument();
  PumpMessages();
  EXPECT_TRUE(Docs().empty());
}

// One curve choice serves every imported picture; the windows have no path
// names, nothing waits for a curve, and cancelling the curve opens nothing.
TEST_F(ResponseCurveTest, ImportLdrImagesAsksOnceForAllFiles) {
  std::vector<std::string> paths = {WritePicture("imp1.ppm"), WritePicture("imp2.ppm"), WritePicture("imp3.ppm")};
  g_responseCurveChoice.applyToAll = true;
  modal::ExpectFileDialog(paths);
  modal::ExpectDialog(kDlg, [](DialogDriver& d) {
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(d.Title(), "Specify Camera Response Curve for LDR Image(s)");
    EXPECT_EQ(d.Text(kGammaEdit), "2.20");
    EXPECT_EQ(d.Text(IDCANCEL), "取消");
    d.Type(kGammaEdit, "1.8");
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_FILE_IMPORTLDR));
  EXPECT_FALSE(g_responseCurveChoice.applyToAll);
  ASSERT_EQ(Docs().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    CHDRDoc* doc = Docs()[i];
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(doc->GetTitle(), "imp" + std::to_string(i + 1) + ".ppm");
    EXPECT_FALSE(doc->m_flags & kPendingResponseCurve);
    ExpectPixelsAtGamma(doc, 1.8);
  }
  EXPECT_EQ(WindowCount(), 3);
  EXPECT_EQ(modal::FileDialogs()[0].filter.substr(0, 61),
            "Recognized 8 Bit Formats (*.bmp, *.ppm, *.tga, *.jpg, *.tiff)");

  // Their first paints ask nothing.
  for (CHDRDoc* doc : Docs()) FirstPaint(ViewOf(doc));

  modal::ExpectFileDialog(paths);
  modal::ExpectDialog(kDlg, [](DialogDriver& d) {
    d.Type(kGammaEdit, "1.0");
    d.Click(IDCANCEL);
  });
  ASSERT_TRUE(AfxRunCommand(ID_FILE_IMPORTLDR));
  EXPECT_EQ(Docs().size(), 3u);
  // Cancel puts the curves back as they were.
  EXPECT_NEAR(ResponseCurves[1][128], std::pow(128 / 255.0, 2.2), 1e-6);
}

// Without a view, leaving the curve-file page for the gamma page reloads
// nothing and rebuilds the curves from the gamma edit.
TEST_F(ResponseCurveTest, ImportBackOnTheGammaPageUsesTheEditedGamma) {
  std::string curve = WriteCurveFile("import.m");
  std::vector<std::string> paths = {WritePicture("back1.ppm")};
  modal::ExpectFileDialog(paths);
  modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
    d.Type(kGammaEdit, "1.8");
    ASSERT_TRUE(d.SelectTab(kTab, 1));
    d.Type(kCurveEdit, curve);
    ASSERT_TRUE(d.Click(kRenormalise));  // loads the file, its own values
    EXPECT_NEAR(ResponseCurves[0][128], CurveValue(0, 128), 1e-6);
    EXPECT_TRUE(Docs().empty());
    ASSERT_TRUE(d.SelectTab(kTab, 0));
    EXPECT_TRUE(Docs().empty());
    EXPECT_NEAR(ResponseCurves[1][128], std::pow(128 / 255.0, 1.8), 1e-6);
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_FILE_IMPORTLDR));
  EXPECT_FALSE(g_responseCurveChoice.useCustomCurve);
  ASSERT_EQ(Docs().size(), 1u);
  ExpectPixelsAtGamma(Docs()[0], 1.8);
}

// Outside the test seam the dialog runs its own modal loop: its first real
// paint posts the OK that closes it once "apply to all" is set.
TEST_F(ResponseCurveTest, ModalLoopClosesTheDialogAfterItsFirstPaint) {
  g_responseCurveChoice.applyToAll = true;
  g_responseCurveChoice.useCustomCurve = false;
  g_responseCurveChoice.gamma = 0.5f;
  float gamma = 1.0f;
  bool forced = false;
  QTimer guard;  // a dialog that never closes would hang the test
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    forced = true;
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(10000);
  modal::SetTesting(false);
  int code;
  {
    CResponseCurveDlg dlg(nullptr, FALSE, "loop", nullptr, &gamma);
    code = dlg.DoModal();
  }
  modal::SetTesting(true);
  EXPECT_FALSE(forced);
  EXPECT_EQ(code, IDOK);
  EXPECT_FLOAT_EQ(gamma, 0.5f);
  EXPECT_NEAR(ResponseCurves[2][128], std::pow(128 / 255.0, 0.5), 1e-6);
}

}  // namespace
