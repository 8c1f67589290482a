/*
 * Holds the steps a response curve goes through in one relaxation sweep. EstimateFromPairs leaves
 * weighted sums with gaps, FillGaps and NormalizeAt turn them into plain values of weight 1, and
 * Clamp, GaussianSmooth and BlendToward then work on the sums directly, so they rely on that
 * order.
 */
#include "hdr/WeightedCurve.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <memory>
#include <new>

#include "hdr/ExposurePairHistogram.h"

namespace {

constexpr int kLevels = kCurveLevels;
// The largest finite float: a sum at or above it (an infinity) says nothing.
constexpr float kLargestFinite = 3.4028235e38f;

int ClampIndex(int i) { return std::clamp(i, 0, kLevels - 1); }

}  // namespace

void WeightedCurve::SetStartCurve() {
  for (int i = 0; i < kLevels; ++i) {
    sum[i] = float(i) * (1.0f / 255.0f);
    weight[i] = 1;
  }
  NormalizeAt(128, 1);
}

// If this curve has value 2 at k, w is 0.5 and four darker pairs have ratios adding up to 2,
// weight[m] grows by 4 and sum[m] by 4: value 1, which is 2 × the mean ratio 0.5. out must be
// another curve, because it is cleared before this one is read.
void WeightedCurve::EstimateFromPairs(const ExposurePairHistogram& h, const float* w,
                                      WeightedCurve& out) const {
  std::fill(std::begin(out.sum), std::end(out.sum), 0.0f);
  std::fill(std::begin(out.weight), std::end(out.weight), 0.0f);
  for (int k = 0; k < kLevels; ++k) {
    // Written so that a sum that is not a number still passes, as an infinity does not.
    if (!(weight[k] > 0) || sum[k] >= kLargestFinite) continue;
    const float e = sum[k] / weight[k];
    const float f = e * w[k];
    const float* darkerCount = h.darker.count[k];
    const float* darkerSum = h.darker.sum[k];
    for (int m = 0; m < k; ++m) {
      out.weight[m] += f * darkerCount[m];
      out.sum[m] += f * darkerSum[m] * e;
    }
    const float* brighterCount = h.brighter.count[k];
    const float* brighterSum = h.brighter.sum[k];
    for (int m = k + 1; m < kLevels; ++m) {
      // Here m is the brighter byte of the pair, so its weight applies instead of that of k.
      const float g = e * w[m];
      out.weight[m] += g * brighterCount[m];
      out.sum[m] += g * brighterSum[m] * e;
    }
  }
}

void WeightedCurve::FillGaps() {
  int k = 0;
  while (k < kLevels) {
    if (weight[k] > 0) {
      ++k;
      continue;
    }
    int next = k + 1;
    while (next < kLevels && !(weight[next] > 0)) ++next;
    const int prev = k - 1;
    float valuePrev, valueNext;
    if (prev < 0) {
      valuePrev = valueNext = 0;
    } else {
      valuePrev = Value(prev);
      valueNext = next >= kLevels - 1 ? valuePrev : Value(next);
    }
    // A gap that runs to the end stops at the last entry, also when the curve
    // starts with it.
    if (next >= kLevels - 1) next = kLevels - 1;
    // Runs through next itself, which gets weight 1 as well. Between value 2 at entry 10 and value
    // 4 at entry 14, entry 11 becomes 2 + 2 × 1/4 = 2.5.
    for (int idx = prev + 1; idx <= next; ++idx) {
      sum[idx] = valuePrev + (valueNext - valuePrev) * float(idx - prev) / float(next - prev);
      weight[idx] = 1;
    }
    k = next;
  }
}

void WeightedCurve::NormalizeAt(int i, float x) {
  // Read before the loop, which rewrites entry i along with the rest.
  const float b = Value(ClampIndex(i));
  for (int k = 0; k < kLevels; ++k) {
    if (!(weight[k] > 0)) continue;
    sum[k] = sum[k] / ((b / x) * weight[k]);
    weight[k] = 1;
  }
}

void WeightedCurve::Clamp(float lo, float hi) {
  for (int k = 0; k < kLevels; ++k) {
    if (!(weight[k] > 0)) continue;
    if (sum[k] > hi)
      sum[k] = hi;
    else if (sum[k] < lo || std::isnan(sum[k]))
      sum[k] = lo;
  }
}

void WeightedCurve::GaussianSmooth(int taps, float sigma, int first, int last) {
  if (!(sigma > 0) || taps < 1) return;
  first = std::max(first, 0);
  last = std::min(last, kLevels - 1);
  if (first >= last) return;
  const std::unique_ptr<float[]> kernel(new (std::nothrow) float[size_t(taps)]);
  // Without memory for the kernel the curve simply stays unsmoothed.
  if (!kernel) return;
  const int c = (taps - 1) / 2;
  const float twoSigmaSquared = 2 * sigma * sigma;
  const float norm = std::sqrt(2 * 3.14159265f * sigma * sigma);
  for (int t = 0; t < taps; ++t) {
    const float offset = float(t - c);
    kernel[t] = std::exp(-(offset * offset) / twoSigmaSquared) / norm;
  }
  for (int k = first; k < last; ++k) {
    float acc = 0, ks = 0;
    for (int t = 0; t < taps; ++t) {
      const int idx = k - c + t;
      float sample;
      if (idx < first)
        sample = 2 * sum[first] - sum[ClampIndex(2 * first - idx)];
      else if (idx >= last)
        sample = 2 * sum[last] - sum[ClampIndex(2 * last - idx)];
      else
        sample = sum[idx];
      acc += sample * kernel[t];
      ks += kernel[t];
    }
    // Dividing by ks makes up for the cut-off tails: for sigma 25, 53 taps add up to only about
    // 0.71. A sigma so small that its square underflows makes ks a non-number, and the entry is
    // kept.
    if (ks > 0) sum[k] = acc / ks;
  }
}

// Mixes sums, not values, so both curves need weight 1 for the result to lie between them.
void WeightedCurve::BlendToward(const WeightedCurve& d, float t) {
  const float keep = 1 - t;
  for (int k = 0; k < kLevels; ++k)
    if (weight[k] > 0 && d.weight[k] > 0) sum[k] = t * d.sum[k] + keep * sum[k];
}
