#include "image/RowBands.h"

#include <system_error>

namespace {
// Large enough that starting the threads is a small part of a band's work,
// small enough to stay in the caches on the way from the file to the image.
constexpr size_t kBandBytes = size_t(4) << 20;
}  // namespace

int row_bands_detail::BandRows(int count, size_t rowBytes) {
  const size_t rows = rowBytes ? kBandBytes / rowBytes : size_t(count);
  if (rows < 1) return 1;
  return rows < size_t(count) ? int(rows) : count;
}

int row_bands_detail::MinRowsPerTask(size_t rowBytes) {
  return MinRowsForWork(int64_t(rowBytes ? rowBytes : 1), task_grain::kDecodedFileBytes);
}

void BackgroundWork::Start(std::function<void()> work) {
  Wait();
  const auto run = [this, work] {
    try {
      work();
    } catch (...) {
      error_ = std::current_exception();
    }
  };
  try {
    thread_ = std::thread(run);
  } catch (const std::system_error&) {
    run();
  } catch (const std::bad_alloc&) {
    run();
  }
}

void BackgroundWork::Wait() {
  if (thread_.joinable()) thread_.join();
  if (error_) {
    std::exception_ptr error = error_;
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}
