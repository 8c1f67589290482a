/*
 * Tests the recovery of camera response curves from bracketed photographs, from the slider and
 * cut-off helpers through one relaxation call up to whole sessions. The session tests share one
 * order of calls: build a synthetic bracket with a known response, hand its pointers and scales to
 * SelectSequence, call StartStop, then Tick until enough sweeps have run, and read the curves.
 * Results are held against the bracket's true curve or against a Python script given the same
 * photographs as PPM files. The session keeps its curves blue, green, red, so channel c of the
 * bracket belongs to Curve(2 − c).
 */
#include "hdr/ResponseCurveSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "hdr/CameraCurveSession.h"
#include "tests/common/TestSupport.h"
#include "tests/hdr/SyntheticBracket.h"

namespace {

TEST(ResponseCurveSolverTest, SliderPositionsGiveSigmaAndTaps) {
  // Sigma is a quarter of the position. The tap counts fit 2 · (floor(sigma) + 1) + 1: 2.5 gives 2
  // · 3 + 1 = 7 and 25 gives 2 · 26 + 1 = 53. The radius stops at 511.
  struct Case {
    int position;
    float sigma;
    int taps;
  } cases[] = {{0, 0.0f, 3}, {1, 0.25f, 3}, {4, 1.0f, 5}, {10, 2.5f, 7}, {100, 25.0f, 53}};
  for (const Case& c : cases) {
    EXPECT_EQ(SmoothingSigma(c.position), c.sigma) << c.position;
    EXPECT_EQ(SmoothingTaps(SmoothingSigma(c.position)), c.taps) << c.position;
  }
  // Strengths no slider gives still convert safely.
  EXPECT_EQ(SmoothingTaps(1e30f), 2 * 511 + 1);
  EXPECT_EQ(SmoothingTaps(INFINITY), 2 * 511 + 1);
  EXPECT_EQ(SmoothingTaps(NAN), 3);
}

TEST(ResponseCurveSolverTest, CutOffsLimitTheWorkingWeights) {
  // The three planes get weights 1, 2 and 3, so a mix-up between planes shows as well as a wrong
  // limit. Both cut-offs are inclusive: levels 100, 101 and 102 keep their weight.
  auto histograms = std::make_unique<ExposurePairHistogram[]>(3);
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < kCurveLevels; ++k) histograms[p].weights.sum[k] = float(p + 1);
  float w[3][kCurveLevels];
  CutOffWeights(histograms.get(), 100, 102, w);
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < kCurveLevels; ++k)
      EXPECT_EQ(w[p][k], k >= 100 && k <= 102 ? float(p + 1) : 0.0f) << p << " " << k;
}

// Without pairs every estimate is empty: filled with 0, normalised at a zero
// value and clamped to −1, so each sweep pulls the curves 85 % of the way to −1.
TEST(ResponseCurveSolverTest, NoPairsPullTheCurvesTowardMinusOne) {
  WeightedCurve curves[3];
  for (WeightedCurve& c : curves) c.SetStartCurve();
  auto histograms = std::make_unique<ExposurePairHistogram[]>(3);
  RelaxResponseCurves(curves, histograms.get(), 0, 255, false, 0);
  WeightedCurve start;
  start.SetStartCurve();
  float expected = start.Value(200);
  // 0.14999998f is 1 − 0.85f in float arithmetic, not 0.15f. A value of 1 would go to −0.70 after
  // one sweep and −0.955 after two.
  for (int sweep = 0; sweep < kSweepsPerTick; ++sweep) expected = 0.85f * -1.0f + 0.14999998f * expected;
  for (const WeightedCurve& c : curves) EXPECT_FLOAT_EQ(c.Value(200), expected);
}

