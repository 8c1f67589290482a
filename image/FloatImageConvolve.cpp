// FloatImage::Convolve: a kernel-weighted sum per channel, divided by the
// weight that fell inside the image.
//
// Pixels whose every tap lies inside the image take a path without tests:
// rows of 3 × width floats, several output floats at once, each a double sum
// started at 0 and grown tap by tap in the kernel's order (rows top to bottom,
// left to right). Zero weights are kept wherever an infinity or NaN lies in
// the rows of the window, so that ∞ × 0 still gives NaN; over finite rows they
// would add ±0, which changes no such sum, and are left out. The outside
// weight there is 0, so the quotient is the sum itself. A float times a float
// is exact in double, so a fused multiply-add rounds as the separate product
// and sum do: the processor's AVX-512 or AVX2/FMA build, chosen at run time,
// and the plain build give the same bits. The other pixels, near the border,
// take the per-tap rule.
//
// Rows are split over threads into a new image that is then swapped in; each
// output float depends on its own taps only, so every thread count gives the
// same bits. When the rows make one task (one thread, or a small image) they
// are written back over the image instead, the kernel's rows of source copied
// aside as they come into its reach, so no second image is faulted in (or
// needed) and every tap reads rows in cache.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/FloatImage.h"
#include "image/ParallelRows.h"
#include "image/VectorBuilds.h"

#ifdef VECTOR_BUILDS_AVX2_FMA
#include <immintrin.h>
#endif

namespace {

// The per-tap rule: taps outside the image add their weight to the outside
// weight, which the sum is then divided by the rest of.
// rows.Source(sy) is source row sy.
template <class Rows>
FloatPixel BorderPixel(const FloatImage& image, const FloatImage& kernel, Rows& rows, int x, int y) {
  const int kw = kernel.width, kh = kernel.height;
  const int cx = kw / 2, cy = kh / 2;
  double sum[3] = {0, 0, 0}, outside[3] = {0, 0, 0};
  for (int j = 0; j < kh; ++j) {
    const int sy = y + j - cy;
    for (int k = 0; k < kw; ++k) {
      const int sx = x + k - cx;
      const FloatPixel& w = kernel.rows[j][k];
      if (sx >= 0 && sx < image.width && sy >= 0 && sy < image.height) {
        const FloatPixel& v = rows.Source(sy)[sx];
        sum[0] += double(v.r) * w.r;
        sum[1] += double(v.g) * w.g;
        sum[2] += double(v.b) * w.b;
      } else {
        outside[0] += w.r;
        outside[1] += w.g;
        outside[2] += w.b;
      }
    }
  }
  // Zero-sum kernels can leave nothing to divide by at a border: 0 there.
  auto quotient = [](double s, double o) { return o == 1.0 ? 0.0f : float(s / (1.0 - o)); };
  return FloatPixel(quotient(sum[0], outside[0]), quotient(sum[1], outside[1]), quotient(sum[2], outside[2]));
}

// Four doubles: the lanes of a block of output floats.
typedef double Double4 __attribute__((vector_size(32)));
typedef float FloatQuad __attribute__((vector_size(16)));

// Output floats are taken 12 at a time, three vectors whose lanes hold the
// channels (r g b r), (g b r g) and (b r g b): one weight vector per tap and
// phase (24 at a time in three vectors of 8 for AVX-512).
constexpr int kPhases = 3;
constexpr int kFloatsPerGroup = 4 * kPhases;

struct Taps {
  int count = 0;
  int* row = nullptr;      // kernel row j of each tap
  int* offset = nullptr;   // 3 × (k − cx): the tap's float offset in its row
  Double4* weight = nullptr;  // kPhases vectors per tap
  double* weight8 = nullptr;  // kPhases × 8 lanes per tap, for 24 floats at once
  bool ok = false;

