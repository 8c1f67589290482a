// The camera calibration dialog driven as a user would: Create/校准相机曲线,
// a sequence picked in dialog 159, the timer's sweeps, the plot on the
// dialog's surface, the cut-off and anchor drags, Reset, and curve.m; then the
// file used for opening a photograph and for assembling the bracket.
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/CameraCurveDlg.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "app/ResponseChoice.h"
#include "app/ResponseCurves.h"
#include "app/SequenceDlg.h"
#include "hdr/CameraCurvePlot.h"
#include "image/CurveFile.h"
#include "platform/DialogDriver.h"
#include "platform/PostedCall.h"
#include "platform/Surface.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TextFit.h"
#include "tests/hdr/SyntheticBracket.h"

namespace {

namespace plot = camera_curve_plot;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using V = std::vector<std::string>;
using Mouse = DialogDriver::Mouse;

constexpr int kDlg = IDD_CAMERA_CURVE, kSelect = IDC_CAMERA_CURVE_SELECT_SEQUENCE,
              kStart = IDC_CAMERA_CURVE_START, kReset = IDC_CAMERA_CURVE_RESET,
              kIterations = IDC_CAMERA_CURVE_ITERATIONS, kDraw = IDC_CAMERA_CURVE_DRAW_CURVES,
              kSmooth = IDC_CAMERA_CURVE_SMOOTH, kSlider = IDC_CAMERA_CURVE_SMOOTHING,
              kSave = IDC_CAMERA_CURVE_SAVE, kByteLabel = IDC_CAMERA_CURVE_BYTE_LABEL,
              kReadout = IDC_CAMERA_CURVE_READOUT;
constexpr UINT kTimer = CCameraCurveDlg::kTimerId;
constexpr int kExposures = 6;

// A smooth scene over the ten stops from 2^-14 to 2^-4, brightening down the
// picture, so that six photographs one stop apart see every byte value.
double SceneLight(int x, int y, int width, int height) {
  const double t = (double(y) * width + x) / (double(width) * height);
  return std::exp2(-14.0 + 10.0 * t);
}

// Photograph k (scale 2^k) of the scene through the camera's responses (red,
// green, blue), with Gaussian noise of sigma bytes.
std::unique_ptr<ByteImage> Exposure(int k, int width, int height, const synthetic::Response response[3],
                                    double sigma, std::mt19937& random) {
  std::normal_distribution<double> noise(0.0, sigma);
  return synthetic::MakePhoto(width, height, [&](int x, int y) {
    unsigned char rgb[3];
    for (int c = 0; c < 3; ++c) {
      const double b = 255 * response[c].ByteFraction(SceneLight(x, y, width, height) * std::exp2(k)) +
                       (sigma > 0 ? noise(random) : 0.0);
      rgb[c] = (unsigned char)std::clamp(std::lround(b), 0L, 255L);
    }
    return synthetic::Rgb{rgb[0], rgb[1], rgb[2]};
  });
}

// The bracket as PPM files, darkest first.
V WriteBracket(const std::string& stem, int width, int height, const synthetic::Response response[3],
               double sigma = 1.0) {
  std::mt19937 random(7);
  V paths;
  for (int k = 0; k < kExposures; ++k) {
    paths.push_back(TempPath(stem + std::to_string(k) + ".ppm"));
    EXPECT_TRUE(Exposure(k, width, height, response, sigma, random)->WritePPM(paths.back().c_str()));
  }
  return paths;
}

// Red, green and blue differ, so that the curve file's columns can be told apart.
void CameraResponses(synthetic::Response out[3]) { synthetic::PowerLaws(1.8, 2.2, 2.6, out); }

// Dialog 159, opened from the curve dialog: the files loaded (they come out
// darkest first), the one-stop preset, OK; with refused, the message box that
// follows is answered.
void ChooseSequence(DialogDriver& d, const V& paths, bool refused = false) {
  modal::ExpectDialog(IDD_CALIB_SEQUENCE, [paths, refused](DialogDriver& s) {
    modal::ExpectFileDialog(paths);
    ASSERT_TRUE(s.Click(IDC_CALIB_SEQUENCE_LOAD));
    ASSERT_TRUE(s.Click(IDC_CALIB_SEQUENCE_STEP1));
    if (refused) modal::ExpectMessageBox(IDOK);
    s.Click(IDOK);
  });
  ASSERT_TRUE(d.Click(kSelect));
}

// A session fed the same photographs and scales, read back from the files:
// what the dialog's curves must be after the same ticks.
struct Reference {
  std::vector<ByteImage> photos;
  CameraCurveSession session;
  explicit Reference(const V& darkestFirst) : photos(darkestFirst.size()) {
    std::vector<const ByteImage*> pointers;
    std::vector<float> scales;
    for (size_t k = 0; k < photos.size(); ++k) {
      EXPECT_TRUE(photos[k].ReadPPM(darkestFirst[k].c_str()));
      pointers.push_back(&photos[k]);
      scales.push_back(std::exp2(float(k)));
    }
    EXPECT_EQ(session.SelectSequence(pointers.data(), scales.data(), int(photos.size())),
              PairHistogramResult::Success);
    session.StartStop();
  }
};

unsigned Pixel(CCameraCurveDlg& dlg, int x, int y) {
  return dlg.SurfaceInUse()->Image().pixel(x, y) & 0xFFFFFFu;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(testsupport::ReadFileText(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The start curves coincide, so their exclusive-or is grey 170 wherever no
// grid, handle or overlay lies under them; (110, 492) is byte 40 at 40/128.
constexpr int kOnStartCurvesX = 110, kOnStartCurvesY = 492;
constexpr unsigned kThreeCurves = 0xAAAAAA;

class CameraCurveTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_responseCurveChoice = ResponseCurveChoice();
    ASSERT_TRUE(Start());
  }
  // Runs the dialog from the menu with script.
  void Run(const std::function<void(DialogDriver&, CCameraCurveDlg&)>& script) {
    bool ran = false;
    modal::ExpectDialog(kDlg, [&](DialogDriver& d) {
      ran = true;
      script(d, d.As<CCameraCurveDlg>());
      if (!d.Ended()) d.Escape();
    });
    ASSERT_TRUE(AfxRunCommand(ID_CREATE_CALIBRATE));
    EXPECT_TRUE(ran);
  }
};

// The dialog as it opens; a save straight away writes ln(i/128) for every byte.
TEST_F(CameraCurveTest, OpensWithTheStartCurvesAndSavesThemAtOnce) {
  const std::string path = TempPath("start-curve.m");
  std::remove(path.c_str());
  Run([&](DialogDriver& d, CCameraCurveDlg& dlg) {
    EXPECT_EQ(d.Title(), "照相机响应曲线校正");
    EXPECT_FALSE(d.IsEnabled(kStart));
    EXPECT_EQ(d.Text(kStart), "开始");
    EXPECT_EQ(d.Text(kIterations), "迭代: 0");
    EXPECT_EQ(d.Text(kByteLabel), "方案 (128):");
    EXPECT_EQ(d.Text(kReadout), "R:\nG:\nB:");
    EXPECT_TRUE(d.IsChecked(kDraw));
    EXPECT_FALSE(d.IsChecked(kSmooth));
    EXPECT_EQ(d.SliderPos(kSlider), 0);
    EXPECT_EQ(dlg.m_smoothing.GetRangeMin(), 0);
    EXPECT_EQ(dlg.m_smoothing.GetRangeMax(), 100);
    // The timer runs from the start, but sweeps nothing while stopped.
    EXPECT_TRUE(d.FireTimer(kTimer));
    EXPECT_EQ(d.Text(kIterations), "迭代: 0");
    // The plot as the first paint drew it: grid, curves, cut-off handles, anchor.
    ASSERT_TRUE(dlg.SurfaceInUse());
    EXPECT_EQ(Pixel(dlg, 94, 300), 0x444444u) << "grid line of byte 32";
    EXPECT_EQ(Pixel(dlg, 40, 100), 0x000000u);
    EXPECT_EQ(Pixel(dlg, kOnStartCurvesX, kOnStartCurvesY), kThreeCurves);
    EXPECT_EQ(Pixel(dlg, plot::ByteX(0), 546), 0x4444FFu) << "low handle's tip";
    EXPECT_EQ(Pixel(dlg, plot::ByteX(255), 546), 0x4444FFu) << "high handle's tip";
    EXPECT_NE(Pixel(dlg, 10, 5), 0x000000u) << "nothing drawn outside the plot";

    modal::ExpectFileDialog({path});
    ASSERT_TRUE(d.Click(kSave));
  });
  const modal::FileDialogRecord& asked = modal::FileDialogs().back();
  EXPECT_FALSE(asked.open);
  EXPECT_EQ(asked.defaultExtension, "m");
  EXPECT_EQ(asked.fileName, "curve.m");
  EXPECT_EQ(asked.filter, "M Files (*.m)|*.m|All Files (*.*)|*.*||");
  EXPECT_TRUE(asked.flags & OFN_OVERWRITEPROMPT);

  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[0], "C = [");
  EXPECT_EQ(lines[1], "-15.000000 -15.000000 -15.000000");
  EXPECT_EQ(lines[2], "-4.852030 -4.852030 -4.852030");
  EXPECT_EQ(lines[129], "0.000000 0.000000 0.000000");
  EXPECT_EQ(lines[256], "0.689233 0.689233 0.689233");
  EXPECT_EQ(lines[257], "];");
  float curves[768];
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves, 0), 1);
  for (int c = 0; c < 3; ++c)
    for (int i = 1; i < 256; ++i) EXPECT_NEAR(curves[256 * c + i], i / 128.0, 1e-5 * i) << c << " " << i;
  EXPECT_TRUE(modal::MessageBoxes().empty());
}

