#include "ops/panorama/EnvironmentConvolution.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "image/ParallelRows.h"
#include "ops/panorama/PanoramaProjection.h"
#include "tests/common/FloatImageFixtures.h"

namespace {

FloatImage Noise(int width, int height, unsigned seed) { return testsupport::NoiseImage(width, height, seed, 0.0f, 10.0f); }

bool SameBits(const FloatImage& a, const FloatImage& b) {
  return a.width == b.width && a.height == b.height && !a.IsEmpty() && !b.IsEmpty() &&
         std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

Vector3 PixelDirection(int width, int height, int x, int y) {
  return LatitudeLongitudeImageToDirection((x + 0.5) / width, (y + 0.5) / height);
}

TEST(EnvironmentConvolution, EstimateAndWarningThreshold) {
  EXPECT_DOUBLE_EQ(ConvolutionEstimateSeconds(32 * 16), 0.375);
  EXPECT_DOUBLE_EQ(ConvolutionEstimateSeconds(64 * 32), 6.0);
  EXPECT_FALSE(ConvolutionNeedsWarning(0));
  EXPECT_FALSE(ConvolutionNeedsWarning(1869));
  EXPECT_TRUE(ConvolutionNeedsWarning(1870));
  EXPECT_TRUE(ConvolutionNeedsWarning(64 * 32));
  EXPECT_EQ(ConvolutionWarningText(64 * 32), "此操作将在 6 秒的顺序对当前图像.");
  EXPECT_EQ(ConvolutionWarningText(1870), "此操作将在 5 秒的顺序对当前图像.");
  // 1024 × 512 is 393,216 seconds; 16384 × 8192 and a 2^31-pixel picture are
  // beyond an int and are written out in full.
  EXPECT_EQ(ConvolutionWarningText(1024 * 512), "此操作将在 393216 秒的顺序对当前图像.");
  EXPECT_EQ(ConvolutionWarningText(int64_t(16384) * 8192), "此操作将在 25769803776 秒的顺序对当前图像.");
  EXPECT_EQ(ConvolutionWarningText(int64_t(1) << 31), "此操作将在 6597069766656 秒的顺序对当前图像.");
}

TEST(EnvironmentConvolution, NegativeAndNanExponentsAreRefused) {
  const FloatImage image = Noise(8, 4, 1);
  for (float e : {-1.0f, -1e-30f, -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    ASSERT_NE(ConvolutionExponentProblem(e), nullptr) << e;
    EXPECT_STREQ(ConvolutionExponentProblem(e), "Phong 指数必须是大于或等于 0 的数。");
    FloatImage result = Noise(2, 2, 3);
    const FloatImage before = result;
    EXPECT_EQ(ConvolveLatitudeLongitude(image, e, &result), ConvolutionOutcome::RefusedExponent);
    EXPECT_TRUE(SameBits(result, before));
  }
  for (float e : {0.0f, -0.0f, 1.0f, 50.0f, 2.5f, FLT_MAX, std::numeric_limits<float>::infinity()})
    EXPECT_EQ(ConvolutionExponentProblem(e), nullptr) << e;
}

TEST(EnvironmentConvolution, WeightOfOnePixel) {
  // 0^0 = 1: a pixel at exactly 90 degrees counts by its solid angle alone.
  EXPECT_EQ(ConvolutionWeight(0.0f, 0.0f, 0.25f), 0.25);
  EXPECT_EQ(ConvolutionWeight(0.5f, 0.0f, 0.25f), 0.25);
  EXPECT_EQ(ConvolutionWeight(-1e-30f, 0.0f, 0.25f), 0.0);
  EXPECT_EQ(ConvolutionWeight(-0.5f, 1.0f, 1.0f), 0.0);
  EXPECT_EQ(ConvolutionWeight(0.0f, 1.0f, 1.0f), 0.0);
  // A cosine rounded past 1 is 1, so even an infinite exponent stays finite.
  EXPECT_EQ(ConvolutionWeight(1.0000001f, 1e30f, 0.5f), 0.5);
  EXPECT_EQ(ConvolutionWeight(1.0000001f, std::numeric_limits<float>::infinity(), 0.5f), 0.5);
  EXPECT_EQ(ConvolutionWeight(0.9999f, 1e30f, 0.5f), 0.0);
  // Whole exponents go without pow; they agree with it.
  std::mt19937 gen(4);
  std::uniform_real_distribution<float> cosine(0.0f, 1.0f);
  for (float e : {2.0f, 3.0f, 50.0f, 51.0f, 1000.0f, 65536.0f, 2.5f, 65537.0f}) {
    for (int k = 0; k < 100; ++k) {
      const float c = cosine(gen);
      const double want = std::pow(double(c), double(e)) * 0.75f;
      EXPECT_NEAR(ConvolutionWeight(c, e, 0.75f), want, 1e-13 * want + 1e-300) << e << " " << c;
    }
  }
}

TEST(EnvironmentConvolution, ConstantImageStaysConstant) {
  FloatImage image;
  image.SetSize(24, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) image.rows[y][x] = FloatPixel(0.25f, 3.0f, 1e4f);
  for (float e : {0.0f, 1.0f, 2.5f, 50.0f}) {
    FloatImage result;
    ASSERT_EQ(ConvolveLatitudeLongitude(image, e, &result), ConvolutionOutcome::Done);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 24; ++x) {
        const FloatPixel& p = result.rows[y][x];
        EXPECT_FLOAT_EQ(p.r, 0.25f) << e;
        EXPECT_FLOAT_EQ(p.g, 3.0f) << e;
        EXPECT_FLOAT_EQ(p.b, 1e4f) << e;
      }
  }
}

// A radiance that is linear in the direction, a + b · d, has the lobe mean
// a + (b · n)(e + 1)/(e + 2) about n.
TEST(EnvironmentConvolution, LinearRadianceGivesTheLobeMean) {
  const int w = 64, h = 32;
  const float a[3] = {1.0f, 2.0f, 0.5f};
  const Vector3 b[3] = {Vector3(0.3f, -0.2f, 0.1f), Vector3(0, 1.5f, 0), Vector3(-0.4f, 0.1f, 0.9f)};
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vector3 d = PixelDirection(w, h, x, y);
      image.rows[y][x] = FloatPixel(float(a[0] + b[0].Dot(d)), float(a[1] + b[1].Dot(d)),
                                    float(a[2] + b[2].Dot(d)));
    }
  struct Case {
    float e;
    double tolerance;  // times |b|
  };
  // Exponent 0 weighs the whole hemisphere alike up to its sharp rim, which
  // costs accuracy at this size; 0.03 still tells 1/2 from any other factor.
  const Case cases[] = {{1.0f, 6e-4}, {0.0f, 3e-2}, {2.5f, 1.5e-3}};
  for (const auto& c : cases) {
    FloatImage result;
    ASSERT_EQ(ConvolveLatitudeLongitude(image, c.e, &result), ConvolutionOutcome::Done);
    const double factor = (c.e + 1.0) / (c.e + 2.0);
    double worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Vector3 n = PixelDirection(w, h, x, y);
        const float got[3] = {result.rows[y][x].r, result.rows[y][x].g, result.rows[y][x].b};
        for (int ch = 0; ch < 3; ++ch) {
          const double want = a[ch] + b[ch].Dot(n) * factor;
          worst = std::fmax(worst, std::fabs(got[ch] - want) / std::sqrt(b[ch].Dot(b[ch])));
        }
      }
    EXPECT_LT(worst, c.tolerance) << "exponent " << c.e;
  }
}