  // keepZeros false leaves out the taps whose three weights are 0.
  Taps(const FloatImage& kernel, bool keepZeros) {
    count = 0;
    for (int64_t i = 0; i < kernel.PixelCount(); ++i) {
      const FloatPixel& w = kernel.Pixels()[i];
      if (keepZeros || w.r != 0.0f || w.g != 0.0f || w.b != 0.0f) ++count;
    }
    const size_t slots = size_t(count > 0 ? count : 1);
    row = static_cast<int*>(std::malloc(sizeof(int) * slots));
    offset = static_cast<int*>(std::malloc(sizeof(int) * slots));
    weight = static_cast<Double4*>(std::aligned_alloc(32, sizeof(Double4) * kPhases * slots));
    weight8 = static_cast<double*>(std::aligned_alloc(64, sizeof(double) * 8 * kPhases * slots));
    ok = row && offset && weight && weight8;
    if (!ok) return;
    int t = 0;
    for (int j = 0; j < kernel.height; ++j)
      for (int k = 0; k < kernel.width; ++k) {
        const FloatPixel& tap = kernel.rows[j][k];
        if (!keepZeros && tap.r == 0.0f && tap.g == 0.0f && tap.b == 0.0f) continue;
        row[t] = j;
        offset[t] = 3 * (k - kernel.width / 2);
        const float* w = &kernel.rows[j][k].r;
        for (int phase = 0; phase < kPhases; ++phase)
          for (int lane = 0; lane < 4; ++lane) weight[kPhases * t + phase][lane] = w[(4 * phase + lane) % 3];
        for (int lane = 0; lane < 8 * kPhases; ++lane) weight8[8 * kPhases * t + lane] = w[lane % 3];
        ++t;
      }
  }
  ~Taps() {
    std::free(row);
    std::free(offset);
    std::free(weight);
    std::free(weight8);
  }
  Taps(const Taps&) = delete;
  Taps& operator=(const Taps&) = delete;
};

// Whether each of the kernel's rows of source holds only finite values, one
// slot per kernel row, reused as the output rows move down.
class FiniteRows {
 public:
  explicit FiniteRows(int slots) : slots_(slots) {
    tags_ = static_cast<int*>(std::malloc(sizeof(int) * size_t(slots)));
    finite_ = static_cast<bool*>(std::malloc(sizeof(bool) * size_t(slots)));
    if (tags_)
      for (int s = 0; s < slots; ++s) tags_[s] = -1;
  }
  ~FiniteRows() {
    std::free(tags_);
    std::free(finite_);
  }
  FiniteRows(const FiniteRows&) = delete;
  FiniteRows& operator=(const FiniteRows&) = delete;

  bool ok() const { return tags_ && finite_; }

  // Whether source row y, of `floats` floats, holds no infinity or NaN.
  template <class Check>
  bool Finite(int y, const float* row, size_t floats, const Check& check) {
    const int slot = y % slots_;
    if (tags_[slot] != y) {
      finite_[slot] = check(row, floats);
      tags_[slot] = y;
    }
    return finite_[slot];
  }

 private:
  const int slots_;
  int* tags_ = nullptr;
  bool* finite_ = nullptr;
};

// x × 0 is 0 for finite values and NaN for infinities and NaN.
bool AllFinitePlain(const float* row, size_t floats) {
  bool finite = true;
  for (size_t i = 0; i < floats; ++i) finite &= row[i] * 0.0f == 0.0f;
  return finite;
}

// Groups output floats [first, first + groups × 12) of one row. sources[j] is
// the row of kernel row j.
template <int Groups>
void InteriorGroupsPlain(const Taps& taps, const float* const* sources, size_t first, float* out) {
  constexpr int kVectors = Groups * kPhases;
  Double4 acc[kVectors];
#pragma GCC unroll 16
  for (Double4& a : acc) a = Double4{0, 0, 0, 0};
  for (int t = 0; t < taps.count; ++t) {
    const float* src = sources[taps.row[t]] + std::ptrdiff_t(first) + taps.offset[t];
    const Double4* w = taps.weight + kPhases * t;
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
      FloatQuad value;
      std::memcpy(&value, src + 4 * v, sizeof value);
      acc[v] = acc[v] + __builtin_convertvector(value, Double4) * w[v % kPhases];
    }
  }
#pragma GCC unroll 16
  for (int v = 0; v < kVectors; ++v) {
    const FloatQuad f = __builtin_convertvector(acc[v], FloatQuad);
    std::memcpy(out + first + 4 * v, &f, sizeof f);
  }
}

struct PlainBuild {
  static bool AllFinite(const float* row, size_t floats) { return AllFinitePlain(row, floats); }
  static constexpr int kWideGroups = 2;
  static constexpr int kGroupFloats = kFloatsPerGroup;
  template <int Groups>
  static void Groups_(const Taps& taps, const float* const* sources, size_t first, float* out) {
    InteriorGroupsPlain<Groups>(taps, sources, first, out);
  }
};

#ifdef VECTOR_BUILDS_AVX2_FMA
VECTOR_BUILDS_AVX2_FMA bool AllFiniteAvx2(const float* row, size_t floats) {
  // The bits of every x × 0 or-ed together: ±0 unless some product was NaN.
  __m256 zeros = _mm256_setzero_ps();
  size_t i = 0;
  for (; i + 8 <= floats; i += 8)
    zeros = _mm256_or_ps(zeros, _mm256_mul_ps(_mm256_loadu_ps(row + i), _mm256_setzero_ps()));
  float lanes[8];
  _mm256_storeu_ps(lanes, zeros);
  bool finite = true;
  for (float lane : lanes) finite &= lane == 0.0f;
  for (; i < floats; ++i) finite &= row[i] * 0.0f == 0.0f;
  return finite;
}