// A cancelled save writes nothing; a file that cannot be created is said so,
// since the user would otherwise believe the calibration kept.
TEST_F(CameraCurveTest, SaveCancelledOrRefused) {
  const std::string cancelled = TempPath("curve.m");
  std::remove(cancelled.c_str());
  const std::string refused = TempPath("no-such-folder") + "/curve.m";
  Run([&](DialogDriver& d, CCameraCurveDlg&) {
    modal::ExpectFileDialog({});
    ASSERT_TRUE(d.Click(kSave));
    EXPECT_TRUE(modal::MessageBoxes().empty());
    modal::ExpectFileDialog({refused});
    modal::ExpectMessageBox(IDOK);
    ASSERT_TRUE(d.Click(kSave));
  });
  EXPECT_FALSE(testsupport::FileExists(cancelled));
  EXPECT_FALSE(testsupport::FileExists(refused));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "无法写入文件 " + refused);
}

// Each tick runs five sweeps with the dialog's cut-offs and smoothing, as a
// session given the same photographs does; Stop holds the curves, Reset
// restarts them and the count while the solver keeps running.
TEST_F(CameraCurveTest, TimerSweepsStartStopAndReset) {
  synthetic::Response response[3];
  CameraResponses(response);
  const V paths = WriteBracket("sweep", 48, 32, response);
  Reference reference(paths);
  V shuffled = {paths[3], paths[0], paths[5], paths[1], paths[4], paths[2]};
  Run([&](DialogDriver& d, CCameraCurveDlg& dlg) {
    ChooseSequence(d, shuffled);
    ASSERT_TRUE(d.IsEnabled(kStart));
    EXPECT_EQ(d.Text(kIterations), "迭代: 0") << "choosing runs nothing";
    ASSERT_TRUE(d.Click(kStart));
    EXPECT_EQ(d.Text(kStart), "Stop");
    ASSERT_TRUE(d.FireTimer(kTimer));
    reference.session.Tick(false, 0);
    EXPECT_EQ(d.Text(kIterations), "迭代: 5");
    // Smoothing at slider position 4: sigma 1.
    ASSERT_TRUE(d.Click(kSmooth));
    ASSERT_TRUE(d.DragSlider(kSlider, 4));
    ASSERT_TRUE(d.FireTimer(kTimer));
    dlg.OnTimer(7);  // any timer's tick sweeps
    reference.session.Tick(true, 4);
    reference.session.Tick(true, 4);
    EXPECT_EQ(d.Text(kIterations), "迭代: 15");
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < 256; ++i)
        ASSERT_EQ(dlg.Session().Curve(p).Value(i), reference.session.Curve(p).Value(i)) << p << " " << i;
    EXPECT_NE(dlg.Session().Green(40), 40 / 128.0f) << "the curves moved";

    // The pairs of component 0 light up where they put the curve.
    int dots = 0, lit = 0;
    plot::ForEachOverlayDot(dlg.Session().Histogram(0), dlg.Session().Curve(0), dlg.Session().AnchorY(),
                            dlg.Session().Gref(), [&](int x, int y, float) {
                              ++dots;
                              lit += ((Pixel(dlg, x, y) >> 16) & 255) >= 50;
                            });
    EXPECT_GT(dots, 100);
    EXPECT_EQ(lit, dots);

    ASSERT_TRUE(d.Click(kStart));
    EXPECT_EQ(d.Text(kStart), "Go");
    const float held = dlg.Session().Red(200);
    ASSERT_TRUE(d.FireTimer(kTimer));
    EXPECT_EQ(dlg.Session().Red(200), held);
    EXPECT_EQ(d.Text(kIterations), "迭代: 15");

    ASSERT_TRUE(d.Click(kStart));
    ASSERT_TRUE(d.Click(kReset));
    EXPECT_EQ(d.Text(kIterations), "迭代: 0");
    EXPECT_EQ(d.Text(kStart), "Stop") << "Reset leaves the solver running";
    for (int i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(dlg.Session().Red(i), i / 128.0f);
    ASSERT_TRUE(d.FireTimer(kTimer));
    EXPECT_EQ(d.Text(kIterations), "迭代: 5");
  });
}

