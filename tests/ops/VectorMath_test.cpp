/*
 * Checks the vector sine, cosine and two-argument arctangent against the double precision standard
 * library. The two templates run a whole array through one vector width, and each test does so
 * with eight lanes for accuracy and again with four, whose results must match bit for bit. Inputs
 * mix a dense sweep or random points with hand-picked edge values, and are padded to a multiple of
 * eight because the templates handle full vectors only.
 */
#include "ops/VectorMath.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592653589793;

struct SinCos {
  std::vector<float> sine, cosine;
};

template <class V>
SinCos SinCosOf(const std::vector<float>& theta) {
  constexpr size_t kLanes = sizeof(V) / sizeof(float);
  SinCos out{std::vector<float>(theta.size()), std::vector<float>(theta.size())};
  // A tail shorter than one vector is skipped and its outputs stay 0, so callers pad the input
  // first.
  for (size_t k = 0; k + kLanes <= theta.size(); k += kLanes) {
    V s, c;
    SinCosZeroToPiFloats(LoadFloats<V>(&theta[k]), &s, &c);
    StoreFloats(&out.sine[k], s);
    StoreFloats(&out.cosine[k], c);
  }
  return out;
}

// The angle the parts stand for, summed in double as the panorama maps do.
template <class V>
std::vector<double> Atan2Of(const std::vector<float>& y, const std::vector<float>& x) {
  constexpr size_t kLanes = sizeof(V) / sizeof(float);
  std::vector<double> angles(y.size());
  for (size_t k = 0; k + kLanes <= y.size(); k += kLanes) {
    V core, quarters, turn, sign;
    Atan2PartsFloats(LoadFloats<V>(&y[k]), LoadFloats<V>(&x[k]), &core, &quarters, &turn, &sign);
    for (size_t i = 0; i < kLanes; ++i)
      angles[k + i] = double(sign[i]) * (double(quarters[i]) * (kPi / 4) + double(turn[i]) * double(core[i]));
  }
  return angles;
}

TEST(VectorMathTest, SineAndCosineFromZeroToPi) {
  std::vector<float> theta;
  for (int i = 0; i <= 1 << 20; ++i) theta.push_back(float(kPi * i / (1 << 20)));
  // 1.57079625 and 1.57079637 are the neighbouring floats on either side of π/2. 3.14159274 lies
  // just above π, so its sine is a tiny negative number.
  for (float t : {0.0f, 1e-30f, 1e-7f, 1.57079625f, 1.57079637f, 3.14159274f}) theta.push_back(t);
  while (theta.size() % 8 != 0) theta.push_back(0.0f);
  const SinCos got = SinCosOf<Float8>(theta);
  for (size_t k = 0; k < theta.size(); ++k) {
    const double s = std::sin(double(theta[k])), c = std::cos(double(theta[k]));
    // Both relative to themselves, near their zeros too.
    ASSERT_LE(std::fabs(got.sine[k] - s), 3e-7 * std::fabs(s)) << theta[k];
    ASSERT_LE(std::fabs(got.cosine[k] - c), 3e-7 * std::fabs(c)) << theta[k];
  }
  EXPECT_EQ(got.sine[0], 0.0f);
  EXPECT_EQ(got.cosine[0], 1.0f);
  const SinCos narrow = SinCosOf<Float4>(theta);
  EXPECT_EQ(std::memcmp(narrow.sine.data(), got.sine.data(), theta.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(narrow.cosine.data(), got.cosine.data(), theta.size() * sizeof(float)), 0);
}

TEST(VectorMathTest, ArctangentOfTwoArguments) {
  std::vector<float> y, x;
  std::mt19937 gen(7u);
  for (int i = 0; i < 1 << 18; ++i) {
    // The shift leaves 27 random bits and 134217728 is 2^27, so a covers -π up to but not
    // including π. The radius below runs from 2^-20 to 2^19.
    const double a = 2 * kPi * (gen() >> 5) * (1.0 / 134217728.0) - kPi;
    const double r = std::ldexp(1.0, int(gen() % 40) - 20);
    y.push_back(float(r * std::sin(a)));
    x.push_back(float(r * std::cos(a)));
  }
  // Signed zeros and the axes give what atan2 gives, the seam's ±π included.
  for (float a : {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f})
    for (float b : {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, -1e-30f}) {
      y.push_back(a);
      x.push_back(b);
    }
  while (y.size() % 8 != 0) {
    y.push_back(1.0f);
    x.push_back(1.0f);
  }
  const std::vector<double> got = Atan2Of<Float8>(y, x);
  for (size_t k = 0; k < y.size(); ++k) {
    const double want = std::atan2(double(y[k]), double(x[k]));
    ASSERT_LE(std::fabs(got[k] - want), 2.5e-7 * std::fabs(want)) << y[k] << ", " << x[k];
    // Where the expected angle is zero the check above accepts either zero, so the sign is
    // compared separately.
    ASSERT_EQ(std::signbit(got[k]), std::signbit(want)) << y[k] << ", " << x[k];
    // On the axes the angle is 0, 2 or 4 times π/4, which doubles hold without further rounding,
    // so equality is exact.
    if (y[k] == 0.0f || x[k] == 0.0f) {
      EXPECT_EQ(got[k], want) << y[k] << ", " << x[k];
    }
  }
  const std::vector<double> narrow = Atan2Of<Float4>(y, x);
  EXPECT_EQ(std::memcmp(narrow.data(), got.data(), got.size() * sizeof(double)), 0);
}

}  // namespace
