/*
 * Pins down which picture sizes are accepted, how a 24-bit bitmap pads its rows and fills its
 * header, and how that header is laid out in 40 bytes.
 */
#include "image/ByteImage.h"
#include "image/ImageLimits.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageLimitsTest, ByteCount) {
  uint64_t bytes = 0;
  EXPECT_TRUE(ImageByteCount(8192, 4096, 12, &bytes));
  EXPECT_EQ(bytes, 8192ull * 4096 * 12);
  EXPECT_FALSE(ImageByteCount(0, 5, 12));
  EXPECT_FALSE(ImageByteCount(5, -1, 12));
  // The true product here is 4.8e19, above the 1.8e19 a uint64_t holds, so this covers overflow.
  // The next size, about 1.3e13 bytes, fits in 64 bits and must still be refused.
  EXPECT_FALSE(ImageByteCount(2000000000, 2000000000, 12));
  EXPECT_FALSE(ImageByteCount(1 << 20, 1 << 20, 12));
}

TEST(ByteImageTest, StrideAndHeader) {
  // A stride is 3 * w rounded up to a multiple of 4: width 5 needs 15 bytes and gets 16.
  struct Case { int w, h, stride; } cases[] = {{1, 1, 4}, {4, 1, 12}, {5, 2, 16}, {2, 3, 8}};
  for (const Case& c : cases) {
    ByteImage b;
    b.Allocate(c.w, c.h);
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.stride, c.stride) << c.w;
    EXPECT_EQ(b.rows[1 % c.h], b.rows[0] + (1 % c.h) * c.stride);
    EXPECT_EQ(b.header.biSize, 40u);
    EXPECT_EQ(b.header.biWidth, c.w);
    EXPECT_EQ(b.header.biHeight, c.h);
    EXPECT_EQ(b.header.biBitCount, 24);
    EXPECT_EQ(b.header.biXPelsPerMeter, 2834);
  }
  ByteImage bad;
  bad.Allocate(-4, 3);
  EXPECT_TRUE(bad.IsEmpty());
  bad.Allocate(2000000000, 2000000000);
  EXPECT_TRUE(bad.IsEmpty());
}

TEST(BitmapInfoHeaderTest, PacksLittleEndianFieldByField) {
  BITMAPINFOHEADER h;
  h.biSize = 40; h.biWidth = 0x01020304; h.biHeight = -2; h.biPlanes = 1; h.biBitCount = 24;
  unsigned char bytes[40];
  PackBitmapInfoHeader(h, bytes);
  EXPECT_EQ(bytes[0], 40);
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[7], 0x01);
  // -2 is 0xFFFFFFFE, stored low byte first.
  EXPECT_EQ(bytes[8], 0xFE);
  EXPECT_EQ(bytes[11], 0xFF);
  EXPECT_EQ(bytes[14], 24);
  BITMAPINFOHEADER back;
  UnpackBitmapInfoHeader(bytes, &back);
  EXPECT_EQ(back.biWidth, h.biWidth);
  EXPECT_EQ(back.biHeight, -2);
}

}  // namespace
