// Random pixels, the camera curve and the arguments of sepia and vignette.
#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ops/Effects.h"

namespace {

TEST(RandomEffectGenerator, GivesTheSequenceOfItsRecurrence) {
  // state × 214013 + 2531011 from state 1, bits 16 to 30.
  RandomEffectGenerator generator;
  // The first step gives 214013 + 2531011 = 2745024, and 2745024 / 65536 is 41 once the fraction
  // is dropped.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected) EXPECT_EQ(generator.Next(), value);
  // Fifteen bits are kept, so the largest possible value is 32767.
  for (int i = 0; i < 100000; ++i) {
    const int n = generator.Next();
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 32767);
  }
}

TEST(RandomPixels, DrawsBlueThenGreenThenRed) {
  RandomEffectGenerator generator;
  FloatImage image;
  image.SetSize(1, 1);
  RandomPixels(image, generator);
  // Dividing by 32767, the largest draw, and not by 32768 lets a channel reach exactly 1.
  EXPECT_FLOAT_EQ(image.rows[0][0].b, 41 / 32767.0f);
  EXPECT_FLOAT_EQ(image.rows[0][0].g, 18467 / 32767.0f);
  EXPECT_FLOAT_EQ(image.rows[0][0].r, 6334 / 32767.0f);
  // One pixel uses three draws, so the second call begins with the fourth, 26500.
  RandomPixels(image, generator);  // the generator goes on
  EXPECT_FLOAT_EQ(image.rows[0][0].b, 26500 / 32767.0f);
}

TEST(RandomPixels, TheProcessGeneratorStartsAtOneAndIsNeverReset) {
  // Each test runs in its own process, and nothing else here draws from it.
  FloatImage image;
  image.SetSize(1, 1);
  // This holds only for the first draws of the process: another test using the shared generator
  // would shift the sequence if both ran in one process.
  RandomPixels(image, ProcessRandomEffectGenerator());
  EXPECT_FLOAT_EQ(image.rows[0][0].b, 41 / 32767.0f);
  RandomPixels(image, ProcessRandomEffectGenerator());
  EXPECT_FLOAT_EQ(image.rows[0][0].b, 26500 / 32767.0f);
  EXPECT_FLOAT_EQ(image.rows[0][0].g, 19169 / 32767.0f);
  EXPECT_FLOAT_EQ(image.rows[0][0].r, 15724 / 32767.0f);
}

TEST(RandomPixels, StaysWithinZeroAndOneAndFillsInMemoryOrder) {
  // Two generators start in the same state, so the reference replays the draws in the order the
  // pixels are expected to take them: row by row, blue first.
  RandomEffectGenerator generator, reference;
  FloatImage image;
  image.SetSize(5, 3);
  RandomPixels(image, generator);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_FLOAT_EQ(image.rows[y][x].b, reference.Next() / 32767.0f);
      EXPECT_FLOAT_EQ(image.rows[y][x].g, reference.Next() / 32767.0f);
      EXPECT_FLOAT_EQ(image.rows[y][x].r, reference.Next() / 32767.0f);
    }
  FloatImage one;
  one.SetSize(1, 1);
  RandomEffectGenerator g;
  for (int i = 0; i < 20000; ++i) {
    RandomPixels(one, g);
    for (float v : {one.rows[0][0].r, one.rows[0][0].g, one.rows[0][0].b}) {
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
    }
  }
}

TEST(Dxc9000, MapsKnownPointsOfTheCurve) {
  // Reference values evaluated independently in double precision (the red and
  // green cube root rounded to single precision first).
  struct Case {
    float c, redGreen, blue;
  } cases[] = {{0.0f, 0.0f, 0.0f},
               {0.18f, 0.05744405f, 0.05744403f},
               {0.5f, 0.36181283f, 0.36181283f},
               {1.0f, 1.0000002f, 1.0f}};
  for (const Case& k : cases) {
    // The flag selects the single-precision cube root used for red and green. The tolerance is
    // relative, so at c = 0 it is 0 and the match must be exact.
    EXPECT_NEAR(Dxc9000Value(k.c, true), k.redGreen, 1e-6 * k.redGreen) << "c " << k.c;
    EXPECT_NEAR(Dxc9000Value(k.c, false), k.blue, 1e-6 * k.blue) << "c " << k.c;
  }
  EXPECT_EQ(Dxc9000Value(0.0f, true), 0.0f);
  EXPECT_EQ(Dxc9000Value(0.0f, false), 0.0f);
}

