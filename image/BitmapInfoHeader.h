#pragma once
// The 40-byte bitmap description that travels with every ByteImage and every
// packed bitmap. Our own record with fixed-width fields, so it means the same on
// every host; files and clipboard buffers are read and written field by field.
#include <cstdint>

using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t kBitmapInfoHeaderSize = 40;

struct BITMAPINFOHEADER {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// The description of a bottom-up, uncompressed 24-bit bitmap: 40, width,
// height, 1 plane, 24 bits, BI_RGB, image size 0, 2834 pixels per metre both
// ways (about 72 per inch), no colour table.
BITMAPINFOHEADER MakeRgb24InfoHeader(int32_t width, int32_t height);

// Little-endian field-by-field conversion of the 40 bytes.
void PackBitmapInfoHeader(const BITMAPINFOHEADER& info, unsigned char out[40]);
void UnpackBitmapInfoHeader(const unsigned char in[40], BITMAPINFOHEADER* info);
