// FloatImage::Convolve against the plain per-tap loop it replaced, bit for
// bit: every kernel shape the filters use and a few they do not, images with
// infinities, NaN, −0 and subnormals, every thread limit and every vector
// builds the processor runs.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/FloatImage.h"
#include "image/ImageLimits.h"
#include "image/ParallelRows.h"
#include "image/VectorBuilds.h"
#include "tests/common/FloatImageFixtures.h"

using testsupport::NoiseImage;
using testsupport::SamePixels;

namespace {

// The per-tap loop, word for word as it stood before the interior path.
void ConvolveOracle(FloatImage& image, const FloatImage& kernel) {
  if (!image.rows) return;
  FloatImage result;
  result.SetSize(image.width, image.height);
  if (!result.rows) return;
  const int kw = kernel.width, kh = kernel.height;
  const int cx = kw / 2, cy = kh / 2;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double sum[3] = {0, 0, 0}, outside[3] = {0, 0, 0};
      for (int j = 0; j < kh; ++j) {
        const int sy = y + j - cy;
        for (int k = 0; k < kw; ++k) {
          const int sx = x + k - cx;
          const FloatPixel& w = kernel.rows[j][k];
          if (sx >= 0 && sx < image.width && sy >= 0 && sy < image.height) {
            const FloatPixel& v = image.rows[sy][sx];
            sum[0] += double(v.r) * w.r;
            sum[1] += double(v.g) * w.g;
            sum[2] += double(v.b) * w.b;
          } else {
            outside[0] += w.r;
            outside[1] += w.g;
            outside[2] += w.b;
          }
        }
      }
      auto quotient = [](double s, double o) { return o == 1.0 ? 0.0f : float(s / (1.0 - o)); };
      FloatPixel& out = result.rows[y][x];
      out.r = quotient(sum[0], outside[0]);
      out.g = quotient(sum[1], outside[1]);
      out.b = quotient(sum[2], outside[2]);
    }
  }
  image.Swap(result);
}

FloatImage Kernel(int kw, int kh, const std::vector<float>& weights, bool ownChannels = false) {
  FloatImage kernel;
  kernel.SetSize(kw, kh);
  float* f = reinterpret_cast<float*>(kernel.Pixels());
  for (int64_t i = 0; i < kernel.PixelCount(); ++i)
    for (int c = 0; c < 3; ++c)
      f[3 * i + c] = weights[size_t(i) % weights.size()] * (ownChannels ? float(c + 1) * 0.75f : 1.0f);
  return kernel;
}

// Noise with the values that tell a sum's order and its zero taps apart:
// ±2^70 among values of about 1, so that whether a small term is lost depends
// on whether the large ones have cancelled before it, and a few infinities,
// NaN, −0 and subnormals.
FloatImage HostileNoise(int w, int h, uint32_t seed) {
  FloatImage image = NoiseImage(w, h, seed, -1.0f, 1.0f);
  float* f = reinterpret_cast<float*>(image.Pixels());
  const int64_t floats = image.PixelCount() * 3;
  for (int64_t i = 0; i < floats; ++i) {
    const uint32_t pick = uint32_t(i * 2654435761u + seed) >> 29;
    if (pick < 2) f[i] = pick == 0 ? 0x1p70f : -0x1p70f;
  }
  const float specials[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), -0.0f, 1e-40f, 3e38f, -3e38f};
  int64_t at = 7;
  for (int round = 0; round < 3; ++round)
    for (float s : specials) {
      f[at % floats] = s;
      at += 977;
    }
  return image;
}

struct KernelCase {
  std::string name;
  FloatImage kernel;
};

