// Halving by sums of 2 × 2, 2 × 1 and 1 × 2 blocks, and doubling by pixel
// repetition. The result is built beside the image and swapped in, so an
// allocation failure leaves the picture untouched. The halvings' scaled forms
// multiply each sum as it is stored, by the product FloatImage::Scale forms.
#include <algorithm>

#include "image/FloatImage.h"
#include "image/ParallelRows.h"

namespace {

// Builds a w × h result row by row with rowFn(result row, y) and swaps it in.
template <class RowFn>
bool BuildAndSwap(FloatImage& image, int w, int h, const RowFn& rowFn) {
  FloatImage result;
  if (w > 0 && h > 0) {
    result.SetSize(w, h);
    if (result.IsEmpty()) return false;
    ParallelRows(h, MinRowsForWork(w, task_grain::kMovedPixels), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) rowFn(result.rows[y], y);
    });
  }
  image.Swap(result);
  return true;
}

FloatPixel Sum(const FloatPixel& a, const FloatPixel& b) { return FloatPixel(a.r + b.r, a.g + b.g, a.b + b.b); }

// What is done to each sum as it is stored: nothing, or the multiplication
// FloatImage::Scale would do.
struct Unscaled {
  FloatPixel operator()(const FloatPixel& p) const { return p; }
};
struct Scaled {
  float scale;
  FloatPixel operator()(const FloatPixel& p) const {
    return FloatPixel(float(double(p.r) * scale), float(double(p.g) * scale), float(double(p.b) * scale));
  }
};

template <class Finish>
bool HalfBoth(FloatImage& image, const Finish& finish) {
  const int halfWidth = image.width / 2;
  return BuildAndSwap(image, halfWidth, image.height / 2, [&](FloatPixel* out, int y) {
    const FloatPixel* top = image.rows[2 * y];
    const FloatPixel* bottom = image.rows[2 * y + 1];
    const Finish done = finish;  // a local copy, which the stores cannot alias
    for (int x = 0; x < halfWidth; ++x)
      out[x] = done(Sum(Sum(Sum(top[2 * x], top[2 * x + 1]), bottom[2 * x]), bottom[2 * x + 1]));
  });
}

template <class Finish>
bool HalfAcross(FloatImage& image, const Finish& finish) {
  const int halfWidth = image.width / 2;
  return BuildAndSwap(image, halfWidth, image.height, [&](FloatPixel* out, int y) {
    const FloatPixel* row = image.rows[y];
    const Finish done = finish;
    for (int x = 0; x < halfWidth; ++x) out[x] = done(Sum(row[2 * x], row[2 * x + 1]));
  });
}

template <class Finish>
bool HalfDown(FloatImage& image, const Finish& finish) {
  return BuildAndSwap(image, image.width, image.height / 2, [&](FloatPixel* out, int y) {
    const FloatPixel* top = image.rows[2 * y];
    const FloatPixel* bottom = image.rows[2 * y + 1];
    const Finish done = finish;
    for (int x = 0; x < image.width; ++x) out[x] = done(Sum(top[x], bottom[x]));
  });
}

}  // namespace

bool FloatImage::HalfSizeSum() { return HalfBoth(*this, Unscaled()); }
bool FloatImage::HalfSizeXSum() { return HalfAcross(*this, Unscaled()); }
bool FloatImage::HalfSizeYSum() { return HalfDown(*this, Unscaled()); }
bool FloatImage::HalfSizeSumScaled(float scale) { return HalfBoth(*this, Scaled{scale}); }
bool FloatImage::HalfSizeXSumScaled(float scale) { return HalfAcross(*this, Scaled{scale}); }
bool FloatImage::HalfSizeYSumScaled(float scale) { return HalfDown(*this, Scaled{scale}); }

bool FloatImage::DoubleSize() {
  if (IsEmpty()) return true;
  if (int64_t(width) * 2 > INT32_MAX || int64_t(height) * 2 > INT32_MAX) return false;
  return BuildAndSwap(*this, width * 2, height * 2, [this](FloatPixel* out, int y) {
    const FloatPixel* row = rows[y / 2];
    for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = row[x];
  });
}
