#pragma once
// One way to split rows over threads, for every computation whose rows are
// independent (display conversion and blit, panorama resampling, HDR merge,
// filters).
//
// ParallelRows(height, minRowsPerTask, fn) calls fn(rowBegin, rowEnd) on
// disjoint ranges that together cover [0, height) exactly once, and returns
// when every call has returned.
// - Order and threads: the ranges are handed out in increasing order, but
//   which thread runs which range, and when, is unspecified. fn may write its
//   own rows only and must not touch the process-wide tables of the user
//   interface thread; then the result is bit-identical for every thread count.
// - Size: each range has at least minRowsPerTask rows (all of them when height
//   is smaller), so at most height / minRowsPerTask threads work, and a job of
//   fewer than 2 × minRowsPerTask rows is the single call fn(0, height) on the
//   calling thread. MinRowsForWork turns "worth a thread", measured in pixels
//   or samples, into rows.
// - Limit: at most ParallelThreadLimit() threads, the caller included, read
//   once per call. With a limit of 1 everything runs inline as fn(0, height).
//   A call from inside fn starts threads of its own: split at the outer level.
// - A thread that cannot start (std::system_error from std::thread, or no
//   memory for it) only costs speed: the threads started and the caller run
//   what is left.
// - Exceptions (a library's std::bad_alloc, say): when fn throws, no further
//   range is started, and once the running ones have returned the first
//   exception is rethrown on the calling thread; rows not reached are left as
//   they were, so the caller's usual failure path applies.
#include <cstdint>

// Sets the process-wide limit: n threads at most; 0 (the default) means one
// per hardware thread. Meant for start-up and tests, not for running work.
void SetParallelThreadLimit(int n);
// The limit in force, at least 1.
int ParallelThreadLimit();

// Sets the limit for its own lifetime and restores the previous one.
class ScopedParallelThreadLimit {
 public:
  explicit ScopedParallelThreadLimit(int n);
  ~ScopedParallelThreadLimit();
  ScopedParallelThreadLimit(const ScopedParallelThreadLimit&) = delete;
  ScopedParallelThreadLimit& operator=(const ScopedParallelThreadLimit&) = delete;

 private:
  int previous_;
};

// The fewest rows of workPerRow units each that add up to minimumWorkPerTask
// (at least 1).
int MinRowsForWork(int64_t workPerRow, int64_t minimumWorkPerTask);

// The least work worth a task of its own, by kind of work, each in the unit
// its name says: MinRowsForWork(work of one row in that unit, grain) gives the
// rows of a task. Below these a thread costs more to start than it saves.
// One place, so that they are compared and tuned together.
namespace task_grain {
// Pixels copied or moved without arithmetic: turns, flips, pan, halving and
// doubling, the display conversion.
inline constexpr int64_t kMovedPixels = int64_t(1) << 15;
// Pixels read from a decoded file into the image (a few operations each).
inline constexpr int64_t kDecodedPixels = int64_t(1) << 16;
// Pixels of a few arithmetic operations each: image arithmetic, raster fills.
inline constexpr int64_t kArithmeticPixels = int64_t(1) << 18;
// Float components of a few arithmetic operations each.
inline constexpr int64_t kArithmeticFloats = int64_t(1) << 18;
// Pixels of several roots, powers or logarithms each.
inline constexpr int64_t kTranscendentalPixels = int64_t(1) << 14;
// Float operations of a blur's running sums and (1, 2, 1) passes.
inline constexpr int64_t kBlurFloatOperations = int64_t(1) << 16;
// Multiply-adds of a convolution or a block transform.
inline constexpr int64_t kMultiplyAdds = int64_t(1) << 18;
// Interpolated samples of a resampling (each a few lookups and weights).
inline constexpr int64_t kResampledSamples = int64_t(1) << 14;
// Exposure pixels of an HDR merge (a table lookup and a weight each).
inline constexpr int64_t kMergedExposurePixels = int64_t(1) << 16;
// Pixel pairs counted into a histogram.
inline constexpr int64_t kCountedPixels = int64_t(1) << 19;
// Bytes of a file decoded into the image, band by band.
inline constexpr int64_t kDecodedFileBytes = int64_t(1) << 17;
// Bytes read straight from a file into the image, a system call per run.
inline constexpr int64_t kReadFileBytes = int64_t(1) << 20;
// Terms of a whole-sphere sum (each a product and a power).
inline constexpr int64_t kSphereTerms = int64_t(1) << 22;
}  // namespace task_grain

namespace parallel_rows_detail {
using RangeFn = void (*)(const void* context, int rowBegin, int rowEnd);
void Run(int height, int minRowsPerTask, RangeFn fn, const void* context);
}  // namespace parallel_rows_detail

template <class Fn>
void ParallelRows(int height, int minRowsPerTask, const Fn& fn) {
  parallel_rows_detail::Run(
      height, minRowsPerTask,
      [](const void* context, int rowBegin, int rowEnd) { (*static_cast<const Fn*>(context))(rowBegin, rowEnd); },
      &fn);
}