std::vector<KernelCase> Kernels() {
  const float a = 0.14644661f, b = 0.10355339f;
  const float z = 0.0f, s = float(0.2 / 12.6), m = float(0.5 / 12.6), o = float(1.0 / 12.6);
  std::vector<KernelCase> kernels;
  kernels.push_back({"1x1", Kernel(1, 1, {1.0f})});
  kernels.push_back({"derivative x", Kernel(2, 1, {1.0f, -1.0f})});
  kernels.push_back({"derivative y", Kernel(1, 2, {1.0f, -1.0f})});
  kernels.push_back({"deinterlace", Kernel(1, 3, {0.25f, 0.5f, 0.25f})});
  kernels.push_back({"neighbour average", Kernel(3, 3, {b, a, b, a, 0.0f, a, b, a, b})});
  kernels.push_back({"corner", Kernel(4, 4, {-1, -1, 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 1, 1, -1, -1})});
  kernels.push_back({"small circle", Kernel(5, 5, {z, s, m, s, z, s, o, o, o, s, m, o, o, o, m, s, o, o, o, s,
                                                   z, s, m, s, z})});
  kernels.push_back({"motion 20", Kernel(20, 1, {1.0f / 20.0f})});
  kernels.push_back({"7x5 own channel weights", Kernel(7, 5, {0.3f, -0.1f, 0.0f, 0.7f, 1e-3f, 2.5f}, true)});
  kernels.push_back({"wider than the image", Kernel(40, 1, {1.0f / 40.0f})});
  kernels.push_back({"taller than the image", Kernel(1, 30, {0.5f, -0.25f})});
  kernels.push_back({"all zero", Kernel(3, 3, {0.0f})});
  return kernels;
}

TEST(FloatImageConvolve, MatchesThePerTapLoopBitForBit) {
  // 37 × 23 leaves interior runs that are not whole blocks of output floats;
  // 300 × 211 splits its rows over several tasks.
  const std::pair<int, int> sizes[] = {{37, 23}, {300, 211}, {1, 9}, {13, 1}};
  for (const auto& [w, h] : sizes) {
    const FloatImage source = HostileNoise(w, h, uint32_t(w * 31 + h));
    for (const KernelCase& k : Kernels()) {
      FloatImage expected(source);
      ConvolveOracle(expected, k.kernel);
      for (VectorBuild build : {VectorBuild::kPlain, VectorBuild::kAvx2Fma, VectorBuild::kAvx512}) {
        const ScopedVectorBuildLimit widest(build);
        for (int threads : {1, 3, 0}) {
          const ScopedParallelThreadLimit limit(threads);
          FloatImage image(source);
          image.Convolve(k.kernel);
          ASSERT_TRUE(SamePixels(image, expected)) << k.name << " on " << w << "x" << h << ", " << threads
                                                   << " threads, vector build " << int(WidestVectorBuild());
        }
      }
    }
  }
}

// ∞ × 0 is NaN: a zero weight over an infinite pixel spoils the sum.
TEST(FloatImageConvolve, ZeroWeightOverAnInfinityGivesNaN) {
  FloatImage image = NoiseImage(30, 9, 3, 0.0f, 1.0f);
  image.rows[4][15] = FloatPixel(std::numeric_limits<float>::infinity(), 1.0f, 1.0f);
  const float a = 0.14644661f, b = 0.10355339f;
  image.Convolve(Kernel(3, 3, {b, a, b, a, 0.0f, a, b, a, b}));
  EXPECT_TRUE(std::isnan(image.rows[4][15].r));
  EXPECT_FALSE(std::isnan(image.rows[4][15].g));
  EXPECT_TRUE(std::isinf(image.rows[4][14].r));
}

}  // namespace

namespace {

// One thread writes the rows back over the image and needs no second image;
// split over threads, the rows go to a new image, and when that cannot be
// had the image stays as it was.
TEST(FloatImageConvolve, WithoutRoomForASecondImage) {
  const FloatImage source = NoiseImage(300, 211, 3, 0.0f, 1.0f);
  const FloatImage kernel = Kernel(3, 3, {0.25f, -0.5f, 1.0f});
  FloatImage expected(source);
  ConvolveOracle(expected, kernel);
  for (int threads : {1, 4}) {
    const ScopedParallelThreadLimit limit(threads);
    FloatImage image(source);
    const uint64_t previous = SetImageByteBudget(300 * 211 * 12 - 1);
    image.Convolve(kernel);
    SetImageByteBudget(previous);
    EXPECT_TRUE(SamePixels(image, threads == 1 ? expected : source)) << threads << " threads";
  }
}

}  // namespace
