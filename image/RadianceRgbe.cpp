#include "image/RadianceRgbe.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

namespace {

// The largest value an RGBE pixel decodes to: mantissa 255, exponent byte 255.
const double kMaxRgbeValue = std::ldexp(255.5, 255 - 136);

// 2^(e − 136) for every exponent byte; entry 0 is 0, so black needs no branch.
const std::array<float, 256> kExponentScale = [] {
  std::array<float, 256> t{};
  for (int e = 1; e < 256; ++e) t[size_t(e)] = float(std::ldexp(1.0, e - 136));
  return t;
}();

unsigned char* scratch = nullptr;
size_t scratchCapacity = 0;

inline double StorableComponent(double c) {
  if (!(c > 0.0)) return 0.0;  // negative, zero or NaN
  return c < kMaxRgbeValue ? c : kMaxRgbeValue;
}

inline bool IsRepeatCode(const unsigned char* p) { return p[0] == 1 && p[1] == 1 && p[2] == 1; }

// The old form from pixel `start` on; pixels before it are already in the line,
// so a repeat code at `start` > 0 copies pixel start − 1.
int ReadOldFrom(unsigned char* line, int start, int length, FILE* stream) {
  size_t pos = size_t(start);
  const size_t end = size_t(length);
  if (pos >= end) return 0;

  // Most old-form lines are plain pixels: take the rest of the line in one read
  // and fall back to pixel-by-pixel reading only from the first repeat code on.
  const size_t want = (end - pos) * 4;
  const size_t got = std::fread(line + pos * 4, 1, want, stream);
  const size_t whole = got / 4;
  size_t k = 0;
  while (k < whole && !IsRepeatCode(line + (pos + k) * 4)) ++k;
  if (k == whole) return got == want ? 0 : -1;
  if (fseeko(stream, -off_t(got - k * 4), SEEK_CUR) != 0) return -1;
  pos += k;

  int shift = 0;
  while (pos < end) {
    unsigned char* p = line + pos * 4;
    for (int i = 0; i < 4; ++i) {
      const int c = getc_unlocked(stream);
      if (c == EOF) return -1;
      p[i] = static_cast<unsigned char>(c);
    }
    if (!IsRepeatCode(p)) {
      shift = 0;
      ++pos;
      continue;
    }
    if (pos == 0) return -1;  // nothing to repeat
    if (p[3] != 0) {
      if (shift >= 32) return -1;
      const uint64_t count = uint64_t(p[3]) << shift;
      if (count > end - pos) return -1;
      uint32_t previous;
      std::memcpy(&previous, p - 4, 4);
      for (uint64_t i = 0; i < count; ++i) std::memcpy(p + 4 * i, &previous, 4);
      pos += size_t(count);
    }
    // Consecutive codes build one count, the later byte more significant;
    // saturating keeps the shift defined after any number of zero counts.
    shift = shift < 32 ? shift + 8 : 32;
  }
  return 0;
}

// One component of a run-length coded line, written into every fourth byte.
inline int ReadComponent(unsigned char* out, size_t length, FILE* stream) {
  size_t i = 0;
  while (i < length) {
    int code = getc_unlocked(stream);
    if (code == EOF) return -1;
    if (code > 128) {
      const size_t n = size_t(code - 128);
      if (n > length - i) return -1;
      const int value = getc_unlocked(stream);
      if (value == EOF) return -1;
      unsigned char* p = out + i * 4;
      for (size_t k = 0; k < n; ++k) p[k * 4] = static_cast<unsigned char>(value);
      i += n;
    } else {
      const size_t n = size_t(code);
      if (n > length - i) return -1;
      unsigned char literal[128];
      if (fread_unlocked(literal, 1, n, stream) != n) return -1;
      unsigned char* p = out + i * 4;
      for (size_t k = 0; k < n; ++k) p[k * 4] = literal[k];
      i += n;
    }
  }
  return 0;
}

inline void PutLiterals(const unsigned char* p, size_t n, FILE* stream) {
  unsigned char block[129];
  block[0] = static_cast<unsigned char>(n);
  for (size_t k = 0; k < n; ++k) block[k + 1] = p[k * 4];
  fwrite_unlocked(block, 1, n + 1, stream);
}

void WriteComponent(const unsigned char* line, size_t length, FILE* stream) {
  size_t j = 0;
  while (j < length) {
    // Find the next run of at least four equal bytes.
    size_t beg = j, cnt = 0;
    while (beg < length) {
      const unsigned char v = line[beg * 4];
      cnt = 1;
      while (cnt < 127 && beg + cnt < length && line[(beg + cnt) * 4] == v) ++cnt;
      if (cnt >= 4) break;
      beg += cnt;
    }
    if (beg - j >= 2 && beg - j <= 3) {
      bool same = true;
      for (size_t k = j + 1; k < beg; ++k) same = same && line[k * 4] == line[j * 4];
      if (same) {
        putc_unlocked(int(128 + beg - j), stream);
        putc_unlocked(line[j * 4], stream);
        j = beg;
      }
    }
    while (j < beg) {
      const size_t n = beg - j < 128 ? beg - j : 128;
      PutLiterals(line + j * 4, n, stream);
      j += n;
    }
    if (cnt < 4) break;
    putc_unlocked(int(128 + cnt), stream);
    putc_unlocked(line[beg * 4], stream);
    j = beg + cnt;
  }
}

}  // namespace

