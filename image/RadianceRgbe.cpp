#include "image/RadianceRgbe.h"

#include <algorithm>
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

// Where scanline bytes come from: a stream, or bytes in memory (so that the
// scanlines of a picture can be decoded on several threads). Take with a null
// destination skips.
class StreamBytes {
 public:
  explicit StreamBytes(FILE* stream) : stream_(stream) {}
  int Get() { return getc_unlocked(stream_); }
  bool Unget(int c) { return ungetc(c, stream_) != EOF; }
  bool Take(unsigned char* out, size_t n) { return fread_unlocked(out, 1, n, stream_) == n; }
  // Plain pixels (no repeat code) into line, at most count of them: how many
  // were taken before a repeat code, which stays unread; count when all were
  // plain; -1 when the data ended first.
  int64_t PlainPixels(unsigned char* line, size_t count) {
    // Most old-form lines are plain pixels: take the rest of the line in one
    // read and go back to the first repeat code, if any.
    const size_t want = count * 4;
    const size_t got = std::fread(line, 1, want, stream_);
    const size_t whole = got / 4;
    size_t k = 0;
    while (k < whole && !IsRepeatCode(line + k * 4)) ++k;
    if (k == whole) return got == want ? int64_t(k) : -1;
    if (fseeko(stream_, -off_t(got - k * 4), SEEK_CUR) != 0) return -1;
    return int64_t(k);
  }

 private:
  FILE* stream_;
};

class MemoryBytes {
 public:
  MemoryBytes(const unsigned char* data, size_t size) : start_(data), p_(data), end_(data + size) {}
  int Get() { return p_ < end_ ? *p_++ : EOF; }
  bool Unget(int) {
    --p_;
    return true;
  }
  bool Take(unsigned char* out, size_t n) {
    if (n > size_t(end_ - p_)) {
      p_ = end_;
      return false;
    }
    if (out) std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  int64_t PlainPixels(unsigned char* line, size_t count) {
    const size_t whole = std::min(count, size_t(end_ - p_) / 4);
    size_t k = 0;
    while (k < whole && !IsRepeatCode(p_ + k * 4)) ++k;
    if (line) std::memcpy(line, p_, k * 4);
    p_ += k * 4;
    if (k == whole && whole < count) return -1;
    return int64_t(k);
  }
  size_t Used() const { return size_t(p_ - start_); }

 private:
  const unsigned char* start_;
  const unsigned char* p_;
  const unsigned char* end_;
};

// The old form from pixel `start` on; pixels before it are already in the line,
// so a repeat code at `start` > 0 copies pixel start − 1. A null line only
// measures.
template <class Source>
int ReadOldFrom(unsigned char* line, int start, int length, Source& source) {
  size_t pos = size_t(start);
  const size_t end = size_t(length);
  if (pos >= end) return 0;

  const int64_t plain = source.PlainPixels(line ? line + pos * 4 : nullptr, end - pos);
  if (plain < 0) return -1;
  pos += size_t(plain);

  int shift = 0;
  while (pos < end) {
    unsigned char p[4];
    for (int i = 0; i < 4; ++i) {
      const int c = source.Get();
      if (c == EOF) return -1;
      p[i] = static_cast<unsigned char>(c);
    }
    if (!IsRepeatCode(p)) {
      if (line) std::memcpy(line + pos * 4, p, 4);
      shift = 0;
      ++pos;
      continue;
    }
    if (pos == 0) return -1;  // nothing to repeat
    if (p[3] != 0) {
      if (shift >= 32) return -1;
      const uint64_t count = uint64_t(p[3]) << shift;
      if (count > end - pos) return -1;
      if (line) {
        unsigned char* q = line + pos * 4;
        uint32_t previous;
        std::memcpy(&previous, q - 4, 4);
        for (uint64_t i = 0; i < count; ++i) std::memcpy(q + 4 * i, &previous, 4);
      }
      pos += size_t(count);
    }
    // Consecutive codes build one count, the later byte more significant;
    // saturating keeps the shift defined after any number of zero counts.
    shift = shift < 32 ? shift + 8 : 32;
  }
  return 0;
}

// One component of a run-length coded line, written into every fourth byte
// (nothing written when out is null).
template <class Source>
int ReadComponent(unsigned char* out, size_t length, Source& source) {
  size_t i = 0;
  while (i < length) {
    int code = source.Get();
    if (code == EOF) return -1;
    if (code > 128) {
      const size_t n = size_t(code - 128);
      if (n > length - i) return -1;
      const int value = source.Get();
      if (value == EOF) return -1;
      if (out) {
        unsigned char* p = out + i * 4;
        for (size_t k = 0; k < n; ++k) p[k * 4] = static_cast<unsigned char>(value);
      }
      i += n;
    } else {
      const size_t n = size_t(code);
      if (n > length - i) return -1;
      unsigned char literal[128];
      if (!source.Take(out ? literal : nullptr, n)) return -1;
      if (out) {
        unsigned char* p = out + i * 4;
        for (size_t k = 0; k < n; ++k) p[k * 4] = literal[k];
      }
      i += n;
    }
  }
  return 0;
}

template <class Source>
int ReadScanline(unsigned char* pixels, int length, Source& source) {
  if (length < 0) return -1;
  if (length < kMinRunLengthScanline || length > kMaxRunLengthScanline)
    return ReadOldFrom(pixels, 0, length, source);
  const int first = source.Get();
  if (first == EOF) return -1;
  if (first != 2) {
    if (!source.Unget(first)) return -1;
    return ReadOldFrom(pixels, 0, length, source);
  }
  const int g = source.Get();
  const int b = source.Get();
  const int e = source.Get();
  if (g == EOF || b == EOF || e == EOF) return -1;
  if (g != 2 || (b & 128)) {
    if (pixels) {
      pixels[0] = 2;
      pixels[1] = static_cast<unsigned char>(g);
      pixels[2] = static_cast<unsigned char>(b);
      pixels[3] = static_cast<unsigned char>(e);
    }
    return ReadOldFrom(pixels, 1, length, source);
  }
  if ((b << 8 | e) != length) return -1;
  for (int c = 0; c < 4; ++c)
    if (ReadComponent(pixels ? pixels + c : nullptr, size_t(length), source) < 0) return -1;
  return 0;
}

// Where written bytes go: a stream, or memory with room for the whole line.
class StreamSink {
 public:
  explicit StreamSink(FILE* stream) : stream_(stream) {}
  void Put(int byte) { putc_unlocked(byte, stream_); }
  void Write(const unsigned char* bytes, size_t n) { fwrite_unlocked(bytes, 1, n, stream_); }

