/*
 * Checks how FloatImage reads and writes headerless pixel files. The read tests put chosen bytes
 * in a temporary file, load it with a ReadRaw method and compare single pixels by row and column.
 * The write tests save an image, inspect the bytes and load them again. Readers and writer return
 * 1 for success and 0 for failure, but a short read can return 0 and still leave a usable image.
 * The integer readers flip the row order, while the float reader and writer do not.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"

using testsupport::ReadFileBytes;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// Failure messages print these as plain numbers, from 0 for kS16 to 4 for kFloat.
enum Reader { kS16, kU16, kS32, kU32, kFloat };

// Lets the case tables pick a reader by value. ReadRaw8 stays outside because it takes a gamma
// where these five take the swap flag.
int Read(FloatImage* img, Reader reader, const std::string& path, int w, int h, int rgb, int swap, int header) {
  const char* p = path.c_str();
  switch (reader) {
    case kS16: return img->ReadRawS16(p, w, h, rgb, swap, header);
    case kU16: return img->ReadRawU16(p, w, h, rgb, swap, header);
    case kS32: return img->ReadRawS32(p, w, h, rgb, swap, header);
    case kU32: return img->ReadRawU32(p, w, h, rgb, swap, header);
    case kFloat: return img->ReadRawFloat(p, w, h, rgb, swap, header);
  }
  return 0;
}

TEST(RawRead, SampleTypesWithAndWithoutSwap) {
  struct Case {
    Reader reader;
    Bytes sample;
    // 0 reads the sample as little-endian, 1 as big-endian: bytes 01 02 give 0x0201 = 513 or
    // 0x0102 = 258.
    int swap;
    // Large integers round to the nearest float, here as in the reader: 4294967294 becomes
    // 4294967296 and 67305985 becomes 67305984.
    float expected;
  } cases[] = {
      {kU16, {0x01, 0x02}, 0, 513.0f},
      {kU16, {0x01, 0x02}, 1, 258.0f},
      {kS16, {0x01, 0x02}, 0, 513.0f},
      {kS16, {0x01, 0x02}, 1, 258.0f},
      {kS16, {0xFF, 0xFF}, 0, -1.0f},
      {kU16, {0xFF, 0xFF}, 0, 65535.0f},
      {kS16, {0x00, 0x80}, 0, -32768.0f},
      {kS16, {0x80, 0x00}, 1, -32768.0f},
      {kU16, {0x00, 0x80}, 1, 128.0f},
      {kS32, {0xFE, 0xFF, 0xFF, 0xFF}, 0, -2.0f},
      {kS32, {0xFF, 0xFF, 0xFF, 0xFE}, 1, -2.0f},
      {kU32, {0xFE, 0xFF, 0xFF, 0xFF}, 0, 4294967294.0f},
      {kU32, {0x01, 0x02, 0x03, 0x04}, 0, 67305985.0f},
      {kU32, {0x01, 0x02, 0x03, 0x04}, 1, 16909060.0f},
      {kFloat, {0x00, 0x00, 0xC0, 0x3F}, 0, 1.5f},
      {kFloat, {0x3F, 0xC0, 0x00, 0x00}, 1, 1.5f},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath("sample.raw");
    ASSERT_TRUE(WriteFileBytes(path, c.sample));
    FloatImage img;
    // Must stop the test on failure, since the next lines index rows. With rgb 0 the one sample
    // fills r, g and b.
    ASSERT_EQ(Read(&img, c.reader, path, 1, 1, 0, c.swap, 0), 1) << c.reader << " swap " << c.swap;
    EXPECT_EQ(img.rows[0][0].r, c.expected) << c.reader << " swap " << c.swap;
    EXPECT_EQ(img.rows[0][0].g, c.expected);
    EXPECT_EQ(img.rows[0][0].b, c.expected);
  }
}

// A 2 × 2 RGB file of 16-bit samples 1..12 after a 5-byte header.
TEST(RawRead, RowOrderAndHeaderSkip) {
  Bytes b = {'j', 'u', 'n', 'k', '!'};
  for (int v = 1; v <= 12; ++v) {
    b.push_back(uint8_t(v));
    b.push_back(0);
  }
  b.push_back(0xEE);  // extra bytes after the rows are ignored
  const std::string path = TempPath("rows.raw");
  ASSERT_TRUE(WriteFileBytes(path, b));
  FloatImage img;
  ASSERT_EQ(img.ReadRawU16(path.c_str(), 2, 2, 1, 0, 5), 1);
  // Integer readers: the first file row is the bottom row.
  EXPECT_EQ(img.rows[1][0].r, 1.0f);
  // Samples 1 to 6 form the first file row and 7 to 12 the second, so the sixth is the blue of the
  // bottom row's right pixel.
  EXPECT_EQ(img.rows[1][0].g, 2.0f);
  EXPECT_EQ(img.rows[1][1].b, 6.0f);
  EXPECT_EQ(img.rows[0][0].r, 7.0f);
  EXPECT_EQ(img.rows[0][1].b, 12.0f);
}

TEST(RawRead, EightBitSamplesGoThroughTheGammaAndStartAtTheBottom) {
  const std::string path = TempPath("bytes.raw");
  ASSERT_TRUE(WriteFileBytes(path, {0, 255, 51, 102}));
  FloatImage img;
  ASSERT_EQ(img.ReadRaw8(path.c_str(), 2, 2, 0, 2.0f, 0), 1);
  EXPECT_EQ(img.rows[1][0].r, 0.0f);
  EXPECT_FLOAT_EQ(img.rows[1][1].g, 1.0f);
  EXPECT_FLOAT_EQ(img.rows[0][0].b, 0.04f);  // (51/255)^2
  // 102/255 is 0.4, and gamma 2 squares it.
  EXPECT_FLOAT_EQ(img.rows[0][1].r, 0.16f);
}

TEST(RawRead, FloatReaderKeepsTheFirstRowAtTheTop) {
  Bytes b;
  for (float v : {1.0f, 2.0f}) {
    unsigned char p[4];
    // Fixes the byte order on any host, to match swap 0 below.
    PutLE32(p, FloatBits(v));
    b.insert(b.end(), p, p + 4);
  }
  const std::string path = TempPath("rows.float");
  ASSERT_TRUE(WriteFileBytes(path, b));
  FloatImage img;
  ASSERT_EQ(img.ReadRawFloat(path.c_str(), 1, 2, 0, 0, 0), 1);
  EXPECT_EQ(img.rows[0][0].r, 1.0f);
  EXPECT_EQ(img.rows[1][0].r, 2.0f);
}

TEST(RawRead, SizesTheFileCannotHoldFailAndMissingPixelsAreBlack) {
  const std::string path = TempPath("short.raw");
  // The sizes below are set against these 16 bytes: five 32-bit samples need 20, and two float RGB
  // pixels need 24, though two grey ones would fit in 8.
  ASSERT_TRUE(WriteFileBytes(path, Bytes(16, 7)));
  struct Case {
    const char* what;
    Reader reader;
    int w, h, rgb, header;
  } cases[] = {
      {"header beyond the end", kU16, 1, 1, 0, 17},
      {"header leaves one byte short", kU16, 1, 1, 0, 15},
      {"one sample short", kS32, 5, 1, 0, 0},
      {"rgb needs three times as much", kFloat, 2, 1, 1, 0},
      {"huge size", kU16, 100000, 100000, 1, 0},
      {"zero width", kU16, 0, 4, 0, 0},
      {"negative height", kU16, 2, -1, 0, 0},
      {"negative header", kU16, 1, 1, 0, -4},
  };
  for (const Case& c : cases) {
    FloatImage img;
    // Checks the result alone, because a failed read may still have sized the image.
    EXPECT_EQ(Read(&img, c.reader, path, c.w, c.h, c.rgb, 0, c.header), 0) << c.what;
  }
  FloatImage img;
  // The header leaves 15 bytes, which is three rows of four and three bytes over. The incomplete
  // fourth row counts as missing, so all of rows[0] is black.
  EXPECT_EQ(img.ReadRaw8(path.c_str(), 4, 4, 0, 1.0f, 1), 0);
  // The short read still gives the stated size: the rows the file held (the
  // first file row is the bottom row), black for the missing one.
  ASSERT_EQ(img.width, 4);
  ASSERT_EQ(img.height, 4);
  EXPECT_FLOAT_EQ(img.rows[3][0].r, 7.0f / 255.0f);
  EXPECT_FLOAT_EQ(img.rows[1][3].b, 7.0f / 255.0f);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(img.rows[0][x].g, 0.0f) << x;
  EXPECT_EQ(img.ReadRaw8(path.c_str(), 4, 4, 0, 1.0f, 0), 1);
  EXPECT_EQ(img.ReadRawU16(TempPath("missing.raw").c_str(), 1, 1, 0, 0, 0), 0);
}

TEST(RawWrite, FloatFileReadsBackUpright) {
  FloatImage img;
  img.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.rows[y][x] = FloatPixel(float(x + 10 * y), -1e-30f * float(y + 1), 3e30f);
  // NaN is unequal even to itself, so the pixels are compared by their bits below.
  img.rows[1][2].g = std::nanf("");
  const std::string path = TempPath("saved.float");
  ASSERT_EQ(img.WriteRawFloat(path.c_str()), 1);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  ASSERT_EQ(b.size(), 3u * 2 * 12);
  EXPECT_EQ(GetLE32(&b[0]), FloatBits(img.rows[0][0].r));  // top row first, little-endian
  // Byte 36 starts the second row: three pixels of 12 bytes come before it.
  EXPECT_EQ(GetLE32(&b[36]), FloatBits(img.rows[1][0].r));

  FloatImage back;
  ASSERT_EQ(back.ReadRawFloat(path.c_str(), 3, 2, 1, 0, 0), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(FloatBits(back.rows[y][x].r), FloatBits(img.rows[y][x].r));
      EXPECT_EQ(FloatBits(back.rows[y][x].g), FloatBits(img.rows[y][x].g));
      EXPECT_EQ(FloatBits(back.rows[y][x].b), FloatBits(img.rows[y][x].b));
    }
}

TEST(RawWrite, UnwritablePathFails) {
  FloatImage img;
  img.SetSize(1, 1);
  // A real pixel leaves the absent directory as the reason to fail.
  img.rows[0][0] = FloatPixel(1, 2, 3);
  EXPECT_EQ(img.WriteRawFloat(TempPath("no-such-dir/x.float").c_str()), 0);
}

}  // namespace
