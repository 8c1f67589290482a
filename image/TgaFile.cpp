// Targa files.
//
// Reads: uncompressed true colour (type 2, 24 or 32 bits per pixel, the fourth
// byte ignored) and uncompressed colour-mapped pictures (type 1, map entries of
// 24 or 32 bits, the first byte of each pixel being the index), bottom-up or,
// when the descriptor's bit 5 says so, top-down. Refused: run-length and grey
// pictures, other depths, maps without entries for an index.
// Writes: uncompressed 24-bit true colour, bottom-up, with a comment in the ID
// field; pictures wider or taller than the 16-bit size fields allow are refused.
#include <cstdio>

#include "image/AtomicFile.h"
#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/GammaTable.h"
#include "image/InputFile.h"
#include "image/RowBands.h"
#include "image/ScratchBuffer.h"
#include "image/TgaFile.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr int kColourMapped = 1;
constexpr int kTrueColour = 2;
constexpr int kTopLeftOrigin = 0x20;

}  // namespace

int LoadTGAWithCurves(const char* path, FloatImage* image, const float* red, const float* green,
                      const float* blue) {
  if (!image || !red || !green || !blue) return 0;
  InputFile file(path);
  if (!file) return 0;
  FILE* f = file.get();
  unsigned char h[kHeaderSize];
  if (std::fread(h, 1, sizeof h, f) != sizeof h) return 0;
  const int idLength = h[0], mapType = h[1], type = h[2];
  const int mapLength = GetLE16(h + 5), mapEntryBits = h[7];
  const int width = GetLE16(h + 12), height = GetLE16(h + 14);
  const int pixelBits = h[16];
  const bool topDown = (h[17] & kTopLeftOrigin) != 0;
  // A colour-mapped pixel below 8 bits would hold no whole index byte.
  const bool accepted =
      (type == kColourMapped && (mapEntryBits == 24 || mapEntryBits == 32) && pixelBits >= 8 && mapType != 0) ||
      (type == kTrueColour && (pixelBits == 24 || pixelBits == 32));
  if (!accepted) return 0;
  if (std::fseek(f, idLength, SEEK_CUR) != 0) return 0;

  const size_t entryBytes = size_t(mapEntryBits + 7) / 8;
  const size_t mapBytes = mapType ? size_t(mapLength) * entryBytes : 0;
  ScratchBuffer map(mapBytes);
  if (!map.get() || std::fread(map.get(), 1, mapBytes, f) != mapBytes) return 0;

  const size_t pixelBytes = size_t(pixelBits) / 8;
  const size_t rowBytes = size_t(width) * pixelBytes;
  if (!file.MayHold(uint64_t(rowBytes) * uint64_t(height))) return 0;
  image->SetSize(width, height);
  if (!image->rows) return 0;
  const unsigned char* entries = map.get();
  const auto convert = [&](int i, const unsigned char* in, int pixels) {
    FloatPixel* out = image->rows[topDown ? i : height - 1 - i];
    for (int x = 0; x < pixels; ++x, in += pixelBytes) {
      const unsigned char* bgr = type == kColourMapped ? entries + size_t(in[0]) * entryBytes : in;
      out[x] = FloatPixel(red[bgr[2]], green[bgr[1]], blue[bgr[0]]);
    }
  };
  // An index without a map entry ends the read: the rows before it are filled,
  // its own row up to it, none after it.
  bool badIndex = false;
  const auto check = [&](const unsigned char* band, int first, int n) {
    if (type != kColourMapped) return n;
    for (int i = 0; i < n; ++i) {
      const unsigned char* in = band + size_t(i) * rowBytes;
      for (int x = 0; x < width; ++x)
        if (in[size_t(x) * pixelBytes] >= mapLength) {
          convert(first + i, in, x);
          badIndex = true;
          return i;
        }
    }
    return n;
  };
  // On a failure the image stays sized and partly filled.
  const int rowsRead =
      ReadRowBands(f, height, rowBytes, [&](int i, const unsigned char* in) { convert(i, in, width); }, check);
  return rowsRead == height && !badIndex ? 1 : 0;
}

int LoadTGA(const char* path, FloatImage* image, float gamma) {
  SetGammaTable(gamma);
  return LoadTGAWithCurves(path, image, GammaTable.value, GammaTable.value, GammaTable.value);
}

int SaveTGA(const char* path, const FloatImage* image, float scale, float gamma) {
  if (!path || !image || !image->rows || image->width > 0xFFFF || image->height > 0xFFFF) return 0;
  char comment[256];
  const int formatted = std::snprintf(comment, sizeof comment, "SaveTGA by Dervalk, source(%s) scale(%2.3f) gamma(%2.3f)",
                                      path, double(scale), double(gamma));
  if (formatted < 0) return 0;
  const int commentLength = formatted > 255 ? 255 : formatted;

  AtomicFile out(path);
  if (!out.ok()) return 0;
  unsigned char h[kHeaderSize] = {};
  h[0] = uint8_t(commentLength);
  h[2] = kTrueColour;
  h[7] = 32;  // an entry size although no map follows
  PutLE16(h + 12, uint16_t(image->width));
  PutLE16(h + 14, uint16_t(image->height));
  h[16] = 24;
  if (std::fwrite(h, 1, sizeof h, out.stream()) != sizeof h ||
      std::fwrite(comment, 1, size_t(commentLength), out.stream()) != size_t(commentLength))
    return 0;

  unsigned char table[65536];
  BuildFloatToByteTable(table, scale, gamma);
  const size_t rowBytes = size_t(3) * size_t(image->width);
  const auto encode = [&](int i, unsigned char* out, unsigned char*) {
    FloatRowToBgrBytes(table, image->rows[image->height - 1 - i], image->width, out);
    return rowBytes;
  };
  if (!EncodeRowsInOrder(image->height, rowBytes, 0, encode, WriteToStream{out.stream()})) return 0;
  return out.commit() ? 1 : 0;
}
