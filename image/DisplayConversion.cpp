// The display conversion: a FloatImage becomes the bottom-up blue-green-red
// bitmap of a ByteImage for an exposure multiplier, a display gamma, a way of
// showing negative values and a channel mask. Every mode looks its bytes up in
// 65,536-entry tables built once per call, so the cost per pixel is a shift, a
// mask and a load per channel whatever the gamma.
//
// Large images are split into bands of rows over threads (ParallelRows). Each
// band only reads the tables and writes its own rows, so the bytes are the
// same as with one thread; the process-wide ChannelMask is read by the caller, never here.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/ParallelRows.h"

int ChannelMask = 7;

namespace {

constexpr int kTableSize = 65536;

// How the work of one conversion is shared out: rows of at least `minRows`,
// and table entries in parts of at least `minEntries` (the whole table, on one
// thread, when the image is too small to split).
struct Split {
  int minRows;
  int minEntries;
};

inline unsigned HighIndex(float v) { return FloatBits(v) >> 16; }

// FloatToByteTable, its 65,536 powers shared out like the rows.
void BuildAbsoluteTable(unsigned char* table, float scale, float gamma, Split split) {
  const double inverseGamma = 1.0 / double(gamma);
  ParallelRows(kTableSize, split.minEntries, [&](int a, int b) {
    for (int k = a; k < b; ++k) table[k] = FloatToDisplayByte(BitsToFloat(uint32_t(k) << 15), scale, inverseGamma);
  });
}

// Mode 1: indexed by the top 16 bits, sign included. Non-negative floats are
// resolved with 7 mantissa bits; every negative one (−0 too) shows the colour.
void BuildColourTables(unsigned char* red, unsigned char* green, unsigned char* blue, float scale,
                       float gamma, COLORREF colour, Split split) {
  const double inverseGamma = 1.0 / double(gamma);
  ParallelRows(kTableSize / 2, split.minEntries, [&](int a, int b) {
    for (int k = a; k < b; ++k)
      red[k] = green[k] = blue[k] = FloatToDisplayByte(BitsToFloat(uint32_t(k) << 16), scale, inverseGamma);
  });
  std::memset(red + kTableSize / 2, int(colour & 0xFF), kTableSize / 2);
  std::memset(green + kTableSize / 2, int((colour >> 8) & 0xFF), kTableSize / 2);
  std::memset(blue + kTableSize / 2, int((colour >> 16) & 0xFF), kTableSize / 2);
}

unsigned char OffsetGreyByte(float f, float scale, double inverseGamma) {
  const float c = float(double(f * scale) + 0.5);
  float d = float(256.0 * std::pow(std::fabs(double(c)), inverseGamma));
  if (!(c >= 0.0f)) d = -d;  // NaN counts as negative
  if (d > 255.0f) return 255;
  if (!(d >= 0.0f)) return 0;
  return static_cast<unsigned char>(d);
}

// Mode 2: zero shows as mid grey; indexed by the top 16 bits, sign included.
void BuildOffsetTable(unsigned char* table, float scale, float gamma, Split split) {
  const double inverseGamma = 1.0 / double(gamma);
  ParallelRows(kTableSize, split.minEntries, [&](int a, int b) {
    for (int k = a; k < b; ++k) table[k] = OffsetGreyByte(BitsToFloat(uint32_t(k) << 16), scale, inverseGamma);
  });
}

struct Frame {
  const FloatPixel* pixels;
  int width;
  int height;
  unsigned char** rows;
};

// Picture row y (0 = top) is stored row height − 1 − y. Everything the inner
// loop needs is copied into locals first: the byte stores could alias anything
// reached through a pointer, which would reload the table on every pixel.
template <class PixelFn>
void ConvertRows(const Frame& frame, Split split, const PixelFn& pixelFn) {
  ParallelRows(frame.height, split.minRows, [&frame, &pixelFn](int first, int end) {
    const PixelFn convert = pixelFn;
    const FloatPixel* const pixels = frame.pixels;
    unsigned char* const* const rows = frame.rows;
    const size_t width = size_t(frame.width);
    const int lastRow = frame.height - 1;
    for (int y = first; y < end; ++y) {
      const FloatPixel* s = pixels + size_t(y) * width;
      unsigned char* d = rows[lastRow - y];
      for (size_t x = 0; x < width; ++x, d += 3) convert(s[x], d);
    }
  });
}

// Mode 0; a channel outside the mask is 0.
template <bool R, bool G, bool B>
void AbsoluteRows(const Frame& frame, Split split, const unsigned char* table) {
  ConvertRows(frame, split, [table](const FloatPixel& p, unsigned char* d) {
    d[0] = B ? table[FloatToByteIndex(p.b)] : 0;
    d[1] = G ? table[FloatToByteIndex(p.g)] : 0;
    d[2] = R ? table[FloatToByteIndex(p.r)] : 0;
  });
}

// Mode 2; a channel outside the mask is 0.
template <bool R, bool G, bool B>
void OffsetRows(const Frame& frame, Split split, const unsigned char* table) {
  ConvertRows(frame, split, [table](const FloatPixel& p, unsigned char* d) {
    d[0] = B ? table[HighIndex(p.b)] : 0;
    d[1] = G ? table[HighIndex(p.g)] : 0;
    d[2] = R ? table[HighIndex(p.r)] : 0;
  });
}

// Written as maxima so they compile without branches; NaN gives 0, and −0 giving
// +0 changes no sum's lookup (the index ignores the sign).
inline float PositivePart(float v) { return v > 0.0f ? v : 0.0f; }
inline float NegativePart(float v) {
  const float m = -v;
  return m > 0.0f ? m : 0.0f;
}

// Mode 3: a negative channel shows 0 and lends half its magnitude to each of the
// other two. A channel outside the mask enters as 0, but all three bytes are
// still computed, so a shown negative channel lights the hidden ones.
template <bool R, bool G, bool B>
void ComplementaryRows(const Frame& frame, Split split, const unsigned char* table) {
  ConvertRows(frame, split, [table](const FloatPixel& p, unsigned char* d) {
    // Most pixels have no negative (or NaN) channel; then each sum is the channel
    // itself (v + 0 + 0 = v) and the formulas can be skipped.
    const uint32_t ur = R ? FloatBits(p.r) : 0, ug = G ? FloatBits(p.g) : 0, ub = B ? FloatBits(p.b) : 0;
    constexpr uint32_t kInfinity = 0x7F800000;
    if (!((ur > kInfinity) | (ug > kInfinity) | (ub > kInfinity))) {
      d[0] = table[(ub >> 15) & 0xFFFF];
      d[1] = table[(ug >> 15) & 0xFFFF];
      d[2] = table[(ur >> 15) & 0xFFFF];
      return;
    }
    const float r = R ? p.r : 0.0f, g = G ? p.g : 0.0f, b = B ? p.b : 0.0f;
    const float nr = NegativePart(r) / 2, ng = NegativePart(g) / 2, nb = NegativePart(b) / 2;
    const float red = PositivePart(r) + ng + nb;
    const float green = PositivePart(g) + nr + nb;
    const float blue = PositivePart(b) + nr + ng;
    d[0] = table[FloatToByteIndex(blue)];
    d[1] = table[FloatToByteIndex(green)];
    d[2] = table[FloatToByteIndex(red)];
  });
}

// Calls Rows<R, G, B> for the three low bits of mask.
template <template <bool, bool, bool> class Rows>
void ForMask(int mask, const Frame& frame, Split split, const unsigned char* table) {
  switch (mask & 7) {
    case 0: Rows<false, false, false>::Run(frame, split, table); break;
    case 1: Rows<true, false, false>::Run(frame, split, table); break;
    case 2: Rows<false, true, false>::Run(frame, split, table); break;
    case 3: Rows<true, true, false>::Run(frame, split, table); break;
    case 4: Rows<false, false, true>::Run(frame, split, table); break;
    case 5: Rows<true, false, true>::Run(frame, split, table); break;
    case 6: Rows<false, true, true>::Run(frame, split, table); break;
    default: Rows<true, true, true>::Run(frame, split, table); break;
  }
}

template <bool R, bool G, bool B>
struct Absolute {
  static void Run(const Frame& f, Split n, const unsigned char* t) { AbsoluteRows<R, G, B>(f, n, t); }
};
template <bool R, bool G, bool B>
struct Offset {
  static void Run(const Frame& f, Split n, const unsigned char* t) { OffsetRows<R, G, B>(f, n, t); }
};
template <bool R, bool G, bool B>
struct Complementary {
  static void Run(const Frame& f, Split n, const unsigned char* t) { ComplementaryRows<R, G, B>(f, n, t); }
};

// Mode 1: each channel through its own table.
void ColourRows(const Frame& frame, Split split, const unsigned char* red, const unsigned char* green,
                const unsigned char* blue) {
  ConvertRows(frame, split, [red, green, blue](const FloatPixel& p, unsigned char* d) {
    d[0] = blue[HighIndex(p.b)];
    d[1] = green[HighIndex(p.g)];
    d[2] = red[HighIndex(p.r)];
  });
}

// Tables of one conversion, on the heap: the view's thread may have a small stack.
class Tables {
 public:
  explicit Tables(int count) : bytes_(static_cast<unsigned char*>(std::malloc(size_t(count) * kTableSize))) {}
  ~Tables() { std::free(bytes_); }
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;
  unsigned char* operator[](int i) const { return bytes_ + size_t(i) * kTableSize; }
  bool ok() const { return bytes_ != nullptr; }

