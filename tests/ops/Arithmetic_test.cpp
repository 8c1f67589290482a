// The ten operations on one-pixel fixtures, the checks made on OK, and any
// input serving as the target.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ops/Arithmetic.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

FloatImage Pixel(float r, float g, float b) {
  FloatImage image;
  image.SetSize(1, 1);
  image.rows[0][0] = FloatPixel(r, g, b);
  return image;
}

FloatImage Sized(int width, int height, float value) {
  FloatImage image;
  image.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.rows[y][x] = FloatPixel(value, value, value);
  return image;
}

// Compares bit patterns, so NaNs with equal bits match and 0 differs from −0. Two empty images of
// equal size match without their pixel memory being compared.
bool SameBits(const FloatImage& x, const FloatImage& y) {
  return x.width == y.width && x.height == y.height &&
         (x.IsEmpty() || std::memcmp(x.Pixels(), y.Pixels(), size_t(x.PixelCount()) * sizeof(FloatPixel)) == 0);
}

TEST(ApplyImage, ComputesEachOperationComponentByComponent) {
  const FloatImage a = Pixel(6.0f, -2.0f, 0.5f);
  const FloatImage b = Pixel(2.0f, 4.0f, -0.25f);
  // C is also the weight of Mix, channel by channel: red 0.25 × 6 + 0.75 × 2 = 3, green with
  // weight 1 is A's −2, blue with weight 0 is B's −0.25.
  const FloatImage c = Pixel(0.25f, 1.0f, 0.0f);
  const FloatImage d = Pixel(-1.0f, 8.0f, 3.0f);
  struct Case {
    ApplyImageOp op;
    FloatPixel expected;
  } cases[] = {
      {ApplyImageOp::Add, {8.0f, 2.0f, 0.25f}},
      {ApplyImageOp::Subtract, {4.0f, -6.0f, 0.75f}},
      {ApplyImageOp::Multiply, {12.0f, -8.0f, -0.125f}},
      {ApplyImageOp::Divide, {3.0f, -0.5f, -2.0f}},
      {ApplyImageOp::Absolute, {6.0f, 2.0f, 0.5f}},
      {ApplyImageOp::Mix, {0.25f * 6 + 0.75f * 2, -2.0f, -0.25f}},
      {ApplyImageOp::SumOfFour, {7.25f, 11.0f, 3.25f}},
      // Red > 0 in A, B and C only, so D is left out.
      {ApplyImageOp::PanoramaBlend, {(6.0f + 2 + 0.25f) / 3, (-2.0f + 4 + 1) / 3, (0.5f - 0.25f + 0) / 3}},
      {ApplyImageOp::Maximum, {6.0f, 8.0f, 3.0f}},
      {ApplyImageOp::Minimum, {-1.0f, -2.0f, -0.25f}},
  };
  for (const Case& k : cases) {
    FloatImage result;
    ASSERT_TRUE(ApplyImage(k.op, a, b, c, d, result)) << kApplyImageOpTexts[int(k.op)];
    ASSERT_EQ(result.width, 1);
    EXPECT_FLOAT_EQ(result.rows[0][0].r, k.expected.r) << kApplyImageOpTexts[int(k.op)];
    EXPECT_FLOAT_EQ(result.rows[0][0].g, k.expected.g) << kApplyImageOpTexts[int(k.op)];
    EXPECT_FLOAT_EQ(result.rows[0][0].b, k.expected.b) << kApplyImageOpTexts[int(k.op)];
  }
}

TEST(ApplyImage, DivisionByZeroOrNaNGivesTheLargestFloat) {
  // Positive, zero and negative numerators: plain float division by 0 would give infinity, NaN and
  // minus infinity, but all three must become +FLT_MAX, whatever the sign of numerator or divisor.
  const FloatImage a = Pixel(1.0f, 0.0f, -3.0f);
  // Divide reads A and B alone, so an empty image is accepted for C and D.
  const FloatImage unused;
  for (float divisor : {0.0f, -0.0f, kNaN}) {
    FloatImage result;
    ASSERT_TRUE(ApplyImage(ApplyImageOp::Divide, a, Pixel(divisor, divisor, divisor), unused, unused, result));
    EXPECT_EQ(result.rows[0][0].r, FLT_MAX) << divisor;
    EXPECT_EQ(result.rows[0][0].g, FLT_MAX) << divisor;
    EXPECT_EQ(result.rows[0][0].b, FLT_MAX) << divisor;
  }
}