// The sequence dialog's refusals: cancelled, nothing; photographs of two sizes,
// the message and still no start.
TEST_F(CameraCurveTest, ASequenceOfTwoSizesIsRefused) {
  auto grey = [](const std::string& name, int w, unsigned char v) {
    auto photo = synthetic::MakePhoto(w, 8, [v](int, int) { return synthetic::Rgb{v, v, v}; });
    const std::string path = TempPath(name);
    EXPECT_TRUE(photo->WritePPM(path.c_str()));
    return path;
  };
  const V paths = {grey("narrow.ppm", 8, 40), grey("wide.ppm", 12, 90)};
  Run([&](DialogDriver& d, CCameraCurveDlg&) {
    modal::ExpectDialog(IDD_CALIB_SEQUENCE, [](DialogDriver& s) { s.Escape(); });
    ASSERT_TRUE(d.Click(kSelect));
    EXPECT_FALSE(d.IsEnabled(kStart));
    ChooseSequence(d, paths, true);
    EXPECT_FALSE(d.IsEnabled(kStart));
  });
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "图片大小不匹配！");
}

// The mouse over the plot: readouts and guide lines that erase themselves,
// the cut-offs pushing each other along, a tie going to the high one, the
// anchor rescaling the curves and held to its range, and the capture.
TEST_F(CameraCurveTest, MouseReadoutsCutOffsAndAnchor) {
  Run([&](DialogDriver& d, CCameraCurveDlg& dlg) {
    // Byte 100 at x = 230: the start curves read 100/128 there.
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(230, 300)));
    EXPECT_EQ(d.Text(kByteLabel), "解 (100):");
    EXPECT_EQ(d.Text(kReadout), "R: 0.781250\nG: 0.781250\nB: 0.781250");
    ASSERT_TRUE(dlg.GuideLinesShown());
    EXPECT_EQ(dlg.GuideLines(), CPoint(230, 432));
    EXPECT_EQ(Pixel(dlg, 230, 200), 0xFFFFFFu) << "the vertical guide inverts the black";
    EXPECT_EQ(Pixel(dlg, 50, 432), 0xFFFFFFu) << "the horizontal guide";
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(240, 300)));
    EXPECT_EQ(Pixel(dlg, 230, 200), 0x000000u) << "the old guide is gone";
    EXPECT_EQ(Pixel(dlg, 50, 432), 0x000000u);
    EXPECT_EQ(Pixel(dlg, 50, 427), 0xFFFFFFu);
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(600, 300)));
    EXPECT_FALSE(dlg.GuideLinesShown()) << "outside the plot: erased, no new ones";
    EXPECT_EQ(Pixel(dlg, 240, 200), 0x000000u);

    // The low cut-off from 0 to 100: the line and handle move with it.
    ASSERT_TRUE(d.MouseAt(Mouse::LeftDown, CPoint(33, 550)));
    EXPECT_TRUE(dlg.HasCapture());
    EXPECT_EQ(dlg.Session().Dragging(), plot::Handle::LowCutoff);
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(230, 550), MK_LBUTTON));
    EXPECT_EQ(dlg.Session().LowCutoff(), 100);
    EXPECT_EQ(Pixel(dlg, 230, 300), 0x4444FFu);
    EXPECT_EQ(Pixel(dlg, 230, 546), 0x4444FFu) << "its handle";
    EXPECT_EQ(Pixel(dlg, 30, 300), 0x444444u) << "only the grid left at byte 0";
    // On past the high one, out of the dialog: both end at 255.
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(900, 700), MK_LBUTTON));
    EXPECT_EQ(dlg.Session().LowCutoff(), 255);
    EXPECT_EQ(dlg.Session().HighCutoff(), 255);
    ASSERT_TRUE(d.MouseAt(Mouse::LeftUp, CPoint(900, 700)));
    EXPECT_FALSE(dlg.HasCapture());
    EXPECT_EQ(dlg.Session().Dragging(), plot::Handle::None);
    // Both at 255: the tie grabs the high one, which pushes the low one down.
    ASSERT_TRUE(d.MouseAt(Mouse::LeftDown, CPoint(540, 550)));
    EXPECT_EQ(dlg.Session().Dragging(), plot::Handle::HighCutoff);
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(430, 550), MK_LBUTTON));
    ASSERT_TRUE(d.MouseAt(Mouse::LeftUp, CPoint(430, 550)));
    EXPECT_EQ(dlg.Session().HighCutoff(), 200);
    EXPECT_EQ(dlg.Session().LowCutoff(), 200);

    // The anchor from (128, 128) to byte 64 at height 256: the green curve
    // (0.5 there) goes through it, so byte 100 now sits at 532 - 400.
    EXPECT_EQ(Pixel(dlg, 230, 432), kThreeCurves);
    ASSERT_TRUE(d.MouseAt(Mouse::LeftDown, CPoint(287, 403)));
    EXPECT_EQ(dlg.Session().Dragging(), plot::Handle::Anchor);
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(158, 276), MK_LBUTTON));
    EXPECT_EQ(dlg.Session().AnchorX(), 64);
    EXPECT_EQ(dlg.Session().AnchorY(), 256);
    EXPECT_EQ(Pixel(dlg, 230, 132), kThreeCurves);
    EXPECT_EQ(Pixel(dlg, 230, 432), 0x000000u);
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(158, -300), MK_LBUTTON));
    EXPECT_EQ(dlg.Session().AnchorY(), 512) << "held to its range";
    ASSERT_TRUE(d.MouseAt(Mouse::LeftUp, CPoint(158, -300)));
    EXPECT_FALSE(dlg.HasCapture());

    // A press on no handle grabs nothing; moving then redraws without guides.
    ASSERT_TRUE(d.MouseAt(Mouse::LeftDown, CPoint(400, 300)));
    EXPECT_EQ(dlg.Session().Dragging(), plot::Handle::None);
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(410, 300), MK_LBUTTON));
    EXPECT_FALSE(dlg.GuideLinesShown());
    EXPECT_EQ(d.Text(kByteLabel), "解 (190):");
    ASSERT_TRUE(d.MouseAt(Mouse::LeftUp, CPoint(410, 300)));
    EXPECT_EQ(dlg.Session().AnchorY(), 512);
  });
}

