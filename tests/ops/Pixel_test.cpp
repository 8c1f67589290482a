// Quantisers, clamp and threshold: the levels they land on, what happens to
// negative, NaN and out-of-range values, and that every component is visited.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ops/Pixel.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The quantiser tests compare with EXPECT_EQ and not with a tolerance: their levels are multiples
// of 1/256 or 1/128, which a float holds exactly.
struct ValueCase {
  float in;
  float out;
};

FloatImage OnePixel(float r, float g, float b) {
  FloatImage image;
  image.SetSize(1, 1);
  image.rows[0][0] = FloatPixel(r, g, b);
  return image;
}

// Takes x before y although the image is indexed rows[y][x]. A NaN left in a component fails here,
// because NaN equals nothing.
void ExpectPixel(const FloatImage& image, int x, int y, float r, float g, float b) {
  const FloatPixel& p = image.rows[y][x];
  EXPECT_FLOAT_EQ(p.r, r) << "at " << x << "," << y;
  EXPECT_FLOAT_EQ(p.g, g) << "at " << x << "," << y;
  EXPECT_FLOAT_EQ(p.b, b) << "at " << x << "," << y;
}

TEST(Quantize, LandsOnTheNearestOf257Levels) {
  // Levels are k/256: 0.998 * 256 = 255.488 gives 255/256 = 0.99609375, while 0.999 * 256 =
  // 255.744 gives 1. A tie goes up: 1/512 is half a step and lands on 1/256.
  const ValueCase cases[] = {{0.5f, 0.5f},         {0.001f, 0.0f}, {0.998f, 0.99609375f},
                             {0.999f, 1.0f},       {-3.0f, 0.0f},  {kNaN, 0.0f},
                             {7.0f, 1.0f},         {1.0f, 1.0f},   {1.0f / 512, 1.0f / 256},
                             {-0.0f, 0.0f},        {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const ValueCase& c : cases) EXPECT_EQ(QuantizeValue(c.in), c.out) << "input " << c.in;
}

TEST(SignedQuantize, LandsOnTheNearestOf257Levels) {
  // The 257 levels now span -1 to 1, so a step is 1/128: 0.004 * 128 = 0.512 gives 1/128 =
  // 0.0078125. NaN lands on the lower bound, here -1 and not 0.
  const ValueCase cases[] = {{-1.5f, -1.0f}, {kNaN, -1.0f},          {0.0f, 0.0f},
                             {0.004f, 0.0078125f}, {2.0f, 1.0f},    {-1.0f, -1.0f},
                             {1.0f, 1.0f},   {-0.5f, -0.5f},         {-0.996f, -0.9921875f}};
  for (const ValueCase& c : cases) EXPECT_EQ(SignedQuantizeValue(c.in), c.out) << "input " << c.in;
}

TEST(Quantize, VisitsEveryComponentUpToTheLastOne) {
  FloatImage image;
  image.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.rows[y][x] = FloatPixel(0.999f, -2.0f, 0.998f);
  Quantize(image);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) ExpectPixel(image, x, y, 1.0f, 0.0f, 0.99609375f);

  SignedQuantize(image);  // 255/256 lies halfway between two signed levels and goes up
  ExpectPixel(image, 2, 1, 1.0f, 0.0f, 1.0f);
}

TEST(PixelOps, LeaveAnEmptyImageEmpty) {
  FloatImage image;
  Quantize(image);
  SignedQuantize(image);
  ClearPixels(image, 1, 2, 3);
  ExtendToExposure(image, 2);
  ClampAtExposure(image, 4);
  Threshold(image, 1);
  EXPECT_TRUE(image.IsEmpty());
}

TEST(ClampAtExposure, MakesWhatShowsAsWhiteExactlyWhite) {
  // The upper bound is 1 / exposure, so exposure 4 cuts 0.3 to 0.25 and leaves 0.2 alone.
  FloatImage image = OnePixel(0.3f, 0.2f, -1.0f);
  ClampAtExposure(image, 4.0f);
  ExpectPixel(image, 0, 0, 0.25f, 0.2f, 0.0f);

  image = OnePixel(kNaN, 1e30f, 0.5f);
  ClampAtExposure(image, 1.0f);
  ExpectPixel(image, 0, 0, 0.0f, 1.0f, 0.5f);
}

TEST(ExtendToExposure, MultipliesEveryComponent) {
  // Nothing is clamped: negative values and values above 1 are scaled like the rest.
  FloatImage image = OnePixel(0.25f, -1.0f, 3.0f);
  ExtendToExposure(image, 2.0f);
  ExpectPixel(image, 0, 0, 0.5f, -2.0f, 6.0f);
}

TEST(Threshold, ZeroesWhatIsBelowOrNaN) {
  // The limit itself is kept, and each component is judged alone.
  FloatImage image = OnePixel(0.99f, 1.0f, 3.0f);
  Threshold(image, 1.0f);
  ExpectPixel(image, 0, 0, 0.0f, 1.0f, 3.0f);

  // With a negative limit, -0.5 becomes 0 while -0.25 stays. NaN compares false with everything,
  // so a bare "less than the limit" test would let it through.
  image = OnePixel(kNaN, -0.5f, -0.25f);
  Threshold(image, -0.3f);
  ExpectPixel(image, 0, 0, 0.0f, 0.0f, -0.25f);
}

TEST(ClearPixels, SetsEveryPixel) {
  FloatImage image;
  // Width and height differ, so swapping them would show.
  image.SetSize(4, 3);
  ClearPixels(image, 0.5f, -1.0f, 2.0f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ExpectPixel(image, x, y, 0.5f, -1.0f, 2.0f);
}

}  // namespace
