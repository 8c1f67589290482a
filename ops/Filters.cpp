#include "ops/Filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "image/ParallelRows.h"

namespace {

// A kw × kh kernel with the same weight in all three channels, rows top to
// bottom.
FloatImage Kernel(int kw, int kh, std::initializer_list<float> weights) {
  FloatImage kernel;
  kernel.SetSize(kw, kh);
  if (kernel.IsEmpty()) return kernel;
  FloatPixel* p = kernel.Pixels();
  for (float w : weights) *p++ = FloatPixel(w, w, w);
  return kernel;
}

// fn(pixel index range) over the rows of an image, split over threads; every
// pixel is computed alone, so any split gives the same bits.
template <class Fn>
void ForEachPixelRange(const FloatImage& image, const Fn& fn) {
  const int64_t width = image.width;
  ParallelRows(image.height, MinRowsForWork(width, task_grain::kArithmeticPixels),
               [&](int begin, int end) { fn(begin * width, end * width); });
}

}  // namespace

void DerivativeX(FloatImage& image) { image.Convolve(Kernel(2, 1, {1.0f, -1.0f})); }

void DerivativeY(FloatImage& image) { image.Convolve(Kernel(1, 2, {1.0f, -1.0f})); }

void Deinterlace(FloatImage& image) { image.Convolve(Kernel(1, 3, {0.25f, 0.5f, 0.25f})); }

void MotionBlur(FloatImage& image, int length) {
  if (image.IsEmpty()) return;
  if (length <= 0) {
    image.Convolve(FloatImage());  // no taps: every pixel 0
    return;
  }
  if (int64_t(length) > 2 * int64_t(image.width)) length = 2 * image.width;
  FloatImage kernel;
  kernel.SetSize(length, 1);
  if (kernel.IsEmpty()) return;
  const float w = 1.0f / float(length);
  for (int i = 0; i < length; ++i) kernel.rows[0][i] = FloatPixel(w, w, w);
  image.Convolve(kernel);
}

void NeighbourAverage(FloatImage& image) {
  const float a = 0.14644661f, b = 0.10355339f;
  image.Convolve(Kernel(3, 3, {b, a, b, a, 0.0f, a, b, a, b}));
}

void GradientMagnitude(FloatImage& image) {
  if (image.IsEmpty()) return;
  // A copy of the image, its rows copied over threads.
  FloatImage horizontal;
  horizontal.SetSize(image.width, image.height);
  if (horizontal.IsEmpty()) return;
  ForEachPixelRange(image, [&](int64_t begin, int64_t end) {
    std::memcpy(static_cast<void*>(horizontal.Pixels() + begin), image.Pixels() + begin,
                size_t(end - begin) * sizeof(FloatPixel));
  });
  horizontal.Convolve(Kernel(2, 1, {-1.0f, 1.0f}));
  image.Convolve(Kernel(1, 2, {-1.0f, 1.0f}));
  // Both differences squared (each square a float) and added, in one pass.
  ForEachPixelRange(image, [&](int64_t begin, int64_t end) {
    FloatPixel* p = image.Pixels();
    const FloatPixel* h = horizontal.Pixels();
    auto root = [](float v, float w) { return std::sqrt(v * v + w * w); };
    for (int64_t i = begin; i < end; ++i)
      p[i] = FloatPixel(root(p[i].r, h[i].r), root(p[i].g, h[i].g), root(p[i].b, h[i].b));
  });
}

void CornerDetect(FloatImage& image) {
  image.Convolve(Kernel(4, 4, {-1, -1, 1, 1, -1, -1, 1, 1, 1, 1, -1, -1, 1, 1, -1, -1}));
}

void SmallCircleBlur(FloatImage& image) {
  const float z = 0.0f, s = float(0.2 / 12.6), m = float(0.5 / 12.6), o = float(1.0 / 12.6);
  image.Convolve(Kernel(5, 5, {z, s, m, s, z,  //
                               s, o, o, o, s,  //
                               m, o, o, o, m,  //
                               s, o, o, o, s,  //
                               z, s, m, s, z}));
}

int GaussianBlurUnits(int width) {
  const int64_t w = std::min<int64_t>(std::llabs(int64_t(width)), 46340);
  return int(w * w);
}

void GaussianBlurWidth(FloatImage& image, int width) {
  if (!image.IsEmpty()) image.GaussianBlur(GaussianBlurUnits(width));
}
