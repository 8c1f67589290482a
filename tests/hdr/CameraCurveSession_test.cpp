#include "hdr/CameraCurveSession.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/CurveFile.h"
#include "tests/common/TestSupport.h"
#include "tests/hdr/SyntheticBracket.h"

namespace {

using camera_curve_plot::Handle;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;

std::vector<std::string> FileLines(const std::string& path) {
  return testsupport::TextLines(testsupport::ReadFileText(path));
}

// A bracket whose channels respond differently: red, green and blue as powers
// 2.2, 1.8 and 2.6 of the light.
const synthetic::Bracket& DifferingChannels() {
  static const synthetic::Bracket b = [] {
    synthetic::Response response[3];
    synthetic::PowerLaws(2.2, 1.8, 2.6, response);
    return synthetic::MakeBracket(256, 192, 6, response, 0.5);
  }();
  return b;
}

TEST(CameraCurveSessionTest, StartState) {
  CameraCurveSession s;
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(s.LowCutoff(), 0);
  EXPECT_EQ(s.HighCutoff(), 255);
  EXPECT_EQ(s.AnchorX(), 128);
  EXPECT_EQ(s.AnchorY(), 128);
  EXPECT_EQ(s.Gref(), 1.0f);
  EXPECT_FALSE(s.Running());
  EXPECT_FALSE(s.HasSequence());
  EXPECT_EQ(s.Iterations(), 0);
  // The start button is disabled until a sequence is chosen: nothing runs.
  EXPECT_FALSE(s.StartStop());
  EXPECT_FALSE(s.Tick(false, 0));
  for (int p = 0; p < 3; ++p)
    for (int d = 0; d < kCurveLevels; ++d)
      for (int m = 0; m < kCurveLevels; ++m)
        ASSERT_EQ(s.Histogram(p).darker.count[d][m] + s.Histogram(p).brighter.count[d][m], 0.0f);
}

TEST(CameraCurveSessionTest, SaveRightAfterStart) {
  CameraCurveSession s;
  const std::string path = TempPath("start-curve.m");
  ASSERT_EQ(s.Save(path.c_str()), 1);
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines.front(), "C = [");
  EXPECT_EQ(lines.back(), "];");
  EXPECT_EQ(lines[1 + 0], "-15.000000 -15.000000 -15.000000");
  EXPECT_EQ(lines[1 + 1], "-4.852030 -4.852030 -4.852030");
  EXPECT_EQ(lines[1 + 128], "0.000000 0.000000 0.000000");
  EXPECT_EQ(lines[1 + 255], "0.689233 0.689233 0.689233");

  std::vector<float> curves(768);
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves.data(), 0), 1);
  for (int i = 1; i < kCurveLevels; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(curves[size_t(256 * c + i)], i / 128.0, 1e-6 * i) << i;

  EXPECT_EQ(s.Save(TempPath("no/such/folder/curve.m").c_str()), 0);
}

TEST(CameraCurveSessionTest, SavedColumnsAreRedGreenBlue) {
  const synthetic::Bracket& b = DifferingChannels();
  CameraCurveSession s;
  ASSERT_EQ(s.SelectSequence(b.pointers.data(), b.scales.data(), 6), PairHistogramResult::Success);
  s.StartStop();
  for (int tick = 0; tick < 20; ++tick) s.Tick(false, 0);
  const std::string path = TempPath("differing.m");
  ASSERT_EQ(s.Save(path.c_str()), 1);

  // Byte 64 lies half the way to 128: ln 0.5 times each channel's power, which
  // differ by more than twice the tolerance.
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 258u);
  double red, green, blue;
  ASSERT_EQ(std::sscanf(lines[1 + 64].c_str(), "%lf %lf %lf", &red, &green, &blue), 3);
  EXPECT_NEAR(red, 2.2 * std::log(0.5), 0.1);
  EXPECT_NEAR(green, 1.8 * std::log(0.5), 0.1);
  EXPECT_NEAR(blue, 2.6 * std::log(0.5), 0.1);

  std::vector<float> curves(768);
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves.data(), 0), 1);
  for (int i = 0; i < kCurveLevels; ++i) {
    const float expected[3] = {s.Red(i), s.Green(i), s.Blue(i)};
    for (int c = 0; c < 3; ++c)
      if (expected[c] > 1e-6f) {  // smaller values are written as the floor −15
        EXPECT_NEAR(curves[size_t(256 * c + i)], expected[c], 2e-6 * expected[c]) << c << " " << i;
      }
  }
}

TEST(CameraCurveSessionTest, OctaveReadsTheSavedMatrix) {
  REQUIRE_TOOL("octave-cli");
  const synthetic::Bracket& b = DifferingChannels();
  CameraCurveSession start, solved;
  ASSERT_EQ(solved.SelectSequence(b.pointers.data(), b.scales.data(), 6),
            PairHistogramResult::Success);
  solved.StartStop();
  for (int tick = 0; tick < 20; ++tick) solved.Tick(false, 0);
  const std::string startPath = TempPath("octave-start.m"), solvedPath = TempPath("octave-solved.m");
  ASSERT_EQ(start.Save(startPath.c_str()), 1);
  ASSERT_EQ(solved.Save(solvedPath.c_str()), 1);
  // The answers go to a file of their own: this Octave build prints noise on
  // its standard error stream at exit.
  const std::string answers = TempPath("octave-session-answers.txt");
  const std::string script =
      "f = fopen('" + answers + "', 'w');"
      "source('" + startPath + "'); fprintf(f, '%d %d\\n', size(C));"
      "fprintf(f, '%.6f %.6f %.6f %.6f\\n', C(1,1), C(2,2), C(129,3), C(256,1));"
      "source('" + solvedPath + "'); fprintf(f, '%d %d\\n', size(C));"
      // Byte 64, columns red, green, blue: the blue power is the largest, green's the smallest.
      "fprintf(f, '%d\\n', C(65,3) < C(65,1) && C(65,1) < C(65,2));"
      "fclose(f);";
  std::string output;
  ASSERT_EQ(RunCommand("octave-cli -q -f --no-window-system --eval " + ShellQuote(script), &output),
            0)
      << output;
  const std::vector<std::string> lines = FileLines(answers);
  ASSERT_EQ(lines.size(), 4u) << output;
  EXPECT_EQ(lines[0], "256 3");
  EXPECT_EQ(lines[1], "-15.000000 -4.852030 0.000000 0.689233");
  EXPECT_EQ(lines[2], "256 3");
  EXPECT_EQ(lines[3], "1");
}

