// BMP files and packed device-independent bitmaps.
//
// Reads: uncompressed bottom-up files of 24 bits (both image types) and of 8
// bits (FloatImage only: the index bytes are taken as grey values through the
// curves, the colour table is not applied). Any info header of 40 bytes or
// more is accepted; only its first 40 bytes are used and the rows are found
// through the file header's pixel offset. Refused: top-down files (negative
// height), compressed files, other depths.
// Packed bitmaps (the clipboard's): 8, 24 and 32 bits, BI_RGB or BI_BITFIELDS
// (the masks are skipped, not interpreted), never read beyond the buffer.
// Writes: 24-bit uncompressed files with a 40-byte info header.
#include "image/AtomicFile.h"
#include "image/BmpFile.h"
#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"
#include "image/RowBands.h"

namespace {

constexpr uint32_t kBitFields = 3;
constexpr uint32_t kBmpHeadersSize = uint32_t(kBmpFileHeaderSize) + kBitmapInfoHeaderSize;

// Bytes per stored row: width × bits / 8 raised to a multiple of 4.
int64_t RowStride(int64_t width, int bitsPerPixel) { return (width * (bitsPerPixel / 8) + 3) & ~int64_t(3); }

// Checks the header of a file that is to be read; width and height positive and
// within the image limits, the rows within what the file still holds.
bool AcceptableFileHeader(const BITMAPINFOHEADER& info, const InputFile& file) {
  if (info.biSize < kBitmapInfoHeaderSize || info.biCompression != BI_RGB) return false;
  if (info.biBitCount != 24 && info.biBitCount != 8) return false;
  if (!ImageByteCount(info.biWidth, info.biHeight, sizeof(FloatPixel))) return false;
  return file.MayHold(uint64_t(RowStride(info.biWidth, info.biBitCount)) * uint64_t(info.biHeight));
}

// One stored row of 8 or 24 bits into a picture row through the curves.
void CurveRow(const unsigned char* in, int bytesPerPixel, int width, const float* red, const float* green,
              const float* blue, FloatPixel* out) {
  if (bytesPerPixel == 1) {
    for (int x = 0; x < width; ++x) out[x] = FloatPixel(red[in[x]], green[in[x]], blue[in[x]]);
    return;
  }
  for (int x = 0; x < width; ++x, in += bytesPerPixel) out[x] = FloatPixel(red[in[2]], green[in[1]], blue[in[0]]);
}

}  // namespace

int ReadBmpHeaders(FILE* file, BITMAPINFOHEADER* info) {
  if (!file || !info) return 0;
  unsigned char bytes[kBmpHeadersSize];
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return 0;
  UnpackBitmapInfoHeader(bytes + kBmpFileHeaderSize, info);
  const uint32_t pixelOffset = GetLE32(bytes + 10);
  return std::fseek(file, long(pixelOffset), SEEK_SET) == 0 ? 1 : 0;
}

int WriteBmpHeaders(const BITMAPINFOHEADER* info, FILE* file) {
  if (!info || !file) return 0;
  const uint64_t fileSize = kBmpHeadersSize + uint64_t(RowStride(info->biWidth < 0 ? 0 : info->biWidth, 24)) *
                                                  uint64_t(info->biHeight < 0 ? 0 : info->biHeight);
  if (fileSize > 0xFFFFFFFFu) return 0;
  unsigned char bytes[kBmpHeadersSize] = {'B', 'M'};
  PutLE32(bytes + 2, uint32_t(fileSize));
  PutLE32(bytes + 10, kBmpHeadersSize);
  PackBitmapInfoHeader(*info, bytes + kBmpFileHeaderSize);
  return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes ? 1 : 0;
}

int FloatImage::ReadBMPWithCurves(const char* path, const float* red, const float* green, const float* blue) {
  // A failed read leaves the image empty.
  Free();
  InputFile file(path);
  if (!file || !red || !green || !blue) return 0;
  BITMAPINFOHEADER info;
  if (!ReadBmpHeaders(file.get(), &info) || !AcceptableFileHeader(info, file)) return 0;
  SetSize(info.biWidth, info.biHeight);
  if (!rows) return 0;
  const int bytesPerPixel = info.biBitCount / 8;
  const size_t stride = size_t(RowStride(width, info.biBitCount));
  const int rowsRead = ReadRowBands(file.get(), height, stride, [&](int i, const unsigned char* in) {
    CurveRow(in, bytesPerPixel, width, red, green, blue, rows[height - 1 - i]);
  });
  if (rowsRead != height) {
    Free();
    return 0;
  }
  return 1;
}

