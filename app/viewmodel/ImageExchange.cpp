/*
 * Clips a selection to the picture, packs that part of the display image as a 24-bit bitmap,
 * screens a bitmap's header before a paste, and merges externally edited pixels into the
 * floating-point image. CopyRectangle's result meets the bounds PackedBitmapOfRect demands when
 * both work with the same picture size. Input that cannot be used gives an empty result, a status
 * or false.
 */
#include "app/viewmodel/ImageExchange.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/BitmapInfoHeader.h"

const char kPasteDamagedMessage[] = "剪贴板上的位图已损坏，无法粘贴";
const char kEditWriteMessage[] = "无法写入临时文件: ";
const char kEditUnreadableMessage[] = "无法读取编辑后的图像，图像未改变: ";
const char kEditSizeMessage[] = "编辑后的图像大小已改变，图像未改变: ";
const char kEditFolderMessage[] = "无法创建临时文件夹，图像未改变";
const char kPasteDepthMessage[] = "剪贴板上的位图格式不受支持（只能粘贴 24 位和 32 位位图）";

ViewRect CopyRectangle(const SelectionCorners& c, int width, int height) {
  ViewRect r;
  if (c.x1 < c.x0 || c.y1 < c.y0) return r;
  r.left = std::max(c.x0, 0);
  r.top = std::max(c.y0, 0);
  // Corners are inclusive; one past x1 computed in 64 bits for corners near INT_MAX.
  r.right = int(std::min<int64_t>(int64_t(c.x1) + 1, width));
  r.bottom = int(std::min<int64_t>(int64_t(c.y1) + 1, height));
  // A selection wholly to the right leaves left past right, such as 300 and 256 for a width of
  // 256.
  if (r.IsEmpty()) return ViewRect{};
  return r;
}

std::vector<unsigned char> PackedBitmapOfRect(const ByteImage& display, const ViewRect& r) {
  std::vector<unsigned char> out;
  if (r.IsEmpty() || display.IsEmpty() || r.left < 0 || r.top < 0 || r.right > display.width ||
      r.bottom > display.height)
    return out;
  const int w = r.Width(), h = r.Height();
  const size_t stride = size_t(ByteImage::StrideFor(w));
  try {
    // The zero fill also sets the row padding, which the copies below never reach: 5 pixels fill
    // 15 bytes of a 16-byte row.
    out.assign(kBitmapInfoHeaderSize + stride * size_t(h), 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  PackBitmapInfoHeader(MakeRgb24InfoHeader(w, h), out.data());
  unsigned char* bits = out.data() + kBitmapInfoHeaderSize;
  // Stored row k of both is the k-th row from the bottom; the copy's bottom row
  // is the rectangle's bottom row.
  for (int k = 0; k < h; ++k) {
    // With a display 100 rows high and r.bottom at 30, k = 0 takes picture row 29, which is stored
    // at rows[70].
    const int pictureRow = r.bottom - 1 - k;
    const unsigned char* from = display.rows[display.height - 1 - pictureRow] + 3 * size_t(r.left);
    std::memcpy(bits + stride * size_t(k), from, 3 * size_t(w));
  }
  return out;
}

PastedBitmap CheckPastedBitmap(const unsigned char* packed, uint64_t length) {
  if (!packed || length < kBitmapInfoHeaderSize) return PastedBitmap::Damaged;
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(packed, &info);
  // Another compression is reported as UnsupportedDepth too, even at 24 or 32 bits.
  if (info.biCompression != BI_RGB || (info.biBitCount != 24 && info.biBitCount != 32))
    return PastedBitmap::UnsupportedDepth;
  // The rows are measured against the length by the reader, before any is read.
  return PastedBitmap::Usable;
}

bool MergeEditedPixels(FloatImage* image, const FloatImage& edited, const FloatImage& reference,
                       float exposure) {
  if (!image || image->IsEmpty() || edited.width != image->width || edited.height != image->height ||
      reference.width != image->width || reference.height != image->height)
    return false;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const FloatPixel& e = edited.rows[y][x];
      const FloatPixel& r = reference.rows[y][x];
      // The comparison is exact, and one differing channel replaces all three. At exposure 4 an
      // edited 2.0 is stored as 0.5.
      if (e.r != r.r || e.g != r.g || e.b != r.b)
        image->rows[y][x] = FloatPixel(e.r / exposure, e.g / exposure, e.b / exposure);
    }
  return true;
}
