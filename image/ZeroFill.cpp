/*
 * Zeroes a byte range by discarding its whole pages with madvise and clearing the rest with
 * memset.
 */
#include "image/ZeroFill.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

void ZeroFill(void* start, size_t bytes) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  const uintptr_t page = pageSize > 0 ? uintptr_t(pageSize) : 4096;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(start), end = begin + bytes;
  // With 4096-byte pages, begin 5000 and end 100000 give first 8192 and last 98304, leaving 3192
  // and 1696 bytes for memset.
  const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
  // Below a few pages the system call costs more than the stores.
  if (bytes < 16 * page || last <= first ||
      madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    std::memset(start, 0, bytes);
    return;
  }
  std::memset(start, 0, first - begin);
  std::memset(reinterpret_cast<void*>(last), 0, end - last);
}