int FloatImage::ReadBMP(const char* path, float gamma) {
  SetGammaTable(gamma);
  return ReadBMPWithCurves(path, GammaTable.value, GammaTable.value, GammaTable.value);
}

int FloatImage::WriteBMP(const char* path, float exposure, float gamma) const {
  if (!rows) return 0;
  AtomicFile out(path);
  if (!out.ok()) return 0;
  const BITMAPINFOHEADER info = MakeRgb24InfoHeader(width, height);
  if (!WriteBmpHeaders(&info, out.stream())) return 0;
  unsigned char table[65536];
  BuildFloatToByteTable(table, exposure, gamma);
  // The padding bytes are never written: they stay zero.
  const size_t stride = size_t(RowStride(width, 24));
  const auto encode = [&](int i, unsigned char* out, unsigned char*) {
    FloatRowToBgrBytes(table, rows[height - 1 - i], width, out);
    return stride;
  };
  if (!EncodeRowsInOrder(height, stride, 0, encode, WriteToStream{out.stream()})) return 0;
  return out.commit() ? 1 : 0;
}

int FloatImage::FromDIBWithCurves(const unsigned char* packed, uint64_t packedBytes, const float* red,
                                  const float* green, const float* blue) {
  if (!packed || packedBytes < kBitmapInfoHeaderSize || !red || !green || !blue) return 0;
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(packed, &info);
  const int bits = info.biBitCount;
  const bool knownLayout = info.biSize >= kBitmapInfoHeaderSize &&
                           (info.biCompression == BI_RGB || info.biCompression == kBitFields) &&
                           (bits == 8 || bits == 24 || bits == 32);
  if (!knownLayout || !ImageByteCount(info.biWidth, info.biHeight, sizeof(FloatPixel))) {
    Free();
    return 0;
  }
  // Where the rows start, and the bytes they need (the last row without its padding).
  uint64_t offset = info.biSize;
  if (bits == 8)
    offset += 4 * uint64_t(info.biClrUsed ? info.biClrUsed : 256);
  else if (info.biCompression == kBitFields)
    offset += 12;
  const int bytesPerPixel = bits / 8;
  const uint64_t stride = uint64_t(RowStride(info.biWidth, bits));
  const uint64_t needed = stride * uint64_t(info.biHeight - 1) + uint64_t(info.biWidth) * bytesPerPixel;
  if (offset > packedBytes || needed > packedBytes - offset) {
    Free();
    return 0;
  }
  SetSize(info.biWidth, info.biHeight);
  if (!rows) return 0;
  const unsigned char* bitsStart = packed + offset;
  for (int i = 0; i < height; ++i)
    CurveRow(bitsStart + stride * uint64_t(i), bytesPerPixel, width, red, green, blue, rows[height - 1 - i]);
  return 1;
}

int FloatImage::FromDIB(const unsigned char* packed, uint64_t packedBytes, float gamma) {
  SetGammaTable(gamma);
  return FromDIBWithCurves(packed, packedBytes, GammaTable.value, GammaTable.value, GammaTable.value);
}

ByteImage::ByteImage(const char* path) {
  if (path) ReadBMP(path);
}

int ByteImage::ReadBMP(const char* path) {
  InputFile file(path);
  BITMAPINFOHEADER info;
  // The block is the file's rows as they stand, so only the layout of a ByteImage
  // will do: 24 bits, uncompressed, bottom-up. A failed read leaves the image empty.
  if (!file || !ReadBmpHeaders(file.get(), &info) || info.biBitCount != 24 ||
      !AcceptableFileHeader(info, file)) {
    Free();
    return 0;
  }
  Allocate(info.biWidth, info.biHeight);
  if (!rows) return 0;
  // Our own description, never the file's: a later write must not carry a
  // foreign header.
  InitHeader();
  const size_t bytes = size_t(stride) * size_t(height);
  if (std::fread(rows[0], 1, bytes, file.get()) != bytes) {
    Free();
    return 0;
  }
  return 1;
}

int ByteImage::WriteBMP(const char* path) const {
  if (!rows) return 0;
  AtomicFile out(path);
  if (!out.ok()) return 0;
  if (!WriteBmpHeaders(&header, out.stream())) return 0;
  const size_t bytes = size_t(stride) * size_t(height);
  if (std::fwrite(rows[0], 1, bytes, out.stream()) != bytes) return 0;
  return out.commit() ? 1 : 0;
}
