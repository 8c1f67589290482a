#include "image/ByteImage.h"

#include <cstdlib>
#include <cstring>

#include "image/ImageLimits.h"

ByteImage::~ByteImage() { Free(); }

void ByteImage::Allocate(int w, int h) {
  if (w == width && h == height) return;
  Free();
  if (w == 0 || h == 0) return;
  // The block is stride × height, a little more than 3 × width × height: bound both.
  const int64_t rowBytes = StrideFor(w);
  if (!ImageByteCount(w, h, 3) || uint64_t(rowBytes) * uint64_t(h) > kMaxImageBytes) return;
  unsigned char** newRows = static_cast<unsigned char**>(std::malloc(size_t(h) * sizeof(unsigned char*)));
  if (!newRows) return;
  unsigned char* block = static_cast<unsigned char*>(std::malloc(size_t(rowBytes) * size_t(h)));
  if (!block) {
    std::free(newRows);
    return;
  }
  // The pixels stay uninitialised, but the padding is zeroed once: nothing writes
  // it later, and the BMP writers save the block as it is.
  const size_t pixelBytes = size_t(3) * size_t(w);
  for (int i = 0; i < h; ++i) {
    newRows[i] = block + size_t(i) * size_t(rowBytes);
    std::memset(newRows[i] + pixelBytes, 0, size_t(rowBytes) - pixelBytes);
  }
  rows = newRows;
  width = w;
  height = h;
  stride = int32_t(rowBytes);
  InitHeader();
}

void ByteImage::Free() {
  if (rows) {
    std::free(rows[0]);
    std::free(rows);
  }
  rows = nullptr;
  width = height = 0;
}

void ByteImage::InitHeader() { header = MakeRgb24InfoHeader(width, height); }

void ByteImage::Fill(unsigned char red, unsigned char blue, unsigned char green) {
  for (int y = 0; y < height; ++y) {
    unsigned char* p = rows[y];
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
}
