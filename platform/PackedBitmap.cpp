/*
 * Converts between top-down RGB rows and a packed bitmap, reversing the row order where needed and
 * swapping red and blue. Both directions check sizes in 64-bit arithmetic before they allocate or
 * copy pixels, and both use Stride for the padded row length.
 */
#include "platform/PackedBitmap.h"

#include <cstdint>
#include <cstring>

#include "image/BitmapInfoHeader.h"

namespace packed {
namespace {
// With both sides held to 1048576, a stride times a height stays near 3.3e12, far inside int64_t.
constexpr int64_t kMaxSide = 1 << 20;

// Rounds up to a multiple of four: width 5 needs 15 bytes and gives 16, width 4 gives 12.
int64_t Stride(int64_t width) { return (width * 3 + 3) & ~int64_t(3); }

bool Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}
}  // namespace

std::vector<unsigned char> FromRgbRows(const RgbRows& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxSide || image.height > kMaxSide ||
      image.bytes.size() < size_t(image.width) * size_t(image.height) * 3)
    return {};
  const int64_t stride = Stride(image.width);
  if (stride * image.height > int64_t(UINT32_MAX) - kBitmapInfoHeaderSize) return {};
  // Filled with zeros, so the row padding, which the loop never writes, is zero.
  std::vector<unsigned char> out(kBitmapInfoHeaderSize + size_t(stride) * size_t(image.height), 0);
  BITMAPINFOHEADER info = MakeRgb24InfoHeader(image.width, image.height);
  info.biSizeImage = uint32_t(stride * image.height);
  PackBitmapInfoHeader(info, out.data());
  for (int y = 0; y < image.height; ++y) {
    // The bitmap's first row is the image's last.
    const unsigned char* in = image.bytes.data() + size_t(image.height - 1 - y) * size_t(image.width) * 3;
    unsigned char* row = out.data() + kBitmapInfoHeaderSize + size_t(y) * size_t(stride);
    for (int x = 0; x < image.width; ++x) {
      row[3 * x + 0] = in[3 * x + 2];
      row[3 * x + 1] = in[3 * x + 1];
      row[3 * x + 2] = in[3 * x + 0];
    }
  }
  return out;
}

// The image is emptied first, so a refusal never leaves old pixels in it.
bool ToRgbRows(const unsigned char* data, size_t length, RgbRows* image, std::string* why) {
  *image = RgbRows();
  if (!data || length < kBitmapInfoHeaderSize) return Refuse(why, "shorter than its header");
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(data, &info);
  // Longer headers are accepted, and the rows start after biSize bytes. The upper bound keeps
  // length - info.biSize below from wrapping.
  if (info.biSize < kBitmapInfoHeaderSize || info.biSize > length) return Refuse(why, "header size");
  if (info.biBitCount != 24 || info.biCompression != BI_RGB || info.biPlanes > 1)
    return Refuse(why, "not an uncompressed 24-bit bitmap");
  // Widened before negation, as the lowest 32-bit height has no positive counterpart in 32 bits.
  const int64_t width = info.biWidth, height = info.biHeight < 0 ? -int64_t(info.biHeight) : info.biHeight;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return Refuse(why, "size");
  const int64_t stride = Stride(width);
  // The last row need not carry its padding.
  const int64_t needed = stride * (height - 1) + width * 3;
  // A 5 by 2 bitmap needs 16 + 15 = 31 bytes after the header.
  if (needed > int64_t(length - info.biSize)) return Refuse(why, "rows beyond the bitmap's length");
  const bool topDown = info.biHeight < 0;
  image->width = int(width);
  image->height = int(height);
  image->bytes.resize(size_t(width) * size_t(height) * 3);
  const unsigned char* rows = data + info.biSize;
  for (int64_t y = 0; y < height; ++y) {
    const unsigned char* row = rows + size_t(topDown ? y : height - 1 - y) * size_t(stride);
    unsigned char* out = image->bytes.data() + size_t(y) * size_t(width) * 3;
    for (int64_t x = 0; x < width; ++x) {
      out[3 * x + 0] = row[3 * x + 2];
      out[3 * x + 1] = row[3 * x + 1];
      out[3 * x + 2] = row[3 * x + 0];
    }
  }
  return true;
}

}  // namespace packed
