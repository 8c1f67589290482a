#include "image/GammaTable.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The process-wide table starts as all zeros, so a first request for gamma 0
// leaves it so. Other tests of this program set the table, so the check runs in
// a freshly started copy of the program (the thread-safe death-test style
// re-executes it) where nothing has touched the table yet.
TEST(GammaTableTest, FirstRequestForZeroLeavesZeros) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool zeros = GammaTable.gamma == 0.0f;
        SetGammaTable(0.0f);
        for (float v : GammaTable.value) zeros = zeros && v == 0.0f;
        std::exit(zeros ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(GammaTableTest, BuildValues) {
  float t[256];
  BuildGammaTable(1.0f, t);
  EXPECT_EQ(t[51], 0.2f);
  EXPECT_EQ(t[255], 1.0f);
  EXPECT_EQ(t[0], 0.0f);
  BuildGammaTable(2.2f, t);
  EXPECT_NEAR(t[128], 0.2195, 1e-4);
  EXPECT_EQ(t[255], 1.0f);
}

TEST(GammaTableTest, RebuildsOnlyForADifferentGamma) {
  SetGammaTable(2.2f);
  EXPECT_EQ(GammaTable.gamma, 2.2f);
  GammaTable.value[7] = 42.0f;  // a marker a rebuild would overwrite
  SetGammaTable(2.2f);
  EXPECT_EQ(GammaTable.value[7], 42.0f);
  SetGammaTable(1.0f);
  EXPECT_FLOAT_EQ(GammaTable.value[7], 7.0f / 255.0f);
}

}  // namespace
