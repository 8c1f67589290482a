// Headerless raw samples: 8-bit (through the gamma table), signed and unsigned
// 16- and 32-bit integers (unscaled) and 32-bit floats, grey or RGB, after a
// header of any length. Samples are little-endian unless swapped. The integer and
// 8-bit readers put the file's first row at the bottom of the picture; the float
// reader and writer keep it at the top, so a saved ".float" reads back upright.
// A file shorter than its stated size fails, its missing rows black (and those
// rows take no memory until written). Refused: a negative header length, sizes
// beyond the image limits or the budget (with a message), streams that are not
// regular files. Writes 32-bit float RGB only.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "image/AtomicFile.h"
#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/ZeroFill.h"
#include "image/InputFile.h"

namespace {

// convert(bytes of one sample) -> value.
// A file shorter than its stated size still gives an image of that size: the
// rows it holds, and black for the rest (never leftover memory), with result 0.
// Reads up to h rows into the image (the file's first row at the top or the
// bottom); returns how many came whole.
template <class Convert>
int ReadRawRows(FloatImage* image, FILE* f, int rgb, int sampleBytes, bool firstRowAtBottom,
                std::vector<unsigned char>* row, Convert convert) {
  const int w = image->width, h = image->height;
  for (int i = 0; i < h; ++i) {
    if (std::fread(row->data(), 1, row->size(), f) != row->size()) return i;
    FloatPixel* out = image->rows[firstRowAtBottom ? h - 1 - i : i];
    const unsigned char* p = row->data();
    for (int x = 0; x < w; ++x) {
      if (rgb) {
        const float r = convert(p), g = convert(p + sampleBytes), b = convert(p + 2 * sampleBytes);
        out[x] = FloatPixel(r, g, b);
        p += 3 * sampleBytes;
      } else {
        const float v = convert(p);
        out[x] = FloatPixel(v, v, v);
        p += sampleBytes;
      }
    }
  }
  return h;
}

// convert(bytes of one sample) -> value.
// A file shorter than its stated size still gives an image of that size: the
// rows it holds, and black for the rest (never leftover memory), with result 0.
template <class Convert>
int ReadRawSamples(FloatImage* image, const char* path, int w, int h, int rgb, int headerBytes,
                   int sampleBytes, bool firstRowAtBottom, Convert convert) {
  if (headerBytes < 0) return 0;
  InputFile file(path);
  if (!file) return 0;
  FILE* f = file.get();
  const int samplesPerPixel = rgb ? 3 : 1;
  if (!ImageByteCountToOpen(path, w, h, sizeof(FloatPixel))) return 0;

  try {
    std::vector<unsigned char> row(size_t(w) * size_t(samplesPerPixel) * size_t(sampleBytes));
    // A fresh block is black already and its untouched rows take no memory, so an
    // empty file asked for a huge picture costs only the rows it holds; only a
    // reused block has rows to clear.
    const bool reused = image->rows && image->width == w && image->height == h;
    image->SetSize(w, h);
    if (!image->rows) return 0;
    int rowsRead = 0;
    // Regular files only; a header past the end leaves every row black.
    if (std::fseek(f, headerBytes, SEEK_SET) == 0 && RemainingFileBytes(f) >= 0)
      rowsRead = ReadRawRows(image, f, rgb, sampleBytes, firstRowAtBottom, &row, convert);
    if (rowsRead == h) return 1;
    if (reused) {
      FloatPixel* first = image->rows[firstRowAtBottom ? 0 : rowsRead];
      ZeroFill(first, size_t(h - rowsRead) * size_t(w) * sizeof(FloatPixel));
    }
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

}  // namespace

int FloatImage::ReadRaw8(const char* path, int w, int h, int rgb, float gamma, int headerBytes) {
  SetGammaTable(gamma);
  const float* table = GammaTable.value;
  return ReadRawSamples(this, path, w, h, rgb, headerBytes, 1, true,
                        [table](const unsigned char* p) { return table[*p]; });
}

int FloatImage::ReadRawS16(const char* path, int w, int h, int rgb, int swap, int headerBytes) {
  return ReadRawSamples(this, path, w, h, rgb, headerBytes, 2, true, [swap](const unsigned char* p) {
    return float(int16_t(swap ? GetBE16(p) : GetLE16(p)));
  });
}

int FloatImage::ReadRawU16(const char* path, int w, int h, int rgb, int swap, int headerBytes) {
  return ReadRawSamples(this, path, w, h, rgb, headerBytes, 2, true,
                        [swap](const unsigned char* p) { return float(swap ? GetBE16(p) : GetLE16(p)); });
}

int FloatImage::ReadRawS32(const char* path, int w, int h, int rgb, int swap, int headerBytes) {
  return ReadRawSamples(this, path, w, h, rgb, headerBytes, 4, true, [swap](const unsigned char* p) {
    return float(int32_t(swap ? GetBE32(p) : GetLE32(p)));
  });
}

int FloatImage::ReadRawU32(const char* path, int w, int h, int rgb, int swap, int headerBytes) {
  return ReadRawSamples(this, path, w, h, rgb, headerBytes, 4, true,
                        [swap](const unsigned char* p) { return float(swap ? GetBE32(p) : GetLE32(p)); });
}

int FloatImage::ReadRawFloat(const char* path, int w, int h, int rgb, int swap, int headerBytes) {
  return ReadRawSamples(this, path, w, h, rgb, headerBytes, 4, false, [swap](const unsigned char* p) {
    return BitsToFloat(swap ? GetBE32(p) : GetLE32(p));
  });
}

int FloatImage::WriteRawFloat(const char* path) const {
  AtomicFile out(path);
  if (!out.ok()) return 0;
  if (rows) {
    try {
      std::vector<unsigned char> bytes(size_t(width) * 12);
      // Top row first: the order ReadRawFloat puts back at the top.
      for (int y = 0; y < height; ++y) {
        unsigned char* p = bytes.data();
        for (int x = 0; x < width; ++x, p += 12) {
          PutLE32(p, FloatBits(rows[y][x].r));
          PutLE32(p + 4, FloatBits(rows[y][x].g));
          PutLE32(p + 8, FloatBits(rows[y][x].b));
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) return 0;
      }
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  return out.commit() ? 1 : 0;
}
