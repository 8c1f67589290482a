// Portable float maps: reads "PF" (RGB) and "Pf" (grey, copied into all three
// channels) in either byte order; writes "PF" little-endian with scale -1.
// The scale's sign picks the byte order (positive: big-endian); its magnitude is
// never applied. Exactly one character is taken after the height and after the
// scale, so a header written with CR LF puts the data one byte early.
// Refused: other magics, a missing or non-positive size, data shorter than the
// header promises.
#include <clocale>
#include <climits>
#include <cstdio>
#include <locale.h>
#include <new>
#include <vector>

#include "image/AtomicFile.h"
#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"
#include "image/RowBands.h"

namespace {

// The scale is text: parse and print it with the C numeric locale whatever the
// process's locale is.
class CNumericLocale {
 public:
  CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", locale_t(0))) {
    if (c_) previous_ = uselocale(c_);
  }
  ~CNumericLocale() {
    if (c_) {
      uselocale(previous_);
      freelocale(c_);
    }
  }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  locale_t c_;
  locale_t previous_ = locale_t(0);
};

}  // namespace

int FloatImage::ReadPFM(const char* path) {
  InputFile file(path);
  if (!file) return 0;
  FILE* f = file.get();
  unsigned char magic[3];
  if (std::fread(magic, 1, 3, f) != 3 || magic[0] != 'P' || (magic[1] != 'F' && magic[1] != 'f'))
    return 0;
  const int channels = magic[1] == 'F' ? 3 : 1;

  CNumericLocale cLocale;
  // Read wider than int and bounded in digits, so a number past the int range
  // is refused instead of wrapping ("4294967297" is not 1).
  long long w64 = 0, h64 = 0;
  char separator;
  if (std::fscanf(f, "%18lld %18lld%c", &w64, &h64, &separator) < 2 || w64 <= 0 || h64 <= 0 ||
      w64 > INT_MAX || h64 > INT_MAX)
    return 0;
  const int w = int(w64), h = int(h64);
  float scale = 0.0f;
  if (std::fscanf(f, "%f%c", &scale, &separator) < 1) scale = 0.0f;
  const bool bigEndian = scale > 0.0f;  // false for zero, negative and NaN

  // Refuse a header that promises more floats than the file holds before
  // allocating anything.
  if (!ImageByteCount(w, h, 1)) return 0;
  const uint64_t dataBytes = uint64_t(w) * uint64_t(h) * uint64_t(channels) * 4;  // below 2^44
  const int64_t remaining = RemainingFileBytes(f);
  if (remaining < 0 || dataBytes > uint64_t(remaining)) return 0;
  if (!ImageByteCountToOpen(path, w, h, sizeof(FloatPixel))) return 0;

  try {
    SetSize(w, h);
    if (!rows) return 0;
    // The first row of the file is the bottom row of the picture.
    const int rowsRead = ReadRowBands(f, h, size_t(w) * size_t(channels) * 4, [&](int i, const unsigned char* p) {
      FloatPixel* out = rows[h - 1 - i];
      for (int x = 0; x < w; ++x) {
        float v[3];
        for (int c = 0; c < channels; ++c, p += 4) v[c] = BitsToFloat(bigEndian ? GetBE32(p) : GetLE32(p));
        out[x] = channels == 3 ? FloatPixel(v[0], v[1], v[2]) : FloatPixel(v[0], v[0], v[0]);
      }
    });
    if (rowsRead != h) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int FloatImage::WritePFM(const char* path) const {
  AtomicFile out(path);
  if (!out.ok()) return 0;
  FILE* f = out.stream();
  {
    CNumericLocale cLocale;
    if (std::fprintf(f, "PF\n%d %d\n%f\n", width, height, -1.0) < 0) return 0;
  }
  const auto encode = [this](int i, unsigned char* bytes, unsigned char*) {
    const FloatPixel* row = rows[height - 1 - i];
    unsigned char* p = bytes;
    for (int x = 0; x < width; ++x, p += 12) {
      PutLE32(p, FloatBits(row[x].r));
      PutLE32(p + 4, FloatBits(row[x].g));
      PutLE32(p + 8, FloatBits(row[x].b));
    }
    return size_t(width) * 12;
  };
  if (rows && !EncodeRowsInOrder(height, size_t(width) * 12, 0, encode, WriteToStream{f})) return 0;
  return out.commit() ? 1 : 0;
}
