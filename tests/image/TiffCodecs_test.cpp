// Compressed TIFFs made by libtiff's own tiffcp open in both readers with the
// values tiffcp decodes them to: every codec, flat and noisy content, 8-bit,
// 16-bit and float samples. Flat pictures in one strip reach the codecs' extreme
// ratios (ZSTD near 30000:1), which a single ratio limit used to refuse.
#include <cstring>
#include <ostream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include <tiffio.h>

#include "tests/common/TestSupport.h"
#include "tests/image/MessageCapture.h"
#include "tests/image/TiffFixtures.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;

namespace {

// The name serves as tiffcp argument, as part of the file names and as the test's name suffix.
// GoogleTest accepts only letters, digits and underscores in such a suffix, so a new codec's name
// has to keep to them.
struct Codec {
  const char* name;  // tiffcp's -c argument
  uint16_t compression;
};

// GoogleTest finds this overload by the argument's type and uses it when it prints the parameter;
// without it the struct would appear as raw bytes.
void PrintTo(const Codec& codec, std::ostream* out) { *out << codec.name; }

struct Content {
  const char* name;
  uint32_t width, height;
  uint16_t samples;
  bool flat;
};

const Content kContents[] = {
    {"flat", 2000, 2000, 1, true},  // one strip of a single grey value
    {"noisy", 193, 67, 3, false},   // tiffcp's default strips of random RGB
};

struct Depth {
  uint16_t bits, format;
};

// The float depth is checked with the float reader alone; the integer depths go through both
// readers.
const Depth kDepths[] = {{8, SAMPLEFORMAT_UINT}, {16, SAMPLEFORMAT_UINT}, {32, SAMPLEFORMAT_IEEEFP}};

// Builds the samples tightly packed in host byte order, as WriteTiffFixture wants them. The
// generator is seeded from the width and depth, so a failing noisy case has the same data on the
// next run: 193 x 31 + 8 = 5991 for the 8-bit one.
std::vector<uint8_t> ContentBytes(const Content& c, const Depth& d) {
  const size_t count = size_t(c.width) * c.height * c.samples;
  std::vector<uint8_t> bytes(count * d.bits / 8);
  std::mt19937 random(uint32_t(c.width * 31 + d.bits));
  for (size_t i = 0; i < count; ++i) {
    if (d.bits == 8) {
      bytes[i] = c.flat ? 0 : uint8_t(random());
    } else if (d.bits == 16) {
      const uint16_t v = c.flat ? 40000 : uint16_t(random());
      std::memcpy(&bytes[2 * i], &v, 2);
    } else {
      // The noisy range includes negative values and values far above 1, so a reader that clamped
      // floats would fail.
      const float v = c.flat ? 0.75f : std::uniform_real_distribution<float>(-4.0f, 1e4f)(random);
      std::memcpy(&bytes[4 * i], &v, 4);
    }
  }
  return bytes;
}

// The samples of an uncompressed file, row after row, as libtiff reads them.
bool ScanlineBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint32_t height = 0;
  uint16_t compression = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  // The defaulted getter reports no compression when the tag is absent, so such a file is not
  // turned away by the check below.
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const tmsize_t line = TIFFScanlineSize(tif);
  // A compressed file is rejected, which ensures that the expected values really went through
  // tiffcp's decoder. On failure the output vector is left empty.
  bool ok = compression == COMPRESSION_NONE && line > 0;
  bytes->assign(ok ? size_t(line) * height : 0, 0);
  for (uint32_t y = 0; ok && y < height; ++y)
    ok = TIFFReadScanline(tif, bytes->data() + size_t(y) * size_t(line), y, 0) == 1;
  TIFFClose(tif);
  return ok;
}

// Looks for the codec in tiffcp's help text. The exit status is ignored and both output streams
// are merged, since just the text matters.
bool TiffcpWrites(const char* codec) {
  std::string help;
  RunCommand("tiffcp -h 2>&1", &help);
  return help.find(std::string(" -c ") + codec) != std::string::npos;
}

class TiffCodecRead : public testing::TestWithParam<Codec> {};