 private:
  unsigned char* bytes_;
};

// Allocates the image and tableCount tables, then fills the tables with
// build(tables, split) and the rows with rows(frame, split, tables); 0 leaves
// the image empty.
template <class Build, class Rows>
int Convert(ByteImage* image, const FloatPixel* pixels, int width, int height, int tableCount,
            const Build& build, const Rows& rows) {
  const Tables tables(tableCount);
  image->Allocate(width, height);
  if (!image->rows) return 0;
  if (!pixels || !tables.ok()) {
    image->Free();
    return 0;
  }
  const Frame frame{pixels, width, height, image->rows};
  const int minRows = MinRowsForWork(width, task_grain::kMovedPixels);
  const Split split{minRows, height >= 2 * minRows ? kTableSize / 16 : kTableSize};
  build(tables, split);
  rows(frame, split, tables);
  image->InitHeader();
  return 1;
}

int ConvertAbsolute(ByteImage* image, const FloatPixel* pixels, int width, int height, float scale,
                    float gamma, int mask) {
  return Convert(
      image, pixels, width, height, 1,
      [&](const Tables& t, Split split) { BuildAbsoluteTable(t[0], scale, gamma, split); },
      [&](const Frame& f, Split split, const Tables& t) { ForMask<Absolute>(mask, f, split, t[0]); });
}

int ConvertColour(ByteImage* image, const FloatPixel* pixels, int width, int height, float scale,
                  float gamma, COLORREF colour, int mask) {
  return Convert(
      image, pixels, width, height, 3,
      [&](const Tables& t, Split split) {
        BuildColourTables(t[0], t[1], t[2], scale, gamma, colour, split);
        // A hidden channel shows 0 for negative values too.
        for (int c = 0; c < 3; ++c)
          if (!(mask & (1 << c))) std::memset(t[c], 0, kTableSize);
      },
      [](const Frame& f, Split split, const Tables& t) { ColourRows(f, split, t[0], t[1], t[2]); });
}

int ConvertOffset(ByteImage* image, const FloatPixel* pixels, int width, int height, float scale,
                  float gamma, int mask) {
  return Convert(
      image, pixels, width, height, 1,
      [&](const Tables& t, Split split) { BuildOffsetTable(t[0], scale, gamma, split); },
      [&](const Frame& f, Split split, const Tables& t) { ForMask<Offset>(mask, f, split, t[0]); });
}

int ConvertComplementary(ByteImage* image, const FloatPixel* pixels, int width, int height, float scale,
                         float gamma, int mask) {
  return Convert(
      image, pixels, width, height, 1,
      [&](const Tables& t, Split split) { BuildAbsoluteTable(t[0], scale, gamma, split); },
      [&](const Frame& f, Split split, const Tables& t) { ForMask<Complementary>(mask, f, split, t[0]); });
}

}  // namespace

