#include "ops/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "image/ImageLimits.h"
#include "image/ParallelRows.h"
#include "ops/VectorMath.h"

namespace {

int RowsPerTask(const FloatImage& image) { return MinRowsForWork(image.width, task_grain::kMovedPixels); }

}  // namespace

int64_t Gcd(int a, int b) {
  int64_t x = std::llabs(int64_t(a)), y = std::llabs(int64_t(b));
  while (y != 0) {
    const int64_t r = x % y;
    x = y;
    y = r;
  }
  return x;
}

void FlipHorizontal(FloatImage& image) {
  const int w = image.width;
  ParallelRows(image.height, RowsPerTask(image), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) std::reverse(image.rows[y], image.rows[y] + w);
  });
}

void FlipVertical(FloatImage& image) {
  const int w = image.width, h = image.height;
  ParallelRows(h / 2, RowsPerTask(image), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) std::swap_ranges(image.rows[y], image.rows[y] + w, image.rows[h - 1 - y]);
  });
}

void Rotate180(FloatImage& image) {
  FlipHorizontal(image);
  FlipVertical(image);
}

void Rotate270(FloatImage& image) {
  if (image.IsEmpty()) return;
  const int w = image.width, h = image.height;
  FloatImage turned;
  turned.SetSize(h, w);
  if (turned.IsEmpty()) return;
  // New pixel (column c, row j) is old pixel (column w − 1 − j, row c): the
  // same as both flips followed by a clockwise quarter turn, in one copy.
  ParallelRows(w, MinRowsForWork(h, task_grain::kMovedPixels), [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      FloatPixel* out = turned.rows[j];
      for (int c = 0; c < h; ++c) out[c] = image.rows[c][w - 1 - j];
    }
  });
  image.Swap(turned);
}

bool HalfSize(FloatImage& image) { return image.HalfSizeSumScaled(0.25f); }

bool HalfSizeX(FloatImage& image) { return image.HalfSizeXSumScaled(0.5f); }

bool HalfSizeY(FloatImage& image) { return image.HalfSizeYSumScaled(0.5f); }

// ---- Resize in logarithmic space ----

namespace {

constexpr float kLogOffset = 0.0001f;

// Keys' cubic convolution kernel with a = −0.75, for 0 ≤ t ≤ 2.
float CubicWeight(float t) {
  if (t <= 1.0f) return 1.25f * t * t * t - 2.25f * t * t + 1.0f;
  return -0.75f * t * t * t + 3.75f * t * t - 6.0f * t + 3.0f;
}

// The four taps of one target coordinate along one axis, their weights
// divided by the weights' sum (in double precision) so that the taps inside
// the source add up to 1. A tap outside the source gets weight 0, so it is
// skipped like a tap of zero weight; taps of zero weight get zeroWeightIndex.
struct Taps {
  int index[4];
  float weight[4];
};

std::vector<Taps> AxisTaps(int sourceSize, int targetSize, int zeroWeightIndex) {
  std::vector<Taps> taps(static_cast<size_t>(targetSize));
  const float step = float(sourceSize - 1) / float(targetSize - 1);
  const float last = float(sourceSize - 1);
  for (int j = 0; j < targetSize; ++j) {
    float u = float(j) * step;
    if (std::isnan(u)) u = 0.0f;  // 0 · ∞ or 0 / 0 for a target of one pixel
    u = std::min(std::max(u, 0.0f), last);
    const int base = int(std::floor(u));
    float weight[4];
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
      const int t = base - 1 + k;
      const bool inside = t >= 0 && t < sourceSize;
      weight[k] = inside ? CubicWeight(std::fabs(u - float(t))) : 0.0f;
      taps[size_t(j)].index[k] = weight[k] != 0.0f ? t : zeroWeightIndex;
      sum += weight[k];
    }
    // Never 0: the tap nearest u weighs at least K(0.5) ≈ 0.59, and only the
    // two outer taps can be negative, by at most K(4/3) ≈ −0.11 each.
    for (int k = 0; k < 4; ++k) taps[size_t(j)].weight[k] = float(weight[k] / sum);
  }
  return taps;
}

// The 4 × 4 taps are separable: a target pixel is the column taps' sums of
// four source rows, summed by the row taps, so each band filters its source
// rows across once (ln(c + 0.0001) of a source row, then its column taps) and
// then down. The weight sum factors the same way, into the axes' sums, which
// the weights of each axis are divided by beforehand.
//
// A row of logarithms has 8 finite floats to spare: a pixel's 3 logarithms
// load as 4 floats, and the spare one-pixel column (index width) stands in for
// taps of zero weight, so a zero weight multiplies a number and adds ±0, which
// changes no sum. A row filtered across has 3 × target width floats and 8 to
// spare for the same reasons; a row of zeros stands in for source rows of zero
// weight.
constexpr size_t kSpareFloats = 8;

// Components below 0 count as 0, so every logarithm is a number or +∞.
template <class V>
VECTOR_MATH_INLINE V LogsOfComponents(const V& c) {
  const V zero = SplatFloats<V>(0.0f);
  return LogFloats(SelectFloats<V>(c < zero, zero, c) + kLogOffset);
}

