/*
 * Checks ReadCurveFile, which turns a text file of 256 lines with three logarithms each into 768
 * floats: red in entries 0 to 255, green in 256 to 511 and blue in 512 to 767. Most tests build
 * their text with CurveText, write it to a temporary path and read it into an array prefilled by
 * Sentinel. That prefill shows whether a failed read touched the caller's array.
 */
#include "image/CurveFile.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

namespace {

using testsupport::TempPath;
using testsupport::WriteFileText;

// A curve file of `lines` value lines, line i holding line(i); `eol` ends every line.
template <typename LineFn>
std::string CurveText(int lines, LineFn line, const std::string& eol = "\n") {
  std::string text = "C = [" + eol;
  for (int i = 0; i < lines; ++i) text += line(i) + eol;
  return text + "];" + eol;
}

// Six decimals round values such as 1/256 = 0.00390625 by up to 5e-7, so tests that read them back
// need a tolerance.
std::string Numbers(double r, double g, double b) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%1.6f %1.6f %1.6f", r, g, b);
  return buffer;
}

// Each channel's logarithm differs, so a mixed-up channel or line shows.
std::string RampLine(int i) { return Numbers(i / 64.0 - 2, i / 128.0 - 1, i / 256.0); }

// An exponential is never negative, so an entry of -7 was not written by a successful read.
std::vector<float> Sentinel() { return std::vector<float>(768, -7.0f); }

TEST(CurveFileTest, ReadsExponentialsPerChannel) {
  const std::string path = TempPath("ramp.m");
  ASSERT_TRUE(WriteFileText(path, CurveText(256, RampLine)));
  std::vector<float> curves = Sentinel();
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves.data(), 0), 1);
  for (int i : {0, 1, 100, 255}) {
    // The tolerance is relative, because the curves span about e^-2 to e^2; 1e-5 leaves room for
    // the six-decimal rounding in the file.
    EXPECT_NEAR(curves[i], std::exp(float(i / 64.0 - 2)), 1e-5 * curves[i]) << i;
    EXPECT_NEAR(curves[256 + i], std::exp(float(i / 128.0 - 1)), 1e-5 * curves[256 + i]) << i;
    EXPECT_NEAR(curves[512 + i], std::exp(float(i / 256.0)), 1e-5 * curves[512 + i]) << i;
  }
}

TEST(CurveFileTest, ZerosGiveOneAndTheFloorGivesAboutThreeTenMillionths) {
  const std::string path = TempPath("zeros.m");
  ASSERT_TRUE(WriteFileText(path, CurveText(256, [](int i) {
                return i == 7 ? Numbers(-15, 0, 0) : Numbers(0, 0, 0);
              })));
  std::vector<float> curves = Sentinel();
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves.data(), 0), 1);
  for (int i = 0; i < 768; ++i) {
    if (i == 7) continue;
    ASSERT_EQ(curves[i], 1.0f) << i;
  }
  EXPECT_NEAR(curves[7], 3.059e-7, 0.001e-7);
}

TEST(CurveFileTest, RenormaliseDividesByTheSmallestTopEntry) {
  const std::string path = TempPath("tops.m");
  ASSERT_TRUE(WriteFileText(path, CurveText(256, [](int i) {
                // The top entries become 2, 4 and 8. The smallest, 2, divides all three channels
                // alike, giving tops of 1, 2 and 4, and red's 0.5 lower down becomes 0.25.
                return i == 255 ? Numbers(std::log(2.0), std::log(4.0), std::log(8.0))
                                : Numbers(std::log(0.5), 0, 0);
              })));
  std::vector<float> curves = Sentinel();
  ASSERT_EQ(ReadCurveFile(path.c_str(), curves.data(), 1), 1);
  EXPECT_NEAR(curves[255], 1.0f, 1e-6);
  EXPECT_NEAR(curves[511], 2.0f, 2e-6);
  EXPECT_NEAR(curves[767], 4.0f, 4e-6);
  EXPECT_NEAR(curves[0], 0.25f, 1e-6);
  EXPECT_NEAR(curves[256], 0.5f, 1e-6);
}

TEST(CurveFileTest, CrLfLinesReadLikeLfLines) {
  const std::string lf = TempPath("lf.m"), crlf = TempPath("crlf.m");
  ASSERT_TRUE(WriteFileText(lf, CurveText(256, RampLine)));
  ASSERT_TRUE(WriteFileText(crlf, CurveText(256, RampLine, "\r\n")));
  std::vector<float> a = Sentinel(), b = Sentinel();
  ASSERT_EQ(ReadCurveFile(lf.c_str(), a.data(), 1), 1);
  ASSERT_EQ(ReadCurveFile(crlf.c_str(), b.data(), 1), 1);
  EXPECT_EQ(a, b);
}

TEST(CurveFileTest, IncompleteFilesFailAndLeaveTheCurves) {
  std::string noHeader = CurveText(256, RampLine);
  noHeader.erase(0, noHeader.find('\n') + 1);
  std::string badNumber = CurveText(256, RampLine);
  badNumber.replace(badNumber.find("\n", 2000) + 1, 1, "x");
  struct Case {
    const char* name;
    std::string text;
    int renormalise;
  } cases[] = {
      {"255 value lines", CurveText(255, RampLine), 0},
      {"no first line", noHeader, 0},  // its first value line is skipped as the header
      {"a letter in a number", badNumber, 0},
      {"two numbers on a line", CurveText(256, [](int i) { return i == 40 ? "0 0" : "0 0 0"; }), 0},
      {"only the header", "C = [\n", 0},
      {"empty", "", 0},
      {"top entries underflow to 0", CurveText(256, [](int) { return Numbers(-200, -200, -200); }),
       1},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath("bad.m");
    ASSERT_TRUE(WriteFileText(path, c.text));
    std::vector<float> curves = Sentinel();
    EXPECT_EQ(ReadCurveFile(path.c_str(), curves.data(), c.renormalise), 0) << c.name;
    // A file may fail after many good lines, and even then no entry may have changed.
    EXPECT_EQ(curves, Sentinel()) << c.name;
  }
  std::vector<float> curves = Sentinel();
  EXPECT_EQ(ReadCurveFile(TempPath("missing.m").c_str(), curves.data(), 0), 0);
  EXPECT_EQ(curves, Sentinel());
}

}  // namespace
