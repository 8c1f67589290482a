// Box sums, (1, 2, 1) passes and the Gaussian cascade built from them.
//
// Every channel of a pixel gets the same arithmetic, so rows are treated as
// runs of 3 × width floats. Row sweeps split rows over threads; column sweeps
// split the floats of a row into strips and walk each strip down the image,
// so every column keeps its own running sum in the order a single column walk
// would use: any thread count gives the same bits. A scaling that follows a
// column sweep is applied as that sweep writes its rows back; the product per
// pixel is the one FloatImage::Scale forms. With one thread the whole cascade
// instead walks down the image once, in bands (FusedGaussianBlur), with the
// same operations per element.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "image/FloatImage.h"
#include "image/GaussianBlurSchedule.h"
#include "image/ParallelRows.h"
#include "image/VectorBuilds.h"

// The loops below are element-wise float operations, whose vector forms give
// the same bits; GCC's default at -O2 leaves most of them scalar.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("vect-cost-model=dynamic")
#endif

// The sweeps' loops are built twice, for AVX2 and plain, from one
// always-inline body each; every sweep asks WidestVectorBuild once which build
// to run. The AVX2 build makes no fused multiply-adds (its target leaves them
// out: each product and sum is rounded apart), so both give the same bits.
#define BLUR_BODY inline __attribute__((always_inline))

