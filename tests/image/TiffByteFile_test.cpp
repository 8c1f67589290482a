/*
 * Reads and writes TIFF files through ByteImage and compares the pixels with values known
 * beforehand. The files come from ByteImage's own writer, from hand-built layouts, from direct
 * libtiff calls or from command-line tools, and most are read back with ReadTIFF. Comparisons go
 * through PictureRgb, which hides the bottom-up, blue-first storage of the rows. A read that is
 * refused must return 0, while one that breaks off part way returns 1 and leaves black rows. A
 * MessageCapture has to exist before the read whose messages a test looks at.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "tests/image/MessageCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/image/TiffFixtures.h"
#include "tests/image/ToolImages.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;

namespace {

// Picture pixel (x, y from the top) of a ByteImage, as red, green, blue.
std::vector<int> PictureRgb(const ByteImage& image, int x, int y) {
  // The rows are stored bottom up, so the top line of a picture of height 3 is rows[2]. Bytes
  // within a pixel run blue, green, red, hence the reversed indexes in the result.
  const unsigned char* p = image.rows[image.height - 1 - y] + 3 * x;
  return {p[2], p[1], p[0]};
}

// Gives the pixels distinct values so that swapped channels, a shifted row or a flipped picture
// shows up. Pixel (1, 2), for example, becomes red 52, green 114, blue 243. The largest size used
// here is 6 x 4, where red peaks at 213, so no value wraps in its byte.
void FillNumbered(ByteImage* image, int w, int h) {
  image->Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = image->rows[h - 1 - y] + 3 * x;
      p[2] = (unsigned char)(10 + 40 * x + y);  // red
      p[1] = (unsigned char)(100 + 7 * y);      // green
      p[0] = (unsigned char)(250 - x - 3 * y);  // blue
    }
}

TEST(TiffByteImage, RoundTripIsExact) {
  // These widths give rows of 6 and 15 pixel bytes. Neither is a multiple of four, so confusing
  // the pixel bytes of a row with a padded length would shift the later rows.
  for (int w : {2, 5}) {
    ByteImage image;
    FillNumbered(&image, w, 3);
    const std::string path = TempPath("byte-" + std::to_string(w) + ".tif");
    ASSERT_EQ(image.WriteTIFF(path.c_str()), 1);
    ByteImage back;
    ASSERT_EQ(back.ReadTIFF(path.c_str()), 1);
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(PictureRgb(back, x, y), PictureRgb(image, x, y)) << x << "," << y;
  }
  // An image that was never allocated has no pixels to write, and the writer must say so by
  // returning 0.
  ByteImage empty;
  EXPECT_EQ(empty.WriteTIFF(TempPath("byte-empty.tif").c_str()), 0);
}

TEST(TiffByteImage, SixteenBitGreyKeepsTheHighByte) {
  // The pair 255 and 256 tells cutting off the low byte from rounding: 255 must give 0 although it
  // is nearly one full 8-bit step, and 256 must give 1. Likewise 300 >> 8 is 1 and 32768 >> 8 is
  // 128.
  const std::vector<uint16_t> values = {0, 255, 256, 300, 32768, 65535};
  TiffLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.bits = 16;
  const std::string path = TempPath("grey16-byte.tif");
  ASSERT_TRUE(WriteTiffFixture(path, layout, SampleBytes(values)));
  ByteImage image;
  ASSERT_EQ(image.ReadTIFF(path.c_str()), 1);
  const int expected[] = {0, 0, 1, 1, 128, 255};
  for (int i = 0; i < 6; ++i) {
    const std::vector<int> rgb = PictureRgb(image, i % 3, i / 3);
    // A grey sample has to appear in all three channels, so the expected pixel is one value
    // repeated three times.
    EXPECT_EQ(rgb, std::vector<int>(3, expected[i])) << values[size_t(i)];
  }
}

TEST(TiffByteImage, ColourFilesTakeTheirFirstThreeSamples) {
  struct Case {
    const char* name;
    uint16_t samples, bits, photometric;
    std::vector<uint8_t> data;
    std::vector<int> first, second;  // picture pixels (0, 0) and (1, 0)
  };
  // Two pixels whose low bytes differ strongly from their high ones. 0x00FF must become 0x00 and
  // 0x7FFF must become 0x7F, so taking the wrong byte or rounding up fails.
  const std::vector<uint16_t> rgb16 = {0x1234, 0xABCD, 0x00FF, 0xFF00, 0x8001, 0x7FFF};
  const Case cases[] = {
      {"RGBA skips alpha", 4, 8, PHOTOMETRIC_RGB, {10, 20, 30, 99, 200, 150, 100, 7}, {10, 20, 30}, {200, 150, 100}},
      {"16-bit RGB", 3, 16, PHOTOMETRIC_RGB, SampleBytes(rgb16), {0x12, 0xAB, 0x00}, {0xFF, 0x80, 0x7F}},
      {"palette indexes show as grey", 1, 8, PHOTOMETRIC_PALETTE, {3, 250}, {3, 3, 3}, {250, 250, 250}},
  };
  for (const Case& c : cases) {
    TiffLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.samples = c.samples;
    layout.bits = c.bits;
    layout.photometric = c.photometric;
    const std::string path = TempPath(std::string("byte-") + c.name + ".tif");
    if (c.photometric == PHOTOMETRIC_PALETTE) {
      // libtiff wants a colour map with a palette; the reader does not look at it.
      TIFF* tif = TIFFOpen(path.c_str(), "w");
      ASSERT_NE(tif, nullptr);
      // With this map a real palette lookup would turn both pixels black. The expected greys 3 and
      // 250 can therefore come from nothing but the indexes themselves.
      std::vector<uint16_t> map(256, 0);
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
      // TIFFWriteScanline takes a pointer to non-const data, while c is const, so the row is
      // copied first.
      std::vector<uint8_t> row = c.data;
      ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
      // Closing writes the directory to the file; the read below could not open it before that.
      TIFFClose(tif);
    } else {
      ASSERT_TRUE(WriteTiffFixture(path, layout, c.data)) << c.name;
    }
    ByteImage image;
    ASSERT_EQ(image.ReadTIFF(path.c_str()), 1) << c.name;
    EXPECT_EQ(PictureRgb(image, 0, 0), c.first) << c.name;
    EXPECT_EQ(PictureRgb(image, 1, 0), c.second) << c.name;
  }
}

TEST(TiffByteImage, RefusesFilesItWouldMisread) {
  struct Case {
    const char* name;
    uint16_t samples, bits, format, planar;
    // Must equal what libtiff computes for the default 2 x 2 size, or WriteTiffFixture fails. Two
    // 1-bit pixels fill one byte per row, giving 2 bytes, while three separate 8-bit planes need 2
    // x 2 x 3 = 12.
    size_t bytes;
  } cases[] = {
      {"32-bit float", 3, 32, SAMPLEFORMAT_IEEEFP, PLANARCONFIG_CONTIG, 48},
      {"1 bit", 1, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, 2},
      {"grey and alpha", 2, 8, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, 8},
      {"separate planes", 3, 8, SAMPLEFORMAT_UINT, PLANARCONFIG_SEPARATE, 12},
      {"16-bit half floats", 3, 16, SAMPLEFORMAT_IEEEFP, PLANARCONFIG_CONTIG, 24},
  };
  for (const Case& c : cases) {
    TiffLayout layout;
    layout.samples = c.samples;
    layout.bits = c.bits;
    layout.format = c.format;
    layout.planar = c.planar;
    layout.photometric = c.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    const std::string path = TempPath(std::string("byte-refused-") + c.name + ".tif");
    ASSERT_TRUE(WriteTiffFixture(path, layout, std::vector<uint8_t>(c.bytes, 0x40))) << c.name;
    ByteImage image;
    EXPECT_EQ(image.ReadTIFF(path.c_str()), 0) << c.name;
    // Besides the return value, a refusal must leave no half-sized picture that a caller could
    // mistake for a result.
    EXPECT_TRUE(image.IsEmpty()) << c.name;
  }
}

TEST(TiffByteImage, DamagedStripsAndTruncatedFilesFailCleanly) {
  ByteImage image;
  FillNumbered(&image, 6, 4);
  const std::string source = TempPath("byte-source.tif");
  ASSERT_EQ(image.WriteTIFF(source.c_str()), 1);
  std::vector<uint8_t> good;
  ASSERT_TRUE(testsupport::ReadFileBytes(source, &good));
  const size_t pixels = 6 * 4 * 3;
  // Of these lengths, 5 ends inside the 8-byte TIFF header, 72 equals the pixel bytes but is too
  // short to hold the header as well, and 102 reaches 22 bytes beyond header and pixels together.
  for (size_t keep : {size_t(5), pixels, pixels + 30}) {
    const std::string path = TempPath("byte-cut-" + std::to_string(keep) + ".tif");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + long(keep))));
    // Created inside the loop so that messages from one cut cannot satisfy the check for the next.
    MessageCapture capture;
    ByteImage back;
    EXPECT_EQ(back.ReadTIFF(path.c_str()), 0) << keep;
    EXPECT_FALSE(capture.messages().empty()) << keep;
  }
}

TEST(TiffByteImage, FailedScanlineEndsTheReadAndKeepsTheRowsBefore) {
  // A ZIP strip per row: damaging the third strip leaves two good rows.
  const int w = 40, h = 4;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  // The values run from 1 to 251 and are never 0, so a row that was decoded cannot be confused
  // with a black, unread one.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(1 + i % 251);
  const std::string path = TempPath("byte-strips.tif");
  {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // One row per strip makes strip numbers equal to row numbers, so damaging strip 2 below hits
    // exactly the third row.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(TIFFWriteScanline(tif, &rgb[size_t(y) * w * 3], uint32_t(y), 0), 1);
    // The file must be complete on disk here, because DamageTiffStrip reads it back and looks up
    // the strip's offset.
    TIFFClose(tif);
  }
  ASSERT_TRUE(DamageTiffStrip(path, 2));

  MessageCapture capture;
  // Read into an image of that size already holding other pixels, so that the
  // black rows are the reader's doing.
  ByteImage image;
  image.Allocate(w, h);
  for (int y = 0; y < h; ++y) std::memset(image.rows[y], 0xA5, size_t(w) * 3);
  // A read that breaks off after the picture was sized still counts as success. Row 3 has an
  // intact strip, yet it stays black too, because reading ends at the first failure.
  ASSERT_EQ(image.ReadTIFF(path.c_str()), 1);
  ASSERT_EQ(image.width, w);
  ASSERT_EQ(image.height, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      const std::vector<int> want =
          y < 2 ? std::vector<int>{p[0], p[1], p[2]} : std::vector<int>(3, 0);
      ASSERT_EQ(PictureRgb(image, x, y), want)
          << x << "," << y << (y < 2 ? "" : ": unread rows are black");
    }
  // Fatal on purpose: the next line takes the first message, which must exist.
  ASSERT_FALSE(capture.messages().empty());
  EXPECT_NE(capture.messages()[0].caption.find(" Error"), std::string::npos) << capture.dump();
}

// --- files from and for other programs ---

TEST(TiffByteInterop, WrittenFileShowsItsTagsAndOpensInImageMagick) {
  REQUIRE_TOOL("tiffdump");
  REQUIRE_TOOL("tiffinfo");
  REQUIRE_TOOL("convert-im6.q16");
  ByteImage image;
  FillNumbered(&image, 2, 2);
  const std::string path = TempPath("byte-written.tif");
  ASSERT_EQ(image.WriteTIFF(path.c_str()), 1);
  std::string dump;
  ASSERT_EQ(RunCommand("tiffdump " + ShellQuote(path), &dump), 0);
  // tiffdump prints a tag's count and then its values in angle brackets. The 12 strip bytes are 2
  // x 2 pixels of 3 bytes, which shows that the rows go into the file without padding.
  const std::pair<const char*, const char*> tags[] = {
      {"ImageWidth", "1<2>"},     {"ImageLength", "1<2>"},     {"RowsPerStrip", "1<2>"},
      {"SamplesPerPixel", "1<3>"}, {"SampleFormat", "3<1 1 1>"}, {"Compression", "1<1>"},
      {"BitsPerSample", "3<8 8 8>"}, {"PlanarConfig", "1<1>"},   {"Photometric", "1<2>"},
      {"StripByteCounts", "1<12>"}};
  for (const auto& tag : tags) EXPECT_EQ(DumpedTag(dump, tag.first), tag.second) << tag.first;
  std::string info;
  // The -D option makes tiffinfo decode the image data as well, so errors in the strip would show
  // and not just errors in the tags.
  ASSERT_EQ(RunCommand("tiffinfo -D " + ShellQuote(path), &info), 0) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  ToolPicture decoded;
  ASSERT_TRUE(ToolDecode(path, 8, &decoded));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const std::vector<int> rgb = PictureRgb(image, x, y);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(int(decoded.at(x, y, c)), rgb[size_t(c)]) << x << "," << y;
    }
}

TEST(TiffByteInterop, SixteenBitAndTiledFilesFromTheTools) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("tiffcp");
  std::vector<unsigned> samples;
  // The samples step by 997 and wrap at 65536, which varies both bytes. Sample 0 is 300 and must
  // read as 1; sample 66 wraps to 566 and must read as 2.
  for (int i = 0; i < 20 * 20 * 3; ++i) samples.push_back(unsigned((i * 997 + 300) % 65536));
  const std::string source = TempPath("byte-im16.ppm"), path = TempPath("byte-im16.tif");
  ASSERT_TRUE(WriteToolPpm(source, 20, 20, 65535, samples));
  ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(source) + " -depth 16 -compress zip " +
                       ShellQuote(path)), 0);
  ByteImage image;
  ASSERT_EQ(image.ReadTIFF(path.c_str()), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const std::vector<int> rgb = PictureRgb(image, x, y);
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(rgb[size_t(c)], int(samples[size_t((y * 20 + x) * 3 + c)] >> 8)) << x << "," << y;
    }

  const std::string tiled = TempPath("byte-tiled.tif");
  // Rewrites the same picture as 16 x 16 tiles. The strip version has just been read successfully,
  // so the refusal below is due to the tiling.
  ASSERT_EQ(RunCommand("tiffcp -t -w 16 -l 16 " + ShellQuote(path) + " " + ShellQuote(tiled)), 0);
  MessageCapture capture;
  ByteImage back;
  EXPECT_EQ(back.ReadTIFF(tiled.c_str()), 0);
  EXPECT_TRUE(back.IsEmpty());
  // One message for the whole file, rather than one for each of its 20 rows.
  EXPECT_EQ(capture.messages().size(), 1u) << capture.dump();
}

}  // namespace