TEST(Dxc9000, IsFiniteAndMonotonicForEveryFiniteInput) {
  // Negative input and NaN must give exactly 0, so neither reaches the output as NaN.
  const float special[] = {-1.0f, -FLT_MAX, -1e-30f, std::numeric_limits<float>::quiet_NaN()};
  for (float c : special) {
    EXPECT_EQ(Dxc9000Value(c, true), 0.0f) << c;
    EXPECT_EQ(Dxc9000Value(c, false), 0.0f) << c;
  }
  for (bool singleRoot : {true, false}) {
    float previous = 0.0f;
    // From the denormals through the range where the rounded base would go
    // negative (below about 1e-7) up to the largest float.
    for (float c = FLT_MIN / 1024; c < FLT_MAX / 2; c *= 1.5f) {
      const float out = Dxc9000Value(c, singleRoot);
      ASSERT_TRUE(std::isfinite(out)) << c;
      // Equal neighbours are allowed, as the curve may be flat where tiny inputs all give the same
      // output.
      ASSERT_GE(out, previous) << c;
      previous = out;
    }
    EXPECT_TRUE(std::isfinite(Dxc9000Value(FLT_MAX, singleRoot)));
  }
}

TEST(Dxc9000, RoundsTheRootOfRedAndGreenOnly) {
  FloatImage image;
  image.SetSize(2, 1);
  image.rows[0][0] = FloatPixel(0.18f, 0.18f, 0.18f);
  // One pixel holds three special cases: a negative red, a green in the tiny range where the
  // rounded base could turn negative, and a blue of 1.
  image.rows[0][1] = FloatPixel(-2.0f, 1e-9f, 1.0f);
  Dxc9000Curve(image);
  EXPECT_EQ(image.rows[0][0].r, Dxc9000Value(0.18f, true));
  EXPECT_EQ(image.rows[0][0].g, Dxc9000Value(0.18f, true));
  EXPECT_EQ(image.rows[0][0].b, Dxc9000Value(0.18f, false));
  // The two roots differ by only about 2e-8 at 0.18, less than the tolerance of the table test, so
  // this line is what tells them apart.
  EXPECT_NE(image.rows[0][0].r, image.rows[0][0].b);
  EXPECT_EQ(image.rows[0][1].r, 0.0f);
  EXPECT_TRUE(std::isfinite(image.rows[0][1].g));
  EXPECT_EQ(image.rows[0][1].b, Dxc9000Value(1.0f, false));
}

TEST(SepiaTintFromColour, ScalesTheChosenBytesToOne) {
  FloatImage image;
  image.SetSize(1, 1);
  image.rows[0][0] = FloatPixel(1.0f, 0.0f, 0.0f);  // brightness 0.3
  SepiaTintFromColour(image, 255, 128, 0);
  EXPECT_NEAR(image.rows[0][0].r, 0.3f, 1e-6);
  // The byte 128 becomes 128/255 ≈ 0.502, and times the brightness 0.3 that is about 0.151.
  EXPECT_NEAR(image.rows[0][0].g, 0.3f * 128 / 255, 1e-6);
  EXPECT_EQ(image.rows[0][0].b, 0.0f);
}

TEST(DefaultVignetteRadii, HalveTheShorterSideAndTheTruncatedDiagonal) {
  // For 7 × 9 the inner radius is 7 / 2 = 3; the diagonal √130 ≈ 11.4 is cut to 11 and halved to
  // 5. For 50000 × 40000 the squares add up to 4.1e9, more than a signed 32-bit integer holds, and
  // the outer radius must still be 64031 / 2 = 32015.
  struct Case {
    int width, height, inner, outer;
  } cases[] = {{640, 480, 240, 400}, {3, 4, 1, 2}, {1, 1, 0, 0},
               {7, 9, 3, 5},         {50000, 40000, 20000, 32015}};
  for (const Case& c : cases) {
    const VignetteRadii radii = DefaultVignetteRadii(c.width, c.height);
    EXPECT_EQ(radii.inner, c.inner) << c.width << " x " << c.height;
    EXPECT_EQ(radii.outer, c.outer) << c.width << " x " << c.height;
  }
}

}  // namespace