TEST(ApplyImage, PanoramaBlendWithoutAPositiveRedGivesMinusTheLargestFloat) {
  // Red alone decides whether an image takes part. None of 0, −1, NaN and −0 is greater than 0, so
  // there is nothing to average, and the positive greens and blues do not count.
  const FloatImage a = Pixel(0.0f, 5.0f, 5.0f), b = Pixel(-1.0f, 1.0f, 1.0f);
  const FloatImage c = Pixel(kNaN, 2.0f, 2.0f), d = Pixel(-0.0f, 3.0f, 3.0f);
  FloatImage result;
  ASSERT_TRUE(ApplyImage(ApplyImageOp::PanoramaBlend, a, b, c, d, result));
  EXPECT_EQ(result.rows[0][0].r, -FLT_MAX);
  EXPECT_EQ(result.rows[0][0].g, -FLT_MAX);
  EXPECT_EQ(result.rows[0][0].b, -FLT_MAX);
}

TEST(ApplyImage, MaximumAndMinimumSettleNaNPerChannel) {
  // Value so far NaN, then 1: the larger is the next image's red and the value
  // so far in green and blue; the smaller the other way round.
  const FloatImage a = Pixel(kNaN, kNaN, kNaN), other = Pixel(1.0f, 1.0f, 1.0f);
  FloatImage larger, smaller;
  ASSERT_TRUE(ApplyImage(ApplyImageOp::Maximum, a, other, other, other, larger));
  ASSERT_TRUE(ApplyImage(ApplyImageOp::Minimum, a, other, other, other, smaller));
  EXPECT_EQ(larger.rows[0][0].r, 1.0f);
  EXPECT_TRUE(std::isnan(larger.rows[0][0].g));
  EXPECT_TRUE(std::isnan(larger.rows[0][0].b));
  EXPECT_TRUE(std::isnan(smaller.rows[0][0].r));
  EXPECT_EQ(smaller.rows[0][0].g, 1.0f);
  EXPECT_EQ(smaller.rows[0][0].b, 1.0f);
}

TEST(ApplyImage, AnyInputMayBeTheTarget) {
  // Different values in every image and pixel, red ≤ 0 in some for the blend.
  FloatImage inputs[4];
  for (int k = 0; k < 4; ++k) {
    inputs[k].SetSize(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // At pixel (0, 0) image 0 has v = 0.37 and red −0.63, which the blend leaves out, while
        // image 3 has v = 1.48 and red 0.48, which takes part.
        const float v = float((k + 1) * 0.37 + x * 0.61 - y * 0.93);
        inputs[k].rows[y][x] = FloatPixel(v - 1.0f, 0.5f - v, v * v + 0.125f);
      }
  }
  for (int op = 0; op < kApplyImageOpCount; ++op) {
    // The result written to a separate image is the reference for every in-place run below.
    FloatImage expected;
    ASSERT_TRUE(ApplyImage(ApplyImageOp(op), inputs[0], inputs[1], inputs[2], inputs[3], expected));
    for (int target = 0; target < 4; ++target) {
      // Copied anew for each target, because the previous run overwrote one of the four.
      FloatImage images[4] = {inputs[0], inputs[1], inputs[2], inputs[3]};
      ASSERT_TRUE(ApplyImage(ApplyImageOp(op), images[0], images[1], images[2], images[3], images[target]));
      EXPECT_TRUE(SameBits(images[target], expected)) << kApplyImageOpTexts[op] << " into image " << target;
      for (int k = 0; k < 4; ++k)
        if (k != target) {
          EXPECT_TRUE(SameBits(images[k], inputs[k]));
        }
    }
    // One image chosen in all four lists and as the target.
    FloatImage only = inputs[1];
    // The same image in all four places, but with a separate target, gives the reference for the
    // fully aliased call.
    FloatImage fresh;
    ASSERT_TRUE(ApplyImage(ApplyImageOp(op), inputs[1], inputs[1], inputs[1], inputs[1], fresh));
    ASSERT_TRUE(ApplyImage(ApplyImageOp(op), only, only, only, only, only));
    EXPECT_TRUE(SameBits(only, fresh)) << kApplyImageOpTexts[op];
  }
}

