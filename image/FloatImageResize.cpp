// Halving by sums of 2 × 2, 2 × 1 and 1 × 2 blocks, and doubling by pixel
// repetition. The result is built beside the image and swapped in, so an
// allocation failure leaves the picture untouched.
#include <algorithm>

#include "image/FloatImage.h"
#include "image/ParallelRows.h"

namespace {

FloatPixel Sum(const FloatPixel& a, const FloatPixel& b) { return FloatPixel(a.r + b.r, a.g + b.g, a.b + b.b); }

// Builds a w × h result row by row with rowFn(result row, y) and swaps it in.
template <class RowFn>
bool BuildAndSwap(FloatImage& image, int w, int h, const RowFn& rowFn) {
  FloatImage result;
  if (w > 0 && h > 0) {
    result.SetSize(w, h);
    if (result.IsEmpty()) return false;
    ParallelRows(h, MinRowsForWork(w, 1 << 16), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) rowFn(result.rows[y], y);
    });
  }
  image.Swap(result);
  return true;
}

}  // namespace

bool FloatImage::HalfSizeSum() {
  return BuildAndSwap(*this, width / 2, height / 2, [this](FloatPixel* out, int y) {
    const FloatPixel* top = rows[2 * y];
    const FloatPixel* bottom = rows[2 * y + 1];
    for (int x = 0; x < width / 2; ++x)
      out[x] = Sum(Sum(Sum(top[2 * x], top[2 * x + 1]), bottom[2 * x]), bottom[2 * x + 1]);
  });
}

bool FloatImage::HalfSizeXSum() {
  return BuildAndSwap(*this, width / 2, height, [this](FloatPixel* out, int y) {
    const FloatPixel* row = rows[y];
    for (int x = 0; x < width / 2; ++x) out[x] = Sum(row[2 * x], row[2 * x + 1]);
  });
}

bool FloatImage::HalfSizeYSum() {
  return BuildAndSwap(*this, width, height / 2, [this](FloatPixel* out, int y) {
    const FloatPixel* top = rows[2 * y];
    const FloatPixel* bottom = rows[2 * y + 1];
    for (int x = 0; x < width; ++x) out[x] = Sum(top[x], bottom[x]);
  });
}

bool FloatImage::DoubleSize() {
  if (IsEmpty()) return true;
  if (int64_t(width) * 2 > INT32_MAX || int64_t(height) * 2 > INT32_MAX) return false;
  return BuildAndSwap(*this, width * 2, height * 2, [this](FloatPixel* out, int y) {
    const FloatPixel* row = rows[y / 2];
    for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = row[x];
  });
}