namespace {

// Floats per column strip: wide enough to read whole cache lines of every row,
// small enough that a strip's ring of rows stays in cache.
constexpr int kStripFloats = 384;

float BoxBlurScale(int n) {
  const double taps = 2.0 * n + 1.0;
  return float(1.0 / (taps * taps));
}

// Up to this many threads, one walk down the image through every stage beats
// the stages' separate sweeps split over the threads.
constexpr int kFusedThreadLimit = 1;

float* RowFloats(const FloatImage& image, int64_t y) { return reinterpret_cast<float*>(image.rows[y]); }

float Scaled(float v, float scale) { return float(double(v) * scale); }

// Out-of-range windows take the end element; index arithmetic in 64 bits
// because n may be as large as an int.
int64_t Clamp(int64_t i, int64_t last) { return i < 0 ? 0 : (i > last ? last : i); }

BLUR_BODY void BoxSumRowBody(float* row, int width, int n, float* sums) {
  const int64_t last = width - 1;
  for (int c = 0; c < 3; ++c) {
    float s = float(n) * row[c];
    for (int64_t k = 0; k <= n; ++k) s += row[3 * Clamp(k, last) + c];
    sums[c] = s;
  }
  float s0 = sums[0], s1 = sums[1], s2 = sums[2];
  for (int64_t x = 1; x < width; ++x) {
    const float* enter = row + 3 * Clamp(x + n, last);
    const float* leave = row + 3 * Clamp(x - n - 1, last);
    s0 = (s0 + enter[0]) - leave[0];
    s1 = (s1 + enter[1]) - leave[1];
    s2 = (s2 + enter[2]) - leave[2];
    float* out = sums + 3 * x;
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
  }
  std::memcpy(row, sums, size_t(width) * 3 * sizeof(float));
}

BLUR_BODY void Blur121RowBody(float* row, int width, float* out) {
  const int floats = width * 3;
  if (width == 1) {
    for (int c = 0; c < 3; ++c) out[c] = 4.0f * row[c];
  } else {
    for (int c = 0; c < 3; ++c) {
      out[c] = 3.0f * row[c] + row[3 + c];
      out[floats - 3 + c] = 3.0f * row[floats - 3 + c] + row[floats - 6 + c];
    }
    for (int f = 3; f < floats - 3; ++f) out[f] = (row[f - 3] + 2.0f * row[f]) + row[f + 3];
  }
  std::memcpy(row, out, size_t(floats) * sizeof(float));
}

template <class RowFn>
void ForEachRow(FloatImage& image, const RowFn& rowFn) {
  const int width = image.width;
  const int rowsPerTask = MinRowsForWork(int64_t(width) * 3, task_grain::kBlurFloatOperations);
  ParallelRows(image.height, rowsPerTask, [&](int begin, int end) {
    std::vector<float> buffer(size_t(width) * 3);
    for (int y = begin; y < end; ++y) rowFn(RowFloats(image, y), buffer.data());
  });
}

// stripFn(first float, float count) for every strip of the rows' floats.
template <class StripFn>
void ForEachStrip(const FloatImage& image, const StripFn& stripFn) {
  const int floats = image.width * 3;
  const int strips = (floats + kStripFloats - 1) / kStripFloats;
  const int stripsPerTask = MinRowsForWork(int64_t(kStripFloats) * image.height, task_grain::kBlurFloatOperations);
  ParallelRows(strips, stripsPerTask, [&](int begin, int end) {
    for (int s = begin; s < end; ++s) {
      const int first = s * kStripFloats;
      stripFn(first, std::min(kStripFloats, floats - first));
    }
  });
}

// Running box sums down the floats [first, first + count) of every row. The
// rows written back are kept in a ring until they have left the window.
BLUR_BODY void BoxSumColumnStripBody(const FloatImage& image, int n, int first, int count, bool scale, float factor) {
  const int height = image.height;
  const int64_t last = height - 1;
  const int64_t ringRows = std::min<int64_t>(int64_t(n) + 1, height);
  std::vector<float> ring(size_t(ringRows) * size_t(count));
  std::vector<float> sums(static_cast<size_t>(count));
  float* s = sums.data();
  auto column = [&](int64_t y) { return RowFloats(image, y) + first; };
  const float* top = column(0);
  for (int i = 0; i < count; ++i) s[i] = float(n) * top[i];
  for (int64_t k = 0; k <= n; ++k) {
    const float* p = column(Clamp(k, last));
    for (int i = 0; i < count; ++i) s[i] += p[i];
  }
  for (int64_t y = 0; y < height; ++y) {
    float* current = column(y);
    if (y > 0) {
      const float* enter = column(Clamp(y + n, last));
      const int64_t leaving = y - n - 1;
      const float* leave = ring.data() + size_t(leaving > 0 ? leaving % ringRows : 0) * size_t(count);
      for (int i = 0; i < count; ++i) s[i] = (s[i] + enter[i]) - leave[i];
    }
    std::memcpy(ring.data() + size_t(y % ringRows) * size_t(count), current, size_t(count) * sizeof(float));
    if (scale)
      for (int i = 0; i < count; ++i) current[i] = Scaled(s[i], factor);
    else
      std::memcpy(current, s, size_t(count) * sizeof(float));
  }
}

// (1, 2, 1) down the floats [first, first + count): the original of the row
// above is kept, since that row has already been written back.
BLUR_BODY void Blur121ColumnStripBody(const FloatImage& image, int first, int count, bool scale, float factor) {
  const int height = image.height;
  std::vector<float> buffers(size_t(count) * 3);
  float* above = buffers.data();
  float* original = above + count;
  float* out = original + count;
  auto column = [&](int64_t y) { return RowFloats(image, y) + first; };
  for (int64_t y = 0; y < height; ++y) {
    float* current = column(y);
    if (height == 1) {
      for (int i = 0; i < count; ++i) out[i] = 4.0f * current[i];
    } else if (y == 0) {
      const float* below = column(1);
      for (int i = 0; i < count; ++i) out[i] = 3.0f * current[i] + below[i];
    } else if (y == height - 1) {
      for (int i = 0; i < count; ++i) out[i] = 3.0f * current[i] + above[i];
    } else {
      const float* below = column(y + 1);
      for (int i = 0; i < count; ++i) out[i] = (above[i] + 2.0f * current[i]) + below[i];
    }
    std::memcpy(original, current, size_t(count) * sizeof(float));
    if (scale)
      for (int i = 0; i < count; ++i) current[i] = Scaled(out[i], factor);
    else
      std::memcpy(current, out, size_t(count) * sizeof(float));
    std::swap(above, original);
  }
}

// name##Avx2 and name##Plain, the two builds of name##Body. Without an AVX2
// target (not x86-64) both are plain, and RunsAvx2Build() is always false.
#ifdef VECTOR_BUILDS_AVX2
#define BLUR_AVX2 VECTOR_BUILDS_AVX2
#else
#define BLUR_AVX2
#endif
#define BLUR_BUILDS(name, params, args)                 \
  BLUR_AVX2 void name##Avx2 params { name##Body args; } \
  void name##Plain params { name##Body args; }

BLUR_BUILDS(BoxSumRow, (float* row, int width, int n, float* sums), (row, width, n, sums))
BLUR_BUILDS(Blur121Row, (float* row, int width, float* out), (row, width, out))
BLUR_BUILDS(BoxSumColumnStrip, (const FloatImage& image, int n, int first, int count, bool scale, float factor),
            (image, n, first, count, scale, factor))
BLUR_BUILDS(Blur121ColumnStrip, (const FloatImage& image, int first, int count, bool scale, float factor),
            (image, first, count, scale, factor))

void BoxSumRowsOf(FloatImage& image, int n) {
  const int width = image.width;
  const bool avx2 = RunsAvx2Build();
  ForEachRow(image, [&](float* row, float* buffer) {
    avx2 ? BoxSumRowAvx2(row, width, n, buffer) : BoxSumRowPlain(row, width, n, buffer);
  });
}

void BoxSumColumnsOf(FloatImage& image, int n, bool scale, float factor) {
  const bool avx2 = RunsAvx2Build();
  ForEachStrip(image, [&](int first, int count) {
    avx2 ? BoxSumColumnStripAvx2(image, n, first, count, scale, factor)
         : BoxSumColumnStripPlain(image, n, first, count, scale, factor);
  });
}

void Blur121RowsOf(FloatImage& image) {
  const int width = image.width;
  const bool avx2 = RunsAvx2Build();
  ForEachRow(image, [&](float* row, float* buffer) {
    avx2 ? Blur121RowAvx2(row, width, buffer) : Blur121RowPlain(row, width, buffer);
  });
}

void Blur121ColumnsOf(FloatImage& image, bool scale, float factor) {
  const bool avx2 = RunsAvx2Build();
  ForEachStrip(image, [&](int first, int count) {
    avx2 ? Blur121ColumnStripAvx2(image, first, count, scale, factor)
         : Blur121ColumnStripPlain(image, first, count, scale, factor);
  });
}

// ---- The cascade fused over bands of rows ----
//
// With few threads the sweeps above cost a pass over the whole image each.
// Instead every stage of the cascade runs on a few rows at a time, top to
// bottom: a row stage as soon as the stage before has finished a row, a column
// stage as soon as it has the rows its window reaches. Each column stage keeps
// its running sums and its ring of original rows (the row above, for the
// (1, 2, 1) pass) from band to band, so every element goes through the same
// float operations in the same order as in the separate sweeps; only the rows
// in flight, a few dozen, need to stay in cache.

struct Stage {
  enum Kind { kBoxRows, kBoxColumns, kRows121, kColumns121 } kind;
  explicit Stage(Kind k) : kind(k) {}
  int n = 0;
  bool scale = false;
  float factor = 1.0f;
  int64_t done = 0;  // rows this stage has finished
  int64_t ringRows = 0;
  std::vector<float> sums, ring;  // running sums and original rows (box), or the row above and scratch (121)
};

// Rows [stage.done, available) of the stage before are final: run this stage
// as far as they allow.
BLUR_BODY void AdvanceBody(FloatImage& image, Stage& stage, int64_t available, std::vector<float>& buffer) {
  const int width = image.width;
  const int floats = width * 3;
  const int64_t height = image.height, last = height - 1;
  switch (stage.kind) {
    case Stage::kBoxRows:
      for (; stage.done < available; ++stage.done)
        BoxSumRowBody(RowFloats(image, stage.done), width, stage.n, buffer.data());
      return;
    case Stage::kRows121:
      for (; stage.done < available; ++stage.done) Blur121RowBody(RowFloats(image, stage.done), width, buffer.data());
      return;
    case Stage::kBoxColumns: {
      const int64_t n = stage.n;
      float* s = stage.sums.data();
      for (int64_t y = stage.done; y < height && std::min(y + n, last) < available; ++y) {
        float* current = RowFloats(image, y);
        if (y == 0) {
          for (int i = 0; i < floats; ++i) s[i] = float(n) * current[i];
          for (int64_t k = 0; k <= n; ++k) {
            const float* p = RowFloats(image, Clamp(k, last));
            for (int i = 0; i < floats; ++i) s[i] += p[i];
          }
        } else {
          const float* enter = RowFloats(image, Clamp(y + n, last));
          const int64_t leaving = y - n - 1;
          const float* leave = stage.ring.data() + size_t(leaving > 0 ? leaving % stage.ringRows : 0) * size_t(floats);
          for (int i = 0; i < floats; ++i) s[i] = (s[i] + enter[i]) - leave[i];
        }
        std::memcpy(stage.ring.data() + size_t(y % stage.ringRows) * size_t(floats), current,
                    size_t(floats) * sizeof(float));
        if (stage.scale)
          for (int i = 0; i < floats; ++i) current[i] = Scaled(s[i], stage.factor);
        else
          std::memcpy(current, s, size_t(floats) * sizeof(float));
        stage.done = y + 1;
      }
      return;
    }
    case Stage::kColumns121: {
      float* above = stage.ring.data();
      float* original = above + floats;
      float* out = buffer.data();
      for (int64_t y = stage.done; y < height && std::min(y + 1, last) < available; ++y) {
        float* current = RowFloats(image, y);
        if (height == 1) {
          for (int i = 0; i < floats; ++i) out[i] = 4.0f * current[i];
        } else if (y == 0) {
          const float* below = RowFloats(image, 1);
          for (int i = 0; i < floats; ++i) out[i] = 3.0f * current[i] + below[i];
        } else if (y == last) {
          for (int i = 0; i < floats; ++i) out[i] = 3.0f * current[i] + above[i];
        } else {
          const float* below = RowFloats(image, y + 1);
          for (int i = 0; i < floats; ++i) out[i] = (above[i] + 2.0f * current[i]) + below[i];
        }
        std::memcpy(original, current, size_t(floats) * sizeof(float));
        if (stage.scale)
          for (int i = 0; i < floats; ++i) current[i] = Scaled(out[i], stage.factor);
        else
          std::memcpy(current, out, size_t(floats) * sizeof(float));
        std::swap(above, original);
        stage.done = y + 1;
      }
      // The row above is where `above` points: keep it first for the next band.
      if (above != stage.ring.data()) std::swap_ranges(above, above + floats, stage.ring.data());
      return;
    }
  }
}

BLUR_BUILDS(Advance, (FloatImage & image, Stage & stage, int64_t available, std::vector<float> & buffer),
            (image, stage, available, buffer))

// Rows per band: enough to pay for visiting every stage, few enough to stay
// in cache with the rows every stage keeps.
constexpr int64_t kBandRows = 8;

// The cascade of `schedule` in one walk down the image; false when its
// buffers could not be had (the image is then untouched).
bool FusedGaussianBlur(FloatImage& image, const GaussianBlurSchedule& schedule) {
  const size_t floats = size_t(image.width) * 3;
  std::vector<Stage> stages;
  std::vector<float> buffer;
  try {
    buffer.resize(floats);
    for (int r : schedule.boxRadii) {
      Stage rowsStage(Stage::kBoxRows);
      rowsStage.n = r;
      stages.push_back(std::move(rowsStage));
      Stage columns(Stage::kBoxColumns);
      columns.n = r;
      columns.scale = true;
      columns.factor = BoxBlurScale(r);
      columns.ringRows = std::min<int64_t>(int64_t(r) + 1, image.height);
      columns.sums.resize(floats);
      columns.ring.resize(size_t(columns.ringRows) * floats);
      stages.push_back(std::move(columns));
    }
    float pending = 1.0f;
    int sinceScaled = 0;
    for (int64_t pass = 1; pass <= schedule.passes; ++pass) {
      stages.push_back(Stage(Stage::kRows121));
      pending *= 0.0625f;
      Stage columns(Stage::kColumns121);
      columns.scale = ++sinceScaled == 6 || pass == schedule.passes;
      columns.factor = pending;
      columns.ring.resize(2 * floats);
      if (columns.scale) {
        pending = 1.0f;
        sinceScaled = 0;
      }
      stages.push_back(std::move(columns));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int64_t height = image.height;
  const bool avx2 = RunsAvx2Build();
  for (int64_t band = std::min(kBandRows, height);; band = std::min(band + kBandRows, height)) {
    int64_t available = band;
    for (Stage& stage : stages) {
      avx2 ? AdvanceAvx2(image, stage, available, buffer) : AdvancePlain(image, stage, available, buffer);
      available = stage.done;
    }
    if (band == height) break;
  }
  return true;
}

}  // namespace

float BoxBlurUnits(int n) { return float(2 * int64_t(n) * (int64_t(n) + 1)) / 3.0f; }

GaussianBlurSchedule ScheduleGaussianBlur(int units) {
  GaussianBlurSchedule schedule;
  const float v = float(units);
  int n = 1;
  while (v / BoxBlurUnits(n) > 15.0f) ++n;
  float target = units > 3 ? v - 15.0f + v / BoxBlurUnits(n) : 0.0f;
  if (target < 0.0f) target = 0.0f;
  float acc = 0.0f;
  for (int r = n; r >= 2; r /= 2) {
    // Beyond about 2^26 units a small box no longer changes the float sum;
    // without the second test the loop would never end.
    while (acc + BoxBlurUnits(r) < target && acc + BoxBlurUnits(r) != acc) {
      schedule.boxRadii.push_back(r);
      acc += BoxBlurUnits(r);
    }
  }
  schedule.passes = std::max<int64_t>(0, int64_t(units) - int64_t(std::floor(acc)));
  return schedule;
}

void FloatImage::BoxSumRows(int n) {
  if (rows && n >= 0) BoxSumRowsOf(*this, n);
}

void FloatImage::BoxSumColumns(int n) {
  if (rows && n >= 0) BoxSumColumnsOf(*this, n, false, 1.0f);
}

void FloatImage::BoxBlur(int n) {
  if (!rows || n < 0) return;
  BoxSumRowsOf(*this, n);
  BoxSumColumnsOf(*this, n, true, BoxBlurScale(n));
}

void FloatImage::Blur121Rows() {
  if (rows) Blur121RowsOf(*this);
}

void FloatImage::Blur121Columns() {
  if (rows) Blur121ColumnsOf(*this, false, 1.0f);
}

void FloatImage::GaussianBlur(int units) {
  if (!rows) return;
  const GaussianBlurSchedule schedule = ScheduleGaussianBlur(units);
  if (ParallelThreadLimit() <= kFusedThreadLimit && FusedGaussianBlur(*this, schedule)) return;
  for (int r : schedule.boxRadii) BoxBlur(r);
  // Each pass multiplies the level by 16; the product of the 1/16s is applied
  // with the sixth pass and with the last.
  float pending = 1.0f;
  int sinceScaled = 0;
  for (int64_t pass = 1; pass <= schedule.passes; ++pass) {
    Blur121RowsOf(*this);
    pending *= 0.0625f;
    const bool scaleNow = ++sinceScaled == 6 || pass == schedule.passes;
    Blur121ColumnsOf(*this, scaleNow, pending);
    if (scaleNow) {
      pending = 1.0f;
      sinceScaled = 0;
    }
  }
}
