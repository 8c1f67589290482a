/*
 * Runs the image filters on small constructed pictures and checks the results against values that
 * can be worked out by hand. The filters change a FloatImage in place, so each run gets a fresh
 * image or a copy of a shared source. Rules that several filters share are tested by looping over
 * a table of callables, whose names go into the failure messages where the table has them. The
 * last test takes a run limited to one thread as its reference and compares runs under other
 * limits with it.
 */
#include "ops/Filters.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "image/ParallelRows.h"
#include "tests/common/FloatImageFixtures.h"

using testsupport::ConstantImage;
using testsupport::NoiseImage;
using testsupport::SamePixels;

namespace {

TEST(Filters, UnitSumFiltersKeepAConstantImageConstantAtItsBorders) {
  const FloatPixel value(0.4f, 9.0f, 2500.0f);
  // Lambdas bind the length or width, so that filters with and without a parameter share one
  // signature and one loop.
  const std::pair<const char*, std::function<void(FloatImage&)>> filters[] = {
      {"deinterlace", Deinterlace},
      {"motion blur 3", [](FloatImage& i) { MotionBlur(i, 3); }},
      {"motion blur 40", [](FloatImage& i) { MotionBlur(i, 40); }},
      {"motion blur INT_MAX", [](FloatImage& i) { MotionBlur(i, INT_MAX); }},
      {"neighbour average", NeighbourAverage},
      {"small circle blur", SmallCircleBlur},
      {"Gaussian 4", [](FloatImage& i) { GaussianBlurWidth(i, 4); }},
      {"Gaussian -6", [](FloatImage& i) { GaussianBlurWidth(i, -6); }},
  };
  for (const auto& [name, apply] : filters) {
    // The 1 × 3 and 2 × 1 images are smaller than a 3 × 3 neighbourhood, so each of their pixels
    // is a border pixel. A filter that forgot to divide by the weight inside the image would
    // darken them.
    for (const auto& [w, h] : {std::pair{10, 7}, std::pair{1, 3}, std::pair{2, 1}}) {
      FloatImage image = ConstantImage(w, h, value);
      apply(image);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const FloatPixel& p = image.rows[y][x];
          // The tolerance is relative: 2e-6 allows 0.005 on the blue 2500 but only 8e-7 on the red
          // 0.4.
          ASSERT_NEAR(p.r, value.r, 2e-6 * value.r) << name << " " << w << "x" << h << " at " << x << "," << y;
          ASSERT_NEAR(p.g, value.g, 2e-6 * value.g) << name;
          ASSERT_NEAR(p.b, value.b, 2e-6 * value.b) << name;
        }
    }
  }
}

// Where the outside weight of a zero-sum kernel is exactly 1 there is nothing
// left to divide by: those pixels are 0, every other pixel follows the rule.
TEST(Filters, DerivativesOfARampAndTheirUndividedBorder) {
  FloatImage ramp;
  ramp.SetSize(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ramp.rows[y][x] = FloatPixel(float(x), float(y), float(x + 10 * y));
  FloatImage dx(ramp), dy(ramp);
  DerivativeX(dx);
  DerivativeY(dy);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The sign is that of the left neighbour minus the pixel itself: at x = 3 this is 2 − 3 =
      // −1. Green does not change along a row, so its x derivative is 0 even in the first column.
      EXPECT_EQ(dx.rows[y][x].r, x == 0 ? 0.0f : -1.0f) << x << "," << y;
      EXPECT_EQ(dx.rows[y][x].g, 0.0f);
      EXPECT_EQ(dy.rows[y][x].g, y == 0 ? 0.0f : -1.0f) << x << "," << y;
      EXPECT_EQ(dy.rows[y][x].b, y == 0 ? 0.0f : -10.0f) << x << "," << y;
    }
}

TEST(Filters, CornerDetectionIsFiniteEverywhereAndZeroOnAConstant) {
  FloatImage image = ConstantImage(7, 6, FloatPixel(2, 2, 2));
  CornerDetect(image);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_TRUE(std::isfinite(image.rows[y][x].r)) << x << "," << y;
  // Zero is asked for at two pixels near opposite corners and one in the middle; the loop above
  // asks the rest only to be finite.
  EXPECT_EQ(image.rows[1][1].r, 0.0f);
  EXPECT_EQ(image.rows[5][6].r, 0.0f);
  EXPECT_EQ(image.rows[3][3].r, 0.0f);
  // A bright 2 × 2 block above right of (3, 3) counts positive.
  FloatImage block = ConstantImage(7, 6, FloatPixel(0, 0, 0));
  block.rows[1][3] = block.rows[1][4] = block.rows[2][3] = block.rows[2][4] = FloatPixel(1, 1, 1);
  CornerDetect(block);
  // Seen from (3, 3) the four ones add up to 4. From (5, 3) the same block lies above left and
  // counts negative.
  EXPECT_EQ(block.rows[3][3].g, 4.0f);
  EXPECT_EQ(block.rows[3][5].g, -4.0f);
}