template <class V>
VECTOR_MATH_INLINE void LogsOfRow(const float* in, size_t floats, float* out) {
  constexpr size_t n = sizeof(V) / sizeof(float);
  size_t i = 0;
  for (; i + n <= floats; i += n) StoreFloats(out + i, LogsOfComponents(LoadFloats<V>(in + i)));
  float tail[n] = {};
  std::memcpy(tail, in + i, (floats - i) * sizeof(float));
  StoreFloats(out + i, LogsOfComponents(LoadFloats<V>(tail)));
}

VECTOR_MATH_INLINE void FilterAcross(const float* logs, const std::vector<Taps>& columns, float* out) {
  const size_t width = columns.size();
  for (size_t j = 0; j < width; ++j) {
    const Taps& tx = columns[j];
    Float4 sum = tx.weight[0] * LoadFloats<Float4>(logs + 3 * size_t(tx.index[0]));
    for (int m = 1; m < 4; ++m) sum += tx.weight[m] * LoadFloats<Float4>(logs + 3 * size_t(tx.index[m]));
    // The fourth float lands on the next pixel's red, which comes next.
    StoreFloats(out + 3 * j, sum);
  }
}

// One target row from its four rows filtered across: the row taps' sum, back
// through the exponential.
template <class V>
VECTOR_MATH_INLINE void FilterDown(const float* const* tapRows, const Taps& ty, size_t floats, float* out) {
  constexpr size_t n = sizeof(V) / sizeof(float);
  for (size_t f = 0; f < floats; f += n) {
    V sum = ty.weight[0] * LoadFloats<V>(tapRows[0] + f);
    for (int k = 1; k < 4; ++k) sum += ty.weight[k] * LoadFloats<V>(tapRows[k] + f);
    const V value = ExpFloats(sum) - kLogOffset;
    if (f + n <= floats) {
      StoreFloats(out + f, value);
    } else {
      for (size_t c = 0; f + c < floats; ++c) out[f + c] = value[c];
    }
  }
}

// The rows filtered across, four kept: the taps of one target row are four
// consecutive source rows, which fall into distinct slots.
class AcrossRows {
 public:
  AcrossRows(const FloatImage& source, const std::vector<Taps>& columns)
      : source_(source),
        columns_(columns),
        logs_(size_t(source.width) * 3 + kSpareFloats),
        stride_(columns.size() * 3 + kSpareFloats),
        storage_(stride_ * 5) {}

  size_t Floats() const { return stride_ - kSpareFloats; }
  const float* ZeroRow() const { return storage_.data() + 4 * stride_; }

  template <class V>
  VECTOR_MATH_INLINE const float* Row(int y) {
    float* slot = storage_.data() + size_t(y % 4) * stride_;
    if (tag_[y % 4] != y) {
      LogsOfRow<V>(reinterpret_cast<const float*>(source_.rows[y]), logs_.size() - kSpareFloats, logs_.data());
      FilterAcross(logs_.data(), columns_, slot);
      tag_[y % 4] = y;
    }
    return slot;
  }

 private:
  const FloatImage& source_;
  const std::vector<Taps>& columns_;
  std::vector<float> logs_;
  size_t stride_;
  std::vector<float> storage_;
  int tag_[4] = {-1, -1, -1, -1};
};

template <class V>
VECTOR_MATH_INLINE void ResizeRowsWith(const FloatImage& source, FloatImage& result, const std::vector<Taps>& columns,
                                       const std::vector<Taps>& rows, int begin, int end) {
  AcrossRows across(source, columns);
  for (int i = begin; i < end; ++i) {
    const Taps& ty = rows[size_t(i)];
    const float* tapRows[4];
    for (int k = 0; k < 4; ++k) tapRows[k] = ty.weight[k] != 0.0f ? across.Row<V>(ty.index[k]) : across.ZeroRow();
    FilterDown<V>(tapRows, ty, across.Floats(), reinterpret_cast<float*>(result.rows[i]));
  }
}

#ifdef VECTOR_BUILDS_AVX2
VECTOR_BUILDS_AVX2 void ResizeRowsAvx2(const FloatImage& source, FloatImage& result, const std::vector<Taps>& columns,
                                     const std::vector<Taps>& rows, int begin, int end) {
  ResizeRowsWith<Float8>(source, result, columns, rows, begin, end);
}
#endif

void ResizeRows(const FloatImage& source, FloatImage& result, const std::vector<Taps>& columns,
                const std::vector<Taps>& rows, int begin, int end) {
#ifdef VECTOR_BUILDS_AVX2
  if (RunsAvx2Build()) return ResizeRowsAvx2(source, result, columns, rows, begin, end);
#endif
  ResizeRowsWith<Float4>(source, result, columns, rows, begin, end);
}

}  // namespace