void FloatToRgbe(unsigned char rgbe[4], double red, double green, double blue) {
  red = StorableComponent(red);
  green = StorableComponent(green);
  blue = StorableComponent(blue);
  double v = red > green ? red : green;
  if (blue > v) v = blue;
  if (v <= 1e-32) {
    rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
    return;
  }
  // v is a normal number here, so frexp reduces to taking its exponent field.
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  const int e = int((bits >> 52) & 0x7FF) - 1022;
  bits = (bits & ~(uint64_t(0x7FF) << 52)) | (uint64_t(1022) << 52);
  double m;
  std::memcpy(&m, &bits, 8);
  const double s = m * 255.9999 / v;
  rgbe[0] = static_cast<unsigned char>(int(red * s));
  rgbe[1] = static_cast<unsigned char>(int(green * s));
  rgbe[2] = static_cast<unsigned char>(int(blue * s));
  rgbe[3] = static_cast<unsigned char>(e + 128);
}

void RgbeToFloat(FloatPixel* out, const unsigned char rgbe[4]) {
  const float f = kExponentScale[rgbe[3]];
  out->r = (float(rgbe[0]) + 0.5f) * f;
  out->g = (float(rgbe[1]) + 0.5f) * f;
  out->b = (float(rgbe[2]) + 0.5f) * f;
}

unsigned char* GetScratchBuffer(size_t byteCount) {
  if (byteCount <= scratchCapacity && scratch) return scratch;
  const size_t wanted = byteCount ? byteCount : 1;
  void* grown = std::realloc(scratch, wanted);
  if (!grown) {
    std::free(scratch);
    scratch = nullptr;
    scratchCapacity = 0;
    return nullptr;
  }
  scratch = static_cast<unsigned char*>(grown);
  scratchCapacity = wanted;
  return scratch;
}

int MinimumScanlineBytes(int length) {
  if (length <= 1) return 4;
  // One pixel, then repeat codes: k of them count up to 256^k − 1 more pixels.
  int bytes = 8;
  for (int64_t reach = 255; reach < int64_t(length) - 1; reach = reach * 256 + 255) bytes += 4;
  return bytes;
}

int WriteRgbeScanline(const unsigned char* pixels, int length, FILE* stream) {
  if (length < kMinRunLengthScanline || length > kMaxRunLengthScanline)
    return int(std::fwrite(pixels, 4, size_t(length), stream)) - length;
  putc_unlocked(2, stream);
  putc_unlocked(2, stream);
  putc_unlocked(length >> 8, stream);
  putc_unlocked(length & 255, stream);
  for (int c = 0; c < 4; ++c) WriteComponent(pixels + c, size_t(length), stream);
  return std::ferror(stream) ? -1 : 0;
}

int ReadRgbeScanline(unsigned char* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  if (length < kMinRunLengthScanline || length > kMaxRunLengthScanline)
    return ReadOldFrom(pixels, 0, length, stream);
  const int first = getc_unlocked(stream);
  if (first == EOF) return -1;
  if (first != 2) {
    if (ungetc(first, stream) == EOF) return -1;
    return ReadOldFrom(pixels, 0, length, stream);
  }
  const int g = getc_unlocked(stream);
  const int b = getc_unlocked(stream);
  const int e = getc_unlocked(stream);
  if (g == EOF || b == EOF || e == EOF) return -1;
  if (g != 2 || (b & 128)) {
    pixels[0] = 2;
    pixels[1] = static_cast<unsigned char>(g);
    pixels[2] = static_cast<unsigned char>(b);
    pixels[3] = static_cast<unsigned char>(e);
    return ReadOldFrom(pixels, 1, length, stream);
  }
  if ((b << 8 | e) != length) return -1;
  for (int c = 0; c < 4; ++c)
    if (ReadComponent(pixels + c, size_t(length), stream) < 0) return -1;
  return 0;
}

int ReadRgbeScanlineOld(unsigned char* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  return ReadOldFrom(pixels, 0, length, stream);
}

int WriteFloatScanline(const FloatPixel* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  unsigned char* rgbe = GetScratchBuffer(size_t(length) * 4);
  if (!rgbe) return -1;
  for (int i = 0; i < length; ++i)
    FloatToRgbe(rgbe + 4 * i, pixels[i].r, pixels[i].g, pixels[i].b);
  return WriteRgbeScanline(rgbe, length, stream) < 0 ? -1 : 0;
}

int ReadFloatScanline(FloatPixel* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  unsigned char* rgbe = GetScratchBuffer(size_t(length) * 4);
  if (!rgbe) return -1;
  if (ReadRgbeScanline(rgbe, length, stream) < 0) return -1;
  for (int i = 0; i < length; ++i) RgbeToFloat(pixels + i, rgbe + 4 * i);
  return 0;
}