template <int Groups>
VECTOR_BUILDS_AVX2_FMA void InteriorGroupsAvx2(const Taps& taps, const float* const* sources, size_t first,
                                          float* out) {
  constexpr int kVectors = Groups * kPhases;
  __m256d acc[kVectors];
#pragma GCC unroll 16
  for (__m256d& a : acc) a = _mm256_setzero_pd();
  for (int t = 0; t < taps.count; ++t) {
    const float* src = sources[taps.row[t]] + std::ptrdiff_t(first) + taps.offset[t];
    const __m256d* w = reinterpret_cast<const __m256d*>(taps.weight + kPhases * t);
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v)
      acc[v] = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(src + 4 * v)), w[v % kPhases], acc[v]);
  }
#pragma GCC unroll 16
  for (int v = 0; v < kVectors; ++v) _mm_storeu_ps(out + first + 4 * v, _mm256_cvtpd_ps(acc[v]));
}

// GCC 12's AVX-512 conversion intrinsics pass an undefined vector on purpose,
// which its own uninitialised-value warnings then report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <int Groups>
VECTOR_BUILDS_AVX512 void InteriorGroupsAvx512(const Taps& taps, const float* const* sources,
                                                             size_t first, float* out) {
  constexpr int kVectors = Groups * kPhases;
  __m512d acc[kVectors];
#pragma GCC unroll 16
  for (__m512d& a : acc) a = _mm512_setzero_pd();
  for (int t = 0; t < taps.count; ++t) {
    const float* src = sources[taps.row[t]] + std::ptrdiff_t(first) + taps.offset[t];
    const double* w = taps.weight8 + 8 * kPhases * t;
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v)
      acc[v] = _mm512_fmadd_pd(_mm512_cvtps_pd(_mm256_loadu_ps(src + 8 * v)), _mm512_load_pd(w + 8 * (v % kPhases)),
                               acc[v]);
  }
#pragma GCC unroll 16
  for (int v = 0; v < kVectors; ++v) _mm256_storeu_ps(out + first + 8 * v, _mm512_cvtpd_ps(acc[v]));
}

#pragma GCC diagnostic pop

struct Avx512Build {
  static bool AllFinite(const float* row, size_t floats) { return AllFiniteAvx2(row, floats); }
  static constexpr int kWideGroups = 4;
  static constexpr int kGroupFloats = 8 * kPhases;
  template <int Groups>
  static void Groups_(const Taps& taps, const float* const* sources, size_t first, float* out) {
    InteriorGroupsAvx512<Groups>(taps, sources, first, out);
  }
};

struct Avx2Build {
  static bool AllFinite(const float* row, size_t floats) { return AllFiniteAvx2(row, floats); }
  static constexpr int kWideGroups = 4;
  static constexpr int kGroupFloats = kFloatsPerGroup;
  template <int Groups>
  static void Groups_(const Taps& taps, const float* const* sources, size_t first, float* out) {
    InteriorGroupsAvx2<Groups>(taps, sources, first, out);
  }
};
#endif

// Where the rows come from and go: a result image beside the source, or the
// image itself with the source rows the kernel reaches kept aside (Start(y)
// comes before row y is computed and written).
struct ResultRows {
  const FloatImage& image;
  FloatImage& result;
  void Start(int) {}
  const FloatPixel* Source(int sy) const { return image.rows[sy]; }
  FloatPixel* Out(int y) const { return result.rows[y]; }
};

class InPlaceRows {
 public:
  // The kernel's rows of source around the row written, copied aside as they
  // come into the kernel's reach and before they are overwritten.
  InPlaceRows(FloatImage& image, int kh) : image_(image), slots_(kh), below_(kh - 1 - kh / 2) {
    ring_ = static_cast<FloatPixel*>(std::malloc(sizeof(FloatPixel) * size_t(image.width) * size_t(slots_)));
  }
  ~InPlaceRows() { std::free(ring_); }
  InPlaceRows(const InPlaceRows&) = delete;
  InPlaceRows& operator=(const InPlaceRows&) = delete;
  bool ok() const { return ring_ != nullptr; }

  void Start(int y) {
    const int last = std::min(y + below_, image_.height - 1);
    for (; copied_ <= last; ++copied_)
      std::memcpy(static_cast<void*>(Kept(copied_)), image_.rows[copied_], sizeof(FloatPixel) * size_t(image_.width));
  }
  const FloatPixel* Source(int sy) const { return Kept(sy); }
  FloatPixel* Out(int y) const { return image_.rows[y]; }

 private:
  FloatPixel* Kept(int y) const { return ring_ + size_t(y % slots_) * size_t(image_.width); }
  FloatImage& image_;
  const int slots_, below_;
  FloatPixel* ring_ = nullptr;
  int copied_ = 0;
};

