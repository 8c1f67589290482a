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
// - Size: each range has at least minRowsPerTask rows (except when height is
//   smaller), so at most height / minRowsPerTask threads work, and a small
//   job is a single call fn(0, height) on the calling thread. MinRowsForWork
//   turns "worth a thread" measured in pixels or samples into rows.
// - Limit: at most ParallelThreadLimit() threads, the caller included. With a
//   limit of 1 everything runs inline as fn(0, height).
// - A thread that cannot start (std::system_error from std::thread, or no
//   memory for it) only costs speed: the calling thread runs what is left.
// - Exceptions: when fn throws, no further range is started, and once the
//   running ones have returned the first exception is rethrown on the calling
//   thread (rows not reached stay as they were).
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
