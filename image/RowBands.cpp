#include "image/RowBands.h"

namespace {
// Large enough that starting the threads is a small part of a band's work,
// small enough to stay in the caches on the way from the file to the image.
constexpr size_t kBandBytes = size_t(4) << 20;
constexpr size_t kTaskBytes = size_t(128) << 10;
}  // namespace

int row_bands_detail::BandRows(int count, size_t rowBytes) {
  const size_t rows = rowBytes ? kBandBytes / rowBytes : size_t(count);
  if (rows < 1) return 1;
  return rows < size_t(count) ? int(rows) : count;
}

int row_bands_detail::MinRowsPerTask(size_t rowBytes) {
  return MinRowsForWork(int64_t(rowBytes ? rowBytes : 1), int64_t(kTaskBytes));
}