// Rows [begin, end) of the result.
template <class Build, class Rows>
void ConvolveRows(const FloatImage& image, const FloatImage& kernel, const Taps& allTaps, const Taps& nonzeroTaps,
                  Rows& rows, int begin, int end) {
  const int kw = kernel.width, kh = kernel.height;
  const int cx = kw / 2, cy = kh / 2;
  const size_t floats = 3 * size_t(image.width);
  // Pixels [x0, x1) of rows [y0, y1) have every tap inside.
  const int x0 = cx, x1 = image.width - (kw - 1 - cx);
  const int y0 = cy, y1 = image.height - (kh - 1 - cy);
  FiniteRows finiteRows(kh);
  const bool zeroTaps = nonzeroTaps.count != allTaps.count;
  float const** rowsOfTaps = static_cast<float const**>(std::malloc(sizeof(float*) * size_t(kh)));
  const bool vectors = allTaps.ok && nonzeroTaps.ok && finiteRows.ok() && rowsOfTaps && x1 > x0;
  for (int y = begin; y < end; ++y) {
    rows.Start(y);
    FloatPixel* out = rows.Out(y);
    int x = 0;
    if (vectors && y >= y0 && y < y1) {
      // A zero weight times a finite value adds ±0, which changes no sum
      // started at +0 (a sum of such terms is never −0): only an infinity or
      // NaN under a zero weight needs the tap.
      bool finite = true;
      for (int j = 0; j < kh; ++j) {
        rowsOfTaps[j] = reinterpret_cast<const float*>(rows.Source(y - cy + j));
        if (zeroTaps) finite = finiteRows.Finite(y - cy + j, rowsOfTaps[j], floats, Build::AllFinite) && finite;
      }
      const Taps& taps = zeroTaps && finite ? nonzeroTaps : allTaps;
      float* outFloats = reinterpret_cast<float*>(out);
      size_t first = 3 * size_t(x0);
      const size_t last = 3 * size_t(x1);
      constexpr size_t wide = size_t(Build::kWideGroups) * Build::kGroupFloats;
      for (; first + wide <= last; first += wide)
        Build::template Groups_<Build::kWideGroups>(taps, rowsOfTaps, first, outFloats);
      for (; first + Build::kGroupFloats <= last; first += Build::kGroupFloats)
        Build::template Groups_<1>(taps, rowsOfTaps, first, outFloats);
      for (; x < x0; ++x) out[x] = BorderPixel(image, kernel, rows, x, y);
      x = int(first / 3);
    }
    for (; x < image.width; ++x) out[x] = BorderPixel(image, kernel, rows, x, y);
  }
  std::free(rowsOfTaps);
}

template <class Rows>
void ConvolveRowsWithWidest(const FloatImage& image, const FloatImage& kernel, const Taps& allTaps,
                            const Taps& nonzeroTaps, Rows& rows, int begin, int end) {
#ifdef VECTOR_BUILDS_AVX2_FMA
  const VectorBuild build = WidestVectorBuild();
  if (build == VectorBuild::kAvx512)
    return ConvolveRows<Avx512Build>(image, kernel, allTaps, nonzeroTaps, rows, begin, end);
  if (build == VectorBuild::kAvx2Fma)
    return ConvolveRows<Avx2Build>(image, kernel, allTaps, nonzeroTaps, rows, begin, end);
#endif
  ConvolveRows<PlainBuild>(image, kernel, allTaps, nonzeroTaps, rows, begin, end);
}

}  // namespace

void FloatImage::Convolve(const FloatImage& kernel) {
  if (!rows) return;
  if (kernel.rows) {
    const Taps allTaps(kernel, true), nonzeroTaps(kernel, false);
    const int minRows = MinRowsForWork(int64_t(width) * 3 * allTaps.count, task_grain::kMultiplyAdds);
    // On one thread the rows are written back over the image as they are
    // done, with the few source rows still needed kept aside: no new image
    // to fault in.
    if (ParallelThreadLimit() == 1 || height < 2 * minRows) {
      InPlaceRows inPlace(*this, kernel.height);
      if (inPlace.ok()) return ConvolveRowsWithWidest(*this, kernel, allTaps, nonzeroTaps, inPlace, 0, height);
    }
    FloatImage result;
    result.SetSize(width, height);
    if (!result.rows) return;
    ResultRows toResult{*this, result};
    ParallelRows(height, minRows, [&](int begin, int end) {
      ConvolveRowsWithWidest(*this, kernel, allTaps, nonzeroTaps, toResult, begin, end);
    });
    Swap(result);
    return;
  }
  // No taps: the sums and the outside weight stay 0, and so is every pixel.
  FloatImage result;
  result.SetSize(width, height);
  if (result.rows) Swap(result);
}
