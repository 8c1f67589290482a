/*
 * Turns bytes spaced step apart into packets of a header plus data, and back. The encoder looks
 * for a run first at each position and asks for a literal only when the run is under three bytes,
 * and its progress relies on that order. Decoding and skipping share one loop, which checks each
 * packet against the input and output left before copying it.
 */
#include "image/PackBits.h"

#include <cstring>

size_t PackBitsRunLength(const unsigned char* first, size_t limit, ptrdiff_t step) {
  // With limit 0 the first byte is never read.
  size_t n = limit > 0 ? 1 : 0;
  while (n < limit && first[ptrdiff_t(n) * step] == first[0]) ++n;
  return n;
}

size_t PackBitsLiteralLength(const unsigned char* first, size_t limit, ptrdiff_t step) {
  if (limit <= 3) return limit;
  // A triple that ends on the last byte of the window is not looked for.
  for (size_t i = 3; i < limit; ++i) {
    const unsigned char a = first[ptrdiff_t(i - 3) * step];
    // For 1 2 2 2 5 the triple is seen at i = 4, giving a literal of 1. The encoder comes here
    // only with a run under 3, so i = 3 cannot match and the literal is at least 1, which keeps
    // its loop advancing.
    if (a == first[ptrdiff_t(i - 2) * step] && a == first[ptrdiff_t(i - 1) * step]) return i - 3;
  }
  return limit;
}

size_t PackBitsEncode(std::vector<unsigned char>* out, const unsigned char* first, size_t count,
                      ptrdiff_t step) {
  const size_t start = out->size();
  size_t done = 0;
  while (done < count) {
    const unsigned char* p = first + ptrdiff_t(done) * step;
    // A header counts at most 127 + 1 literal bytes, so longer stretches are split into several
    // packets.
    const size_t window = count - done < 128 ? count - done : 128;
    const size_t run = PackBitsRunLength(p, window, step);
    if (run >= 3) {
      // A run of 3 gives -2, stored as 254; the longest, 128, gives -127.
      out->push_back(static_cast<unsigned char>(1 - int(run)));
      out->push_back(*p);
      done += run;
      continue;
    }
    const size_t literal = PackBitsLiteralLength(p, window, step);
    out->push_back(static_cast<unsigned char>(literal - 1));
    for (size_t i = 0; i < literal; ++i) out->push_back(p[ptrdiff_t(i) * step]);
    done += literal;
  }
  return out->size() - start;
}

namespace {

// One loop for decoding and for skipping, so that both leave the cursor at the
// same place, damaged input included. first is null when skipping.
int Decode(const unsigned char** cursor, unsigned char* first, size_t available, size_t expected, ptrdiff_t step) {
  const unsigned char* in = *cursor;
  const unsigned char* const end = in + available;
  size_t written = 0;
  int result = kPackBitsOk;
  while (expected > 0) {
    if (in == end) { result = kPackBitsNoHeader; break; }
    const int h = static_cast<signed char>(*in++);
    if (h >= 0) {
      const size_t n = size_t(h) + 1;
      // Both checks precede the copy, so a refused literal writes nothing and leaves the cursor
      // just after its header.
      if (size_t(end - in) < n) { result = kPackBitsLiteralInput; break; }
      if (n > expected) { result = kPackBitsLiteralOutput; break; }
      if (first && step == 1) {
        std::memcpy(first + written, in, n);
      } else if (first) {
        for (size_t i = 0; i < n; ++i) first[ptrdiff_t(written + i) * step] = in[i];
      }
      written += n;
      in += n;
      expected -= n;
    } else {
      const size_t n = size_t(1 - h);
      if (in == end) { result = kPackBitsRunValue; break; }
      // Tested before the value is taken, so on this failure the cursor still points at the value.
      if (n > expected) { result = kPackBitsRunOutput; break; }
      const unsigned char v = *in++;
      if (first && step == 1) {
        std::memset(first + written, v, n);
      } else if (first) {
        for (size_t i = 0; i < n; ++i) first[ptrdiff_t(written + i) * step] = v;
      }
      written += n;
      expected -= n;
    }
  }
  *cursor = in;
  return result;
}

}  // namespace

int PackBitsDecode(const unsigned char** cursor, unsigned char* first, size_t available, size_t expected,
                   ptrdiff_t step) {
  return Decode(cursor, first, available, expected, step);
}

int PackBitsSkip(const unsigned char** cursor, size_t available, size_t expected) {
  // The null pointer turns off every write, so the step passed here has no effect.
  return Decode(cursor, nullptr, available, expected, 1);
}
