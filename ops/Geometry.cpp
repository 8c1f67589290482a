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

// Below this many pixels moved or computed a task is not worth a thread.
constexpr int64_t kPixelsPerTask = 1 << 15;

int RowsPerTask(const FloatImage& image) { return MinRowsForWork(image.width, kPixelsPerTask); }

void ScaleIfNotEmpty(FloatImage& image, float s) {
  if (!image.IsEmpty()) image.Scale(s);
}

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
  ParallelRows(w, MinRowsForWork(h, kPixelsPerTask), [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      FloatPixel* out = turned.rows[j];
      for (int c = 0; c < h; ++c) out[c] = image.rows[c][w - 1 - j];
    }
  });
  image.Swap(turned);
}

bool HalfSize(FloatImage& image) {
  if (!image.HalfSizeSum()) return false;
  ScaleIfNotEmpty(image, 0.25f);
  return true;
}

bool HalfSizeX(FloatImage& image) {
  if (!image.HalfSizeXSum()) return false;
  ScaleIfNotEmpty(image, 0.5f);
  return true;
}

bool HalfSizeY(FloatImage& image) {
  if (!image.HalfSizeYSum()) return false;
  ScaleIfNotEmpty(image, 0.5f);
  return true;
}

// ---- Resize in logarithmic space ----

namespace {

constexpr float kLogOffset = 0.0001f;

// Keys' cubic convolution kernel with a = −0.75, for 0 ≤ t ≤ 2.
float CubicWeight(float t) {
  if (t <= 1.0f) return 1.25f * t * t * t - 2.25f * t * t + 1.0f;
  return -0.75f * t * t * t + 3.75f * t * t - 6.0f * t + 3.0f;
}

// The four taps of one target coordinate along one axis. A tap outside the
// source gets weight 0, so it is skipped like a tap of zero weight; taps of
// zero weight get zeroWeightIndex.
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
    for (int k = 0; k < 4; ++k) {
      const int t = base - 1 + k;
      const bool inside = t >= 0 && t < sourceSize;
      const float weight = inside ? CubicWeight(std::fabs(u - float(t))) : 0.0f;
      taps[size_t(j)].index[k] = weight != 0.0f ? t : zeroWeightIndex;
      taps[size_t(j)].weight[k] = weight;
    }
  }
  return taps;
}

// ln(c + 0.0001) of whole source rows, four rows kept: the taps of one target
// row are four consecutive source rows, which fall into distinct slots. Each
// row has 4 finite floats to spare: a pixel's 3 logarithms load as 4 floats,
// and the spare one-pixel column (index width) stands in for taps of zero
// weight, as the row of zeros does for rows of zero weight.
class LogRows {
 public:
  explicit LogRows(const FloatImage& source)
      : source_(source), floats_(size_t(source.width) * 3), stride_(floats_ + 4), storage_(stride_ * 5) {}
  const float* ZeroRow() const { return storage_.data() + 4 * stride_; }
  const float* Row(int y) {
    float* slot = storage_.data() + size_t(y % 4) * stride_;
    if (tag_[y % 4] != y) {
      const float* in = reinterpret_cast<const float*>(source_.rows[y]);
      const Float4 zero = SplatFloat4(0.0f), offset = SplatFloat4(kLogOffset);
      size_t i = 0;
      for (; i + 4 <= floats_; i += 4) {
        const Float4 c = LoadFloat4(in + i);
        StoreFloat4(slot + i, Log4(SelectFloat4(c < zero, zero, c) + offset));
      }
      float tail[4] = {0, 0, 0, 0};
      std::memcpy(tail, in + i, (floats_ - i) * sizeof(float));
      const Float4 c = LoadFloat4(tail);
      StoreFloat4(slot + i, Log4(SelectFloat4(c < zero, zero, c) + offset));
      tag_[y % 4] = y;
    }
    return slot;
  }

 private:
  const FloatImage& source_;
  size_t floats_, stride_;
  std::vector<float> storage_;
  int tag_[4] = {-1, -1, -1, -1};
};

// P neighbouring target pixels of one row, their taps interleaved so that
// their sums, each a chain of 16 dependent additions, advance side by side.
// A tap of zero weight reads a finite stand-in and so adds ±0, which leaves
// both sums exactly as skipping it would (neither sum can be −0). The fourth
// lane of each Float4 carries the next pixel's red along and is thrown away.
template <int P>
void ResizePixels(const Taps* tx, const float* const* tapRows, const float* ky, FloatPixel* out) {
  double weightSum[P];
  Float4 acc[P];
  for (int p = 0; p < P; ++p) weightSum[p] = 0.0, acc[p] = SplatFloat4(0.0f);
  // Unrolled, the sums live in registers instead of on the stack.
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m) {
#pragma GCC unroll 4
      for (int p = 0; p < P; ++p) {
        const float w = tx[p].weight[m] * ky[k];
        weightSum[p] += w;
        acc[p] += SplatFloat4(w) * LoadFloat4(tapRows[k] + 3 * size_t(tx[p].index[m]));
      }
    }
  }
  float means[4 * P];
  for (int p = 0; p < P; ++p) {
    const double inverse = 1.0 / weightSum[p];
    for (int c = 0; c < 3; ++c) means[3 * p + c] = float(acc[p][c] * inverse);
  }
  // 3 P values through as few exponentials of four as hold them.
  float* values = reinterpret_cast<float*>(out);
  for (int i = 0; i < 3 * P; i += 4) {
    const Float4 value = Exp4(LoadFloat4(means + i)) - kLogOffset;
    for (int c = 0; c < 4 && i + c < 3 * P; ++c) values[i + c] = value[c];
  }
}

void ResizeRows(const FloatImage& source, FloatImage& result, const std::vector<Taps>& columns,
                const std::vector<Taps>& rows, int begin, int end) {
  LogRows logs(source);
  const int targetWidth = result.width;
  for (int i = begin; i < end; ++i) {
    const Taps& ty = rows[size_t(i)];
    const float* tapRows[4];
    for (int k = 0; k < 4; ++k) tapRows[k] = ty.weight[k] != 0.0f ? logs.Row(ty.index[k]) : logs.ZeroRow();
    FloatPixel* out = result.rows[i];
    int j = 0;
    for (; j + 4 <= targetWidth; j += 4) ResizePixels<4>(&columns[size_t(j)], tapRows, ty.weight, out + j);
    for (; j < targetWidth; ++j) ResizePixels<1>(&columns[size_t(j)], tapRows, ty.weight, out + j);
  }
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
    ParallelRows(int(height), MinRowsForWork(width * 16, kPixelsPerTask * 4),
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

PixelRect NormalisedRect(const PixelRect& r) {
  return PixelRect{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

CropResult CropToRect(FloatImage& image, const PixelRect& rect) {
  const PixelRect r = NormalisedRect(rect);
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

ClientOffset CropOriginShift(const PixelRect& rect, float zoom) {
  const PixelRect r = NormalisedRect(rect);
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