// Every pair of pixels visited directly, in double precision, on random content.
// With exponent 0 a pixel pair at exactly 90 degrees counts fully or not at all
// by the last bit of its cosine; a width that is not a multiple of 4 and an odd
// height keep every pair of this grid away from 90 degrees.
TEST(EnvironmentConvolution, AgreesWithTheDirectSumOverAllPixelPairs) {
  const int w = 22, h = 11;
  const FloatImage image = Noise(w, h, 12);
  for (float e : {0.0f, 1.0f, 3.0f, 7.5f}) {
    FloatImage result;
    ASSERT_EQ(ConvolveLatitudeLongitude(image, e, &result), ConvolutionOutcome::Done);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Vector3 n = PixelDirection(w, h, x, y);
        double sum[3] = {0, 0, 0}, weights = 0;
        for (int j = 0; j < h; ++j)
          for (int i = 0; i < w; ++i) {
            const Vector3 d = PixelDirection(w, h, i, j);
            const double c = n.Dot(d);
            if (c < 0) continue;
            const double weight = std::pow(c, double(e)) * std::sqrt(double(d.x) * d.x + double(d.z) * d.z);
            sum[0] += weight * image.rows[j][i].r;
            sum[1] += weight * image.rows[j][i].g;
            sum[2] += weight * image.rows[j][i].b;
            weights += weight;
          }
        const FloatPixel& got = result.rows[y][x];
        EXPECT_NEAR(got.r, sum[0] / weights, 2e-5) << e << " at " << x << "," << y;
        EXPECT_NEAR(got.g, sum[1] / weights, 2e-5) << e << " at " << x << "," << y;
        EXPECT_NEAR(got.b, sum[2] / weights, 2e-5) << e << " at " << x << "," << y;
      }
  }
}

