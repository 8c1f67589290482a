/*
 * Builds BMP data in memory or through the two image classes, reads it back, and checks both the
 * exact bytes and the pixels. FloatImage and ByteImage are run against the same ramp picture, so a
 * file written by one can be compared with, and read by, the other. Stored rows run bottom first
 * and are padded to a multiple of four bytes, while rows[0] of a FloatImage is the top. The
 * PackedBitmap tests feed FromDIB the same layouts without the file header, where the length
 * passed in is the only bound on reading. A rejected input must return 0 and leave the image
 * empty.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image/BmpFile.h"
#include "tests/image/ByteFormatFixtures.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"

using namespace bytefixtures;
using testsupport::ReadFileBytes;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

// Drops the 14-byte file header, so the result starts at the info header, as a bitmap held in
// memory does. A 3 by 2 picture of 24 bits gives 40 + 24 = 64 bytes.
std::vector<uint8_t> PackedBitmap(const BmpLayout& s, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> file = BmpBytes(s, pixels);
  return std::vector<uint8_t>(file.begin() + 14, file.end());
}

TEST(BmpFile, FloatWriterHeaderAndRows) {
  const std::string path = TempPath("float3x2.bmp");
  FloatImage image = RampImage(3, 2);
  ASSERT_EQ(image.WriteBMP(path.c_str(), 1.0f, 1.0f), 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  // 54 is the 14-byte file header plus the 40-byte info header; a row of 3 pixels takes 9 bytes,
  // padded to 12.
  ASSERT_EQ(bytes.size(), 54u + 12 * 2);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(GetLE32(&bytes[2]), bytes.size()) << "size field is the file's length";
  EXPECT_EQ(GetLE32(&bytes[6]), 0u);
  EXPECT_EQ(GetLE32(&bytes[10]), 54u);
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(&bytes[14], &info);
  unsigned char expected[40], got[40];
  PackBitmapInfoHeader(MakeRgb24InfoHeader(3, 2), expected);
  // Packing both headers again compares 40 defined bytes, so padding inside the struct cannot
  // affect the result.
  PackBitmapInfoHeader(info, got);
  EXPECT_EQ(std::memcmp(expected, got, 40), 0);
  // The expected header comes from MakeRgb24InfoHeader, so a wrong resolution there could match
  // itself above; the literal pins it.
  EXPECT_EQ(info.biXPelsPerMeter, 2834);
  // Bottom row first, blue-green-red, 3 zero bytes after the 9 pixel bytes.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()), RampRows24(3, 2));
}

TEST(BmpFile, RoundTripsThroughBothImageTypes) {
  const std::string floatPath = TempPath("ramp-float.bmp"), bytePath = TempPath("ramp-byte.bmp");
  // Five pixels take 15 bytes, so each row has one padding byte, and comparing the whole files
  // covers that byte too.
  const int w = 5, h = 3;
  ASSERT_EQ(RampImage(w, h).WriteBMP(floatPath.c_str(), 1.0f, 1.0f), 1);
  ByteImage bytes;
  FillRamp(&bytes, w, h);
  ASSERT_EQ(bytes.WriteBMP(bytePath.c_str()), 1);
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(ReadFileBytes(floatPath, &a));
  ASSERT_TRUE(ReadFileBytes(bytePath, &b));
  EXPECT_EQ(a, b) << "both writers give the same file";

  // The paths are crossed on purpose: each class reads the file the other one wrote.
  FloatImage floatBack;
  ASSERT_EQ(floatBack.ReadBMP(bytePath.c_str(), 1.0f), 1);
  EXPECT_TRUE(HoldsRamp(floatBack, w, h));
  ByteImage byteBack(floatPath.c_str());
  EXPECT_TRUE(HoldsRamp(byteBack, w, h));
}

TEST(BmpFile, ByteReaderRebuildsItsOwnHeader) {
  BmpLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.infoSize = 124;  // a newer info header, with resolution 1000 per metre
  const std::string path = TempPath("v5.bmp"), again = TempPath("v5-again.bmp");
  ASSERT_TRUE(WriteFileBytes(path, BmpBytes(layout, RampRows24(3, 2))));
  ByteImage image;
  image.Allocate(3, 2);  // same size: Allocate alone would keep whatever header it had
  // A marker that the expected header does not contain: if ReadBMP kept the old header, the
  // comparison below would fail.
  image.header.biXPelsPerMeter = 77;
  ASSERT_EQ(image.ReadBMP(path.c_str()), 1);
  EXPECT_TRUE(HoldsRamp(image, 3, 2));
  unsigned char expected[40], got[40];
  PackBitmapInfoHeader(MakeRgb24InfoHeader(3, 2), expected);
  PackBitmapInfoHeader(image.header, got);
  EXPECT_EQ(std::memcmp(expected, got, 40), 0);
  ASSERT_EQ(image.WriteBMP(again.c_str()), 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(again, &bytes));
  // 78 bytes with an info size of 40 show that the 124-byte header of the source is not carried
  // into the new file.
  EXPECT_EQ(bytes.size(), 54u + 24);
  EXPECT_EQ(GetLE32(&bytes[14]), 40u);
}

TEST(BmpFile, EightBitFileReadsIndicesAsGrey) {
  BmpLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.bits = 8;
  layout.paletteBytes = 1024;
  const std::vector<uint8_t> rows = {10, 20, 30, 0, 40, 50, 60, 0};  // bottom row first
  const std::string path = TempPath("grey8.bmp");
  ASSERT_TRUE(WriteFileBytes(path, BmpBytes(layout, rows)));
  const std::vector<float> curve = LinearCurve();
  std::vector<float> green(256), blue(256);
  // The three curves have separate ranges, so a swapped channel shows: index 40 must give 40/255
  // in red, 1040 in green and 2040 in blue.
  for (int i = 0; i < 256; ++i) green[i] = 1000.0f + i, blue[i] = 2000.0f + i;
  FloatImage image;
  ASSERT_EQ(image.ReadBMPWithCurves(path.c_str(), curve.data(), green.data(), blue.data()), 1);
  ASSERT_EQ(image.width, 3);
  // The second stored row is the top of the picture, hence 40, 50, 60 in rows[0].
  const int top[3] = {40, 50, 60}, bottom[3] = {10, 20, 30};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(image.rows[0][x].r, top[x] / 255.0f);
    EXPECT_EQ(image.rows[0][x].g, 1000.0f + top[x]);
    EXPECT_EQ(image.rows[0][x].b, 2000.0f + top[x]);
    EXPECT_EQ(image.rows[1][x].r, bottom[x] / 255.0f);
  }
  ByteImage bytes;
  EXPECT_EQ(bytes.ReadBMP(path.c_str()), 0) << "a ByteImage holds 24-bit rows only";
  EXPECT_TRUE(bytes.IsEmpty());
}

// One damaged or unsupported file. The cut in keep is applied after the whole file is built, so
// the header still describes the full picture.
struct BadBmp {
  const char* what;
  BmpLayout layout;
  int rowBytes;  // pixel bytes to append; -1: the full rows of a 24-bit picture
  size_t keep;   // 0: the whole file, else only its first bytes
};

TEST(BmpFile, BadFilesFailCleanlyWithBothReaders) {
  auto layout = [](int w, int h, uint16_t bits, uint32_t compression = 0, uint32_t infoSize = 40) {
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.compression = compression;
    s.infoSize = infoSize;
    return s;
  };
  // 16 pixel bytes fill a 2 by 2 picture even at 32 bits, so the unsupported formats are not
  // refused merely for being short. "Rows cut short" keeps 15 of 16 bytes and loses only a padding
  // byte: the file readers require it, whereas FromDIB accepts a last row without padding.
  const BadBmp cases[] = {
      {"top-down", layout(2, -2, 24), 16, 0},
      {"16 bits", layout(2, 2, 16), 16, 0},
      {"32 bits", layout(2, 2, 32), 16, 0},
      {"run-length", layout(2, 2, 8, 1), 16, 0},
      {"bit fields", layout(2, 2, 24, 3), 16, 0},
      {"core header", layout(2, 2, 24, 0, 12), 16, 0},
      {"zero width", layout(0, 2, 24), 16, 0},
      {"absurd size", layout(1 << 20, 1 << 20, 24), 16, 0},
      {"larger than the file", layout(20000, 20000, 24), 64, 0},
      {"rows cut short", layout(2, 2, 24), -1, 54 + 15},
      {"header cut short", layout(2, 2, 24), -1, 30},
      {"one byte", layout(2, 2, 24), -1, 1},
  };
  for (const BadBmp& c : cases) {
    std::vector<uint8_t> pixels = c.rowBytes < 0 ? RampRows24(2, 2) : std::vector<uint8_t>(size_t(c.rowBytes), 7);
    std::vector<uint8_t> bytes = BmpBytes(c.layout, pixels);
    if (c.keep) bytes.resize(c.keep);
    const std::string path = TempPath("bad.bmp");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    // Both images start with pixels, so IsEmpty afterwards proves that the failed read cleared
    // them.
    FloatImage image = RampImage(2, 2);
    EXPECT_EQ(image.ReadBMP(path.c_str(), 2.2f), 0) << c.what;
    EXPECT_TRUE(image.IsEmpty()) << c.what;
    ByteImage byteImage;
    FillRamp(&byteImage, 2, 2);
    EXPECT_EQ(byteImage.ReadBMP(path.c_str()), 0) << c.what;
    EXPECT_TRUE(byteImage.IsEmpty()) << c.what;
  }
  FloatImage image;
  EXPECT_EQ(image.ReadBMP(TempPath("missing.bmp").c_str(), 2.2f), 0);
  ByteImage missing(TempPath("missing.bmp").c_str());
  EXPECT_TRUE(missing.IsEmpty());
  ByteImage none(nullptr);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(BmpFile, FailedWritesLeaveTheOldFile) {
  const std::string path = TempPath("keep.bmp");
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  // An image without pixels must be refused before the existing file is touched.
  FloatImage empty;
  EXPECT_EQ(empty.WriteBMP(path.c_str(), 1, 2.2f), 0);
  ByteImage emptyBytes;
  EXPECT_EQ(emptyBytes.WriteBMP(path.c_str()), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  const std::string nowhere = TempPath("no-such-folder/x.bmp");
  EXPECT_EQ(RampImage(2, 2).WriteBMP(nowhere.c_str(), 1, 2.2f), 0);
  ByteImage image;
  FillRamp(&image, 2, 2);
  EXPECT_EQ(image.WriteBMP(nowhere.c_str()), 0);
}

TEST(BmpFile, HeaderFunctionsCheckTheirArguments) {
  BITMAPINFOHEADER info;
  EXPECT_EQ(ReadBmpHeaders(nullptr, &info), 0);
  EXPECT_EQ(WriteBmpHeaders(nullptr, stdout), 0);
  // A working stream, so the refusal below can only come from the picture's size.
  FILE* sink = std::fopen("/dev/null", "wb");
  ASSERT_TRUE(sink);
  const BITMAPINFOHEADER huge = MakeRgb24InfoHeader(100000, 100000);  // 30 GB: no 32-bit size field holds it
  EXPECT_EQ(WriteBmpHeaders(&huge, sink), 0);
  std::fclose(sink);
}

TEST(PackedBitmap, ReadsEachLayout) {
  const std::vector<float> curve = LinearCurve();
  const int w = 3, h = 2;
  struct Case {
    const char* what;
    BmpLayout layout;
    int bytesPerPixel;
  };
  auto layout = [](uint16_t bits, uint32_t compression, uint32_t paletteBytes) {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.bits = bits;
    s.compression = compression;
    s.paletteBytes = paletteBytes;
    return s;
  };
  const Case cases[] = {
      {"24 bits", layout(24, 0, 0), 3},
      {"24 bits with masks", layout(24, 3, 12), 3},
      {"32 bits", layout(32, 0, 0), 4},
      {"32 bits with masks", layout(32, 3, 12), 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rows = RampRows24(w, h, c.bytesPerPixel);
    if (c.bytesPerPixel == 4)
      for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 0xEE;  // the ignored fourth byte
    const std::vector<uint8_t> packed = PackedBitmap(c.layout, rows);
    FloatImage image;
    ASSERT_EQ(image.FromDIBWithCurves(packed.data(), packed.size(), curve.data(), curve.data(), curve.data()), 1)
        << c.what;
    EXPECT_TRUE(HoldsRamp(image, w, h)) << c.what;
  }
  // 8 bits: the colour table (biClrUsed entries, 256 when 0) is skipped, the indices are grey.
  for (uint32_t used : {2u, 0u}) {
    // The table takes four bytes per entry: 8 bytes for 2 colours, 1024 for a count of 0. Indices
    // 3 to 6 lie beyond a table of 2 and still read as grey, since the colours are not looked up.
    BmpLayout s = layout(8, 0, 4 * (used ? used : 256));
    s.coloursUsed = used;
    const std::vector<uint8_t> packed = PackedBitmap(s, {1, 2, 3, 0, 4, 5, 6, 0});
    FloatImage image;
    ASSERT_EQ(image.FromDIB(packed.data(), packed.size(), 1.0f), 1) << used;
    EXPECT_EQ(image.rows[0][0].g, 4 / 255.0f);
    EXPECT_EQ(image.rows[1][2].b, 3 / 255.0f);
  }
  // The last row's padding may be missing: only the pixel bytes are read.
  std::vector<uint8_t> packed = PackedBitmap(layout(24, 0, 0), RampRows24(w, h));
  // 9 pixel bytes and 3 of padding make a row, so this cut stops exactly after the last pixel.
  packed.resize(packed.size() - 3);
  FloatImage image;
  EXPECT_EQ(image.FromDIB(packed.data(), packed.size(), 1.0f), 1);
  EXPECT_TRUE(HoldsRamp(image, w, h));
}

TEST(PackedBitmap, NeverReadsPastTheBuffer) {
  auto layout = [](int32_t w, int32_t h, uint16_t bits, uint32_t used = 0) {
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.coloursUsed = used;
    return s;
  };
  // Two rows of 3 pixels need at least 12 + 9 bytes, so 12 + 8 lacks one byte of the last pixel.
  // The large values test the arithmetic: 0xFFFFFFFF table entries of 4 bytes, or a row of
  // 0x7FFFFFFF pixels of 4 bytes, exceed 32 bits and would wrap to a wrong size there. The last
  // two cases carry enough bytes and must fail for their format.
  struct Case {
    const char* what;
    BmpLayout layout;
    size_t pixelBytes;
  } cases[] = {
      {"one byte short", layout(3, 2, 24), 12 + 8},
      {"palette beyond the end", layout(3, 2, 8, 0xFFFFFFFFu), 8},
      {"default palette missing", layout(3, 2, 8), 8},
      {"absurd size", layout(1 << 20, 1 << 20, 24), 16},
      {"huge width", layout(0x7FFFFFFF, 1, 32), 16},
      {"top-down", layout(3, -2, 24), 24},
      {"16 bits", layout(3, 2, 16), 24},
  };
  for (const Case& c : cases) {
    // An exact-size heap copy, so a sanitizer build catches any read past it.
    const std::vector<uint8_t> packed = PackedBitmap(c.layout, std::vector<uint8_t>(c.pixelBytes, 9));
    FloatImage image = RampImage(2, 2);
    EXPECT_EQ(image.FromDIB(packed.data(), packed.size(), 2.2f), 0) << c.what;
    EXPECT_TRUE(image.IsEmpty()) << c.what;
  }
  std::vector<uint8_t> header = PackedBitmap(layout(1, 1, 24), {});
  FloatImage image;
  // The buffer holds all 40 bytes, but the reader must go by the length it is given.
  EXPECT_EQ(image.FromDIB(header.data(), 39, 2.2f), 0) << "shorter than the info header";
  EXPECT_EQ(image.FromDIB(nullptr, 100, 2.2f), 0);
  BmpLayout core = layout(1, 1, 24);
  core.infoSize = 12;
  // 12 + 40 bytes is longer than a 40-byte header, so a length check alone would let this through;
  // the header's own size field has to be checked.
  std::vector<uint8_t> small = PackedBitmap(core, std::vector<uint8_t>(40, 0));
  EXPECT_EQ(image.FromDIB(small.data(), small.size(), 2.2f), 0) << "not a 40-byte info header";
}

}  // namespace
