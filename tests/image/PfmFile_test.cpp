/*
 * Checks how FloatImage reads and writes PFM files, first against bytes the tests build themselves
 * and then against files exchanged with ImageMagick, Netpbm and pfstools. The read tests join a
 * text header and raw floats in memory, save them at a temporary path and compare the pixels that
 * ReadPFM delivers. The write tests go the other way and look at the bytes WritePFM left on disk.
 * The exchange tests run the outside tool through a shell command, and ReadPpm and
 * ExpectPpmMatches bring its output back for comparison. Expected rows are indexed from the top,
 * while the file stores the bottom row first.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"

using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

void AppendText(Bytes* b, const std::string& s) { b->insert(b->end(), s.begin(), s.end()); }
// Goes through the float's bit pattern, so the flag alone decides the order of the four bytes in
// the file.
void AppendFloat(Bytes* b, float v, bool bigEndian) {
  unsigned char p[4];
  if (bigEndian)
    PutBE32(p, FloatBits(v));
  else
    PutLE32(p, FloatBits(v));
  b->insert(b->end(), p, p + 4);
}

// Distinct values per pixel and channel, so a flipped or shifted read shows.
FloatImage Numbered(int w, int h) {
  // With w = 3 and h = 2, the pixel at column 2 of row 1 gets red 1 + 2 + 10 = 13, the value the
  // failed-read test looks for. The row step of 10 keeps red values apart while w is at most 10.
  // Blue depends on the column alone, so red and green are what tell rows apart.
  FloatImage img;
  img.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.rows[y][x] = FloatPixel(float(1 + x + 10 * y), -0.5f - float(x + 10 * y), 1e20f * float(x + 1));
  return img;
}

// Comparing bit patterns is stricter than ==: 0 and -0 differ, and a NaN equals itself when its
// payload is unchanged.
bool SameBits(float a, float b) { return FloatBits(a) == FloatBits(b); }

TEST(PfmRead, ScaleSignChoosesByteOrderAndMagnitudeIsIgnored) {
  // A scale above zero means big-endian data. The last two rows pin down the edge: neither 0 nor
  // nan is greater than zero, so both are read as little-endian.
  struct Case {
    const char* scale;
    bool bigEndian;
  } cases[] = {{"1.0", true}, {"4.0", true}, {"0.001", true}, {"-1", false},
               {"-1.000000", false}, {"-8.5", false}, {"0", false}, {"nan", false}};
  const float values[3] = {1.5f, -2.25f, 3.0e10f};
  for (const Case& c : cases) {
    Bytes b;
    AppendText(&b, std::string("PF\n1 1\n") + c.scale + "\n");
    // A wrong byte order cannot pass unnoticed: 1.5 is 3F C0 00 00 in big-endian form, and read
    // the other way round it becomes a tiny denormal. The values are expected back unscaled, even
    // for a scale of 4.0 or -8.5.
    for (float v : values) AppendFloat(&b, v, c.bigEndian);
    const std::string path = TempPath("order.pfm");
    ASSERT_TRUE(WriteFileBytes(path, b));
    FloatImage img;
    // A fatal check, because rows[0][0] may be used only once the read has given the image a size.
    ASSERT_EQ(img.ReadPFM(path.c_str()), 1) << c.scale;
    ASSERT_EQ(img.width, 1);
    EXPECT_EQ(img.rows[0][0].r, values[0]) << c.scale;
    EXPECT_EQ(img.rows[0][0].g, values[1]) << c.scale;
    EXPECT_EQ(img.rows[0][0].b, values[2]) << c.scale;
  }
}

TEST(PfmRead, GreyFileFillsAllChannelsAndStartsAtTheBottomRow) {
  Bytes b;
  AppendText(&b, "Pf\n2 2\n-1.0\n");
  // A grey file has one float per pixel, so four floats fill the 2 x 2 image. The first two, 1 and
  // 2, belong to the bottom row and must arrive in rows[1].
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) AppendFloat(&b, v, false);
  const std::string path = TempPath("grey.pfm");
  ASSERT_TRUE(WriteFileBytes(path, b));
  FloatImage img;
  ASSERT_EQ(img.ReadPFM(path.c_str()), 1);
  ASSERT_EQ(img.width, 2);
  ASSERT_EQ(img.height, 2);
  const float expected[2][2] = {{3, 4}, {1, 2}};  // [row][column], row 0 at the top
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const FloatPixel& p = img.rows[y][x];
      EXPECT_EQ(p.r, expected[y][x]);
      EXPECT_EQ(p.g, expected[y][x]);
      EXPECT_EQ(p.b, expected[y][x]);
    }
}

TEST(PfmRead, CrLfHeaderPutsTheDataOneByteEarly) {
  Bytes b;
  AppendText(&b, "PF\r\n1 1\r\n-1.0\r\n");
  // Offset of the first real data byte, just past the '\n' that ends the scale line.
  const size_t dataStart = b.size();
  for (float v : {1.0f, 2.0f, 3.0f}) AppendFloat(&b, v, false);
  const std::string path = TempPath("crlf.pfm");
  ASSERT_TRUE(WriteFileBytes(path, b));
  FloatImage img;
  ASSERT_EQ(img.ReadPFM(path.c_str()), 1);
  // The reader takes the '\n' before the data as the first byte of red.
  EXPECT_EQ(FloatBits(img.rows[0][0].r), GetLE32(&b[dataStart - 1]));
  // Blue is the third float, 8 bytes after the start the reader uses: dataStart - 1 + 8 =
  // dataStart + 7.
  EXPECT_EQ(FloatBits(img.rows[0][0].b), GetLE32(&b[dataStart + 7]));
}

TEST(PfmRead, BadHeadersAndShortDataFailWithoutTouchingTheImage) {
  struct Case {
    const char* what;
    std::string header;
    // Number of floats that follow the header. Cases about the size itself get enough data for the
    // size a careless parse would give: 4294967297 is 2^32 + 1, which would wrap to 1, and 3
    // floats are just what a 1 x 1 colour image needs. The short cases lack a single float, such
    // as 5 where 2 x 1 colour pixels need 6.
    size_t floats;
  } cases[] = {
      {"width 0", "PF\n0 2\n-1\n", 0},
      {"height 0", "PF\n2 0\n-1\n", 0},
      {"negative width", "PF\n-2 2\n-1\n", 12},
      {"no size", "PF\nxx\n", 12},
      {"wrong magic", "P6\n1 1\n255\n", 3},
      {"wrong second letter", "PG\n1 1\n-1\n", 3},
      {"one float short", "PF\n2 1\n-1\n", 5},
      {"grey, one float short", "Pf\n2 2\n-1\n", 3},
      {"huge size in a small file", "PF\n30000 30000\n-1\n", 12},
      {"absurd size", "PF\n2000000000 2000000000\n-1\n", 12},
      {"width past the int range (would wrap to 1)", "PF\n4294967297 1\n-1\n", 3},
      {"height with more digits than any int", "PF\n1 100000000000000000001\n-1\n", 3},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) {
    Bytes b;
    AppendText(&b, c.header);
    for (size_t i = 0; i < c.floats; ++i) AppendFloat(&b, 1.0f, false);
    const std::string path = TempPath("bad.pfm");
    ASSERT_TRUE(WriteFileBytes(path, b));
    // The image starts with known content, since a refused file must leave the previous picture in
    // place.
    FloatImage img = Numbered(3, 2);
    // The address is kept as well as the values, so a failed read that reallocated the pixels and
    // copied them back would also be noticed.
    FloatPixel* block = img.Pixels();
    EXPECT_EQ(img.ReadPFM(path.c_str()), 0) << c.what;
    EXPECT_EQ(img.Pixels(), block) << c.what;
    EXPECT_EQ(img.width, 3) << c.what;
    EXPECT_EQ(img.rows[1][2].r, 13.0f) << c.what;
  }
  // A file that cannot be opened gives the same 0 as a damaged one.
  FloatImage img;
  EXPECT_EQ(img.ReadPFM(TempPath("no-such-file.pfm").c_str()), 0);
}

TEST(PfmWrite, HeaderAndBottomRowFirstLittleEndian) {
  const FloatImage img = Numbered(3, 2);
  const std::string path = TempPath("written.pfm");
  ASSERT_EQ(img.WritePFM(path.c_str()), 1);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  const std::string header = "PF\n3 2\n-1.000000\n";
  // Each pixel takes three floats of 4 bytes. Here that is a header of 17 bytes plus 72 bytes of
  // data, 89 in total, with nothing after the last row.
  ASSERT_EQ(b.size(), header.size() + 3 * 2 * 12);
  EXPECT_EQ(std::string(b.begin(), b.begin() + long(header.size())), header);
  const unsigned char* data = &b[header.size()];
  // The first float in the file is red of the lower row, rows[1].
  EXPECT_EQ(GetLE32(data), FloatBits(img.rows[1][0].r));
  EXPECT_EQ(GetLE32(data + 4), FloatBits(img.rows[1][0].g));
  // Skips the lower row, 3 pixels of 12 bytes, and then red and green of the next pixel, which is
  // the first one of the top row.
  EXPECT_EQ(GetLE32(data + 3 * 12 + 8), FloatBits(img.rows[0][0].b));

  FloatImage back;
  ASSERT_EQ(back.ReadPFM(path.c_str()), 1);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Floats are stored as they are, so the round trip has to be exact to the bit and no
      // tolerance applies.
      EXPECT_TRUE(SameBits(back.rows[y][x].r, img.rows[y][x].r));
      EXPECT_TRUE(SameBits(back.rows[y][x].g, img.rows[y][x].g));
      EXPECT_TRUE(SameBits(back.rows[y][x].b, img.rows[y][x].b));
    }
}

TEST(PfmWrite, EmptyImageWritesHeaderOnly) {
  // An image without a size can be written, but the result does not read back, because ReadPFM
  // refuses a width or height of 0.
  const FloatImage img;
  const std::string path = TempPath("empty.pfm");
  ASSERT_EQ(img.WritePFM(path.c_str()), 1);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  EXPECT_EQ(std::string(b.begin(), b.end()), "PF\n0 0\n-1.000000\n");
}

TEST(PfmWrite, UnwritablePathFails) {
  const FloatImage img = Numbered(2, 2);
  // The parent folder does not exist, and the writer is expected to report that instead of
  // creating it.
  EXPECT_EQ(img.WritePFM(TempPath("no-such-dir/x.pfm").c_str()), 0);
}

// PPM (P6) samples as the oracles print them: one byte each up to maxval 255,
// two (big-endian) above.
bool ReadPpm(const std::string& path, int* w, int* h, int* maxval, std::vector<int>* samples) {
  Bytes b;
  if (!ReadFileBytes(path, &b)) return false;
  b.push_back(0);  // sscanf needs an end
  // Receives the length of the header text through %n. That conversion is not counted in sscanf's
  // result, so success is 3, not 4.
  int consumed = 0;
  if (std::sscanf(reinterpret_cast<const char*>(b.data()), "P6 %d %d %d%n", w, h, maxval, &consumed) != 3 ||
      *maxval < 1 || *maxval > 65535 || *w < 1 || *h < 1)
    return false;
  // The added terminator goes away again, or the length check below would count it as a sample
  // byte.
  b.pop_back();
  const size_t bytesPerSample = *maxval > 255 ? 2 : 1;
  // Exactly one separator byte follows maxval; skipping more would eat samples that look like
  // white space. For "P6\n3 2\n65535\n" consumed is 12 and the samples start at 13.
  const size_t start = size_t(consumed) + 1, n = size_t(*w) * size_t(*h) * 3;
  if (b.size() < start + bytesPerSample * n) return false;
  samples->resize(n);
  for (size_t i = 0; i < n; ++i)
    (*samples)[i] = bytesPerSample == 2 ? GetBE16(&b[start + 2 * i]) : b[start + i];
  return true;
}

// In [0, 1], distinct per pixel: the default ImageMagick clamps to that range.
FloatImage InRange(int w, int h) {
  // The values stay within [0, 1] for w up to 10 and h up to 5; at y = 5 green would already be
  // -0.1. The 4 x 3 image used here has red from 0.05 to 0.35 and green from 0.9 down to 0.5.
  FloatImage img;
  img.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.rows[y][x] = FloatPixel(0.05f + 0.1f * x, 0.9f - 0.2f * y, 0.5f + 0.01f * (x + 3 * y));
  return img;
}

// Every sample within `levels` steps of the image's value times maxval.
void ExpectPpmMatches(const FloatImage& img, const std::string& ppm, int maxval, double levels) {
  int w = 0, h = 0, got = 0;
  std::vector<int> s;
  // A failed ASSERT leaves just this helper, not the test that called it.
  ASSERT_TRUE(ReadPpm(ppm, &w, &h, &got, &s));
  ASSERT_EQ(got, maxval);
  ASSERT_EQ(w, img.width);
  ASSERT_EQ(h, img.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const FloatPixel& p = img.rows[y][x];
      // Samples run from the top row down, like rows, so the tool must have undone the
      // bottom-first order of the PFM file.
      const int* q = &s[size_t(y * w + x) * 3];
      EXPECT_NEAR(q[0], p.r * double(maxval), levels) << x << "," << y;
      EXPECT_NEAR(q[1], p.g * double(maxval), levels) << x << "," << y;
      EXPECT_NEAR(q[2], p.b * double(maxval), levels) << x << "," << y;
    }
}

TEST(PfmInterop, WrittenFileOpensInImageMagickWithTheSameValues) {
  REQUIRE_TOOL("convert-im6.q16");
  const FloatImage img = InRange(4, 3);
  const std::string pfm = TempPath("ours-im.pfm"), ppm = TempPath("ours-im.ppm");
  ASSERT_EQ(img.WritePFM(pfm.c_str()), 1);
  std::string out;
  ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(pfm) + " -depth 16 " + ShellQuote("ppm:" + ppm), &out), 0)
      << out;
  ExpectPpmMatches(img, ppm, 65535, 1.0);
}

// pfmtopam 11.01 reads an uninitialised value whenever -maxval is given
// (valgrind shows it) and then refuses about one run in four, whatever the
// value, even 255. Its default maxval, 255, is read cleanly, so the comparison
// is at 8 bits: pfmtopam rounds to the nearest level, in single precision.
TEST(PfmInterop, WrittenFileOpensInNetpbmWithTheSameValues) {
  REQUIRE_TOOL("pfmtopam");
  REQUIRE_TOOL("pamtopnm");
  const FloatImage img = InRange(4, 3);
  const std::string pfm = TempPath("ours-netpbm.pfm"), ppm = TempPath("ours-netpbm.ppm");
  ASSERT_EQ(img.WritePFM(pfm.c_str()), 1);
  std::string out;
  ASSERT_EQ(RunCommand("pfmtopam " + ShellQuote(pfm) + " | pamtopnm > " + ShellQuote(ppm), &out), 0) << out;
  // Rounding to the nearest level is off by at most half a level; the extra 1e-3 covers the
  // single-precision arithmetic.
  ExpectPpmMatches(img, ppm, 255, 0.5 + 1e-3);
}

TEST(PfmInterop, FilesWrittenByImageMagickOpenWithTheSameValues) {
  REQUIRE_TOOL("convert-im6.q16");
  // A 16-bit PPM with known samples, converted by ImageMagick in both byte orders.
  const int w = 3, h = 2;
  Bytes ppm;
  AppendText(&ppm, "P6\n3 2\n65535\n");
  std::vector<int> samples;
  // The samples climb from 1000 to 17 * 3779 + 1000 = 65243, so the 18 values are distinct and the
  // modulo does not wrap any of them.
  for (int i = 0; i < w * h * 3; ++i) samples.push_back((i * 3779 + 1000) % 65536);
  for (int v : samples) {
    // PPM stores two-byte samples with the high byte first.
    ppm.push_back(uint8_t(v >> 8));
    ppm.push_back(uint8_t(v));
  }
  const std::string source = TempPath("im-source.ppm");
  ASSERT_TRUE(WriteFileBytes(source, ppm));
  // The option ends in a space because it is joined directly to the quoted output path.
  struct Case {
    const char* option;
    const char* scale;
  } cases[] = {{"", "1.0"}, {"-endian LSB ", "-1.0"}};
  for (const Case& c : cases) {
    const std::string pfm = TempPath("im-written.pfm");
    std::string out;
    ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(source) + " " + c.option + ShellQuote(pfm), &out), 0) << out;
    Bytes b;
    ASSERT_TRUE(ReadFileBytes(pfm, &b));
    // Proves that the tool really produced the byte order this case is about. The newlines on both
    // sides keep "1.0" from matching inside "-1.0".
    ASSERT_NE(std::string(b.begin(), b.end()).find(std::string("\n") + c.scale + "\n"), std::string::npos)
        << "ImageMagick wrote another scale than " << c.scale;
    FloatImage img;
    ASSERT_EQ(img.ReadPFM(pfm.c_str()), 1) << c.scale;
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int* q = &samples[size_t(y * w + x) * 3];
        // The tolerance of 1e-6 is far below one 16-bit step, about 1.5e-5, so a neighbouring
        // sample value would fail.
        EXPECT_NEAR(img.rows[y][x].r, q[0] / 65535.0, 1e-6) << c.scale << " " << x << "," << y;
        EXPECT_NEAR(img.rows[y][x].g, q[1] / 65535.0, 1e-6) << c.scale << " " << x << "," << y;
        EXPECT_NEAR(img.rows[y][x].b, q[2] / 65535.0, 1e-6) << c.scale << " " << x << "," << y;
      }
  }
}

TEST(PfmInterop, FileWrittenByPfstoolsOpensWithTheSameValues) {
  REQUIRE_TOOL("pfsinpfm");
  REQUIRE_TOOL("pfsoutpfm");
  // pfstools goes through XYZ, so its copy is close, not bit-exact; values above
  // 1 and below 0 survive it.
  FloatImage img;
  img.SetSize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) img.rows[y][x] = FloatPixel(0.25f + x, 2.0f + 3 * y, 0.5f + x * y);
  const std::string ours = TempPath("ours-pfs.pfm"), theirs = TempPath("pfs-written.pfm");
  ASSERT_EQ(img.WritePFM(ours.c_str()), 1);
  std::string out;
  ASSERT_EQ(RunCommand("pfsinpfm " + ShellQuote(ours) + " | pfsoutpfm " + ShellQuote(theirs), &out), 0) << out;
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(theirs, &b));
  // The negative scale shows that the copy is little-endian.
  ASSERT_NE(std::string(b.begin(), b.end()).find("\n-1\n"), std::string::npos);
  FloatImage back;
  ASSERT_EQ(back.ReadPFM(theirs.c_str()), 1);
  ASSERT_EQ(back.width, 4);
  ASSERT_EQ(back.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const FloatPixel& p = img.rows[y][x];
      const FloatPixel& q = back.rows[y][x];
      // The relative part follows the size of the value and the fixed part keeps small values from
      // needing an exact match: for 3.25 the limit is 3.35e-4.
      EXPECT_NEAR(q.r, p.r, 1e-4 * std::fabs(p.r) + 1e-5) << x << "," << y;
      EXPECT_NEAR(q.g, p.g, 1e-4 * std::fabs(p.g) + 1e-5) << x << "," << y;
      EXPECT_NEAR(q.b, p.b, 1e-4 * std::fabs(p.b) + 1e-5) << x << "," << y;
    }
}

}  // namespace
