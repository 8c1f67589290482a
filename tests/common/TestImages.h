#pragma once
// Small images that tests build again and again.
#include <cstring>

#include "image/FloatImage.h"

namespace testsupport {

// width × height pixels, every one of them colour.
inline FloatImage FilledImage(int width, int height, FloatPixel colour) {
  FloatImage image;
  image.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.rows[y][x] = colour;
  return image;
}

// The same size and the same bits in every pixel; two empty images of one size agree.
inline bool SamePixels(const FloatImage& a, const FloatImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return std::memcmp(a.rows[0], b.rows[0], size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

}  // namespace testsupport
