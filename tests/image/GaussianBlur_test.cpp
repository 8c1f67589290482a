/*
 * Tests the Gaussian blur at three levels: the schedule that splits a strength into box blurs and
 * 1-2-1 passes, the single steps, and the finished result. Strength is given in units, the square
 * of a width w, and the result has variance units / 2 along each axis. The steps are checked
 * against plain sums over clamped windows, and the whole cascade against its schedule run step by
 * step. Results are compared bit for bit across thread limits and vector builds, so a change in
 * the order of float operations in one path shows up as a failure.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "image/FloatImage.h"
#include "image/GaussianBlurSchedule.h"
#include "image/ParallelRows.h"
#include "tests/common/FloatImageFixtures.h"
#include "tests/common/VectorBuildCases.h"

using testsupport::ConstantImage;
using testsupport::NoiseImage;
using testsupport::RunnableVectorBuilds;
using testsupport::SamePixels;

namespace {

TEST(GaussianBlurSchedule, WorkedSchedules) {
  struct Case {
    int width;
    // Variances add up to w² / 2: a box of radius r gives r(r + 1) / 3 and a 1-2-1 pass 1/2. For w
    // = 10, twelve boxes of radius 3 give 12 * 4 = 48 and four passes the last 2, together 50.
    std::vector<int> boxes;
    int64_t passes;
  } cases[] = {
      {0, {}, 0},
      {1, {}, 1},
      {2, {}, 4},
      {3, {}, 9},
      {4, {}, 16},
      {5, {2, 2, 2, 2}, 9},
      {7, std::vector<int>(11, 2), 5},
      {10, std::vector<int>(12, 3), 4},
      {20, std::vector<int>(14, 6), 8},
  };
  for (const Case& c : cases) {
    const GaussianBlurSchedule s = ScheduleGaussianBlur(c.width * c.width);
    EXPECT_EQ(s.boxRadii, c.boxes) << "w = " << c.width;
    EXPECT_EQ(s.passes, c.passes) << "w = " << c.width;
  }
  // Negative units count as no blur.
  EXPECT_EQ(ScheduleGaussianBlur(-9).passes, 0);
  // The widest width whose square fits an int still gets a short cascade.
  const GaussianBlurSchedule widest = ScheduleGaussianBlur(46340 * 46340);
  EXPECT_LT(widest.boxRadii.size(), 40u);
  EXPECT_GT(widest.passes, 0);
  EXPECT_LT(widest.passes, 400);
}

// Integer pixels keep every sum exact, so a plain sum over the clamped window
// is an exact oracle of the running sums, for rows shorter than the window too.
TEST(GaussianBlurParts, BoxSumsAndPassesAreTheClampedWindowSums) {
  // {3, 5, 4} has windows of 9 pixels, longer than either side, so both ends are clamped at once;
  // n = 0 is a window of one pixel that must change nothing.
  for (const auto& [w, h, n] : {std::tuple{9, 7, 2}, std::tuple{3, 5, 4}, std::tuple{1, 6, 1}, std::tuple{5, 1, 3},
                                std::tuple{600, 4, 0}}) {
    const FloatImage source = NoiseImage(w, h, 5, 0.0f, 50.0f, true);
    // Reads outside the image repeat the nearest edge pixel. Channels are reached by index from r,
    // which relies on r, g and b lying next to each other.
    auto at = [&](int x, int y, int c) {
      x = x < 0 ? 0 : (x >= w ? w - 1 : x);
      y = y < 0 ? 0 : (y >= h ? h - 1 : y);
      return (&source.rows[y][x].r)[c];
    };
    FloatImage rows(source), columns(source), rows121(source), columns121(source);
    rows.BoxSumRows(n);
    columns.BoxSumColumns(n);
    rows121.Blur121Rows();
    columns121.Blur121Columns();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          float sumX = 0, sumY = 0;
          for (int k = -n; k <= n; ++k) sumX += at(x + k, y, c), sumY += at(x, y + k, c);
          ASSERT_EQ((&rows.rows[y][x].r)[c], sumX) << w << "x" << h << " n " << n << " at " << x << "," << y;
          ASSERT_EQ((&columns.rows[y][x].r)[c], sumY) << w << "x" << h << " n " << n << " at " << x << "," << y;
          // The 1-2-1 steps do not normalise: the weights add up to 4 for one direction and 16 for
          // both, which is why the cascade test scales by 1/16 for each pass.
          ASSERT_EQ((&rows121.rows[y][x].r)[c], at(x - 1, y, c) + 2 * at(x, y, c) + at(x + 1, y, c));
          ASSERT_EQ((&columns121.rows[y][x].r)[c], at(x, y - 1, c) + 2 * at(x, y, c) + at(x, y + 1, c));
        }
  }
}

// The cascade is exactly its schedule run through the public steps (by the
// plain build), the passes' deferred 1/16s included, at every thread limit (one
// thread walks every stage down the image in bands; several run the stages'
// sweeps) and in every vector build. The sizes put band edges and box windows
// past the ends of short columns; 37 floats and more per row leave vector
// loops a remainder.
TEST(GaussianBlurParts, CascadeIsItsScheduleStepByStep) {
  const std::vector<VectorBuild> builds = RunnableVectorBuilds();
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{5, 300}, std::pair{1, 17}, std::pair{40, 1},
                             std::pair{9, 3}}) {
    const FloatImage source = NoiseImage(w, h, 9, -1.0f, 3.0f);
    for (int width : {1, 3, 5, 7, 10, 20}) {
      const int units = width * width;
      FloatImage steps(source);
      // The reference must come from the plain build; the limits set in the loop further down then
      // choose the build under test.
      const ScopedVectorBuildLimit plain(VectorBuild::kPlain);
      const GaussianBlurSchedule schedule = ScheduleGaussianBlur(units);
      for (int r : schedule.boxRadii) steps.BoxBlur(r);
      float pending = 1.0f;
      for (int64_t pass = 1; pass <= schedule.passes; ++pass) {
        steps.Blur121Rows();
        steps.Blur121Columns();
        pending *= 0.0625f;
        // Six passes grow the values by 16^6 = 2^24 before they are scaled back, and the last pass
        // settles what is left. With 8 passes, Scale gets 2^-24 after the sixth and 1/256 after
        // the eighth.
        if (pass % 6 == 0 || pass == schedule.passes) {
          steps.Scale(pending);
          pending = 1.0f;
        }
      }
      for (VectorBuild build : builds) {
        const ScopedVectorBuildLimit widest(build);
        for (int threads : {1, 3, 0}) {
          const ScopedParallelThreadLimit limit(threads);
          FloatImage blurred(source);
          blurred.GaussianBlur(units);
          EXPECT_TRUE(SamePixels(blurred, steps)) << w << "x" << h << " w = " << width << ", " << threads
                                                  << " threads, vector build " << int(build);
        }
      }
    }
  }
}

TEST(GaussianBlurResult, WidthOneSpreadsAnImpulseAs121Squared) {
  FloatImage image = ConstantImage(5, 5, FloatPixel(0, 0, 0));
  // 16 cancels the 1/16 of the single pass, so the expected values are whole numbers: 4 in the
  // centre, 2 beside it and 1 at the corners.
  image.rows[2][2] = FloatPixel(16, 16, 16);
  image.GaussianBlur(1);
  const float weights[3] = {1, 2, 1};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
      // The weights are indexed only when near holds, which keeps x - 1 and y - 1 within 0 to 2.
      EXPECT_EQ(image.rows[y][x].g, near ? weights[x - 1] * weights[y - 1] : 0.0f) << x << "," << y;
    }
}

TEST(GaussianBlurResult, ImpulseHasVarianceHalfTheUnitsPerAxis) {
  for (int w = 3; w <= 20; ++w) {
    // Large enough that the blurred spot stays off the borders, where clamping would distort the
    // variance. At w = 20 the 14 boxes of radius 6 and 8 passes reach 84 + 8 = 92 pixels, and the
    // nearest edge is 127 away.
    FloatImage image = ConstantImage(256, 256, FloatPixel(0, 0, 0));
    image.rows[128][128] = FloatPixel(1, 1, 1);
    image.GaussianBlur(w * w);
    double total = 0, mx = 0, my = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double v = image.rows[y][x].r;
        total += v, mx += v * x, my += v * y;
      }
    // The means are needed before the second loop, which measures spread about them; total also
    // normalises the sums, as it may differ slightly from 1.
    mx /= total, my /= total;
    double vx = 0, vy = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double v = image.rows[y][x].r;
        vx += v * (x - mx) * (x - mx), vy += v * (y - my) * (y - my);
      }
    vx /= total, vy /= total;
    EXPECT_NEAR(total, 1.0, 1e-4) << "w = " << w;
    // One per cent of tolerance: for w = 20 the variance must lie between 198 and 202.
    EXPECT_NEAR(vx, w * w / 2.0, 0.01 * w * w / 2.0) << "w = " << w;
    EXPECT_NEAR(vy, w * w / 2.0, 0.01 * w * w / 2.0) << "w = " << w;
  }
}

TEST(GaussianBlurResult, ConstantStaysConstantUpToTheBorders) {
  const FloatPixel value(0.3f, 7.0f, 1234.5f);
  // The last size, 3 × 2 at w = 20, is far smaller than the blur's reach, so nearly all it reads
  // is repeated border.
  for (const auto& [w, h, width] : {std::tuple{40, 30, 5}, std::tuple{12, 9, 10}, std::tuple{1, 20, 4},
                                    std::tuple{3, 2, 20}}) {
    FloatImage image = ConstantImage(w, h, value);
    image.GaussianBlur(width * width);
    for (int64_t i = 0; i < image.PixelCount(); ++i) {
      const FloatPixel& p = image.Pixels()[i];
      // The tolerance is relative to each channel, since rounding error grows with the value and
      // the channels differ by a factor of thousands.
      ASSERT_NEAR(p.r, value.r, 1e-5 * value.r) << w << "x" << h << " w " << width << " at " << i;
      ASSERT_NEAR(p.g, value.g, 1e-5 * value.g);
      ASSERT_NEAR(p.b, value.b, 1e-5 * value.b);
    }
  }
}

// Neither the thread count nor the vector build changes a bit: each is
// compared with the plain build on one thread.
TEST(GaussianBlurResult, ThreadCountChangesNoBit) {
  const FloatImage source = NoiseImage(640, 400, 21, -2.0f, 100.0f);
  for (int width : {2, 7, 20}) {
    FloatImage single(source);
    {
      // The inner block ends both limits before the loop sets its own.
      const ScopedVectorBuildLimit plain(VectorBuild::kPlain);
      const ScopedParallelThreadLimit limit(1);
      single.GaussianBlur(width * width);
    }
    for (VectorBuild build : RunnableVectorBuilds()) {
      const ScopedVectorBuildLimit widest(build);
      for (int threads : {1, 2, 3, 5, 0}) {
        // This pair is the reference itself.
        if (build == VectorBuild::kPlain && threads == 1) continue;
        FloatImage several(source);
        const ScopedParallelThreadLimit limit(threads);
        several.GaussianBlur(width * width);
        EXPECT_TRUE(SamePixels(single, several))
            << "w = " << width << ", " << threads << " threads, vector build " << int(build);
      }
    }
  }
}

TEST(GaussianBlurResult, EmptyImageAndZeroWidthChangeNothing) {
  FloatImage empty;
  empty.GaussianBlur(16);
  empty.BoxBlur(2);
  empty.Blur121Rows();
  empty.Blur121Columns();
  EXPECT_TRUE(empty.IsEmpty());
  const FloatImage source = NoiseImage(6, 4, 1, 0.0f, 1.0f);
  FloatImage image(source);
  // Zero units schedule neither boxes nor passes, so even the bits must stay as they were.
  image.GaussianBlur(0);
  EXPECT_TRUE(SamePixels(image, source));
}

}  // namespace
