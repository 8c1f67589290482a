/*
 * Rewrites an image's pixels in place. The quantisers, clamp and threshold pass a one-value
 * function to ForEachComponent, which runs it over bands of rows through ParallelRows; the fill
 * loops on the calling thread, and the exposure bake is FloatImage::Scale. No state outlives a
 * call.
 */
#include "ops/Pixel.h"

#include <cmath>

#include "image/ParallelRows.h"

namespace {

// Each component by itself, so any split of the rows gives the same bits.
template <typename Fn>
void ForEachComponent(FloatImage& image, Fn fn) {
  if (image.IsEmpty()) return;
  const int64_t rowFloats = int64_t(image.width) * 3;
  ParallelRows(image.height, MinRowsForWork(rowFloats, task_grain::kArithmeticFloats), [&](int begin, int end) {
    // The band is walked as one flat run of floats, so its rows must lie back to back without
    // padding.
    float* v = &image.rows[begin]->r;
    for (int64_t i = 0, n = rowFloats * (end - begin); i < n; ++i) v[i] = fn(v[i]);
  });
}

}  // namespace

float QuantizeValue(float v) {
  // Negated so that NaN, which fails every comparison, lands here too.
  if (!(v >= 0.0f)) return 0.0f;
  if (v > 1.0f) return 1.0f;
  // 0.3 scales to 76.8, rounds to 77 and returns 0.30078125.
  return float(std::floor(256.0 * v + 0.5) / 256.0);
}

float SignedQuantizeValue(float v) {
  if (!(v >= -1.0f)) return -1.0f;
  if (v > 1.0f) return 1.0f;
  // In double, v + 1 and the scaling are exact, so every float lands on its
  // nearest level.
  return float(std::floor(128.0 * (double(v) + 1.0) + 0.5) / 128.0 - 1.0);
}

void Quantize(FloatImage& image) { ForEachComponent(image, QuantizeValue); }

void SignedQuantize(FloatImage& image) { ForEachComponent(image, SignedQuantizeValue); }

void ClearPixels(FloatImage& image, float r, float g, float b) {
  if (image.IsEmpty()) return;
  FloatPixel* p = image.Pixels();
  const FloatPixel colour(r, g, b);
  for (int64_t i = 0, n = image.PixelCount(); i < n; ++i) p[i] = colour;
}

void ExtendToExposure(FloatImage& image, float exposureMultiplier) {
  image.Scale(exposureMultiplier);
}

void ClampAtExposure(FloatImage& image, float exposureMultiplier) {
  // A multiplier of 2 gives 0.5, so 0.7 becomes 0.5 and 0.4 stays.
  const float white = 1.0f / exposureMultiplier;
  ForEachComponent(image, [white](float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > white ? white : v;
  });
}

void Threshold(FloatImage& image, float threshold) {
  ForEachComponent(image, [threshold](float v) { return v >= threshold ? v : 0.0f; });
}
