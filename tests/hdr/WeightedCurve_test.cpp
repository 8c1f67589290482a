#include "hdr/WeightedCurve.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "hdr/ExposurePairHistogram.h"

namespace {

// value[i] at every entry with weight 1.
WeightedCurve Filled(float (*value)(int)) {
  WeightedCurve c;
  for (int i = 0; i < kCurveLevels; ++i) {
    c.sum[i] = value(i);
    c.weight[i] = 1;
  }
  return c;
}

std::unique_ptr<ExposurePairHistogram> EmptyHistogram() {
  return std::make_unique<ExposurePairHistogram>();  // value-initialised: all zero
}

TEST(WeightedCurveTest, StartCurveIsByteOver128) {
  WeightedCurve c;
  c.SetStartCurve();
  EXPECT_EQ(c.Value(0), 0.0f);
  EXPECT_EQ(c.Value(128), 1.0f);
  for (int i = 0; i < kCurveLevels; ++i) {
    EXPECT_EQ(c.weight[i], 1.0f);
    EXPECT_NEAR(c.Value(i), i / 128.0, 1e-6) << i;
  }
  EXPECT_EQ(WeightedCurve().Value(7), 0.0f) << "an unfilled entry reads as 0";
}

TEST(WeightedCurveTest, EstimateFromOneDarkerPair) {
  WeightedCurve current;
  current.SetStartCurve();
  auto h = EmptyHistogram();
  h->darker.count[100][50] = 1;
  h->darker.sum[100][50] = 0.5f;
  float w[kCurveLevels] = {};
  w[100] = 1;
  WeightedCurve d;
  d.sum[3] = 9;  // cleared by the estimate
  d.weight[3] = 1;
  current.EstimateFromPairs(*h, w, d);
  EXPECT_FLOAT_EQ(d.weight[50], 0.78125f);
  EXPECT_FLOAT_EQ(d.sum[50], 0.30517578f);
  EXPECT_FLOAT_EQ(d.Value(50), 0.390625f);  // 50 / 128
  for (int i = 0; i < kCurveLevels; ++i)
    EXPECT_EQ(d.Filled(i), i == 50) << i;
}

// A darker pair counts with the weight of its brighter byte k, a brighter pair
// with the weight of its target m: with the low cut-off at 100 both reach down
// only from bytes at or above it.
TEST(WeightedCurveTest, EstimateWeighsEachPairByItsBrighterByte) {
  WeightedCurve current;
  current.SetStartCurve();
  auto h = EmptyHistogram();
  h->darker.count[120][50] = 2;  // k = 120 ≥ 100: counts
  h->darker.sum[120][50] = 1;
  h->darker.count[90][40] = 1;   // k = 90 below the cut-off: ignored
  h->darker.sum[90][40] = 0.5f;
  h->brighter.count[60][120] = 1;  // target 120 ≥ 100: counts
  h->brighter.sum[60][120] = 2;
  h->brighter.count[30][60] = 1;   // target 60 below the cut-off: ignored
  h->brighter.sum[30][60] = 2;
  float w[kCurveLevels] = {};
  for (int k = 100; k < kCurveLevels; ++k) w[k] = 1;
  WeightedCurve d;
  current.EstimateFromPairs(*h, w, d);
  EXPECT_NEAR(d.Value(50), current.Value(120) * 0.5, 1e-6);
  EXPECT_NEAR(d.Value(120), current.Value(60) * 2, 1e-6);
  EXPECT_FALSE(d.Filled(40));
  EXPECT_FALSE(d.Filled(60));
}

TEST(WeightedCurveTest, EstimateSkipsAnInfiniteEntry) {
  WeightedCurve current;
  current.SetStartCurve();
  current.sum[100] = std::numeric_limits<float>::infinity();
  auto h = EmptyHistogram();
  h->darker.count[100][50] = 1;
  h->darker.sum[100][50] = 0.5f;
  float w[kCurveLevels];
  for (float& x : w) x = 1;
  WeightedCurve d;
  current.EstimateFromPairs(*h, w, d);
  EXPECT_FALSE(d.Filled(50));
}

TEST(WeightedCurveTest, FillGaps) {
  {
    WeightedCurve c;  // filled only at 10 and 20, values 1 and 3
    c.sum[10] = 2, c.weight[10] = 2;
    c.sum[20] = 3, c.weight[20] = 1;
    c.FillGaps();
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(c.Value(i), 0.0f) << i;
    for (int i = 11; i < 20; ++i) EXPECT_NEAR(c.Value(i), 0.3 * (i - 10), 1e-6) << i;
    EXPECT_FLOAT_EQ(c.Value(11), 0.3f);
    EXPECT_FLOAT_EQ(c.Value(19), 2.7f);
    for (int i = 20; i < kCurveLevels; ++i) EXPECT_EQ(c.Value(i), 3.0f) << i;
    for (int i = 0; i < kCurveLevels; ++i) EXPECT_EQ(c.weight[i], 1.0f) << i;
  }
  {
    WeightedCurve c;  // nothing filled: 0 everywhere, nothing written past 255
    c.FillGaps();
    for (int i = 0; i < kCurveLevels; ++i) {
      EXPECT_EQ(c.sum[i], 0.0f);
      EXPECT_EQ(c.weight[i], 1.0f);
    }
  }
  {
    WeightedCurve c;  // a gap that ends exactly at 255 is flat, 255 included
    c.sum[0] = 1, c.weight[0] = 1;
    c.sum[100] = 4, c.weight[100] = 1;
    c.sum[255] = 9, c.weight[255] = 1;
    c.FillGaps();
    EXPECT_FLOAT_EQ(c.Value(50), 2.5f);
    EXPECT_EQ(c.Value(0), 1.0f) << "a filled first entry keeps its value";
    EXPECT_EQ(c.Value(101), 4.0f);
    EXPECT_EQ(c.Value(255), 4.0f);
  }
}

TEST(WeightedCurveTest, NormalizeThenClamp) {
  WeightedCurve c;
  c.sum[64] = 1, c.weight[64] = 2;  // value 0.5
  c.sum[128] = 4, c.weight[128] = 2;  // value 2
  c.NormalizeAt(128, 1);
  EXPECT_EQ(c.Value(128), 1.0f);
  EXPECT_EQ(c.Value(64), 0.25f);
  EXPECT_EQ(c.weight[64], 1.0f);
  EXPECT_FALSE(c.Filled(0)) << "unfilled entries stay unfilled";

  // At a zero value everything turns into infinities or non-numbers, which the
  // clamp brings back to its limits.
  WeightedCurve zero;
  zero.sum[10] = 1, zero.weight[10] = 1;
  zero.sum[20] = -1, zero.weight[20] = 1;
  zero.sum[128] = 0, zero.weight[128] = 1;
  zero.NormalizeAt(128, 1);
  EXPECT_TRUE(std::isinf(zero.sum[10]));
  EXPECT_TRUE(std::isnan(zero.sum[128]));
  zero.Clamp(-1, 1000000);
  EXPECT_EQ(zero.sum[10], 1000000.0f);
  EXPECT_EQ(zero.sum[20], -1.0f);
  EXPECT_EQ(zero.sum[128], -1.0f);
  EXPECT_EQ(zero.sum[0], 0.0f) << "unfilled entries are left alone";
  EXPECT_FALSE(zero.Filled(0));
}

TEST(WeightedCurveTest, BlendMovesFilledEntries85Percent) {
  WeightedCurve c = Filled([](int) { return 1.0f; });
  c.weight[7] = 0;
  WeightedCurve d = Filled([](int) { return 3.0f; });
  d.weight[8] = 0;
  c.BlendToward(d, 0.85f);
  EXPECT_EQ(c.sum[0], 0.85f * 3.0f + 0.14999998f * 1.0f);
  EXPECT_EQ(c.sum[7], 1.0f);
  EXPECT_EQ(c.sum[8], 1.0f);
  EXPECT_EQ(c.weight[0], 1.0f);
}

// The smoothing's rule for entry k, written out with every mirrored index
// limited to the table.
float SmoothedEntry(const float* sum, int k, int taps, float sigma, int first, int last) {
  const int c = (taps - 1) / 2;
  float acc = 0, ks = 0;
  for (int t = 0; t < taps; ++t) {
    const float kernel = std::exp(-float((t - c) * (t - c)) / (2 * sigma * sigma));
    const int idx = k - c + t;
    float sample;
    if (idx < first)
      sample = 2 * sum[first] - sum[std::min(255, 2 * first - idx)];
    else if (idx >= last)
      sample = 2 * sum[last] - sum[std::max(0, 2 * last - idx)];
    else
      sample = sum[idx];
    acc += sample * kernel;
    ks += kernel;
  }
  return acc / ks;
}

TEST(WeightedCurveTest, SmoothingMirrorsAtTheEndsInPlace) {
  const auto square = [](int i) { return float(i * i) / 1000.0f; };
  WeightedCurve c = Filled(square);
  c.GaussianSmooth(5, 1.0f, 40, 60);
  // Entry 40 reads 2 × s[40] − s[42] and 2 × s[40] − s[41] in place of 38 and 39.
  float original[kCurveLevels];
  for (int i = 0; i < kCurveLevels; ++i) original[i] = square(i);
  float expected[kCurveLevels];
  std::copy(original, original + kCurveLevels, expected);
  for (int k = 40; k < 60; ++k) expected[k] = SmoothedEntry(expected, k, 5, 1.0f, 40, 60);
  for (int i = 0; i < kCurveLevels; ++i) EXPECT_NEAR(c.sum[i], expected[i], 1e-6) << i;
  // Mirrored about itself, entry 40 keeps its value; the ones after it move.
  EXPECT_NEAR(c.sum[40], original[40], 1e-6);
  EXPECT_GT(std::fabs(c.sum[45] - original[45]), 1e-4);
  EXPECT_EQ(c.sum[60], original[60]) << "the last entry itself stays";
  EXPECT_EQ(c.sum[39], original[39]);
  // In place: entry 42 already saw the smoothed entry 41.
  EXPECT_GT(std::fabs(SmoothedEntry(original, 42, 5, 1.0f, 40, 60) - c.sum[42]), 1e-6);
}

TEST(WeightedCurveTest, SmoothingKeepsAStraightLine) {
  // Mirroring about the ends extends a line as a line, so nothing moves.
  WeightedCurve c = Filled([](int i) { return 0.5f + 0.01f * float(i); });
  const WeightedCurve before = c;
  c.GaussianSmooth(7, 2.5f, 10, 200);
  for (int i = 0; i < kCurveLevels; ++i) EXPECT_NEAR(c.sum[i], before.sum[i], 2e-5) << i;
}

// A filled range narrower than the kernel's half-width mirrors past the table:
// those samples read the nearest entry inside it.
TEST(WeightedCurveTest, SmoothingNearTheTableEndsStaysInside) {
  struct Case {
    int first, last;
  } cases[] = {{250, 253}, {1, 3}, {0, 255}, {254, 255}};
  for (const Case& k : cases) {
    WeightedCurve c = Filled([](int i) { return std::sin(0.1f * float(i)); });
    float expected[kCurveLevels];
    std::copy(c.sum, c.sum + kCurveLevels, expected);
    for (int i = k.first; i < k.last; ++i)
      expected[i] = SmoothedEntry(expected, i, 53, 25.0f, k.first, k.last);
    c.GaussianSmooth(53, 25.0f, k.first, k.last);
    for (int i = 0; i < kCurveLevels; ++i) {
      ASSERT_TRUE(std::isfinite(c.sum[i])) << k.first << " " << i;
      EXPECT_NEAR(c.sum[i], expected[i], 1e-5) << k.first << " " << i;
    }
  }
}

TEST(WeightedCurveTest, SmoothingWithoutStrengthChangesNothing) {
  const float sigmas[] = {0.0f, -1.0f, NAN};
  for (float sigma : sigmas) {
    WeightedCurve c = Filled([](int i) { return float(i % 7); });
    const WeightedCurve before = c;
    c.GaussianSmooth(3, sigma, 0, 255);
    c.GaussianSmooth(0, 1.0f, 0, 255);   // no taps
    c.GaussianSmooth(5, 1.0f, 200, 100);  // no range (the estimate had nothing)
    for (int i = 0; i < kCurveLevels; ++i) EXPECT_EQ(c.sum[i], before.sum[i]) << sigma;
  }
}

}  // namespace