TEST(Filters, GradientOfAConstantIsZeroButAtTheFirstColumnAndRow) {
  FloatImage image = ConstantImage(5, 4, FloatPixel(2, 4, 8));
  GradientMagnitude(image);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      // In blue, p/2 is 8/2 = 4. At (0, 0) both differences see it, giving sqrt(16 + 16) =
      // 4·sqrt(2); along one border it is 4, and inside 0.
      const int halves = (x == 0) + (y == 0);  // differences that see p/2
      EXPECT_NEAR(image.rows[y][x].b, 4.0f * std::sqrt(float(halves)), 1e-6) << x << "," << y;
    }
}

TEST(Filters, MotionBlurAveragesItsWindowAndNonPositiveLengthsGiveBlack) {
  FloatImage row;
  row.SetSize(10, 1);
  for (int x = 0; x < 10; ++x) row.rows[0][x] = FloatPixel(float(x), 1, 0);
  FloatImage three(row);
  MotionBlur(three, 3);
  // The window is centred on the pixel: (3 + 4 + 5)/3 = 4.
  EXPECT_NEAR(three.rows[0][4].r, 4.0f, 1e-6);
  EXPECT_NEAR(three.rows[0][0].r, 0.5f, 1e-6);  // mean of the two pixels inside the window
  FloatImage wide(row), capped(row);
  MotionBlur(wide, 40);
  MotionBlur(capped, INT_MAX);
  for (int x = 0; x < 10; ++x) {
    // From every pixel both windows cover the whole row, whose mean is 45/10 = 4.5. INT_MAX also
    // shows that the length is not overflowed on the way.
    EXPECT_NEAR(wide.rows[0][x].r, 4.5f, 1e-5) << x;
    EXPECT_NEAR(capped.rows[0][x].r, 4.5f, 1e-5) << x;
  }
  for (int length : {0, -3, INT_MIN}) {
    FloatImage image(row);
    MotionBlur(image, length);
    ASSERT_EQ(image.width, 10);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(image.rows[0][x].r, 0.0f) << length;
  }
}

TEST(Filters, GaussianUnitsFromTheTypedWidth) {
  struct Case {
    // Units are the width squared, held at the largest square an int can take: 46340² = 2147395600
    // fits, 46341² = 2147488281 does not.
    int width, units;
  } cases[] = {{0, 0}, {4, 16}, {-4, 16}, {46340, 2147395600}, {46341, 2147395600}, {INT_MAX, 2147395600},
               {INT_MIN, 2147395600}};
  for (const Case& c : cases) EXPECT_EQ(GaussianBlurUnits(c.width), c.units) << c.width;
  const FloatImage source = NoiseImage(20, 10, 4, 0.0f, 1.0f);
  FloatImage negative(source), positive(source);
  GaussianBlurWidth(negative, -3);
  GaussianBlurWidth(positive, 3);
  // Squaring drops the sign, so −3 and 3 both blur with 9 units.
  EXPECT_TRUE(SamePixels(negative, positive));
  FloatImage zero(source);
  // Zero units must leave the pixels untouched rather than divide by an empty kernel.
  GaussianBlurWidth(zero, 0);
  EXPECT_TRUE(SamePixels(zero, source));
}

TEST(Filters, EmptyImagesStayEmpty) {
  const std::function<void(FloatImage&)> filters[] = {
      DerivativeX, DerivativeY, Deinterlace, NeighbourAverage, GradientMagnitude, CornerDetect, SmallCircleBlur,
      [](FloatImage& i) { MotionBlur(i, 5); }, [](FloatImage& i) { GaussianBlurWidth(i, 5); }};
  for (const auto& apply : filters) {
    FloatImage image;
    apply(image);
    EXPECT_TRUE(image.IsEmpty());
  }
}

}  // namespace

namespace {

// Every filter gives the same bits at every thread limit.
TEST(Filters, EveryThreadLimitGivesTheSameBits) {
  // 211 is prime, so the rows cannot be split evenly between several threads.
  const FloatImage source = NoiseImage(301, 211, 8, -5.0f, 70.0f);
  const std::pair<const char*, std::function<void(FloatImage&)>> filters[] = {
      {"derivative x", DerivativeX},
      {"derivative y", DerivativeY},
      {"deinterlace", Deinterlace},
      {"motion blur 20", [](FloatImage& i) { MotionBlur(i, 20); }},
      {"neighbour average", NeighbourAverage},
      {"gradient magnitude", GradientMagnitude},
      {"corner detection", CornerDetect},
      {"small circle blur", SmallCircleBlur},
      {"Gaussian 7", [](FloatImage& i) { GaussianBlurWidth(i, 7); }},
  };
  for (const auto& [name, apply] : filters) {
    FloatImage single(source);
    {
      const ScopedParallelThreadLimit limit(1);
      apply(single);
    }
    for (int threads : {3, 0}) {
      const ScopedParallelThreadLimit limit(threads);
      FloatImage image(source);
      apply(image);
      EXPECT_TRUE(SamePixels(image, single)) << name << ", " << threads << " threads";
    }
  }
}

}  // namespace