 private:
  FILE* stream_;
};

class MemorySink {
 public:
  explicit MemorySink(unsigned char* out) : start_(out), p_(out) {}
  void Put(int byte) { *p_++ = static_cast<unsigned char>(byte); }
  void Write(const unsigned char* bytes, size_t n) {
    std::memcpy(p_, bytes, n);
    p_ += n;
  }
  size_t Used() const { return size_t(p_ - start_); }

 private:
  unsigned char* start_;
  unsigned char* p_;
};

template <class Sink>
inline void PutLiterals(const unsigned char* p, size_t n, Sink& sink) {
  unsigned char block[129];
  block[0] = static_cast<unsigned char>(n);
  for (size_t k = 0; k < n; ++k) block[k + 1] = p[k * 4];
  sink.Write(block, n + 1);
}

template <class Sink>
void WriteComponent(const unsigned char* line, size_t length, Sink& sink) {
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
        sink.Put(int(128 + beg - j));
        sink.Put(line[j * 4]);
        j = beg;
      }
    }
    while (j < beg) {
      const size_t n = beg - j < 128 ? beg - j : 128;
      PutLiterals(line + j * 4, n, sink);
      j += n;
    }
    if (cnt < 4) break;
    sink.Put(int(128 + cnt));
    sink.Put(line[beg * 4]);
    j = beg + cnt;
  }
}

// Run-length coded (the caller has checked the length).
template <class Sink>
void WriteCodedScanline(const unsigned char* pixels, int length, Sink& sink) {
  sink.Put(2);
  sink.Put(2);
  sink.Put(length >> 8);
  sink.Put(length & 255);
  for (int c = 0; c < 4; ++c) WriteComponent(pixels + c, size_t(length), sink);
}

bool IsCodedLength(int length) { return length >= kMinRunLengthScanline && length <= kMaxRunLengthScanline; }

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
  if (!IsCodedLength(length)) return int(std::fwrite(pixels, 4, size_t(length), stream)) - length;
  StreamSink sink(stream);
  WriteCodedScanline(pixels, length, sink);
  return std::ferror(stream) ? -1 : 0;
}

int ReadRgbeScanline(unsigned char* pixels, int length, FILE* stream) {
  StreamBytes source(stream);
  return ReadScanline(pixels, length, source);
}

int ReadRgbeScanlineOld(unsigned char* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  StreamBytes source(stream);
  return ReadOldFrom(pixels, 0, length, source);
}

int64_t DecodeRgbeScanline(unsigned char* pixels, int length, const unsigned char* data, size_t size) {
  MemoryBytes source(data, size);
  if (ReadScanline(pixels, length, source) < 0) return -1;
  return int64_t(source.Used());
}

size_t MaxRgbeScanlineBytes(int length) {
  if (length <= 0) return 0;
  // Flat, or the four marker bytes and per component at worst one count byte
  // for every byte (a literal of one between runs).
  return IsCodedLength(length) ? 4 + 8 * size_t(length) : 4 * size_t(length);
}

size_t EncodeRgbeScanline(const unsigned char* pixels, int length, unsigned char* out) {
  if (length <= 0) return 0;
  MemorySink sink(out);
  if (IsCodedLength(length))
    WriteCodedScanline(pixels, length, sink);
  else
    sink.Write(pixels, 4 * size_t(length));
  return sink.Used();
}

void FloatsToRgbe(const FloatPixel* pixels, int length, unsigned char* rgbe) {
  for (int i = 0; i < length; ++i) FloatToRgbe(rgbe + 4 * i, pixels[i].r, pixels[i].g, pixels[i].b);
}

void RgbeToFloats(const unsigned char* rgbe, int length, FloatPixel* pixels) {
  for (int i = 0; i < length; ++i) RgbeToFloat(pixels + i, rgbe + 4 * i);
}

int WriteFloatScanline(const FloatPixel* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  unsigned char* rgbe = GetScratchBuffer(size_t(length) * 4);
  if (!rgbe) return -1;
  FloatsToRgbe(pixels, length, rgbe);
  return WriteRgbeScanline(rgbe, length, stream) < 0 ? -1 : 0;
}

int ReadFloatScanline(FloatPixel* pixels, int length, FILE* stream) {
  if (length < 0) return -1;
  unsigned char* rgbe = GetScratchBuffer(size_t(length) * 4);
  if (!rgbe) return -1;
  if (ReadRgbeScanline(rgbe, length, stream) < 0) return -1;
  RgbeToFloats(rgbe, length, pixels);
  return 0;
}