TEST(EnvironmentConvolution, HugeExponentsKeepTheInputPixel) {
  const FloatImage image = Noise(32, 16, 9);
  for (float e : {1e30f, FLT_MAX, std::numeric_limits<float>::infinity()}) {
    FloatImage result;
    ASSERT_EQ(ConvolveLatitudeLongitude(image, e, &result), ConvolutionOutcome::Done);
    EXPECT_TRUE(SameBits(result, image)) << e;
  }
}

TEST(EnvironmentConvolution, EveryThreadCountGivesTheSameBits) {
  // Big enough for ranges of a few rows each, so that threads do share them.
  const FloatImage image = Noise(128, 64, 2);
  for (float e : {1.0f, 2.5f, 7.0f}) {
    FloatImage reference;
    {
      ScopedParallelThreadLimit one(1);
      ASSERT_EQ(ConvolveLatitudeLongitude(image, e, &reference), ConvolutionOutcome::Done);
    }
    for (int threads : {2, 3, 7, 0}) {
      ScopedParallelThreadLimit limit(threads);
      FloatImage result;
      std::atomic<int> rows{0};
      ASSERT_EQ(ConvolveLatitudeLongitude(image, e, &result, nullptr, &rows), ConvolutionOutcome::Done);
      EXPECT_EQ(rows.load(), 64);
      EXPECT_TRUE(SameBits(result, reference)) << e << " with " << threads << " threads";
    }
  }
}

TEST(EnvironmentConvolution, ImageMayBeItsOwnResult) {
  FloatImage image = Noise(16, 8, 4), separate;
  ASSERT_EQ(ConvolveLatitudeLongitude(image, 1.0f, &separate), ConvolutionOutcome::Done);
  ASSERT_EQ(ConvolveLatitudeLongitude(image, 1.0f, &image), ConvolutionOutcome::Done);
  EXPECT_TRUE(SameBits(image, separate));
}

TEST(EnvironmentConvolution, EmptyImageGivesAnEmptyResult) {
  FloatImage empty, result = Noise(3, 3, 1);
  EXPECT_EQ(ConvolveLatitudeLongitude(empty, 1.0f, &result), ConvolutionOutcome::Done);
  EXPECT_TRUE(result.IsEmpty());
}

TEST(EnvironmentConvolution, CancelLeavesTheImageAsItWas) {
  // Big enough, and on few enough threads, that a run lasts far longer than
  // the canceller takes to notice the first row.
  const ScopedParallelThreadLimit threads(2);
  const FloatImage image = Noise(256, 128, 5);
  const FloatImage before = image;
  {
    // Cancelled before the start: nothing is computed.
    std::atomic<bool> cancel{true};
    std::atomic<int> rows{0};
    FloatImage result;
    EXPECT_EQ(ConvolveLatitudeLongitude(image, 1.0f, &result, &cancel, &rows),
              ConvolutionOutcome::Cancelled);
    EXPECT_TRUE(result.IsEmpty());  // as it was
    EXPECT_EQ(rows.load(), 0);
  }
  {
    // Cancelled from another thread once the progress shows the first row.
    std::atomic<bool> cancel{false};
    std::atomic<int> rows{0};
    std::thread canceller([&] {
      while (rows.load() < 1) std::this_thread::yield();
      cancel.store(true);
    });
    FloatImage result;
    const ConvolutionOutcome outcome = ConvolveLatitudeLongitude(image, 1.0f, &result, &cancel, &rows);
    canceller.join();
    EXPECT_EQ(outcome, ConvolutionOutcome::Cancelled);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_LT(rows.load(), 128);
  }
  EXPECT_TRUE(SameBits(image, before));
}

}  // namespace
