#pragma once
// Rows moved between a file and an image in bands: the file is read or written
// in order on the calling thread, and each band's rows are converted on several
// threads (ParallelRows), so a fresh image's pages fault in in parallel and the
// per-pixel work scales with the machine. The bytes read or written and the
// pixels stored are the same for every thread count.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "image/ParallelRows.h"

// One piece of work run alongside the calling thread, so that a band can be
// converted while the file or the codec deals with the one before it. Start
// runs work on a thread of its own (on the caller, before returning, when no
// thread can be had); Wait returns once it has finished and rethrows what it
// threw. Destruction waits too (and drops the exception).
class BackgroundWork {
 public:
  BackgroundWork() = default;
  ~BackgroundWork() {
    if (thread_.joinable()) thread_.join();
  }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  void Start(std::function<void()> work);
  void Wait();

 private:
  std::thread thread_;
  std::exception_ptr error_;
};

namespace row_bands_detail {
// Rows of rowBytes in one band: a few MiB, at least 1, at most count.
int BandRows(int count, size_t rowBytes);
// Rows per thread worth starting one for.
int MinRowsPerTask(size_t rowBytes);
}  // namespace row_bands_detail

// Reads count rows of rowBytes each from file in order, handing row i's bytes
// to convert(i, bytes), called for several rows at once on several threads.
// Before a band is converted, check(bytes, first, n) sees its n rows (rows
// first .. first + n − 1, on the calling thread) and returns how many of them
// may be converted; fewer ends the read there. The read also ends at the first
// row the file does not hold in full. Rows before the end are all converted,
// none after it. Returns the rows converted, or -1 when no band buffer could
// be had (nothing read then).
template <class Convert, class Check>
int ReadRowBands(FILE* file, int count, size_t rowBytes, const Convert& convert, const Check& check) {
  if (count <= 0) return 0;
  const int band = row_bands_detail::BandRows(count, rowBytes);
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size_t(band) * rowBytes));
  if (!buffer) return -1;
  const int minRows = row_bands_detail::MinRowsPerTask(rowBytes);
  int done = 0;
  try {
    while (done < count) {
      const int want = count - done < band ? count - done : band;
      const size_t got = std::fread(buffer, 1, size_t(want) * rowBytes, file);
      const int whole = rowBytes ? int(got / rowBytes) : want;
      const int usable = check(static_cast<const unsigned char*>(buffer), done, whole);
      ParallelRows(usable, minRows, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) convert(done + i, static_cast<const unsigned char*>(buffer + size_t(i) * rowBytes));
      });
      done += usable;
      if (usable < want) break;
    }
  } catch (...) {
    std::free(buffer);
    throw;
  }
  std::free(buffer);
  return done;
}

template <class Convert>
int ReadRowBands(FILE* file, int count, size_t rowBytes, const Convert& convert) {
  return ReadRowBands(file, count, rowBytes, convert, [](const unsigned char*, int, int n) { return n; });
}

// Writes count rows in order: encode(i, out, scratch) puts row i's bytes into
// out (at most maxRowBytes) and returns how many; scratch is scratchBytes of
// the calling range's own. Rows are encoded in bands on several threads and
// each band is handed to emit(bytes, n) row by row, in order; emit returning
// false ends the write. False when emit did, or memory ran out.
template <class Encode, class Emit>
bool EncodeRowsInOrder(int count, size_t maxRowBytes, size_t scratchBytes, const Encode& encode,
                       const Emit& emit) {
  if (count <= 0) return true;
  const int band = row_bands_detail::BandRows(count, maxRowBytes);
  const int minRows = row_bands_detail::MinRowsPerTask(maxRowBytes);
  struct Band {
    std::vector<unsigned char> bytes;
    std::vector<size_t> lengths;
    int first = 0, rows = 0;
  };
  try {
    // While one band is written, the next is encoded.
    Band bands[2];
    for (Band& b : bands) {
      b.bytes.resize(size_t(band) * maxRowBytes);
      b.lengths.resize(size_t(band));
    }
    const auto encodeBand = [&](Band* b, int first) {
      b->first = first;
      b->rows = count - first < band ? count - first : band;
      ParallelRows(b->rows, minRows, [&](int begin, int end) {
        std::vector<unsigned char> scratch(scratchBytes);
        for (int i = begin; i < end; ++i)
          b->lengths[size_t(i)] = encode(first + i, b->bytes.data() + size_t(i) * maxRowBytes, scratch.data());
      });
    };
    BackgroundWork next;
    encodeBand(&bands[0], 0);
    for (int k = 0;; k ^= 1) {
      Band& ready = bands[k];
      const int after = ready.first + ready.rows;
      if (after < count) next.Start([&, after, k] { encodeBand(&bands[k ^ 1], after); });
      for (int i = 0; i < ready.rows; ++i)
        if (!emit(static_cast<const unsigned char*>(ready.bytes.data() + size_t(i) * maxRowBytes),
                  ready.lengths[size_t(i)]))
          return false;  // next waits on destruction
      if (after >= count) break;
      next.Wait();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// emit for EncodeRowsInOrder: fwrite to a stream, false on a short write.
struct WriteToStream {
  FILE* stream;
  bool operator()(const unsigned char* bytes, size_t n) const { return std::fwrite(bytes, 1, n, stream) == n; }
};
