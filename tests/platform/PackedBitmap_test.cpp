// Packed 24-bit bitmaps both ways, and the ones the clipboard refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/BitmapInfoHeader.h"
#include "platform/PackedBitmap.h"

namespace {

// A 3 x 2 image whose every byte says where it is: top row first, RGB.
packed::RgbRows Sample() {
  packed::RgbRows image;
  image.width = 3;
  image.height = 2;
  // Each byte is 100 * y + 10 * x + c, at most 122, so it fits a byte and a misplaced one can be
  // traced to its origin.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) image.bytes.push_back(static_cast<unsigned char>(100 * y + 10 * x + c));
  return image;
}

TEST(PackedBitmap, RowsGoBottomUpInBgrPaddedToFourBytesAndComeBack) {
  const std::vector<unsigned char> dib = packed::FromRgbRows(Sample());
  ASSERT_EQ(dib.size(), 40u + 2 * 12u) << "rows of 9 bytes padded to 12";
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(dib.data(), &info);
  EXPECT_EQ(info.biSize, 40u);
  EXPECT_EQ(info.biWidth, 3);
  EXPECT_EQ(info.biHeight, 2);
  EXPECT_EQ(info.biBitCount, 24);
  EXPECT_EQ(info.biCompression, BI_RGB);
  // The bitmap's first row is the image's bottom row (y 1), pixels blue, green, red.
  const unsigned char* first = dib.data() + 40;
  // 102 is 100 * 1 + 10 * 0 + 2, the blue component of the bottom left pixel.
  EXPECT_EQ(first[0], 102);  // blue of (0, 1)
  EXPECT_EQ(first[1], 101);
  EXPECT_EQ(first[2], 100);
  EXPECT_EQ(first[3], 112);  // blue of (1, 1)
  EXPECT_EQ(first[9], 0) << "padding";
  // Skips the 40-byte header and one 12-byte row to reach the top row, where red is the third byte
  // of a pixel.
  EXPECT_EQ(dib[40 + 12 + 2], 0) << "red of (0, 0)";
  packed::RgbRows back;
  ASSERT_TRUE(packed::ToRgbRows(dib.data(), dib.size(), &back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.bytes, Sample().bytes);
  // The last row need not carry its padding.
  ASSERT_TRUE(packed::ToRgbRows(dib.data(), dib.size() - 3, &back));
  EXPECT_EQ(back.bytes, Sample().bytes);
}

TEST(PackedBitmap, ATopDownBitmapIsReadAsSuch) {
  std::vector<unsigned char> dib = packed::FromRgbRows(Sample());
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(dib.data(), &info);
  // A negative height marks a top-down bitmap of two rows. The pixel bytes stay where they are, so
  // the picture read back is upside down compared with the sample.
  info.biHeight = -2;
  PackBitmapInfoHeader(info, dib.data());
  packed::RgbRows back;
  ASSERT_TRUE(packed::ToRgbRows(dib.data(), dib.size(), &back));
  EXPECT_EQ(back.bytes[2], 102) << "the first row in memory is now the top one";
}

TEST(PackedBitmap, AHeaderThatDisagreesWithTheLengthIsRefusedBeforeAnyPixelIsRead) {
  const std::vector<unsigned char> good = packed::FromRgbRows(Sample());
  struct Case {
    // Each case starts from the valid 64-byte bitmap and spoils one thing. The least length that
    // holds the pixels is 40 + 12 + 9 = 61, so good.size() - 4 = 60 is one short. Height 3 would
    // need 73 bytes, and width 5, with rows of 15 bytes padded to 16, would need 71.
    const char* name;
    void (*edit)(BITMAPINFOHEADER&);
    size_t length;  // 0: the whole buffer
  } cases[] = {
      {"one byte short of the last row", [](BITMAPINFOHEADER&) {}, good.size() - 4},
      {"shorter than a header", [](BITMAPINFOHEADER&) {}, 39},
      {"more rows than bytes", [](BITMAPINFOHEADER& h) { h.biHeight = 3; }, 0},
      {"wider than the rows", [](BITMAPINFOHEADER& h) { h.biWidth = 5; }, 0},
      {"a height whose rows overflow", [](BITMAPINFOHEADER& h) { h.biHeight = 0x7FFFFFFF; }, 0},
      {"a width whose rows overflow", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }, 0},
      {"the most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }, 0},
      {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, 0},
      {"a header size beyond the buffer", [](BITMAPINFOHEADER& h) { h.biSize = 4000; }, 0},
      {"a header size below 40", [](BITMAPINFOHEADER& h) { h.biSize = 12; }, 0},
      {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; }, 0},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one edit does not carry over into the next.
    std::vector<unsigned char> dib = good;
    BITMAPINFOHEADER info;
    UnpackBitmapInfoHeader(dib.data(), &info);
    c.edit(info);
    PackBitmapInfoHeader(info, dib.data());
    const size_t length = c.length ? c.length : dib.size();
    // Exactly as long as it claims: a reader that ignored the length would run
    // off the end, which the sanitizer build reports.
    std::vector<unsigned char> exact(dib.begin(), dib.begin() + long(length));
    packed::RgbRows out;
    std::string why;
    EXPECT_FALSE(packed::ToRgbRows(exact.data(), exact.size(), &out, &why)) << c.name;
    // A refusal must give a reason and leave the output without pixels.
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_TRUE(out.bytes.empty()) << c.name;
  }
  packed::RgbRows none;
  // A null pointer is refused even with a plausible length, and the reason argument may be left
  // out.
  EXPECT_FALSE(packed::ToRgbRows(nullptr, 100, &none));
}

TEST(PackedBitmap, AnEmptyImageMakesNoBitmap) {
  packed::RgbRows empty;
  EXPECT_TRUE(packed::FromRgbRows(empty).empty());
  // 17 bytes where 3 x 2 pixels need 18: the byte count must agree with the size, or no bitmap is
  // made.
  packed::RgbRows shortBytes = Sample();
  shortBytes.bytes.pop_back();
  EXPECT_TRUE(packed::FromRgbRows(shortBytes).empty());
}

}  // namespace
