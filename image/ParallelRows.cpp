#include "image/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gThreadLimit{0};

// Several ranges per thread, so that rows of unequal cost (a panorama's poles,
// the outside of an angular map) still keep every thread busy to the end.
constexpr int kRangesPerThread = 32;

// The shared state of one call: ranges are taken in order from `next`.
// The last range also takes the rows that do not fill a whole one.
class RangeQueue {
 public:
  RangeQueue(int height, int rowsPerRange, parallel_rows_detail::RangeFn fn, const void* context)
      : height_(height),
        rowsPerRange_(rowsPerRange),
        ranges_(std::max(1, height / rowsPerRange)),
        fn_(fn),
        context_(context) {}

  void Work() {
    for (;;) {
      if (failed_.load(std::memory_order_relaxed)) return;
      const int range = next_.fetch_add(1);
      if (range >= ranges_) return;
      const int begin = range * rowsPerRange_;
      const int end = range + 1 == ranges_ ? height_ : begin + rowsPerRange_;
      try {
        fn_(context_, begin, end);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        failed_.store(true);
        return;
      }
    }
  }

  void RethrowFirstError() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  const int height_;
  const int rowsPerRange_;
  const int ranges_;
  const parallel_rows_detail::RangeFn fn_;
  const void* const context_;
  std::atomic<int> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

void SetParallelThreadLimit(int n) { gThreadLimit.store(n < 0 ? 0 : n); }

int ParallelThreadLimit() {
  const int n = gThreadLimit.load();
  if (n > 0) return n;
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

ScopedParallelThreadLimit::ScopedParallelThreadLimit(int n) : previous_(gThreadLimit.load()) {
  SetParallelThreadLimit(n);
}
ScopedParallelThreadLimit::~ScopedParallelThreadLimit() { SetParallelThreadLimit(previous_); }

int MinRowsForWork(int64_t workPerRow, int64_t minimumWorkPerTask) {
  if (workPerRow < 1) workPerRow = 1;
  const int64_t rows = (minimumWorkPerTask + workPerRow - 1) / workPerRow;
  return int(std::clamp<int64_t>(rows, 1, INT32_MAX));
}

void parallel_rows_detail::Run(int height, int minRowsPerTask, RangeFn fn, const void* context) {
  if (height <= 0) return;
  if (minRowsPerTask < 1) minRowsPerTask = 1;
  const int threads = std::min(ParallelThreadLimit(), std::max(1, height / minRowsPerTask));
  if (threads <= 1) {
    fn(context, 0, height);
    return;
  }
  const int64_t ranges = int64_t(threads) * kRangesPerThread;
  const int rowsPerRange = int(std::max<int64_t>(minRowsPerTask, height / ranges));
  RangeQueue queue(height, rowsPerRange, fn, context);
  std::vector<std::thread> workers;
  try {
    workers.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t) workers.emplace_back([&queue] { queue.Work(); });
  } catch (const std::system_error&) {
    // Out of threads: the ones started and this one share what is left.
  } catch (const std::bad_alloc&) {
  }
  queue.Work();
  for (std::thread& t : workers) t.join();
  queue.RethrowFirstError();
}
