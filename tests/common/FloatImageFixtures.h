#pragma once
// Small float images for the tests of image operations.
#include <cstdint>
#include <cstring>

#include "image/FloatImage.h"

namespace testsupport {

// Pixel (x, y) = (x, y, 100 y + x): every pixel tells where it came from.
inline FloatImage NumberedImage(int w, int h) {
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.rows[y][x] = FloatPixel(float(x), float(y), float(100 * y + x));
  return image;
}

inline FloatImage ConstantImage(int w, int h, FloatPixel value) {
  FloatImage image;
  image.SetSize(w, h);
  for (int64_t i = 0; i < image.PixelCount(); ++i) image.Pixels()[i] = value;
  return image;
}

// Deterministic values in [low, high); integers when `integers` is set, so
// that sums of them are exact in single precision.
inline FloatImage NoiseImage(int w, int h, uint32_t seed, float low, float high, bool integers = false) {
  FloatImage image;
  image.SetSize(w, h);
  uint32_t state = seed * 2654435761u + 1u;
  float* f = reinterpret_cast<float*>(image.Pixels());
  for (int64_t i = 0; i < image.PixelCount() * 3; ++i) {
    state = state * 1664525u + 1013904223u;
    const float unit = float(state >> 8) / float(1u << 24);
    f[i] = integers ? float(int(low + unit * (high - low))) : low + unit * (high - low);
  }
  return image;
}

inline bool SamePixels(const FloatImage& a, const FloatImage& b) {
  return a.width == b.width && a.height == b.height &&
         (a.IsEmpty() || std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0);
}

}  // namespace testsupport
