/*
 * Converts the bitmap description between the record and its 40 stored bytes, and builds the one
 * for 24-bit images; packing and unpacking share the same offsets, so they must change together.
 */
#include "image/BitmapInfoHeader.h"

#include "image/ByteOrder.h"

void PackBitmapInfoHeader(const BITMAPINFOHEADER& h, unsigned char out[40]) {
  PutLE32(out + 0, h.biSize);
  PutLE32(out + 4, uint32_t(h.biWidth));
  PutLE32(out + 8, uint32_t(h.biHeight));
  PutLE16(out + 12, h.biPlanes);
  PutLE16(out + 14, h.biBitCount);
  PutLE32(out + 16, h.biCompression);
  PutLE32(out + 20, h.biSizeImage);
  PutLE32(out + 24, uint32_t(h.biXPelsPerMeter));
  PutLE32(out + 28, uint32_t(h.biYPelsPerMeter));
  PutLE32(out + 32, h.biClrUsed);
  PutLE32(out + 36, h.biClrImportant);
}

// The compiler does not enforce the array size, so the caller must supply 40 readable bytes and
// check the values afterwards.
void UnpackBitmapInfoHeader(const unsigned char in[40], BITMAPINFOHEADER* h) {
  h->biSize = GetLE32(in + 0);
  h->biWidth = int32_t(GetLE32(in + 4));
  // The cast restores the sign: bytes FE FF FF FF become -2, so a top-down height stays negative.
  h->biHeight = int32_t(GetLE32(in + 8));
  h->biPlanes = GetLE16(in + 12);
  h->biBitCount = GetLE16(in + 14);
  h->biCompression = GetLE32(in + 16);
  h->biSizeImage = GetLE32(in + 20);
  h->biXPelsPerMeter = int32_t(GetLE32(in + 24));
  h->biYPelsPerMeter = int32_t(GetLE32(in + 28));
  h->biClrUsed = GetLE32(in + 32);
  h->biClrImportant = GetLE32(in + 36);
}

BITMAPINFOHEADER MakeRgb24InfoHeader(int32_t width, int32_t height) {
  BITMAPINFOHEADER h;
  h.biSize = kBitmapInfoHeaderSize;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  // Zero is allowed for BI_RGB, as width, height and depth give the size.
  h.biSizeImage = 0;
  h.biXPelsPerMeter = 2834;
  h.biYPelsPerMeter = 2834;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  return h;
}
