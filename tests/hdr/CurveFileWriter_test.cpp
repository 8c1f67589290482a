/*
 * Checks the text WriteCurveFile produces: a row per byte value with the natural logarithms of
 * red, green and blue, between an opening and a closing line. The tests compare exact lines, read
 * the file back with ReadCurveFile and let Octave run it as a script. StartCurves supplies plain
 * input in which single entries are altered to reach the edge cases.
 */
#include "hdr/CurveFileWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"
#include "image/CurveFile.h"

namespace {

using testsupport::ReadFileText;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using testsupport::TextLines;

// The calibration's start curves: i/128 in every channel.
struct StartCurves {
  float red[256], green[256], blue[256];
  StartCurves() {
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = i / 128.0f;
  }
};

TEST(CurveFileWriterTest, WritesLogarithmsWithTheFloor) {
  StartCurves c;
  c.red[5] = -1.0f;      // no logarithm
  c.green[6] = NAN;
  c.blue[7] = 1e-9f;      // below e^−15
  c.red[200] = 3.5e-7f;  // just above e^−15: kept
  const std::string path = TempPath("curve.m");
  ASSERT_EQ(WriteCurveFile(path.c_str(), c.red, c.green, c.blue), 1);
  const std::vector<std::string> lines = TextLines(ReadFileText(path));
  // The opening line, 256 rows and the closing line make 258, so byte i stands at lines[1 + i].
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[0], "C = [");
  EXPECT_EQ(lines[1], "-15.000000 -15.000000 -15.000000");  // byte 0: a response of 0
  EXPECT_EQ(lines[1 + 128], "0.000000 0.000000 0.000000");
  EXPECT_EQ(lines[1 + 64], "-0.693147 -0.693147 -0.693147");
  // The floor applies to one channel at a time: red's −1 becomes −15 while green and blue keep
  // ln(5/128).
  EXPECT_EQ(lines[1 + 5], "-15.000000 -3.242592 -3.242592");
  EXPECT_EQ(lines[1 + 6], "-3.060271 -15.000000 -3.060271");
  EXPECT_EQ(lines[1 + 7], "-2.906120 -2.906120 -15.000000");
  EXPECT_EQ(lines[1 + 200], "-14.865333 0.446287 0.446287");
  EXPECT_EQ(lines[257], "];");
}

TEST(CurveFileWriterTest, ReadsBackThroughTheReader) {
  float red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    // The i + 1 keeps byte 0 off the floor: green's smallest value is 0.5 × (1/256)^2.2, about
    // 2.5e-6, whose logarithm is −12.9.
    red[i] = std::pow((i + 1) / 256.0f, 2.2f);
    green[i] = 0.5f * red[i];
    blue[i] = 2.0f * red[i] + 0.01f;
  }
  const std::string path = TempPath("roundtrip.m");
  ASSERT_EQ(WriteCurveFile(path.c_str(), red, green, blue), 1);
  // The reader fills one channel after another: red from 0, green from 256, blue from 512.
  std::vector<float> curves(768);
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves.data(), 0), 1);
  for (int i = 0; i < 256; ++i) {
    // Six decimals of the logarithm: a relative error below 1e-6.
    EXPECT_NEAR(curves[i], red[i], 1e-6 * red[i]) << i;
    EXPECT_NEAR(curves[256 + i], green[i], 1e-6 * green[i]) << i;
    EXPECT_NEAR(curves[512 + i], blue[i], 1e-6 * blue[i]) << i;
  }
}

TEST(CurveFileWriterTest, OctaveReadsTheMatrix) {
  REQUIRE_TOOL("octave-cli");
  StartCurves c;
  c.blue[255] = 4.0f;
  const std::string path = TempPath("curve.m");
  ASSERT_EQ(WriteCurveFile(path.c_str(), c.red, c.green, c.blue), 1);
  // The answers go to a file of their own: this Octave build prints noise on
  // its standard error stream at exit.
  const std::string answers = TempPath("octave-answers.txt");
  // Octave counts from 1, so C(129,2) is green at byte 128 and C(256,3) is blue at byte 255, where
  // ln 4 = 1.386294.
  const std::string script = "source('" + path + "'); f = fopen('" + answers +
                             "', 'w'); fprintf(f, '%d %d\\n', size(C)); fprintf(f, '%.6f %.6f "
                             "%.6f\\n', C(1,1), C(129,2), C(256,3)); fclose(f);";
  std::string output;
  ASSERT_EQ(RunCommand("octave-cli -q -f --no-window-system --eval " + ShellQuote(script), &output),
            0)
      << output;
  EXPECT_EQ(ReadFileText(answers), "256 3\n-15.000000 0.000000 1.386294\n") << output;
}

TEST(CurveFileWriterTest, UnwritablePathFails) {
  StartCurves c;
  EXPECT_EQ(WriteCurveFile(TempPath("no/such/folder/curve.m").c_str(), c.red, c.green, c.blue), 0);
  EXPECT_EQ(WriteCurveFile(nullptr, c.red, c.green, c.blue), 0);
}

}  // namespace
