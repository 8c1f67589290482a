/*
 * Tests how FloatImage reads and writes TIFF files, together with the size checks it shares with
 * ByteImage and the handlers that carry libtiff's messages. Valid files must give exact or closely
 * bounded values through both forms of reading, one taking a gamma and the other three curves.
 * Damaged or overclaiming files are made by changing bytes of a good file or by building a header
 * around chosen data, and the tests then check the result, the image size and the first message.
 * The message callback and TiffErrorFlag are shared by the whole process, so captures are set up
 * before a read and a replaced callback is put back. The last group exchanges files with tiffcp,
 * tiffdump, tiffinfo and ImageMagick, and skips what is not installed.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

#include "tests/image/MessageCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/image/TiffFixtures.h"
#include "tests/image/ToolImages.h"
#include "image/ByteOrder.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/TiffHandlers.h"

using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

// Compares memory and not numbers: a NaN matches an identical NaN, and -0 differs from 0. Two
// empty images do not count as equal, so a read that produced nothing cannot pass.
bool SameBits(const FloatImage& a, const FloatImage& b) {
  return a.width == b.width && a.height == b.height && !a.IsEmpty() &&
         std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

// Distinct curves so that a channel read through the wrong one shows.
struct Curves {
  // Apart from zero, the three ranges do not overlap: red runs from 0 to 650.25, green from 1000
  // to 1765, and blue from 0 down to about -36.4. Entry 10 is 1, 1030 and about -1.43.
  float red[256], green[256], blue[256];
  Curves() {
    for (int i = 0; i < 256; ++i) {
      red[i] = float(i * i) / 100.0f;
      green[i] = 1000.0f + 3.0f * i;
      blue[i] = -float(i) / 7.0f;
    }
  }
};

TEST(TiffFloatWrite, RoundTripIsBitExact) {
  FloatImage image;
  image.SetSize(5, 3);
  // Values that a conversion or a text format would tend to lose: negative zero, a denormal,
  // infinity and NaN, beside ordinary ones.
  const float specials[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e30f, 1e-40f, 65504.0f, 3.14159f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  // The 45 floats are filled as one run across the channels. Every further ten are multiplied by
  // the next whole number, so float 12 is 1.0 x 2 and the repeats are not all alike.
  for (int i = 0; i < 15 * 3; ++i) (&image.Pixels()->r)[i] = specials[i % 10] * float(1 + i / 10);
  const std::string path = TempPath("exact.tif");
  ASSERT_EQ(image.WriteTIFF(path.c_str()), 1);
  FloatImage back;
  int bits = 0;
  // The gamma of 2.2 must have no effect, since float samples are taken as they are.
  ASSERT_EQ(back.ReadTIFF(path.c_str(), 2.2f, &bits), 1);
  EXPECT_EQ(bits, 32);
  EXPECT_TRUE(SameBits(image, back));
  // 32-bit floats pass the curve form unchanged too.
  Curves curves;
  FloatImage viaCurves;
  ASSERT_EQ(viaCurves.ReadTIFFWithCurves(path.c_str(), curves.red, curves.green, curves.blue), 1);
  EXPECT_TRUE(SameBits(image, viaCurves));
}

TEST(TiffFloatWrite, EmptyImageOrBadPathWritesNothing) {
  FloatImage empty;
  EXPECT_EQ(empty.WriteTIFF(TempPath("empty.tif").c_str()), 0);
  // The writer has to notice the empty image before it creates the file, otherwise a useless one
  // would be left behind.
  EXPECT_FALSE(testsupport::FileExists(TempPath("empty.tif")));
  FloatImage one;
  one.SetSize(1, 1);
  one.rows[0][0] = FloatPixel(1, 2, 3);
  // The parent folder does not exist, so the file cannot be created and the writer must report
  // that with 0.
  EXPECT_EQ(one.WriteTIFF(TempPath("no-such-folder/x.tif").c_str()), 0);
}

TEST(TiffFloatRead, SixteenBitValuesInBothForms) {
  // One grey row of the values where the curve form's interpolation changes.
  const std::vector<uint16_t> values = {0, 128, 384, 512, 768, 65280, 65407, 65408, 65535};
  TiffLayout layout;
  layout.width = uint32_t(values.size());
  layout.height = 1;
  layout.bits = 16;
  const std::string path = TempPath("grey16.tif");
  ASSERT_TRUE(WriteTiffFixture(path, layout, SampleBytes(values)));

  FloatImage image;
  int bits = 0;
  ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1);
  EXPECT_EQ(bits, 16);
  for (size_t i = 0; i < values.size(); ++i) {
    const FloatPixel& p = image.rows[0][i];
    EXPECT_EQ(p.r, float(values[i]) / 65536.0f) << "no gamma for 16 bits: " << values[i];
    EXPECT_EQ(p.g, p.r);
    EXPECT_EQ(p.b, p.r);
  }
  // Full white stays just under 1, because the divisor is 65536 and not 65535.
  EXPECT_FLOAT_EQ(image.rows[0][8].r, 0.9999847f);

  Curves c;
  // Reads into the image that still holds the previous result, so the second read must replace all
  // of it.
  ASSERT_EQ(image.ReadTIFFWithCurves(path.c_str(), c.red, c.green, c.blue), 1);
  const float* curves[3] = {c.red, c.green, c.blue};
  for (int ch = 0; ch < 3; ++ch) {
    const float* k = curves[ch];
    auto at = [&](int x) { return (&image.rows[0][x].r)[ch]; };
    // Value 0 sits at position -0.5, half a step before the first entry, so the line through
    // entries 0 and 1 is continued downwards. For the green curve that gives 1000 - 1.5 = 998.5.
    EXPECT_FLOAT_EQ(at(0), k[0] - 0.5f * (k[1] - k[0])) << "below 128 extrapolates";
    EXPECT_EQ(at(1), k[0]);
    EXPECT_EQ(at(2), k[1]) << "256 k + 128 lands on entry k";
    EXPECT_FLOAT_EQ(at(3), 0.5f * (k[1] + k[2]));
    EXPECT_FLOAT_EQ(at(4), 0.5f * (k[2] + k[3]));
    EXPECT_FLOAT_EQ(at(5), 0.5f * (k[254] + k[255]));
    // 65407 / 256 - 0.5 is 254 + 255/256, the last position before the final entry.
    EXPECT_FLOAT_EQ(at(6), k[254] + (255.0f / 256.0f) * (k[255] - k[254]));
    EXPECT_EQ(at(7), k[255]);
    // 65535 would lie at about 255.498, beyond the table. The upper end is held at the last entry,
    // unlike the lower end, which extrapolates.
    EXPECT_EQ(at(8), k[255]);
  }
}

TEST(TiffFloatRead, EightBitThroughGammaTableOrCurvesAndRgbaSkipsAlpha) {
  // Two RGBA pixels; the alpha byte must not shift the second pixel.
  const std::vector<uint8_t> rgba = {10, 20, 30, 99, 200, 150, 100, 7};
  TiffLayout layout;
  layout.width = 2;
  layout.height = 1;
  layout.samples = 4;
  layout.photometric = PHOTOMETRIC_RGB;
  const std::string path = TempPath("rgba8.tif");
  ASSERT_TRUE(WriteTiffFixture(path, layout, rgba));

  FloatImage image;
  int bits = 0;
  ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1);
  EXPECT_EQ(bits, 8);
  float table[256];
  BuildGammaTable(2.2f, table);
  for (int x = 0; x < 2; ++x) {
    // The second pixel starts at byte 4, so its red is 200. Had the alpha been counted as colour,
    // the 99 would appear here.
    EXPECT_EQ(image.rows[0][x].r, table[rgba[4 * x]]);
    EXPECT_EQ(image.rows[0][x].g, table[rgba[4 * x + 1]]);
    EXPECT_EQ(image.rows[0][x].b, table[rgba[4 * x + 2]]);
  }
  Curves c;
  ASSERT_EQ(image.ReadTIFFWithCurves(path.c_str(), c.red, c.green, c.blue), 1);
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(image.rows[0][x].r, c.red[rgba[4 * x]]);
    EXPECT_EQ(image.rows[0][x].g, c.green[rgba[4 * x + 1]]);
    EXPECT_EQ(image.rows[0][x].b, c.blue[rgba[4 * x + 2]]);
  }
}

// LogL stores luminance alone. The reader is expected to treat it as X = Y = Z and apply the same
// matrix as for LogLuv, which makes each channel the luminance times the sum of one matrix row.
TEST(TiffFloatRead, LogLPixelsGoThroughTheXyzToRgbMatrix) {
  const std::vector<float> luminance = {0.01f, 0.5f, 1.0f, 40.0f, 1234.5f, 1e-3f};
  TiffLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.photometric = PHOTOMETRIC_LOGL;
  layout.compression = COMPRESSION_SGILOG;
  // Tells the encoder that the rows are 32-bit floats. The fixture writer then leaves bit depth
  // and sample format to the codec and sets neither itself.
  layout.logDataFormat = SGILOGDATAFMT_FLOAT;
  const std::string path = TempPath("logl.tif");
  ASSERT_TRUE(WriteTiffFixture(path, layout, SampleBytes(luminance)));

  // The encoded Y as libtiff decodes it, independently of the reader.
  std::vector<float> decoded(6);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  // The data format is not stored in the file, so it has to be chosen again after opening and
  // before the first scanline; each row then fills three floats.
  ASSERT_EQ(TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT), 1);
  for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFReadScanline(tif, &decoded[3 * y], y, 0), 1);
  TIFFClose(tif);

  // Runs both forms of reading. Log-encoded pixels count as float data, so neither the gamma nor
  // the curves may change them, and the expected values are the same.
  for (int form = 0; form < 2; ++form) {
    FloatImage image;
    int bits = 0;
    Curves c;
    const int result = form == 0 ? image.ReadTIFF(path.c_str(), 2.2f, &bits)
                                 : image.ReadTIFFWithCurves(path.c_str(), c.red, c.green, c.blue);
    ASSERT_EQ(result, 1);
    if (form == 0) {
      EXPECT_EQ(bits, 32);
    }
    for (int i = 0; i < 6; ++i) {
      const FloatPixel& p = image.rows[i / 3][i % 3];
      const float y = decoded[size_t(i)];
      // First bounds the loss of the encoding itself to half a percent. The reader is then held to
      // the decoded value with a far smaller tolerance.
      EXPECT_NEAR(y, luminance[size_t(i)], 0.005 * luminance[size_t(i)]);
      // The factor is the sum of the red row of the matrix, 2.5656195 - 1.1669891 - 0.39851087.
      // The green and blue factors below are made in the same way.
      EXPECT_NEAR(p.r, 1.0001195f * y, 1e-6f * y) << "form " << form << " pixel " << i;
      EXPECT_NEAR(p.g, 0.99998689f * y, 1e-6f * y);
      EXPECT_NEAR(p.b, 0.99964692f * y, 1e-6f * y);
    }
  }
}

TEST(TiffFloatRead, LogLuvInBothSgiLogCodecsGoesThroughTheXyzToRgbMatrix) {
  // Rows are the red, green and blue outputs, and columns are the X, Y and Z inputs.
  const float m[3][3] = {{2.5656195f, -1.1669891f, -0.39851087f},
                         {-1.0220947f, 1.9782606f, 0.043820981f},
                         {0.074697994f, -0.25185061f, 1.1767995f}};
  // X, Y, Z within the 24-bit codec's range.
  const std::vector<float> xyz = {0.3f, 0.35f, 0.4f, 2.0f, 1.8f, 1.2f, 0.05f, 0.04f, 0.06f,
                                  9.0f, 10.0f, 11.0f, 0.6f, 0.5f, 0.2f, 0.1f, 0.12f, 0.3f};
  for (uint16_t compression : {uint16_t(COMPRESSION_SGILOG), uint16_t(COMPRESSION_SGILOG24)}) {
    TiffLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.samples = 3;
    layout.photometric = PHOTOMETRIC_LOGLUV;
    layout.compression = compression;
    layout.logDataFormat = SGILOGDATAFMT_FLOAT;
    const std::string path = TempPath("logluv-" + std::to_string(compression) + ".tif");
    ASSERT_TRUE(WriteTiffFixture(path, layout, SampleBytes(xyz))) << compression;

    // The encoded X, Y, Z as libtiff decodes them, independently of the reader.
    std::vector<float> decoded(18);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    ASSERT_EQ(TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT), 1);
    // A row is 3 pixels of 3 floats, so the second one starts at float 9.
    for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFReadScanline(tif, &decoded[9 * y], y, 0), 1);
    TIFFClose(tif);

    FloatImage image;
    int bits = 0;
    ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1) << compression;
    EXPECT_EQ(bits, 32);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    for (int i = 0; i < 6; ++i) {
      const float* in = &decoded[size_t(3 * i)];
      // The looser 2 percent covers the coarser 24-bit codec and looks at Y alone. Colour is
      // checked through the matrix, from the decoded values.
      EXPECT_NEAR(in[1], xyz[size_t(3 * i + 1)], 0.02f * xyz[size_t(3 * i + 1)]) << compression;
      for (int c = 0; c < 3; ++c) {
        const float expected = m[c][0] * in[0] + m[c][1] * in[1] + m[c][2] * in[2];
        // The tolerance grows with Y, so dark pixels such as the one with Y = 0.04 are held as
        // strictly as bright ones.
        EXPECT_NEAR((&image.Pixels()[i].r)[c], expected, 1e-5f * in[1])
            << "codec " << compression << " pixel " << i << " channel " << c;
      }
    }
  }
}

TEST(TiffFloatRead, RefusesLayoutsItWouldMisread) {
  struct Case {
    const char* name;
    TiffLayout layout;
    // The exact data size of a 2 x 2 picture in this layout, which WriteTiffFixture insists on.
    // Two 4-bit samples share a byte, giving 2 bytes in total; one 64-bit sample per pixel gives
    // 32.
    size_t bytes;
  };
  // Leaves the size at the default 2 x 2. The last argument is libtiff's compression code, and the
  // 1 passed in the table means none.
  auto make = [](uint16_t samples, uint16_t bits, uint16_t format, uint16_t photometric,
                 uint16_t planar, uint16_t compression) {
    TiffLayout l;
    l.samples = samples;
    l.bits = bits;
    l.format = format;
    l.photometric = photometric;
    l.planar = planar;
    l.compression = compression;
    return l;
  };
  const Case cases[] = {
      {"1 bit", make(1, 1, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 1), 2},
      {"4 bits", make(1, 4, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 1), 2},
      {"grey and alpha", make(2, 8, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 1), 8},
      {"separate planes", make(3, 8, SAMPLEFORMAT_UINT, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 1), 12},
      {"32-bit integers", make(1, 32, SAMPLEFORMAT_UINT, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 1), 16},
      {"16-bit half floats", make(3, 16, SAMPLEFORMAT_IEEEFP, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 1), 24},
      {"signed 16 bits", make(1, 16, SAMPLEFORMAT_INT, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 1), 8},
      {"64-bit floats", make(1, 64, SAMPLEFORMAT_IEEEFP, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 1), 32},
      {"LogLuv without SGILOG", make(3, 16, SAMPLEFORMAT_INT, PHOTOMETRIC_LOGLUV, PLANARCONFIG_CONTIG, 1), 24},
      {"LogL without SGILOG", make(1, 16, SAMPLEFORMAT_INT, PHOTOMETRIC_LOGL, PLANARCONFIG_CONTIG, 1), 8},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath(std::string("refused-") + c.name + ".tif");
    ASSERT_TRUE(WriteTiffFixture(path, c.layout, std::vector<uint8_t>(c.bytes, 0x40))) << c.name;
    FloatImage image;
    int bits = -1;
    EXPECT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 0) << c.name;
    // Checked before the second read, as both forms use the same image object.
    EXPECT_TRUE(image.IsEmpty()) << c.name;
    Curves k;
    EXPECT_EQ(image.ReadTIFFWithCurves(path.c_str(), k.red, k.green, k.blue), 0) << c.name;
  }
}

TEST(TiffFloatRead, FailedScanlineEndsTheReadAndKeepsTheRowsBefore) {
  // A ZIP strip per row: damaging the third strip leaves two good rows.
  FloatImage image;
  image.SetSize(64, 4);
  // Red and blue change with the position, so a row stored in the wrong place would not match.
  for (int i = 0; i < 64 * 4; ++i) image.Pixels()[i] = FloatPixel(float(i), 0.5f, -float(i));
  const std::string path = TempPath("strips.tif");
  {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    // A row of the image is handed to libtiff directly. This relies on a FloatPixel being three
    // packed floats and on rows[0] being the top line, unlike in ByteImage.
    for (uint32_t y = 0; y < 4; ++y) ASSERT_EQ(TIFFWriteScanline(tif, image.rows[y], y, 0), 1);
    TIFFClose(tif);
  }
  ASSERT_TRUE(DamageTiffStrip(path, 2));

  MessageCapture capture;
  // Read into an image of that size already holding other pixels, so that the
  // black rows are the reader's doing.
  FloatImage back;
  back.SetSize(64, 4);
  for (int i = 0; i < 64 * 4; ++i) back.Pixels()[i] = FloatPixel(7, 7, 7);
  ASSERT_EQ(back.ReadTIFF(path.c_str(), 2.2f, nullptr), 1);
  ASSERT_EQ(back.width, 64);
  ASSERT_EQ(back.height, 4);
  // Compares the first two rows in one go, which works because the rows follow each other in
  // memory.
  EXPECT_EQ(std::memcmp(back.Pixels(), image.Pixels(), 2 * 64 * sizeof(FloatPixel)), 0);
  // Row 3 is included although its own strip is intact: the read stops at the failure in row 2 and
  // does not resume.
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(back.rows[y][x].r, 0.0f) << "unread rows are black";
      ASSERT_EQ(back.rows[y][x].g, 0.0f);
      ASSERT_EQ(back.rows[y][x].b, 0.0f);
    }
  ASSERT_FALSE(capture.messages().empty());
  EXPECT_NE(capture.messages()[0].caption.find(" Error"), std::string::npos) << capture.dump();
  // The flag is still set after the read has returned, although the read itself reported success.
  EXPECT_EQ(TiffErrorFlag, 1);
}

TEST(TiffFloatRead, TruncatedAndDamagedFilesFailCleanly) {
  FloatImage image;
  image.SetSize(16, 8);
  for (int i = 0; i < 16 * 8; ++i) image.Pixels()[i] = FloatPixel(1, 2, 3);
  const std::string source = TempPath("source.tif");
  ASSERT_EQ(image.WriteTIFF(source.c_str()), 1);
  std::vector<uint8_t> good;
  ASSERT_TRUE(ReadFileBytes(source, &good));
  // The writer puts the pixels first and the directory after them.
  const size_t pixels = 16 * 8 * 12;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Six bytes are less than the TIFF header, so not even the directory's offset is complete.
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
  cases.push_back({"no directory", std::vector<uint8_t>(good.begin(), good.begin() + pixels)});
  cases.push_back({"half a directory", std::vector<uint8_t>(good.begin(), good.begin() + pixels + 40)});
  Case badOffset{"directory offset past the end", good};
  // Bytes 4 to 7 hold the directory's offset, lowest byte first. A top byte of 0x7F puts it above
  // two billion, far outside this small file.
  badOffset.bytes[4] = 0xF0;
  badOffset.bytes[7] = 0x7F;
  cases.push_back(badOffset);
  Case noise{"directory overwritten", good};
  // Starts after header and pixels, so the header still leads to where the directory was, but what
  // lies there is noise.
  for (size_t i = pixels + 8; i < noise.bytes.size(); ++i) noise.bytes[i] = uint8_t(i * 131);
  cases.push_back(noise);
  for (const Case& c : cases) {
    const std::string path = TempPath(std::string("damaged-") + c.name + ".tif");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    MessageCapture capture;
    FloatImage back;
    EXPECT_EQ(back.ReadTIFF(path.c_str(), 2.2f, nullptr), 0) << c.name;
    EXPECT_TRUE(back.IsEmpty()) << c.name;
    EXPECT_FALSE(capture.messages().empty()) << c.name << ": libtiff said nothing";
  }
}

TEST(TiffFloatRead, SizeThatTheFileCannotHoldIsRefused) {
  // A real 4 × 4 ZIP file whose header then claims 8000 × 8000 pixels: a size any
  // other check lets through, but not from a file of a few hundred bytes.
  TiffLayout layout;
  layout.width = 4;
  layout.height = 4;
  layout.compression = COMPRESSION_ADOBE_DEFLATE;
  const std::string path = TempPath("claims-huge.tif");
  ASSERT_TRUE(WriteTiffFixture(path, layout, std::vector<uint8_t>(16, 9)));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  ASSERT_EQ(bytes[0], 'I') << "written in the host's little-endian order";
  // A classic TIFF keeps the offset of its first directory in bytes 4 to 7. The directory opens
  // with a 2-byte entry count, followed by entries of 12 bytes: tag, type, count and value.
  const uint32_t dir = GetLE32(&bytes[4]);
  const unsigned entries = GetLE16(&bytes[dir]);
  int patched = 0;
  for (unsigned e = 0; e < entries; ++e) {
    uint8_t* entry = &bytes[dir + 2 + 12 * e];
    const unsigned tag = GetLE16(entry);
    // Rows per strip is raised along with the height to keep the file at one strip. At 4 rows per
    // strip, 8000 rows would call for 2000 strips and the file would fail for another reason.
    if (tag != 256 && tag != 257 && tag != 278) continue;  // width, height, rows per strip
    // The writer may have stored the number as a 16-bit type. Setting the type as well lets all
    // four value bytes count.
    PutLE16(entry + 2, 4);  // LONG
    PutLE32(entry + 8, 8000);
    ++patched;
  }
  ASSERT_EQ(patched, 3);
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  MessageCapture capture;
  FloatImage image;
  EXPECT_EQ(image.ReadTIFF(path.c_str(), 2.2f, nullptr), 0);
  EXPECT_TRUE(image.IsEmpty());
  // Refused from the header alone with the reason: no scanline was tried, so
  // libtiff had nothing to report.
  ASSERT_EQ(capture.messages().size(), 1u) << capture.dump();
  EXPECT_EQ(capture.messages()[0].caption, "TIFF Error");
  const std::string& reason = capture.messages()[0].text;
  // The text is matched in two pieces, because the strip's size between them depends on how well
  // the compressor did.
  EXPECT_NE(reason.find("strip 0 holds "), std::string::npos) << reason;
  EXPECT_NE(reason.find(" bytes, too few for its 8000 rows of 8000 bytes"), std::string::npos) << reason;
}

// Both readers refuse the file with caption and a text holding reason as their
// first message, leaving the 2 × 2 images they were handed unsized.
void ExpectRefusedBeforeSizing(const std::string& path, const char* caption, const char* reason,
                               const char* name) {
  // The first pass uses the float reader and the second the byte reader. Each gets its own
  // capture, so the first message examined belongs to that reader.
  for (int reader = 0; reader < 2; ++reader) {
    MessageCapture capture;
    FloatImage image;
    image.SetSize(2, 2);
    ByteImage picture;
    picture.Allocate(2, 2);
    const int result = reader == 0 ? image.ReadTIFF(path.c_str(), 2.2f, nullptr) : picture.ReadTIFF(path.c_str());
    EXPECT_EQ(result, 0) << name;
    // The images start at 2 x 2, a size that none of the callers' files claims in both directions,
    // so an early resize would be noticed.
    EXPECT_EQ(reader == 0 ? image.width : picture.width, 2) << name << ": the image was never resized";
    EXPECT_EQ(reader == 0 ? image.height : picture.height, 2) << name;
    ASSERT_FALSE(capture.messages().empty()) << name;
    EXPECT_EQ(capture.messages()[0].caption, caption) << name << capture.dump();
    EXPECT_NE(capture.messages()[0].text.find(reason), std::string::npos) << name << capture.dump();
  }
}

// The first Deflate case asks for 20000 x 20480 = 409,600,000 bytes out of 102,400, a ratio of
// 4000, while Deflate cannot exceed about 1032.
TEST(TiffRead, HostileClaimsAreRefusedBeforeThePicturesAreSized) {
  // One strip of fill whose header claims gigabytes. Deflate cannot make the
  // claimed rows from so few bytes: refused from the header with the reason.
  // ZSTD and LZMA could, so their first scanline decides, before any pixel
  // memory is asked for.
  struct Case {
    const char* name;
    uint32_t width, height;
    uint16_t compression;
    uint32_t bytes;
    const char* caption;  // of the first message
    const char* reason;   // part of its text
    // Placed last with defaults so that the grey cases can leave them out; the SGILOG case
    // overrides both.
    uint16_t samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
  };
  const Case cases[] = {
      {"Deflate, 100 KB for 20000 x 20480", 20000, 20480, COMPRESSION_ADOBE_DEFLATE, 102400, "TIFF Error",
       "strip 0 holds 102400 bytes, too few for its 20480 rows of 20000 bytes"},
      {"Deflate, 350 KB for 17.1 GB of floats", 37800, 37700, COMPRESSION_DEFLATE, 358400, "TIFF Error",
       "strip 0 holds 358400 bytes, too few for its 37700 rows of 37800 bytes"},
      {"ZSTD, 100 KB of noise", 20000, 20480, COMPRESSION_ZSTD, 102400, "ZSTDDecode Error", ""},
      {"LZMA, 100 KB of noise", 20000, 20480, COMPRESSION_LZMA, 102400, "LZMADecode Error", ""},
      // Found by fuzzing: LogL scanlines of 62977 samples a pixel, 8 GB as floats.
      {"SGILOG, 200 bytes for scanlines of gigabytes", 32772, 2, COMPRESSION_SGILOG, 200, "TIFF Error",
       "strip 0 holds 200 bytes, too few for its 2 rows of ", 62977, PHOTOMETRIC_LOGL},
  };
  for (const Case& c : cases) {
    // A codec that libtiff was built without could not give the expected message, so its case is
    // passed over.
    if (!TIFFIsCODECConfigured(c.compression)) continue;
    const std::string path = TempPath(std::string("hostile-") + c.name + ".tif");
    ASSERT_TRUE(WriteFileBytes(path, ClaimingTiff(c.width, c.height, c.compression, std::vector<uint8_t>(c.bytes, 0x55),
                                                  c.samples, c.photometric)));
    ExpectRefusedBeforeSizing(path, c.caption, c.reason, c.name);
  }
}

// Resident memory of this process in bytes.
uint64_t ResidentBytes() {
  std::vector<uint8_t> statm;
  if (!ReadFileBytes("/proc/self/statm", &statm)) return 0;
  const std::string text(statm.begin(), statm.end());
  return std::stoull(text.substr(text.find(' ') + 1)) * uint64_t(sysconf(_SC_PAGESIZE));
}

TEST(TiffRead, ShortDataCostsOnlyTheRowsItHolds) {
  // A real ZSTD strip of 100 rows, then noise, in a file that claims 20000 rows:
  // enough bytes for the codec's bound and a first scanline that decodes. Both
  // readers keep the 100 rows and give black for the rest without touching the
  // memory of the rows the file never held.
  const uint32_t width = 2000, held = 100, claimed = 20000;
  TiffLayout layout;
  layout.width = width;
  layout.height = held;
  layout.compression = COMPRESSION_ZSTD;
  std::vector<uint8_t> rows(size_t(width) * held);
  // Values from 1 to 200, so a row that was held can be told from a black one.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(1 + i % 200);
  const std::string source = TempPath("zstd-rows.tif");
  ASSERT_TRUE(WriteTiffFixture(source, layout, rows));
  std::vector<uint8_t> strip;
  {
    TIFF* tif = TIFFOpen(source.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    strip.resize(size_t(TIFFGetStrileByteCount(tif, 0)));
    // Fetches the strip still compressed, because it is to be placed unchanged into a file with a
    // different header.
    ASSERT_EQ(TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size())), tmsize_t(strip.size()));
    TIFFClose(tif);
  }
  // 2000 x 20000 is 40,000,000 bytes. Dividing by the codec's largest expansion gives the least
  // data the size check accepts, and the extra 64 bytes cover the rounding down.
  strip.resize(size_t(width) * claimed / TiffMaxExpansion(COMPRESSION_ZSTD) + 64, 0x55);
  const std::string path = TempPath("zstd-rows-then-noise.tif");
  ASSERT_TRUE(WriteFileBytes(path, ClaimingTiff(width, claimed, COMPRESSION_ZSTD, strip)));

  MessageCapture capture;
  FloatImage image;
  const uint64_t before = ResidentBytes();
  ASSERT_EQ(image.ReadTIFF(path.c_str(), 1.0f, nullptr), 1) << capture.dump();
  const uint64_t grown = ResidentBytes() - before;
  ASSERT_EQ(image.height, int(claimed));
  // The whole picture would take 480,000,000 bytes, but the 100 real rows need just 2,400,000.
  // Staying under 64 MiB shows that the black rows were not written one by one.
  EXPECT_LT(grown, uint64_t(64) << 20) << "of " << image.PixelCount() * 12 << " bytes of pixels";
  ByteImage picture;
  ASSERT_EQ(picture.ReadTIFF(path.c_str()), 1);
  float table[256];
  BuildGammaTable(1.0f, table);
  // Visits each row up to 102, which covers the change from real to black rows, and then every
  // 97th to keep the test quick.
  for (uint32_t y = 0; y < claimed; y += (y < held + 2 ? 1 : 97)) {
    for (uint32_t x = 0; x < width; x += 7) {
      const int want = y < held ? rows[size_t(y) * width + x] : 0;
      ASSERT_EQ(image.rows[y][x].g, y < held ? table[want] : 0.0f) << x << "," << y;
      // Offset 1 within a pixel is green, and the byte image is indexed from the bottom.
      ASSERT_EQ(picture.rows[claimed - 1 - y][3 * x + 1], want) << x << "," << y;
    }
  }
  ASSERT_FALSE(capture.messages().empty());
  EXPECT_EQ(capture.messages()[0].caption, "ZSTDDecode Error") << capture.dump();
}

TEST(TiffRead, StripsWithoutDataAreRefusedWithTheReason) {
  // Four one-row Deflate strips, one of them emptied or moved past the end: the
  // file is refused before any pixel memory is asked for.
  TiffLayout layout;
  layout.width = 16;
  layout.height = 4;
  // One row per strip gives four strips, so a single entry of the offset or byte count array can
  // be spoiled while the others stay valid.
  layout.rowsPerStrip = 1;
  layout.compression = COMPRESSION_ADOBE_DEFLATE;
  const std::string source = TempPath("four-strips.tif");
  ASSERT_TRUE(WriteTiffFixture(source, layout, std::vector<uint8_t>(64, 77)));
  std::vector<uint8_t> good;
  ASSERT_TRUE(ReadFileBytes(source, &good));
  struct Case {
    const char* name;
    uint16_t tag;
    uint32_t strip, value;
    const char* reason;
  };
  const Case cases[] = {
      {"no bytes", TIFFTAG_STRIPBYTECOUNTS, 2, 0, "strip 2 holds no data"},
      {"past the end", TIFFTAG_STRIPOFFSETS, 3, 0x7FFFFFF0, "strip 3 starts past the end of the file"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so the reason reported can stem from just the one entry
    // changed here.
    std::vector<uint8_t> bytes = good;
    ASSERT_TRUE(SetStripEntry(&bytes, c.tag, c.strip, c.value)) << c.name;
    const std::string path = TempPath(std::string("strip-") + c.name + ".tif");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    ExpectRefusedBeforeSizing(path, "TIFF Error", c.reason, c.name);
  }
  // Shows that the unchanged file is readable, so the refusals above come from the patched
  // entries.
  FloatImage whole;
  EXPECT_EQ(whole.ReadTIFF(source.c_str(), 2.2f, nullptr), 1) << "the file as written reads";
}

TEST(TiffFloatRead, UncompressedFileMustHoldEveryRow) {
  // Uncompressed rows take their full size in the file, so a 64 KB header may not
  // ask for gigabytes as a compressed one of that size may. A real 4 × 4 grey
  // file whose header then claims 1000 rows: far less than 4096 times its size,
  // yet more than it holds.
  TiffLayout layout;
  layout.width = 4;
  layout.height = 4;
  const std::string path = TempPath("uncompressed-claims-more.tif");
  ASSERT_TRUE(WriteTiffFixture(path, layout, std::vector<uint8_t>(16, 9)));
  // Both readers accept the file before the patch, which ties the later refusal to the changed
  // header.
  FloatImage whole;
  ByteImage wholeBytes;
  EXPECT_EQ(whole.ReadTIFF(path.c_str(), 1.0f, nullptr), 1) << "a file that holds its rows still reads";
  EXPECT_EQ(wholeBytes.ReadTIFF(path.c_str()), 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  ASSERT_EQ(bytes[0], 'I') << "written in the host's little-endian order";
  const uint32_t dir = GetLE32(&bytes[4]);
  int patched = 0;
  for (unsigned e = 0, entries = GetLE16(&bytes[dir]); e < entries; ++e) {
    uint8_t* entry = &bytes[dir + 2 + 12 * e];
    const unsigned tag = GetLE16(entry);
    // The width stays at 4, so the header now asks for 1000 x 4 = 4000 bytes in one strip.
    if (tag != 257 && tag != 278) continue;  // height, rows per strip
    PutLE16(entry + 2, 4);  // LONG
    PutLE32(entry + 8, 1000);
    ++patched;
  }
  ASSERT_EQ(patched, 2);
  // A file shorter than 4000 bytes cannot hold those rows uncompressed, whatever else is in it.
  ASSERT_LT(bytes.size(), 4000u);
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  MessageCapture capture;
  // Refused from the header: the images are never resized.
  FloatImage image;
  image.SetSize(2, 2);
  // The image already has a size of its own, and the lines below check that the refusal left it
  // alone.
  EXPECT_EQ(image.ReadTIFF(path.c_str(), 1.0f, nullptr), 0);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  ByteImage byteImage;
  byteImage.Allocate(2, 2);
  EXPECT_EQ(byteImage.ReadTIFF(path.c_str()), 0);
  EXPECT_EQ(byteImage.width, 2);
  EXPECT_EQ(byteImage.height, 2);
}

TEST(TiffHandlers, MessagesArriveThroughTheCallbackWithTheirCaptions) {
  MessageCapture capture;
  // The first libtiff call of this process: the handlers must already be ours.
  FloatImage image;
  EXPECT_EQ(image.ReadTIFF(TempPath("no-such-file.tif").c_str(), 2.2f, nullptr), 0);
  ASSERT_EQ(capture.messages().size(), 1u) << capture.dump();
  EXPECT_EQ(capture.messages()[0].caption, "TIFFOpen Error");
  EXPECT_NE(capture.messages()[0].text.find("no-such-file.tif"), std::string::npos);

  capture.clear();
  // The failed open above was an error too, so the flag is cleared to let the next checks see what
  // each handler does to it.
  TiffErrorFlag = 0;
  const std::string longText(5000, 'x');
  // The handlers take a va_list, which cannot be written out as an argument. This wrapper builds
  // one from ordinary arguments, as libtiff does when it reports something.
  auto error = [](const char* module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    TiffErrorHandler(module, format, args);
    va_end(args);
  };
  auto warning = [](const char* module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    TiffWarningHandler(module, format, args);
    va_end(args);
  };
  warning("TIFFReadDirectory", "unknown field with tag %d", 700);
  EXPECT_EQ(TiffErrorFlag, 0) << "a warning is no error";
  // With no module name the caption falls back to TIFFLIB. The 5000 characters are meant to exceed
  // the handler's limit for a text.
  error(nullptr, "%s", longText.c_str());
  EXPECT_EQ(TiffErrorFlag, 1);
  // Here the module name is the long part, so the caption has to be shortened while the short text
  // still arrives whole.
  error(longText.c_str(), "strip %u", 3u);
  ASSERT_EQ(capture.messages().size(), 3u);
  EXPECT_EQ(capture.messages()[0].caption, "TIFFReadDirectory Warning");
  EXPECT_EQ(capture.messages()[0].text, "unknown field with tag 700");
  EXPECT_EQ(capture.messages()[1].caption, "TIFFLIB Error");
  EXPECT_LT(capture.messages()[1].text.size(), longText.size()) << "texts are bounded";
  // A shortened text must be the beginning of the original, with nothing else mixed in. The limit
  // itself is left open.
  EXPECT_EQ(capture.messages()[1].text, longText.substr(0, capture.messages()[1].text.size()));
  EXPECT_LT(capture.messages()[2].caption.size(), longText.size());
  EXPECT_EQ(capture.messages()[2].text, "strip 3");
}

TEST(TiffHandlers, WithoutACallbackMessagesGoToStandardError) {
  // What the image library shows before the application installs its message box.
  const ImageMessageHandler before = SetImageMessageHandler(nullptr);
  testing::internal::CaptureStderr();
  FloatImage image;
  EXPECT_EQ(image.ReadTIFF(TempPath("absent.tif").c_str(), 2.2f, nullptr), 0);
  const std::string text = testing::internal::GetCapturedStderr();
  SetImageMessageHandler(before);
  // Searching backwards from position 0 can match just at the start, so this tests that the output
  // begins with the caption.
  EXPECT_EQ(text.rfind("TIFFOpen Error: ", 0), 0u) << text;
  EXPECT_NE(text.find("absent.tif"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

// --- files from and for other programs ---

TEST(TiffFloatInterop, WrittenFileShowsItsTagsInTiffdumpAndOpensInImageMagick) {
  REQUIRE_TOOL("tiffdump");
  REQUIRE_TOOL("tiffinfo");
  REQUIRE_TOOL("convert-im6.q16");
  FloatImage image;
  image.SetSize(6, 4);
  // All three channels stay between 0 and 1, the largest sum being (5 + 3) / 8 = 1. The tool's
  // 16-bit decoding can therefore show them without clipping.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      image.rows[y][x] = FloatPixel(float(x) / 5.0f, float(y) / 3.0f, float(x + y) / 8.0f);
  const std::string path = TempPath("written-float.tif");
  ASSERT_EQ(image.WriteTIFF(path.c_str()), 1);
  std::string dump;
  ASSERT_EQ(RunCommand("tiffdump " + ShellQuote(path), &dump), 0) << dump;
  EXPECT_EQ(DumpedTag(dump, "ImageWidth"), "1<6>");
  EXPECT_EQ(DumpedTag(dump, "ImageLength"), "1<4>");
  EXPECT_EQ(DumpedTag(dump, "RowsPerStrip"), "1<4>");
  EXPECT_EQ(DumpedTag(dump, "SamplesPerPixel"), "1<3>");
  EXPECT_EQ(DumpedTag(dump, "SampleFormat"), "3<3 3 3>");
  EXPECT_EQ(DumpedTag(dump, "Compression"), "1<1>");
  EXPECT_EQ(DumpedTag(dump, "BitsPerSample"), "3<32 32 32>");
  EXPECT_EQ(DumpedTag(dump, "PlanarConfig"), "1<1>");
  EXPECT_EQ(DumpedTag(dump, "Photometric"), "1<2>");
  // 6 x 4 pixels of 12 bytes are 288.
  EXPECT_EQ(DumpedTag(dump, "StripByteCounts"), "1<288>") << "one strip of all rows";
  std::string info;
  ASSERT_EQ(RunCommand("tiffinfo -D " + ShellQuote(path), &info), 0) << info;
  EXPECT_NE(info.find("Sample Format: IEEE floating point"), std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;

  ToolPicture decoded;
  ASSERT_TRUE(ToolDecode(path, 16, &decoded));
  ASSERT_EQ(decoded.width, 6);
  ASSERT_EQ(decoded.height, 4);
  // The tool's output runs from 0 to 65535, so the floats are scaled to that range and may be off
  // by one step.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(decoded.at(x, y, c), (&image.rows[y][x].r)[c] * 65535.0, 1.0) << x << "," << y;
}

TEST(TiffFloatInterop, ImageMagickFloatZipWithFloatingPointPredictor) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("tiffdump");
  std::vector<unsigned> samples;
  for (int i = 0; i < 9 * 5 * 3; ++i) samples.push_back(unsigned(i * 1451 % 65536));
  const std::string source = TempPath("im-float-source.ppm"), path = TempPath("im-float-zip.tif");
  ASSERT_TRUE(WriteToolPpm(source, 9, 5, 65535, samples));
  ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(source) +
                       " -define quantum:format=floating-point -depth 32 -compress zip"
                       " -define tiff:predictor=3 " + ShellQuote(path)), 0);
  std::string dump;
  ASSERT_EQ(RunCommand("tiffdump " + ShellQuote(path), &dump), 0);
  // Confirms that the tool honoured its options. Without these two checks a plain file would pass
  // and the predictor would go untested.
  ASSERT_EQ(DumpedTag(dump, "Compression"), "1<8>") << "the fixture must be ZIP";
  ASSERT_EQ(DumpedTag(dump, "Predictor"), "1<3>") << "the fixture must use the float predictor";
  FloatImage image;
  int bits = 0;
  ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1);
  EXPECT_EQ(bits, 32);
  ASSERT_EQ(image.width, 9);
  ASSERT_EQ(image.height, 5);
  // ImageMagick turned the 16-bit source into floats by dividing by 65535, so that is the divisor
  // expected here.
  for (int i = 0; i < 9 * 5 * 3; ++i)
    ASSERT_NEAR((&image.Pixels()->r)[i], samples[size_t(i)] / 65535.0, 1e-6) << i;
}

TEST(TiffFloatInterop, SixteenBitFileFromImageMagick) {
  REQUIRE_TOOL("convert-im6.q16");
  std::vector<unsigned> samples;
  for (int i = 0; i < 7 * 3 * 3; ++i) samples.push_back(unsigned((i * 2053 + 300) % 65536));
  const std::string source = TempPath("im-16-source.ppm"), path = TempPath("im-16.tif");
  ASSERT_TRUE(WriteToolPpm(source, 7, 3, 65535, samples));
  ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(source) + " -depth 16 -compress none " +
                       ShellQuote(path)), 0);
  FloatImage image;
  int bits = 0;
  ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1);
  EXPECT_EQ(bits, 16);
  // These samples are still integers in the file, so the reader's own divisor of 65536 applies and
  // the match can be exact. The first sample, 300, reads as 300 / 65536.
  for (int i = 0; i < 7 * 3 * 3; ++i)
    ASSERT_EQ((&image.Pixels()->r)[i], float(samples[size_t(i)]) / 65536.0f) << i;
}

TEST(TiffFloatInterop, LogLuvAndLogLFromTiffcp) {
  REQUIRE_TOOL("tiffcp");
  REQUIRE_TOOL("tiffdump");
  // X, Y, Z triples (and Y alone for LogL) over a wide range.
  FloatImage xyz;
  xyz.SetSize(4, 2);
  const float ys[] = {0.02f, 0.3f, 1.0f, 2.5f, 17.0f, 160.0f, 0.75f, 5000.0f};
  // The pixel fields carry X, Y and Z here instead of red, green and blue. The plain float file is
  // just a carrier that tiffcp then encodes.
  for (int i = 0; i < 8; ++i) xyz.Pixels()[i] = FloatPixel(0.9f * ys[i], ys[i], 1.1f * ys[i]);
  const std::string rgbSource = TempPath("luv-source.tif"), greySource = TempPath("logl-source.tif");
  ASSERT_EQ(xyz.WriteTIFF(rgbSource.c_str()), 1);
  TiffLayout grey;
  grey.width = 4;
  grey.height = 2;
  grey.bits = 32;
  grey.format = SAMPLEFORMAT_IEEEFP;
  ASSERT_TRUE(WriteTiffFixture(greySource, grey, SampleBytes(std::vector<float>(ys, ys + 8))));

  const std::string luv = TempPath("from-tiffcp-luv.tif"), logl = TempPath("from-tiffcp-logl.tif");
  ASSERT_EQ(RunCommand("tiffcp -c sgilog " + ShellQuote(rgbSource) + " " + ShellQuote(luv)), 0);
  ASSERT_EQ(RunCommand("tiffcp -c sgilog " + ShellQuote(greySource) + " " + ShellQuote(logl)), 0);
  std::string dump;
  ASSERT_EQ(RunCommand("tiffdump " + ShellQuote(luv) + " " + ShellQuote(logl), &dump), 0);
  // Both files are dumped in one run. 32845 is the LogLuv photometric value and 32844 the LogL
  // one, so each kind must have been produced.
  ASSERT_NE(dump.find("Photometric (262) SHORT (3) 1<32845>"), std::string::npos) << dump;
  ASSERT_NE(dump.find("Photometric (262) SHORT (3) 1<32844>"), std::string::npos) << dump;

  const float m[3][3] = {{2.5656195f, -1.1669891f, -0.39851087f},
                         {-1.0220947f, 1.9782606f, 0.043820981f},
                         {0.074697994f, -0.25185061f, 1.1767995f}};
  for (const std::string& path : {luv, logl}) {
    FloatImage image;
    int bits = 0;
    ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1) << path;
    EXPECT_EQ(bits, 32);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    for (int i = 0; i < 8; ++i) {
      const float y = ys[i];
      // For the luminance file X and Z equal Y, as in the earlier LogL test, which lets both files
      // share one matrix calculation.
      const float in[3] = {path == luv ? 0.9f * y : y, y, path == luv ? 1.1f * y : y};
      for (int c = 0; c < 3; ++c) {
        const float expected = m[c][0] * in[0] + m[c][1] * in[1] + m[c][2] * in[2];
        // LogL keeps Y to 0.3 %, LogLuv's chroma to about 1 %.
        EXPECT_NEAR((&image.Pixels()[i].r)[c], expected, 0.02f * y) << path << " pixel " << i;
      }
    }
  }
}

TEST(TiffFloatInterop, TiledFileFailsOnceAndCleanly) {
  REQUIRE_TOOL("tiffcp");
  FloatImage image;
  image.SetSize(40, 40);
  for (int i = 0; i < 1600; ++i) image.Pixels()[i] = FloatPixel(0.5f, 0.25f, 1.0f);
  const std::string strips = TempPath("for-tiling.tif"), tiled = TempPath("tiled.tif");
  ASSERT_EQ(image.WriteTIFF(strips.c_str()), 1);
  // Cuts the picture into 16 x 16 tiles. As 40 is not a multiple of 16, the tiles at the right and
  // bottom edges are partly padding.
  ASSERT_EQ(RunCommand("tiffcp -t -w 16 -l 16 " + ShellQuote(strips) + " " + ShellQuote(tiled)), 0);
  {
    MessageCapture capture;
    FloatImage back;
    EXPECT_EQ(back.ReadTIFF(tiled.c_str(), 2.2f, nullptr), 0);
    EXPECT_TRUE(back.IsEmpty());
    // The refusal is reported once for the file, not again for each of its 40 rows.
    EXPECT_EQ(capture.messages().size(), 1u) << capture.dump();
  }
}

}  // namespace