// Unticking 1012 takes the curves off the plot at once; ticking brings them back.
TEST_F(CameraCurveTest, DrawCurvesBoxShowsAndHidesThem) {
  Run([&](DialogDriver& d, CCameraCurveDlg& dlg) {
    ASSERT_TRUE(d.Click(kDraw));
    EXPECT_EQ(Pixel(dlg, kOnStartCurvesX, kOnStartCurvesY), 0x000000u);
    ASSERT_TRUE(d.Click(kDraw));
    EXPECT_EQ(Pixel(dlg, kOnStartCurvesX, kOnStartCurvesY), kThreeCurves);
  });
}

// ---- tried as a new user would: a bracket of JPEG photographs of a known
// scene and camera, calibrated through the dialog, the curve used to open one
// photograph and to assemble the bracket.

class CameraCurveNewUserTest : public CameraCurveTest {
 protected:
  void Step(const std::string& what) { std::printf("[calibration] %s\n", what.c_str()); }
  std::vector<CHDRDoc*> Docs() {
    std::vector<CHDRDoc*> docs;
    for (CDocument* doc : theApp.m_pDocTemplate->Documents()) docs.push_back(static_cast<CHDRDoc*>(doc));
    return docs;
  }
  // The response-curve question answered with the curve file.
  static void AnswerWithCurveFile(const std::string& curve) {
    modal::ExpectDialog(IDD_RESPONSE_CURVE, [curve](DialogDriver& q) {
      ASSERT_TRUE(q.SelectTab(IDC_RESPONSE_CURVE_TAB, 1));
      modal::ExpectFileDialog({curve});
      ASSERT_TRUE(q.Click(IDC_RESPONSE_CURVE_BROWSE));
      q.Click(IDOK);
    });
  }
  static void Settle() {
    for (int i = 0; i < 10; ++i) PumpMessages();
  }
};