TEST(ApplyImageCheck, ChecksANotEmptyThenTheImagesReadFromDToB) {
  // Wide shares its height with ok and tall its width, so a check that compared only one dimension
  // would let one of them through.
  const FloatImage ok = Sized(2, 2, 1.0f), wide = Sized(3, 2, 1.0f), tall = Sized(2, 3, 1.0f);
  const FloatImage empty;
  const std::string zero = "错误，图像大小为零", bMsg = "图像A和B有不同的大小";
  const std::string cMsg = "图片A和C有不同的大小", dMsg = "图片A和D有不同的大小";
  struct Case {
    // Index into the operation list, whose order the last test spells out: 0 is A + B, 4 is | A |,
    // 5 is the mix, 9 is Minimum.
    int op;
    const FloatImage *a, *b, *c, *d;
    std::string message;  // empty: passes
  } cases[] = {
      {0, &empty, &empty, &empty, &empty, zero},
      {4, &empty, &ok, &ok, &ok, zero},
      {0, &ok, &wide, &tall, &tall, bMsg},  // C and D are not read
      {3, &ok, &tall, &ok, &ok, bMsg},
      {4, &ok, &wide, &tall, &empty, ""},   // | A | reads A alone
      {4, &wide, &ok, &ok, &ok, ""},
      {5, &ok, &wide, &tall, &wide, cMsg},  // C before B, D not read
      {5, &ok, &wide, &ok, &wide, bMsg},
      {5, &ok, &ok, &ok, &empty, ""},
      {6, &ok, &wide, &tall, &wide, dMsg},  // D, then C, then B
      {7, &ok, &wide, &tall, &ok, cMsg},
      {8, &ok, &wide, &ok, &ok, bMsg},
      {9, &ok, &ok, &ok, &tall, dMsg},
      {9, &ok, &ok, &ok, &ok, ""},
  };
  for (const Case& k : cases) {
    // The check returns null when the images pass, which is turned into the empty string the table
    // uses for that.
    const char* message = ApplyImageCheck(ApplyImageOp(k.op), *k.a, *k.b, *k.c, *k.d);
    EXPECT_EQ(message ? std::string(message) : std::string(), k.message) << "operation " << k.op;
    // A refused operation changes nothing.
    FloatImage target = Sized(1, 1, 5.0f);
    // ApplyImage must reach the same verdict as the check, so it returns true exactly for the rows
    // without a message.
    EXPECT_EQ(ApplyImage(ApplyImageOp(k.op), *k.a, *k.b, *k.c, *k.d, target), k.message.empty());
    if (k.message.empty()) {
      // Success resizes the 1 × 1 target to A's size; after a refusal the 5 stored in it must
      // still be there.
      EXPECT_EQ(target.width, k.a->width);
    } else {
      EXPECT_EQ(target.rows[0][0].r, 5.0f);
    }
  }
}

TEST(ApplyImage, ListTextsAreThoseOfTheDialog) {
  const char* ops[] = {"A + B", "A - B", "A * B", "A / B", "| A |", "A * C + B * (1-C)",
                       "A + B + C + D", "Panorama Blend", "Maximum", "Minimum"};
  // The texts are indexed by the operation's numeric value, so reordering the enum or the list
  // alone would label operations wrongly.
  for (int i = 0; i < kApplyImageOpCount; ++i) EXPECT_STREQ(kApplyImageOpTexts[i], ops[i]);
  // Entry 0 is the new image, so the existing images A to D follow at 1 to 4.
  EXPECT_STREQ(kApplyImageTargetTexts[0], "New Image");
  EXPECT_STREQ(kApplyImageTargetTexts[4], "Image D");
}

}  // namespace