// Root mean square error in stops over the 240 levels 8 … 247, while the finite check covers all
// levels. sawNan is only ever set, so the caller clears it once and collects over several curves.
// A curve value of 0 or below makes the result infinite or NaN, which fails the caller's limit.
double Log2Rms(const WeightedCurve& curve, const synthetic::Bracket& b, int channel,
               bool* sawNan) {
  double squares = 0;
  int n = 0;
  for (int i = 0; i < kCurveLevels; ++i)
    if (!std::isfinite(curve.Value(i))) *sawNan = true;
  for (int i = 8; i <= 247; ++i) {
    const double error = std::log2(double(curve.Value(i))) - std::log2(b.TrueCurve(channel, i));
    squares += error * error;
    ++n;
  }
  return std::sqrt(squares / n);
}

// Six photographs one stop apart of a camera with the sRGB response and one
// byte of noise, 100 sweeps. Also leaves the bracket and the recovered curve in the build
// folder for scripts/compare-calibration.py, which sets them beside OpenCV's
// calibration.
TEST(ResponseCurveSolverTest, RecoversANoisySrgbResponse) {
  const synthetic::Response srgb[3];
  const synthetic::Bracket b = synthetic::MakeBracket(512, 384, 6, srgb, 1.0);
  CameraCurveSession session;
  ASSERT_TRUE(session.Ok());
  ASSERT_EQ(session.SelectSequence(b.pointers.data(), b.scales.data(), 6),
            PairHistogramResult::Success);
  // Ticks need a started session. The loop asserts each Tick, so a session that stops early fails
  // the test instead of looping forever.
  session.StartStop();
  while (session.Iterations() < 100) ASSERT_TRUE(session.Tick(false, 0));

  bool sawNan = false;
  const double rms[3] = {Log2Rms(session.Curve(2), b, 0, &sawNan),
                         Log2Rms(session.Curve(1), b, 1, &sawNan),
                         Log2Rms(session.Curve(0), b, 2, &sawNan)};
  EXPECT_FALSE(sawNan);
  std::printf("rms |log2 error| over bytes 8-247 after 100 sweeps: red %.4f green %.4f blue %.4f\n",
              rms[0], rms[1], rms[2]);
  // 0.08 stops is an error of about 5.7 %.
  for (int c = 0; c < 3; ++c) EXPECT_LT(rms[c], 0.08) << "channel " << c;

  const std::string folder = std::string(LUMIVEX_BINARY_DIR) + "/calibration-bracket";
  // The result is not checked because the folder may remain from an earlier run; if it could not
  // be made, opening the description below fails.
  mkdir(folder.c_str(), 0755);
  std::FILE* description = std::fopen((folder + "/bracket.txt").c_str(), "w");
  ASSERT_TRUE(description);
  std::fprintf(description, "response srgb\n");
  for (size_t k = 0; k < b.photos.size(); ++k) {
    const std::string name = "exposure-" + std::to_string(k) + ".ppm";
    ASSERT_EQ(b.photos[k]->WritePPM((folder + "/" + name).c_str()), 1);
    std::fprintf(description, "%s %g\n", name.c_str(), b.scales[k]);
  }
  // Buffered text may reach the disk only on closing, so a write error can first appear here.
  ASSERT_EQ(std::fclose(description), 0);
  ASSERT_EQ(session.Save((folder + "/curve.m").c_str()), 1);
}

TEST(ResponseCurveSolverTest, SmoothingKeepsTheCurvesFinite) {
  const synthetic::Response srgb[3];
  const synthetic::Bracket b = synthetic::MakeBracket(128, 96, 4, srgb, 2.0);
  CameraCurveSession session;
  ASSERT_EQ(session.SelectSequence(b.pointers.data(), b.scales.data(), 4),
            PairHistogramResult::Success);
  session.StartStop();
  // Position 100 means sigma 25 and 53 taps, so the smoothing reaches 26 levels to each side, past
  // both ends of the curve.
  for (int tick = 0; tick < 20; ++tick) session.Tick(true, 100);
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < kCurveLevels; ++i) ASSERT_TRUE(std::isfinite(session.Curve(p).Value(i)));
    // A curve smoothed flat would still be finite, so its rise is checked too.
    EXPECT_LT(session.Curve(p).Value(64), session.Curve(p).Value(192));
  }
}

