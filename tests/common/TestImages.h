#pragma once
// Small images that tests build again and again.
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

}  // namespace testsupport
