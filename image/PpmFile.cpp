// PPM files: raw "P6" pixmaps with a maximum sample value of 255.
//
// The FloatImage reader takes comment lines ("#...") after the first line; the
// ByteImage reader takes none. Both want exactly one white-space character
// after the maximum, so a first pixel byte that looks like white space is kept.
// Refused: plain (ASCII) pixmaps, other maxima (16-bit samples), other magics.
// Written: "P6\n<width> <height>\n255\n" and the pixels, top row first.
#include <climits>
#include <cstring>
#include <utility>

#include "image/AtomicFile.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"
#include "image/RowBands.h"

namespace {

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An unsigned decimal number after any white space; false when there are no
// digits or the number does not fit an int.
bool ReadDecimal(FILE* file, int* value) {
  int c;
  do c = std::fgetc(file);
  while (IsSpace(c));
  if (c < '0' || c > '9') return false;
  int64_t v = 0;
  for (; c >= '0' && c <= '9'; c = std::fgetc(file)) {
    v = v * 10 + (c - '0');
    if (v > INT_MAX) return false;
  }
  if (c != EOF) std::ungetc(c, file);
  *value = int(v);
  return true;
}

// The maximum sample value, which must be 255, and the one white-space
// character that ends the header.
bool ReadMaximumAndSeparator(FILE* file) {
  int maximum = 0;
  return ReadDecimal(file, &maximum) && maximum == 255 && IsSpace(std::fgetc(file));
}

void SwapRedAndBlue(ByteImage* image) {
  for (int y = 0; y < image->height; ++y) {
    unsigned char* p = image->rows[y];
    for (int x = 0; x < image->width; ++x, p += 3) std::swap(p[0], p[2]);
  }
}

}  // namespace

int FloatImage::ReadPPMWithCurves(const char* path, const float* red, const float* green, const float* blue) {
  // A failed read leaves the image empty.
  Free();
  InputFile file(path);
  if (!file || !red || !green || !blue) return 0;
  FILE* f = file.get();
  char line[256];
  if (!std::fgets(line, sizeof line, f) || std::strncmp(line, "P6", 2) != 0) return 0;
  int c = std::fgetc(f);
  while (c == '#') {
    do c = std::fgetc(f);
    while (c != '\n' && c != EOF);
    if (c == EOF) return 0;
    c = std::fgetc(f);
  }
  // The character after the comments is the first of the size line.
  if (c == EOF || std::ungetc(c, f) == EOF) return 0;
  int w = 0, h = 0;
  if (!ReadDecimal(f, &w) || !ReadDecimal(f, &h) || !ReadMaximumAndSeparator(f)) return 0;
  uint64_t pixelBytes = 0;
  if (!ImageByteCount(w, h, 3, &pixelBytes) || !ImageByteCount(w, h, sizeof(FloatPixel)) ||
      !file.MayHold(pixelBytes))
    return 0;
  SetSize(w, h);
  if (!rows) return 0;
  const size_t rowBytes = size_t(3) * size_t(w);
  const int rowsRead = ReadRowBands(f, h, rowBytes, [&](int y, const unsigned char* in) {
    for (FloatPixel *p = rows[y], *end = p + w; p < end; ++p, in += 3) *p = FloatPixel(red[in[0]], green[in[1]], blue[in[2]]);
  });
  if (rowsRead != h) {
    Free();
    return 0;
  }
  return 1;
}

int FloatImage::ReadPPM(const char* path, float gamma) {
  SetGammaTable(gamma);
  return ReadPPMWithCurves(path, GammaTable.value, GammaTable.value, GammaTable.value);
}

int FloatImage::WritePPM(const char* path, float exposure, float gamma) const {
  if (!rows) return 0;
  AtomicFile out(path);
  if (!out.ok()) return 0;
  if (std::fprintf(out.stream(), "P6\n%d %d\n255\n", width, height) < 0) return 0;
  unsigned char table[65536];
  BuildFloatToByteTable(table, exposure, gamma);
  const size_t rowBytes = size_t(3) * size_t(width);
  const auto encode = [&](int y, unsigned char* bytes, unsigned char*) {
    FloatRowToRgbBytes(table, rows[y], width, bytes);
    return rowBytes;
  };
  if (!EncodeRowsInOrder(height, rowBytes, 0, encode, WriteToStream{out.stream()})) return 0;
  return out.commit() ? 1 : 0;
}

int ByteImage::ReadPPM(const char* path) {
  InputFile file(path);
  FILE* f = file.get();
  char word[32];
  int w = 0, h = 0;
  // A failed read leaves the image empty.
  if (!file || std::fscanf(f, "%31s", word) != 1 || std::strcmp(word, "P6") != 0 || !ReadDecimal(f, &w) ||
      !ReadDecimal(f, &h) || !ReadMaximumAndSeparator(f) || !ImageByteCount(w, h, 3) ||
      !file.MayHold(uint64_t(3) * uint64_t(w) * uint64_t(h))) {
    Free();
    return 0;
  }
  Allocate(w, h);
  if (!rows) return 0;
  InitHeader();
  const size_t rowBytes = size_t(3) * size_t(w);
  for (int i = 0; i < h; ++i) {
    if (std::fread(rows[h - 1 - i], 1, rowBytes, f) != rowBytes) {
      Free();
      return 0;
    }
  }
  SwapRedAndBlue(this);
  return 1;
}

int ByteImage::WritePPM(const char* path) {
  if (!rows) return 0;
  AtomicFile out(path);
  if (!out.ok()) return 0;
  if (std::fprintf(out.stream(), "P6%c%d %d%c255%c", '\n', width, height, '\n', '\n') < 0) return 0;
  // The file wants red first: swap in place for the write and always back.
  SwapRedAndBlue(this);
  bool written = true;
  const size_t rowBytes = size_t(3) * size_t(width);
  for (int y = height - 1; y >= 0 && written; --y)
    written = std::fwrite(rows[y], 1, rowBytes, out.stream()) == rowBytes;
  SwapRedAndBlue(this);
  return written && out.commit() ? 1 : 0;
}