// The same bracket through a plain second implementation
// (response_solver_reference.py: the histograms counted pixel by pixel, the
// sweeps written entry by entry), with cut-offs and smoothing on.
TEST(ResponseCurveSolverTest, MatchesAPlainSecondImplementation) {
  std::string output;
  // Without numpy the test is skipped, unless LUMIVEX_REQUIRE_TOOLS is set, which turns the
  // missing tool into a failure.
  if (testsupport::RunCommand("/usr/bin/python3 -c 'import numpy'", &output) != 0) {
    if (std::getenv("LUMIVEX_REQUIRE_TOOLS")) FAIL() << "missing python3-numpy: " << output;
    GTEST_SKIP() << "missing python3-numpy";
  }
  synthetic::Response response[3];
  // Three different power laws, so curves compared in the wrong order would not agree.
  synthetic::PowerLaws(2.2, 1.8, 2.6, response);
  const synthetic::Bracket b = synthetic::MakeBracket(96, 64, 5, response, 1.0, 7);
  const std::string folder = testsupport::TempPath("reference-bracket");
  mkdir(folder.c_str(), 0755);
  std::string list;
  for (size_t k = 0; k < b.photos.size(); ++k) {
    const std::string name = "exposure-" + std::to_string(k) + ".ppm";
    ASSERT_EQ(b.photos[k]->WritePPM((folder + "/" + name).c_str()), 1);
    list += name + " " + std::to_string(b.scales[k]) + "\n";
  }
  ASSERT_TRUE(testsupport::WriteFileText(folder + "/bracket.txt", list));

  CameraCurveSession session;
  ASSERT_EQ(session.SelectSequence(b.pointers.data(), b.scales.data(), int(b.photos.size())),
            PairHistogramResult::Success);
  // On the graph a level lies at x = 30 + 2 · level, so level 20 is at 70 and level 240 at 510.
  // Both cut-offs are dragged before the first Tick, because the script applies its one pair, 20
  // and 240, to the whole run.
  session.Press(30 + 2 * 0, 550);  // low cut-off to 20
  ASSERT_TRUE(session.DragTo(30 + 2 * 20, 550));
  session.Release();
  session.Press(30 + 2 * 255, 550);  // high cut-off to 240
  ASSERT_TRUE(session.DragTo(30 + 2 * 240, 550));
  session.Release();
  session.StartStop();
  constexpr int kTicks = 3, kSlider = 10;
  for (int tick = 0; tick < kTicks; ++tick) ASSERT_TRUE(session.Tick(true, kSlider));

  const std::string out = testsupport::TempPath("reference-curves.txt");
  const std::string script = std::string(LUMIVEX_SOURCE_DIR) + "/tests/hdr/response_solver_reference.py";
  ASSERT_EQ(testsupport::RunCommand("/usr/bin/python3 " + testsupport::ShellQuote(script) + " " +
                                        testsupport::ShellQuote(folder) + " " +
                                        std::to_string(kTicks) + " " + std::to_string(kSlider) +
                                        " 20 240 " + testsupport::ShellQuote(out),
                                    &output),
            0)
      << output;
  const std::vector<std::string> lines = testsupport::TextLines(testsupport::ReadFileText(out));
  // One line per level, with the three values in the order of the session's curves.
  ASSERT_EQ(lines.size(), size_t(kCurveLevels));
  for (int i = 0; i < kCurveLevels; ++i) {
    double values[3];
    ASSERT_EQ(std::sscanf(lines[size_t(i)].c_str(), "%lf %lf %lf", &values[0], &values[1], &values[2]), 3);
    for (int p = 0; p < 3; ++p) {
      const double ours = session.Curve(p).Value(i);
      // The tolerance is absolute up to 1 and relative above it: a value of 4 may differ by 4e-5.
      EXPECT_NEAR(ours, values[p], 1e-5 * std::max(1.0, std::fabs(values[p]))) << p << " " << i;
    }
  }
}

}  // namespace
