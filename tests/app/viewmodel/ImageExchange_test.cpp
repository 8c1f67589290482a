/*
 * Checks how pixels leave the view as a bitmap and come back from outside. On the way out,
 * selection corners become a clipped rectangle, and that part of the display image becomes a
 * header followed by pixel rows. On the way in, a header is judged before its pixels are used, and
 * an edited picture is merged into the float image by comparing it with a reference. Each test
 * builds its own data, so their order does not matter.
 */
#include "app/viewmodel/ImageExchange.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "image/BitmapInfoHeader.h"

namespace {

// Corners name the last pixel included, while right and bottom of the result lie one past it:
// columns 2 to 4 give left 2 and right 5. Adding one to 2147483647 would overflow an int, so that
// case needs clipping first or a wider sum.
TEST(ImageExchange, CopyRectangleIsTheSelectionClippedToThePicture) {
  struct Case {
    SelectionCorners corners;
    ViewRect want;
  } cases[] = {
      {{0, 0, 1, 1}, {0, 0, 2, 2}},       // a fresh view's corners: 2 × 2 at the origin
      {{2, 1, 4, 3}, {2, 1, 5, 4}},
      {{-3, -2, 20, 30}, {0, 0, 10, 8}},  // reaches past every side
      {{12, 0, 15, 3}, {}},               // wholly outside
      {{4, 4, 3, 5}, {}},                 // x1 < x0
      {{4, 4, 5, 3}, {}},                 // y1 < y0
      {{9, 7, 2147483647, 2147483647}, {9, 7, 10, 8}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CopyRectangle(c.corners, 10, 8), c.want)
        << c.corners.x0 << "," << c.corners.y0 << " " << c.corners.x1 << "," << c.corners.y1;
}

TEST(ImageExchange, APackedCopyHasPaddedRowsBottomFirst) {
  ByteImage display;
  display.Allocate(6, 4);
  // Byte value encodes the picture row (0 at the top) and the byte's column.
  for (int pictureRow = 0; pictureRow < 4; ++pictureRow)
    for (int b = 0; b < 18; ++b) display.rows[3 - pictureRow][b] = (unsigned char)(pictureRow * 32 + b);
  const ViewRect r{1, 1, 4, 3};  // 3 wide, picture rows 1 and 2
  const std::vector<unsigned char> packed = PackedBitmapOfRect(display, r);
  // Three pixels take 9 bytes, padded to a multiple of 4 makes 12 per row, and two rows follow the
  // 40-byte header.
  ASSERT_EQ(packed.size(), 40u + 12u * 2u);
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(packed.data(), &info);
  EXPECT_EQ(info.biWidth, 3);
  EXPECT_EQ(info.biHeight, 2);
  EXPECT_EQ(info.biBitCount, 24);
  const unsigned char* bits = packed.data() + 40;
  for (int k = 0; k < 2; ++k) {
    const int pictureRow = 2 - k;  // bottom first
    // The 3 skips the one pixel left of the rectangle, so the first byte of the bottom row must be
    // 2 * 32 + 3 = 67.
    for (int b = 0; b < 9; ++b) EXPECT_EQ(bits[12 * k + b], pictureRow * 32 + 3 + b) << k << " " << b;
    for (int b = 9; b < 12; ++b) EXPECT_EQ(bits[12 * k + b], 0);  // padding
  }
  EXPECT_TRUE(PackedBitmapOfRect(display, ViewRect{}).empty());
  EXPECT_TRUE(PackedBitmapOfRect(display, ViewRect{4, 0, 7, 1}).empty());  // past the right edge
}

TEST(ImageExchange, PastedBitmapsAreCheckedBeforeReading) {
  unsigned char header[40];
  PackBitmapInfoHeader(MakeRgb24InfoHeader(2, 2), header);
  EXPECT_EQ(CheckPastedBitmap(header, 40), PastedBitmap::Usable);  // rows: the reader's check
  EXPECT_EQ(CheckPastedBitmap(header, 39), PastedBitmap::Damaged);
  EXPECT_EQ(CheckPastedBitmap(nullptr, 100), PastedBitmap::Damaged);
  for (uint16_t bits : {1, 4, 8, 16}) {
    BITMAPINFOHEADER info = MakeRgb24InfoHeader(2, 2);
    info.biBitCount = bits;
    PackBitmapInfoHeader(info, header);
    EXPECT_EQ(CheckPastedBitmap(header, 40), PastedBitmap::UnsupportedDepth) << bits;
  }
  BITMAPINFOHEADER info = MakeRgb24InfoHeader(2, 2);
  info.biBitCount = 32;
  PackBitmapInfoHeader(info, header);
  EXPECT_EQ(CheckPastedBitmap(header, 40), PastedBitmap::Usable);
  info.biCompression = 3;  // bit fields: masks we would have to honour
  PackBitmapInfoHeader(info, header);
  EXPECT_EQ(CheckPastedBitmap(header, 40), PastedBitmap::UnsupportedDepth);
}

TEST(ImageExchange, OnlyEditedPixelsComeBack) {
  FloatImage image, edited, reference;
  image.SetSize(3, 2);
  edited.SetSize(3, 2);
  reference.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Negative, above-one and tiny values would reveal an untouched pixel being clamped or
      // rounded on the way.
      image.rows[y][x] = FloatPixel(-2.5f + x, 7.0f * y, 1e-30f);
      reference.rows[y][x] = edited.rows[y][x] = FloatPixel(0.25f, 0.5f, 1.0f);
    }
  const FloatImage before = image;
  edited.rows[1][2] = FloatPixel(1.0f, 1.0f, 1.0f);
  // The multiplier 4 is divided out again, so the edited 1.0 is stored as 1.0 / 4 = 0.25.
  ASSERT_TRUE(MergeEditedPixels(&image, edited, reference, 4.0f));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const FloatPixel& got = image.rows[y][x];
      if (y == 1 && x == 2) {
        EXPECT_EQ(got.r, 0.25f);
        EXPECT_EQ(got.b, 0.25f);
      } else {
        EXPECT_EQ(std::memcmp(&got, &before.rows[y][x], sizeof got), 0) << x << "," << y;
      }
    }
  // Another size changes nothing.
  FloatImage wide;
  wide.SetSize(4, 2);
  const FloatImage kept = image;
  EXPECT_FALSE(MergeEditedPixels(&image, wide, reference, 1.0f));
  EXPECT_FALSE(MergeEditedPixels(&image, edited, wide, 1.0f));
  // Six pixels from rows[0] span both rows of the 3 × 2 image, which relies on rows[1] following
  // rows[0] directly in memory.
  EXPECT_EQ(std::memcmp(image.rows[0], kept.rows[0], 6 * sizeof(FloatPixel)), 0);
}

}  // namespace