// rms over bytes 8 to 247 of |log2(recovered / true)|, both 1 at byte 128.
double RmsLog2Error(const float* recovered, const synthetic::Response& response) {
  double sum = 0;
  int n = 0;
  for (int b = 8; b <= 247; ++b) {
    const double truth = response.Linear(b / 255.0) / response.Linear(128 / 255.0);
    const double e = std::log2(double(recovered[b]) / double(recovered[128]) / truth);
    sum += e * e;
    ++n;
  }
  return std::sqrt(sum / n);
}

TEST_F(CameraCurveNewUserTest, CalibratesABracketOpensAPhotographAndAssemblesWithTheCurve) {
  REQUIRE_TOOL("convert-im6.q16");
  constexpr int kWidth = 160, kHeight = 120;
  synthetic::Response response[3];
  CameraResponses(response);
  const V ppm = WriteBracket("camera", kWidth, kHeight, response);
  V jpegs;
  for (const std::string& p : ppm) {
    jpegs.push_back(p.substr(0, p.size() - 4) + ".jpg");
    ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(p) + " -quality 95 " + ShellQuote(jpegs.back())), 0);
  }
  const V shuffled = {jpegs[4], jpegs[1], jpegs[5], jpegs[0], jpegs[3], jpegs[2]};
  const std::string curve = TempPath("camera-curve.m");
  std::remove(curve.c_str());
  const std::string shotPath = std::string(LUMIVEX_BINARY_DIR) + "/camera-curve-dialog.png";

  Step("Create/校准相机曲线");
  QImage shot;
  Run([&](DialogDriver& d, CCameraCurveDlg& dlg) {
    Step("选择图像序列: six JPEG photographs, 1 F-Stop, 确定");
    ChooseSequence(d, shuffled);
    ASSERT_TRUE(d.IsEnabled(kStart));
    Step("开始, then the timer runs");
    ASSERT_TRUE(d.Click(kStart));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(d.FireTimer(kTimer));
    Step("drag the low cut-off to byte 4 and the anchor to byte 200, 300 pixels up");
    ASSERT_TRUE(d.MouseAt(Mouse::LeftDown, CPoint(31, 550)));
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(38, 551), MK_LBUTTON));
    ASSERT_TRUE(d.MouseAt(Mouse::LeftUp, CPoint(38, 551)));
    EXPECT_EQ(dlg.Session().LowCutoff(), 4);
    ASSERT_TRUE(d.MouseAt(Mouse::LeftDown, CPoint(285, 405)));
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(430, 232), MK_LBUTTON));
    ASSERT_TRUE(d.MouseAt(Mouse::LeftUp, CPoint(430, 232)));
    EXPECT_EQ(dlg.Session().AnchorX(), 200);
    EXPECT_EQ(dlg.Session().AnchorY(), 300);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(d.FireTimer(kTimer));
    EXPECT_EQ(d.Text(kIterations), "迭代: 100");
    ASSERT_TRUE(d.MouseAt(Mouse::Move, CPoint(230, 300)));
    Step("readout at byte 100: " + d.Text(kReadout));
    EXPECT_EQ(d.Text(kByteLabel), "解 (100):");

    shot = dlg.GetWidget()->grab().toImage();
    for (QWidget* w : dlg.GetWidget()->findChildren<QWidget*>())
      EXPECT_EQ(WhyNotFitting(w), "") << w->objectName().toStdString();
    Step("保存曲线: " + curve);
    modal::ExpectFileDialog({curve});
    ASSERT_TRUE(d.Click(kSave));
  });
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QString::fromStdString(shotPath)));
  std::printf("[screenshot] %s\n", shotPath.c_str());

  // The plot as the user saw it: the grid, three curves apart, the handles.
  auto count = [&](unsigned colour) {
    int n = 0;
    for (int y = plot::kTop; y < plot::kBottom; ++y)
      for (int x = plot::kLeft; x < plot::kRight; ++x) n += (shot.pixel(x, y) & 0xFFFFFFu) == colour;
    return n;
  };
  EXPECT_GT(count(0x444444u), 2000) << "grid";
  EXPECT_GT(count(0x0000AAu), 100) << "blue curve";
  EXPECT_GT(count(0x00AA00u), 100) << "green curve";
  EXPECT_GT(count(0xAA0000u), 100) << "red curve";
  EXPECT_EQ(shot.pixel(plot::ByteX(4), 546) & 0xFFFFFFu, 0x4444FFu) << "low handle";
  EXPECT_EQ(shot.pixel(plot::ByteX(255), 546) & 0xFFFFFFu, 0x4444FFu) << "high handle";
  const plot::Point anchor = plot::AnchorIconAt(200, 300);
  EXPECT_EQ(shot.pixel(anchor.x + 7, anchor.y + 7) & 0xFFFFFFu, 0xFFD700u) << "anchor ring";

  // The saved curves against the camera's, red, green and blue in their columns.
  float curves[768];
  ASSERT_EQ(ReadCurveFile(curve.c_str(), curves, 0), 1);
  for (int c = 0; c < 3; ++c) {
    const double rms = RmsLog2Error(curves + 256 * c, response[c]);
    std::printf("channel %c (gamma %.1f): rms |log2 error| over bytes 8-247 after 100 sweeps: %.4f\n",
                "RGB"[c], response[c].gamma, rms);
    EXPECT_LT(rms, 0.2) << "RGB"[c];
  }

  Step("File/Open " + jpegs[3] + ", the curve file in the response-curve question");
  modal::ExpectFileDialog({jpegs[3]});
  AnswerWithCurveFile(curve);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_OPEN));
  Settle();
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_TRUE(g_responseCurveChoice.useCustomCurve);
  ByteImage bytes;
  ASSERT_TRUE(bytes.ReadJPEG(jpegs[3].c_str()));
  const FloatImage& opened = *Docs()[0]->m_image;
  ASSERT_EQ(opened.width, kWidth);
  for (int y = 0; y < kHeight; y += 17)
    for (int x = 0; x < kWidth; x += 13) {
      const unsigned char* stored = bytes.rows[kHeight - 1 - y] + 3 * x;
      const FloatPixel& p = opened.rows[y][x];
      EXPECT_FLOAT_EQ(p.r, ResponseCurves[0][stored[2]]) << x << "," << y;
      EXPECT_FLOAT_EQ(p.g, ResponseCurves[1][stored[1]]) << x << "," << y;
      EXPECT_FLOAT_EQ(p.b, ResponseCurves[2][stored[0]]) << x << "," << y;
    }
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(ResponseCurves[c][200] / ResponseCurves[c][128], curves[256 * c + 200] / curves[256 * c + 128], 1e-4);

  Step("Create/从图像序列组合HDR with the same photographs and curve, 1 光圈, 生成");
  modal::ExpectDialog(IDD_ASSEMBLE_HDR, [&](DialogDriver& d) {
    modal::ExpectFileDialog(shuffled);
    ASSERT_TRUE(d.Click(IDC_ASSEMBLE_HDR_LOAD));
    AnswerWithCurveFile(curve);
    ASSERT_TRUE(d.Click(IDC_ASSEMBLE_HDR_CHANGE_CURVE));
    EXPECT_EQ(d.Text(IDC_ASSEMBLE_HDR_CURVE_LABEL), "伽玛曲线:\ncamera-curve.m");
    ASSERT_TRUE(d.Click(IDC_ASSEMBLE_HDR_STEP1));
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_CREATE_ASSEMBLEHDR));
  Settle();
  ASSERT_EQ(Docs().size(), 2u);
  const FloatImage& merged = *Docs()[1]->m_image;
  ASSERT_EQ(merged.width, kWidth);
  ASSERT_EQ(merged.height, kHeight);
  // Linear light up to one factor per channel: the spread of merged / light.
  for (int c = 0; c < 3; ++c) {
    std::vector<double> logRatio;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const FloatPixel& p = merged.rows[y][x];
        const double v = c == 0 ? p.r : c == 1 ? p.g : p.b;
        ASSERT_TRUE(std::isfinite(v));
        if (v > 0) logRatio.push_back(std::log2(v / SceneLight(x, y, kWidth, kHeight)));
      }
    ASSERT_GT(logRatio.size(), size_t(kWidth * kHeight * 9 / 10));
    std::sort(logRatio.begin(), logRatio.end());
    const double median = logRatio[logRatio.size() / 2];
    std::vector<double> spread;
    for (double r : logRatio) spread.push_back(std::fabs(r - median));
    std::sort(spread.begin(), spread.end());
    const double p50 = spread[spread.size() / 2], p95 = spread[spread.size() * 95 / 100];
    std::printf("assembled channel %c: |log2(value / light)| about its median: median %.4f, p95 %.4f\n",
                "RGB"[c], p50, p95);
    EXPECT_LT(p50, 0.1) << "RGB"[c];
    EXPECT_LT(p95, 0.4) << "RGB"[c];
  }
}

}  // namespace