TEST(CameraCurveSessionTest, TicksCountFiveSweepsAndResetRestarts) {
  const synthetic::Bracket& b = DifferingChannels();
  CameraCurveSession s;
  ASSERT_EQ(s.SelectSequence(b.pointers.data(), b.scales.data(), 6), PairHistogramResult::Success);
  EXPECT_TRUE(s.HasSequence());
  EXPECT_FALSE(s.Tick(false, 0)) << "not started";
  EXPECT_TRUE(s.StartStop());
  EXPECT_STREQ(StartStopText(s.Running()), "Stop");
  EXPECT_TRUE(s.Tick(false, 0));
  EXPECT_TRUE(s.Tick(false, 0));
  EXPECT_EQ(s.Iterations(), 10);
  EXPECT_EQ(IterationLabel(s.Iterations()), "迭代: 10");
  const float moved = s.Green(64);

  // Reset while running: start curves, the count from 0, still running.
  s.Reset();
  EXPECT_EQ(s.Iterations(), 0);
  EXPECT_TRUE(s.Running());
  CameraCurveSession fresh;
  for (int i = 0; i < kCurveLevels; ++i) ASSERT_EQ(s.Blue(i), fresh.Blue(i));
  EXPECT_TRUE(s.Tick(false, 0));
  EXPECT_EQ(s.Iterations(), 5);
  EXPECT_NE(s.Green(64), fresh.Green(64));
  EXPECT_NE(moved, fresh.Green(64));

  EXPECT_FALSE(s.StartStop());
  EXPECT_STREQ(StartStopText(s.Running()), "Go");
  EXPECT_FALSE(s.Tick(false, 0));
  EXPECT_EQ(s.Iterations(), 5);

  // A rejected sequence keeps the one before.
  const ByteImage* one[2] = {b.pointers[0], nullptr};
  EXPECT_EQ(s.SelectSequence(one, b.scales.data(), 2), PairHistogramResult::NoImages);
  EXPECT_TRUE(s.HasSequence());
}

TEST(CameraCurveSessionTest, CutOffsPushEachOtherAndStayInTheTable) {
  CameraCurveSession s;
  // The handle band is below the plot's zero line: 542 < y < 558.
  s.Press(30 + 2 * 0 + 3, 550);  // byte 1, next to the low cut-off
  EXPECT_EQ(s.Dragging(), Handle::LowCutoff);
  EXPECT_TRUE(s.ButtonPressed());
  ASSERT_TRUE(s.DragTo(30 + 2 * 200, 300));
  EXPECT_EQ(s.LowCutoff(), 200);
  EXPECT_EQ(s.HighCutoff(), 255);
  ASSERT_TRUE(s.DragTo(5000, 300));  // far right: limited to 255, pushing high
  EXPECT_EQ(s.LowCutoff(), 255);
  EXPECT_EQ(s.HighCutoff(), 255);
  s.Release();
  EXPECT_FALSE(s.ButtonPressed());
  EXPECT_FALSE(s.DragTo(30, 300)) << "nothing grabbed after the release";

  // Both at 255: equal distances grab the high one, which pushes low down.
  s.Press(30 + 2 * 250, 550);
  EXPECT_EQ(s.Dragging(), Handle::HighCutoff);
  ASSERT_TRUE(s.DragTo(-100, 300));
  EXPECT_EQ(s.HighCutoff(), 0);
  EXPECT_EQ(s.LowCutoff(), 0);
  s.Release();
}

TEST(CameraCurveSessionTest, DraggingTheAnchor) {
  CameraCurveSession s;
  // The anchor point is at (30 + 2 × 128, 532 − 128) = (286, 404).
  s.Press(286 + 9, 404 - 9);
  EXPECT_EQ(s.Dragging(), Handle::Anchor);
  ASSERT_TRUE(s.DragTo(30 + 2 * 64, 532 - 300));
  EXPECT_EQ(s.AnchorX(), 64);
  EXPECT_EQ(s.AnchorY(), 300);
  EXPECT_FLOAT_EQ(s.Gref(), 0.5f);  // the green start curve at 64
  ASSERT_TRUE(s.DragTo(30, -400));   // the height is limited to 512
  EXPECT_EQ(s.AnchorY(), 512);
  ASSERT_TRUE(s.DragTo(30, 900));
  EXPECT_EQ(s.AnchorY(), 0);
  s.Release();

  s.Press(286 + 10, 404);  // just out of reach
  EXPECT_EQ(s.Dragging(), Handle::None);
  EXPECT_TRUE(s.ButtonPressed());
  s.Release();
}

TEST(CameraCurveSessionTest, LabelTexts) {
  EXPECT_EQ(ByteLabel(37), "解 (37):");
  EXPECT_EQ(ValuesReadout(1.5f, 0.25f, 0), "R: 1.500000\nG: 0.250000\nB: 0.000000");
  EXPECT_EQ(IterationLabel(0), "迭代: 0");
}

}  // namespace
