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

}  // namespace