// Each fixture is compressed by tiffcp, then decompressed by tiffcp into a plain file. That plain
// file gives the expected samples, which must equal the source, and both readers are then run on
// the compressed one.
TEST_P(TiffCodecRead, FlatAndNoisyPicturesOpenWithLibtiffsValues) {
  REQUIRE_TOOL("tiffcp");
  const Codec codec = GetParam();
  // Two conditions, because the libtiff linked into the test must be able to read the codec and
  // the tiffcp program must be able to write it.
  if (!TIFFIsCODECConfigured(codec.compression) || !TiffcpWrites(codec.name))
    GTEST_SKIP() << "libtiff here has no " << codec.name << " codec";
  float gammaTable[256];
  BuildGammaTable(2.2f, gammaTable);

  for (const Content& content : kContents) {
    for (const Depth& depth : kDepths) {
      const std::string label = std::string(codec.name) + " " + content.name + " " +
                                std::to_string(depth.bits) + "-bit";
      const std::string stem = TempPath(std::string("codec-") + codec.name + "-" + content.name + "-" +
                                        std::to_string(depth.bits));
      TiffLayout layout;
      layout.width = content.width;
      layout.height = content.height;
      layout.samples = content.samples;
      layout.bits = depth.bits;
      layout.format = depth.format;
      layout.photometric = content.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
      const std::vector<uint8_t> source = ContentBytes(content, depth);
      ASSERT_TRUE(WriteTiffFixture(stem + "-source.tif", layout, source)) << label;
      const std::string path = stem + ".tif", plain = stem + "-plain.tif";
      // For the flat picture -r 2000 puts all rows into one strip, which is what lets the ratio
      // grow so high.
      const std::string strips = content.flat ? " -r " + std::to_string(content.height) : "";
      ASSERT_EQ(RunCommand("tiffcp -c " + std::string(codec.name) + strips + " " +
                           ShellQuote(stem + "-source.tif") + " " + ShellQuote(path)), 0) << label;
      ASSERT_EQ(RunCommand("tiffcp -c none " + ShellQuote(path) + " " + ShellQuote(plain)), 0) << label;
      std::vector<uint8_t> file, expected;
      ASSERT_TRUE(testsupport::ReadFileBytes(path, &file));
      ASSERT_TRUE(ScanlineBytes(plain, &expected)) << label;
      ASSERT_EQ(expected, source) << label << ": the codecs are lossless";
      if (content.flat && codec.compression == COMPRESSION_ZSTD) {
        // Guards the test itself: 4,000,000 source bytes must shrink to 976 or fewer, or else the
        // fixture no longer exercises the extreme ratio.
        ASSERT_GT(source.size() / file.size(), 4096u) << label << ": the case a ratio limit refused";
      }

      MessageCapture capture;
      FloatImage image;
      int bits = 0;
      ASSERT_EQ(image.ReadTIFF(path.c_str(), 2.2f, &bits), 1) << label << capture.dump();
      EXPECT_EQ(bits, depth.bits) << label;
      ASSERT_EQ(image.width, int(content.width)) << label;
      ASSERT_EQ(image.height, int(content.height)) << label;
      int wrong = 0;
      // The mismatch count is shared by both readers' loops and starts anew for each picture and
      // depth, so a broken codec reports a handful of failures and not millions.
      for (size_t p = 0, n = size_t(content.width) * content.height; p < n && wrong < 5; ++p) {
        for (int c = 0; c < 3; ++c) {
          // A grey picture has one sample per pixel that serves all three channels. In the RGB
          // one, channel 2 of pixel 10 is sample 32.
          const size_t s = p * content.samples + (content.samples == 3 ? size_t(c) : 0);
          float want = 0;
          if (depth.bits == 8) {
            want = gammaTable[expected[s]];
          } else if (depth.bits == 16) {
            uint16_t v;
            std::memcpy(&v, &expected[2 * s], 2);
            // 16-bit samples are scaled without gamma, so the flat value 40000 must read as
            // 0.6103515625.
            want = float(v) / 65536.0f;
          } else {
            std::memcpy(&want, &expected[4 * s], 4);
          }
          const float got = (&image.Pixels()[p].r)[c];
          // Compares bits instead of values, so that even a zero of the wrong sign is reported.
          if (std::memcmp(&got, &want, sizeof got) != 0) {
            ADD_FAILURE() << label << " pixel " << p << " channel " << c << ": " << got << " for " << want;
            ++wrong;
          }
        }
      }
      if (depth.bits == 32) continue;  // the 8-bit reader takes integer samples only

      ByteImage picture;
      ASSERT_EQ(picture.ReadTIFF(path.c_str()), 1) << label << capture.dump();
      ASSERT_EQ(picture.width, int(content.width)) << label;
      ASSERT_EQ(picture.height, int(content.height)) << label;
      for (uint32_t y = 0; y < content.height && wrong < 5; ++y) {
        const unsigned char* row = picture.rows[content.height - 1 - y];
        for (uint32_t x = 0; x < content.width; ++x) {
          for (int c = 0; c < 3; ++c) {
            const size_t s = (size_t(y) * content.width + x) * content.samples +
                             (content.samples == 3 ? size_t(c) : 0);
            // libtiff hands out samples in host order, so on a little-endian host the high byte is
            // the second one. The flat value 40000 is 0x9C40 and must read as 0x9C, or 156.
            const int want = depth.bits == 8 ? expected[s] : expected[2 * s + 1];  // the high byte
            const int got = row[3 * x + 2 - c];
            if (got != want) {
              ADD_FAILURE() << label << " 8-bit pixel " << x << "," << y << " channel " << c << ": "
                            << got << " for " << want;
              ++wrong;
            }
          }
        }
      }
      // The capture spans both reads, so neither reader may have reported anything, not even a
      // warning.
      EXPECT_TRUE(capture.messages().empty()) << label << capture.dump();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, TiffCodecRead,
                         testing::Values(Codec{"zstd", COMPRESSION_ZSTD}, Codec{"lzma", COMPRESSION_LZMA},
                                         Codec{"zip", COMPRESSION_ADOBE_DEFLATE},
                                         Codec{"lzw", COMPRESSION_LZW},
                                         Codec{"packbits", COMPRESSION_PACKBITS},
                                         Codec{"none", COMPRESSION_NONE}),
                         [](const testing::TestParamInfo<Codec>& info) { return std::string(info.param.name); });

}  // namespace