int ByteImage::FromFloat(const FloatPixel* pixels, int w, int h, float scale, float gamma) {
  return ConvertAbsolute(this, pixels, w, h, scale, gamma, 7);
}

int ByteImage::FromFloatChannels(const FloatPixel* pixels, int w, int h, float scale, float gamma,
                                 int mask) {
  return ConvertAbsolute(this, pixels, w, h, scale, gamma, mask);
}

int ByteImage::FromFloatNegColour(const FloatPixel* pixels, int w, int h, float scale, float gamma,
                                  COLORREF colour) {
  return ConvertColour(this, pixels, w, h, scale, gamma, colour, 7);
}

int ByteImage::FromFloatNegColourChannels(const FloatPixel* pixels, int w, int h, float scale,
                                          float gamma, COLORREF colour, int mask) {
  return ConvertColour(this, pixels, w, h, scale, gamma, colour, mask);
}

int ByteImage::FromFloatOffset(const FloatPixel* pixels, int w, int h, float scale, float gamma) {
  return ConvertOffset(this, pixels, w, h, scale, gamma, 7);
}

int ByteImage::FromFloatOffsetChannels(const FloatPixel* pixels, int w, int h, float scale,
                                       float gamma, int mask) {
  return ConvertOffset(this, pixels, w, h, scale, gamma, mask);
}

int ByteImage::FromFloatComplementary(const FloatPixel* pixels, int w, int h, float scale,
                                      float gamma) {
  return ConvertComplementary(this, pixels, w, h, scale, gamma, 7);
}

int ByteImage::FromFloatComplementaryChannels(const FloatPixel* pixels, int w, int h, float scale,
                                              float gamma, int mask) {
  return ConvertComplementary(this, pixels, w, h, scale, gamma, mask);
}

// Within each row a whole pass per bit, so with several bits the later one wins.
void ByteImage::ShowChannelAsGrey(int mask) {
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rows[y];
    unsigned char* end = row + size_t(3) * size_t(width);
    if (mask & 1)
      for (unsigned char* p = row; p < end; p += 3) p[0] = p[1] = p[2];
    if (mask & 2)
      for (unsigned char* p = row; p < end; p += 3) p[0] = p[2] = p[1];
    if (mask & 4)
      for (unsigned char* p = row; p < end; p += 3) p[2] = p[1] = p[0];
  }
}
