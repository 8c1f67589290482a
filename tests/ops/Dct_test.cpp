// The 9 × 8 block DCT against an orthonormal DCT-II computed here in double
// precision, the round trip's 9/8 and the pixels outside every block.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "ops/Dct.h"
#include "tests/common/FloatImageFixtures.h"

namespace {

constexpr int W = DctTables::kWidth;
constexpr int H = DctTables::kHeight;
const double kPi = 3.14159265358979323846;

// Values in [−1, 2) from a fixed seed, different in every channel.
FloatImage Noise(int width, int height, uint32_t seed) { return testsupport::NoiseImage(width, height, seed, -1.0f, 2.0f); }

float Channel(const FloatPixel& p, int channel) { return channel == 0 ? p.r : channel == 1 ? p.g : p.b; }

// Orthonormal DCT-II of one block and channel, or its inverse (DCT-III).
void OrthonormalBlock(const FloatImage& image, int x0, int y0, int channel, bool inverse,
                      double out[H][W]) {
  // These weights give every basis function unit length, which makes the inverse the plain
  // transpose of the forward transform.
  auto alpha = [](int k, int n) { return k == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n); };
  for (int b = 0; b < H; ++b)
    for (int a = 0; a < W; ++a) {
      // Each output value sums over all 72 inputs, without fast factorisation, so the reference
      // shares no shortcut with the code under test.
      double sum = 0;
      for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
          // Forward: (a, b) is the frequency, (i, j) the pixel; inverse the other way round.
          const int x = inverse ? a : i, y = inverse ? b : j, u = inverse ? i : a, v = inverse ? j : b;
          sum += Channel(image.rows[y0 + j][x0 + i], channel) * alpha(u, W) * alpha(v, H) *
                 std::cos((2 * x + 1) * u * kPi / (2 * W)) * std::cos((2 * y + 1) * v * kPi / (2 * H));
        }
      out[b][a] = sum;
    }
}

void ExpectScaledOrthonormal(const std::function<void(FloatImage&)>& transform, bool inverse) {
  // Two blocks each way, so that a wrong block offset or stride shows up as well as wrong
  // coefficients.
  const FloatImage original = Noise(2 * W, 2 * H, 7);
  FloatImage transformed = original;
  transform(transformed);
  // The transform's factor 0.25 is √(2/8) × √(2/8), right for 8 × 8. A 9 × 8 block needs √(2/9) ×
  // √(2/8) ≈ 0.2357, and the ratio of the two is √(9/8) ≈ 1.0607.
  const double scale = std::sqrt(9.0 / 8.0);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx)
      for (int channel = 0; channel < 3; ++channel) {
        double expected[H][W];
        OrthonormalBlock(original, bx * W, by * H, channel, inverse, expected);
        // The tolerance follows the block's largest value, since a coefficient near 0 carries the
        // rounding error of the large terms that cancelled in it.
        double largest = 0;
        for (auto& row : expected)
          for (double e : row) largest = std::max(largest, std::fabs(e));
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x)
            ASSERT_NEAR(Channel(transformed.rows[by * H + y][bx * W + x], channel),
                        scale * expected[y][x], 1e-4 * scale * largest)
                << "block " << bx << "," << by << " channel " << channel << " at " << x << "," << y;
      }
}

TEST(Dct, ForwardIsTheOrthonormalDctIIScaledBySqrtNineEighths) {
  ExpectScaledOrthonormal(ForwardDct, false);
}

TEST(Dct, InverseIsTheOrthonormalDctIIIScaledBySqrtNineEighths) {
  ExpectScaledOrthonormal(InverseDct, true);
}

TEST(Dct, ABlockOfOnesHasOnlyItsFirstCoefficient) {
  FloatImage image;
  image.SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.rows[y][x] = FloatPixel(1, 1, 1);
  ForwardDct(image);
  // 0.25 × 0.7071² × 72
  EXPECT_FLOAT_EQ(image.rows[0][0].r, 8.9998264f);
  // 0.7071 falls slightly short of 1/√2, so the result is not quite 9. The comparison allows only
  // a few float steps, so a more exact constant would fail here.
  EXPECT_FLOAT_EQ(image.rows[0][0].b, 8.9998264f);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x || y) {
        ASSERT_NEAR(image.rows[y][x].r, 0.0f, 1e-5) << x << "," << y;
        ASSERT_NEAR(image.rows[y][x].g, 0.0f, 1e-5) << x << "," << y;
      }
  // The inverse applies the same factors to the single coefficient: 8.9998264 × 0.25 × 0.7071² ≈
  // 1.12496, just under 9/8.
  InverseDct(image);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_NEAR(image.rows[y][x].g, 1.1249566f, 1e-6) << x << "," << y;
}

TEST(Dct, RoundTripGivesNineEighthsOfEveryBlockAndLeavesTheRestAlone) {
  // 20 × 17: blocks at columns 0 and 9, rows 0 and 8; columns 18–19 and row 16 lie outside.
  const FloatImage original = Noise(20, 17, 3);
  FloatImage image = original;
  // Forward and inverse each scale by √(9/8), so together they scale by 9/8; neither one
  // compensates for the other.
  ForwardDct(image);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x)
      if (x >= 18 || y >= 16) {
        // Checked between the two transforms too, because an inverse could hide a change that the
        // forward pass made outside the blocks.
        ASSERT_EQ(std::memcmp(&image.rows[y][x], &original.rows[y][x], sizeof(FloatPixel)), 0)
            << x << "," << y;
      }
  InverseDct(image);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x)
      for (int channel = 0; channel < 3; ++channel) {
        const float before = Channel(original.rows[y][x], channel);
        // Inside a block the allowed error is 1e-4 × 1.125 × 2 = 2.25e-4, where 2 bounds the size
        // of the noise values.
        const float after = Channel(image.rows[y][x], channel);
        if (x >= 18 || y >= 16) {
          ASSERT_EQ(after, before) << x << "," << y;
        } else {
          // Relative to the block's range: a pixel near 0 has no relative precision of its own.
          ASSERT_NEAR(after, 1.125f * before, 1e-4 * 1.125 * 2.0) << x << "," << y;
        }
      }
}

TEST(Dct, ImagesSmallerThanABlockStayAsTheyAre) {
  // One column too narrow, one row too low, and wide enough for eleven blocks but only 3 rows
  // high: both dimensions must hold a full block.
  for (auto size : {std::make_pair(8, 8), std::make_pair(9, 7), std::make_pair(100, 3)}) {
    const FloatImage original = Noise(size.first, size.second, 11);
    FloatImage image = original;
    ForwardDct(image);
    InverseDct(image);
    ASSERT_EQ(std::memcmp(image.Pixels(), original.Pixels(), size_t(original.PixelCount()) * sizeof(FloatPixel)), 0)
        << size.first << " x " << size.second;
  }
  // An image without pixels must pass through without any row being read.
  FloatImage empty;
  ForwardDct(empty);
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