ResizeResult ResizeLogBicubic(FloatImage& image, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || image.IsEmpty()) return ResizeResult::InvalidSize;
  if (!ImageByteCount(width, height, sizeof(FloatPixel))) return ResizeResult::OutOfMemory;
  FloatImage result;
  result.SetSize(int(width), int(height));
  if (result.IsEmpty()) return ResizeResult::OutOfMemory;
  bool outOfMemory = false;
  try {
    const std::vector<Taps> columns = AxisTaps(image.width, int(width), image.width);
    const std::vector<Taps> rows = AxisTaps(image.height, int(height), 0);
    // A band filters across the up to 3 source rows it shares with the next
    // band once more; bands of 24 rows or more keep that repeat small. Each
    // target pixel interpolates 16 taps.
    const int bandRows = std::max(24, MinRowsForWork(width * 16, task_grain::kResampledSamples * 8));
    ParallelRows(int(height), bandRows,
                 [&](int begin, int end) { ResizeRows(image, result, columns, rows, begin, end); });
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  if (outOfMemory) return ResizeResult::OutOfMemory;
  image.Swap(result);
  return ResizeResult::Done;
}

const char* ResizeMessage(ResizeResult result) {
  switch (result) {
    case ResizeResult::Done:
      return "";
    case ResizeResult::InvalidSize:
      return "错误的，无效的大小";
    case ResizeResult::OutOfMemory:
      return "内存不足，无法调整图像大小";
  }
  return "";
}

// ---- Crop ----

SelectionCorners NormalisedRect(const SelectionCorners& r) {
  return SelectionCorners{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

CropResult CropToRect(FloatImage& image, const SelectionCorners& rect) {
  const SelectionCorners r = NormalisedRect(rect);
  const int64_t w = int64_t(r.x1) - r.x0 + 1, h = int64_t(r.y1) - r.y0 + 1;
  if (!ImageByteCount(w, h, sizeof(FloatPixel))) return CropResult::OutOfMemory;
  FloatImage cropped;
  cropped.SetSize(int(w), int(h));
  if (cropped.IsEmpty()) return CropResult::OutOfMemory;
  std::memset(static_cast<void*>(cropped.Pixels()), 0, size_t(cropped.PixelCount()) * sizeof(FloatPixel));
  // Only a rectangle that meets the image is copied, which also keeps the
  // clipping's corner arithmetic far from the ends of the int range.
  const bool meets = r.x1 >= 0 && r.y1 >= 0 && r.x0 < image.width && r.y0 < image.height;
  if (meets) image.CopyRectTo(cropped, 0, 0, r.x0, r.y0, int(w), int(h));
  image.Swap(cropped);
  return CropResult::Done;
}

ClientOffset CropOriginShift(const SelectionCorners& rect, float zoom) {
  const SelectionCorners r = NormalisedRect(rect);
  auto truncated = [](float v) {
    if (!(double(v) > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (double(v) >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(v);
  };
  return ClientOffset{truncated(zoom * float(r.x0)), truncated(zoom * float(r.y0))};
}

// ---- Pan with wrap-around ----

namespace {

// (−move) modulo size, in 0 … size − 1.
int WrapShift(int move, int size) {
  int64_t s = -int64_t(move) % size;
  if (s < 0) s += size;
  return int(s);
}

// New element i = old element (i + shift) mod count: each element is moved
// once along the Gcd(shift, count) cycles, the first of each cycle through
// one saved element.
template <class Move, class Save, class Restore>
void RotateCycles(int count, int shift, const Move& move, const Save& save, const Restore& restore) {
  const int cycles = int(Gcd(shift, count));
  for (int start = 0; start < cycles; ++start) {
    save(start);
    int i = start;
    for (;;) {
      int next = i + shift;
      if (next >= count) next -= count;
      if (next == start) break;
      move(i, next);
      i = next;
    }
    restore(i);
  }
}

}  // namespace

bool PanWrap(FloatImage& image, int right, int down) {
  if (image.IsEmpty()) return false;
  const int w = image.width, h = image.height;
  const int s = WrapShift(right, w);
  if (s != 0) {
    ParallelRows(h, RowsPerTask(image), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        FloatPixel* row = image.rows[y];
        FloatPixel saved;
        RotateCycles(
            w, s, [&](int to, int from) { row[to] = row[from]; }, [&](int at) { saved = row[at]; },
            [&](int at) { row[at] = saved; });
      }
    });
  }
  const int t = WrapShift(down, h);
  if (t != 0) {
    const size_t rowBytes = size_t(w) * sizeof(FloatPixel);
    FloatPixel* buffer = static_cast<FloatPixel*>(std::malloc(rowBytes));
    if (!buffer) {
      // No room for one row: the block itself can be rotated in place.
      FloatPixel* block = image.Pixels();
      std::rotate(block, block + size_t(t) * size_t(w), block + size_t(image.PixelCount()));
      return true;
    }
    RotateCycles(
        h, t, [&](int to, int from) { std::memcpy(image.rows[to], image.rows[from], rowBytes); },
        [&](int at) { std::memcpy(buffer, image.rows[at], rowBytes); },
        [&](int at) { std::memcpy(image.rows[at], buffer, rowBytes); });
    std::free(buffer);
  }
  return true;
}
