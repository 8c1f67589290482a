/*
 * Checks WriteFLX and ReadFLX against each other and against a file laid out byte by byte in
 * GoldenBytes, which does not use the writer. That file is a FORM header, the FPHD and FLEX
 * chunks, then an LYHD and a LAYR chunk for each of three layers, the colour channels. Layer data
 * holds, column by column, four run-length streams, one for each byte of the floats. The reading
 * tests patch single bytes of the golden file at offsets computed from this layout, so a change to
 * the layout must be carried into those offsets. Broken structure has to be refused, while damage
 * inside layer data still yields a picture.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/FlxFile.h"
#include "image/ParallelRows.h"
#include "tests/common/TestSupport.h"

using testsupport::ReadFileBytes;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// Takes exactly four characters and leaves the terminator out; id must be at least that long.
void Text(Bytes* b, const char* id) { b->insert(b->end(), id, id + 4); }
// High byte first, whatever the machine's own order: 0x1234 is stored as 12 34.
void Be16(Bytes* b, uint16_t v) { b->push_back(uint8_t(v >> 8)); b->push_back(uint8_t(v)); }
void Be32(Bytes* b, uint32_t v) { Be16(b, uint16_t(v >> 16)); Be16(b, uint16_t(v)); }

// Red bits of pixel (x, y) in the golden image: bytes x, y, 0xA0 + x, 0xB0 + y.
uint32_t RedBits(int x, int y) { return uint32_t(x) << 24 | uint32_t(y) << 16 | uint32_t(0xA0 + x) << 8 | uint32_t(0xB0 + y); }

// The red bytes depend on the position and on their place in the float, so exchanged axes, bytes
// or columns show up: pixel (2, 1) has red bits 0201A2B1.
FloatImage Golden() {
  FloatImage img;
  img.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.rows[y][x] = FloatPixel(BitsToFloat(RedBits(x, y)), 1.0f, -2.0f);
  return img;
}

// The expected file of Golden(), laid out by hand.
Bytes GoldenBytes() {
  Bytes b;
  Text(&b, "FORM");
  Be32(&b, 0);  // patched below
  Text(&b, "FPBM");
  Text(&b, "FPHD");
  Be32(&b, 28);
  // Width and height come first. These eight fields take 16 bytes and the three 32-bit values
  // below 12 more, which makes the 28 declared above.
  for (uint16_t v : {3, 2, 3, 1, 1, 1, 4, 0}) Be16(&b, v);
  Be32(&b, 0x3F800000);
  Be32(&b, 0);
  Be32(&b, 0);
  Text(&b, "FLEX");
  Be32(&b, 2);
  Be16(&b, 3);
  for (uint16_t layer = 1; layer <= 3; ++layer) {
    Text(&b, "LYHD");
    Be32(&b, 20);
    // The second field is the layer number, 1 for red, 2 for green and 3 for blue. The reading
    // tests patch its low byte, 11 bytes into the chunk.
    for (uint16_t v : {uint16_t(1), layer, uint16_t(4), uint16_t(3)}) Be16(&b, v);
    Be32(&b, 0);
    Be32(&b, 0x3F800000);
    Be32(&b, 0x3F800000);
    Text(&b, "LAYR");
    Be32(&b, 3 * 4 * 3);  // three columns of four 2-byte streams, each a 2-byte literal
    for (int x = 0; x < 3; ++x) {
      for (int k = 0; k < 4; ++k) {
        // A count byte below 0x80 announces a literal of count + 1 bytes, here two. Two equal
        // bytes, as in green and blue, are stored as a literal too and not as a run.
        b.push_back(0x01);
        for (int y = 0; y < 2; ++y) {
          const uint32_t bits = layer == 1 ? RedBits(x, y) : layer == 2 ? 0x3F800000u : 0xC0000000u;
          // Stream 0 takes the most significant byte (shift 24) and stream 3 the least (shift 0).
          // Column 2 of red gives 02 02, 00 01, A2 A2 and B0 B1.
          b.push_back(uint8_t(bits >> (24 - 8 * k)));
        }
      }
    }
  }
  // The size leaves out the FORM id and the size field itself. The file has 58 + 3 * 72 = 274
  // bytes, so 266 is stored.
  PutBE32(&b[4], uint32_t(b.size() - 8));
  return b;
}

bool SameImage(const FloatImage& a, const FloatImage& b) {
  // The sizes must agree before the memcmp, which takes its length from a alone. Comparing bits
  // lets NaN pixels match themselves.
  if (a.width != b.width || a.height != b.height) return false;
  return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

TEST(FlxWrite, GoldenThreeByTwo) {
  const std::string path = TempPath("golden.flx");
  const FloatImage golden = Golden();
  ASSERT_EQ(WriteFLX(path.c_str(), &golden), 1);
  Bytes written;
  ASSERT_TRUE(ReadFileBytes(path, &written));
  const Bytes expected = GoldenBytes();
  EXPECT_EQ(GetBE32(&written[4]), written.size() - 8);
  EXPECT_EQ(written, expected);

  FloatImage back;
  ASSERT_EQ(ReadFLX(path.c_str(), &back), 1);
  EXPECT_TRUE(SameImage(back, golden));
}

TEST(FlxWrite, ColumnOfEqualFloatsIsOneRunPerByte) {
  FloatImage img;
  img.SetSize(1, 5);
  for (int y = 0; y < 5; ++y) img.rows[y][0] = FloatPixel(1.5f, 1.5f, 1.5f);  // 3FC00000
  const std::string path = TempPath("runs.flx");
  ASSERT_EQ(WriteFLX(path.c_str(), &img), 1);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  // Skips the FORM header (12), FPHD (36), FLEX (10) and the first LYHD (28), each with its id and
  // size, and lands on LAYR at 86.
  const size_t layr = 12 + 36 + 10 + 28;
  ASSERT_EQ(std::string(b.begin() + long(layr), b.begin() + long(layr) + 4), "LAYR");
  EXPECT_EQ(GetBE32(&b[layr + 4]), 8u);
  // A run of n equal bytes is written as 257 - n and the byte: five make 252, 0xFC. Four streams
  // of two bytes give the length 8 checked above.
  EXPECT_EQ(Bytes(b.begin() + long(layr) + 8, b.begin() + long(layr) + 16),
            (Bytes{0xFC, 0x3F, 0xFC, 0xC0, 0xFC, 0x00, 0xFC, 0x00}));
}

TEST(FlxWrite, OddLayerIsPaddedAndReadBack) {
  // Red: most significant bytes 0 1 2 3 (a 5-byte literal), the rest runs: 11 bytes.
  FloatImage img;
  img.SetSize(1, 4);
  for (int y = 0; y < 4; ++y) img.rows[y][0] = FloatPixel(BitsToFloat(uint32_t(y) << 24), 0.0f, 0.0f);
  const std::string path = TempPath("odd.flx");
  ASSERT_EQ(WriteFLX(path.c_str(), &img), 1);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  const size_t layr = 12 + 36 + 10 + 28;
  EXPECT_EQ(GetBE32(&b[layr + 4]), 11u);
  // The pad byte is left out of the layer's own length of 11 but does count in the FORM size. The
  // next chunk therefore starts at 8 + 11 + 1 = 20 from LAYR.
  EXPECT_EQ(b[layr + 8 + 11], 0x00);  // pad
  EXPECT_EQ(std::string(b.begin() + long(layr) + 20, b.begin() + long(layr) + 24), "LYHD");
  EXPECT_EQ(GetBE32(&b[4]), b.size() - 8);
  FloatImage back;
  ASSERT_EQ(ReadFLX(path.c_str(), &back), 1);
  EXPECT_TRUE(SameImage(back, img));
}

TEST(FlxWrite, EveryBitPatternSurvives) {
  std::mt19937 random(3);
  FloatImage img;
  img.SetSize(7, 131);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Long equal stretches as well as noise, NaNs and negative zeros.
      const uint32_t r = y < 100 ? 0x80000000u : random();
      // Setting the bits of 7F800001 forces a full exponent and a nonzero fraction, so every green
      // value is a NaN with random other bits. Blue stays the same down a column: 131 equal bytes,
      // more than one run's count byte can express.
      img.rows[y][x] = FloatPixel(BitsToFloat(r), BitsToFloat(random() | 0x7F800001u), float(x));
    }
  const std::string path = TempPath("bits.flx");
  ASSERT_EQ(WriteFLX(path.c_str(), &img), 1);
  FloatImage back;
  ASSERT_EQ(ReadFLX(path.c_str(), &back), 1);
  EXPECT_TRUE(SameImage(back, img));
}

TEST(FlxWrite, RefusesWhatCannotBeStored) {
  const std::string path = TempPath("refused.flx");
  struct Case {
    int w, h;
  } cases[] = {{0, 0}, {32768, 1}, {1, 32768}};
  // Sizes are 16-bit fields and the reader refuses 0x8000 as negative, so 32767 is the largest
  // side that can be stored. A refused image must not leave a file behind either.
  for (const Case& c : cases) {
    FloatImage img;
    img.SetSize(c.w, c.h);
    // SetSize(0, 0) leaves no rows, so there is nothing to clear in that case.
    if (img.rows) std::memset(img.Pixels(), 0, size_t(img.PixelCount()) * sizeof(FloatPixel));
    EXPECT_EQ(WriteFLX(path.c_str(), &img), 0) << c.w << " x " << c.h;
    EXPECT_FALSE(testsupport::FileExists(path));
  }
  FloatImage widest;
  widest.SetSize(32767, 1);
  std::memset(widest.Pixels(), 0, size_t(widest.PixelCount()) * sizeof(FloatPixel));
  ASSERT_EQ(WriteFLX(path.c_str(), &widest), 1);
  FloatImage back;
  ASSERT_EQ(ReadFLX(path.c_str(), &back), 1);
  EXPECT_EQ(back.width, 32767);
  EXPECT_EQ(WriteFLX(TempPath("no-such-dir/x.flx").c_str(), &widest), 0);
}

TEST(FlxRead, RefusesBrokenStructure) {
  const Bytes good = GoldenBytes();
  // Both helpers patch a fresh copy of the good file, so each case below differs from it in one
  // field.
  auto with16 = [&](size_t at, uint16_t v) { Bytes b = good; PutBE16(&b[at], v); return b; };
  auto with32 = [&](size_t at, uint32_t v) { Bytes b = good; PutBE32(&b[at], v); return b; };
  // fphd is the first byte of that chunk's contents, whereas flex, lyhd and layr point at chunk
  // ids. From those three, the size is at + 4 and the contents begin at + 8.
  const size_t fphd = 20, flex = 48, lyhd = 58, layr = 58 + 28;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"not FORM", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
      {"not FPBM", [&] { Bytes b = good; b[11] = 'X'; return b; }()},
      {"FPHD too small", with32(16, 26)},
      {"width 0", with16(fphd, 0)},
      {"height 0", with16(fphd + 2, 0)},
      {"negative width", with16(fphd, 0x8000)},
      {"field 3 not 3", with16(fphd + 4, 4)},
      {"field 4 not 1", with16(fphd + 6, 0)},
      {"field 5 not 1", with16(fphd + 8, 2)},
      {"layer count 2", with16(flex + 8, 2)},
      {"layer count 4", with16(flex + 8, 4)},
      {"FLEX size 0", with32(flex + 4, 0)},
      {"layer header's first field even", with16(lyhd + 8, 2)},
      {"layer header's fourth field without its low bits", with16(lyhd + 14, 4)},
      {"LYHD too small", with32(lyhd + 4, 18)},
      {"layer data beyond the file", with32(layr + 4, 0x7FFFFFF0)},
      {"missing LAYR", [&] { Bytes b = good; b[layr] = 'X'; return b; }()},
      {"huge size in a small file", with16(fphd, 30000)},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath("broken.flx");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    FloatImage img;
    EXPECT_EQ(ReadFLX(path.c_str(), &img), 0) << c.what;
  }
  // Every proper prefix is tried, from the empty file to one a single byte short, which cuts into
  // the last literal of blue.
  for (size_t length = 0; length < good.size(); ++length) {
    const std::string path = TempPath("cut.flx");
    ASSERT_TRUE(WriteFileBytes(path, Bytes(good.begin(), good.begin() + long(length))));
    FloatImage img;
    EXPECT_EQ(ReadFLX(path.c_str(), &img), 0) << "cut at " << length;
  }
}

TEST(FlxRead, DamagedLayerDataStillReadsAndUnfilledPartsAreZero) {
  const size_t layr = 58 + 28;
  // Each layer takes 72 bytes, a 28-byte LYHD, the 8-byte LAYR head and 36 bytes of data, so
  // blue's header starts at 202.
  const size_t blueLyhd = 58 + 2 * (28 + 8 + 36);
  // The first two cases hit the count byte of red's first stream: 0x7F asks for 128 literal bytes
  // from a layer of 36, and 0x80 for a run of 129 in a column of 2. Green and blue must survive,
  // as the chunk sizes still lead to the next layer.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    bool redIntact, blueIntact;
  } cases[] = {
      {"a literal longer than the layer", layr + 8, 0x7F, false, true},
      {"a run longer than the column", layr + 8, 0x80, false, true},
      {"unknown layer number 4", blueLyhd + 11, 4, true, false},
  };
  for (const Case& c : cases) {
    Bytes b = GoldenBytes();
    b[c.at] = c.value;
    const std::string path = TempPath("damaged.flx");
    ASSERT_TRUE(WriteFileBytes(path, b));
    FloatImage img;
    img.SetSize(3, 2);  // same size: the reader must not keep these values
    for (int i = 0; i < 6; ++i) img.Pixels()[i] = FloatPixel(99.0f, 99.0f, 99.0f);
    ASSERT_EQ(ReadFLX(path.c_str(), &img), 1) << c.what;
    ASSERT_EQ(img.width, 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(img.rows[y][x].g, 1.0f) << c.what;
        EXPECT_NE(img.rows[y][x].r, 99.0f) << c.what;
        if (c.redIntact) {
          EXPECT_EQ(FloatBits(img.rows[y][x].r), RedBits(x, y)) << c.what;
        }
        // A layer under an unknown number is skipped without an error, which leaves blue at 0.
        EXPECT_EQ(img.rows[y][x].b, c.blueIntact ? -2.0f : 0.0f) << c.what;
      }
  }
}


// A layer number given twice: the second copy overwrites what it decodes and
// leaves, where its stream is damaged, the first copy's bytes.
TEST(FlxRead, RepeatedLayerKeepsTheEarlierBytesWhereItsStreamIsDamaged) {
  const size_t greenLyhd = 58 + (28 + 8 + 36);
  const size_t greenData = greenLyhd + 28 + 8;
  Bytes b = GoldenBytes();
  b[greenLyhd + 11] = 1;             // green's layer now claims to be red
  // Each stream is a count and two bytes, so the last one starts 3 bytes before the end of the 36.
  b[greenData + 36 - 3] = 0x7F;      // its last stream (column 2, lowest byte) overruns the layer
  const std::string path = TempPath("repeated.flx");
  ASSERT_TRUE(WriteFileBytes(path, b));
  FloatImage img;
  ASSERT_EQ(ReadFLX(path.c_str(), &img), 1);
  ASSERT_EQ(img.width, 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Columns 0 and 1 take green's 1.0f whole. In column 2 the lowest byte stays red's: pixel
      // (2, 1) reads 3F8000B1.
      const uint32_t expected = x < 2 ? 0x3F800000u : 0x3F800000u | (RedBits(x, y) & 0xFFu);
      EXPECT_EQ(FloatBits(img.rows[y][x].r), expected) << x << "," << y;
      // No layer is numbered 2 any more, so green is left at 0.
      EXPECT_EQ(img.rows[y][x].g, 0.0f);
      EXPECT_EQ(img.rows[y][x].b, -2.0f);
    }
}

// Columns are decoded a band at a time on several threads: damaged streams (each
// making the next start out of step) give the same picture for every thread
// limit, as one pass down the layer does.
TEST(FlxRead, DamagedStreamsReadTheSameOnAnyNumberOfThreads) {
  FloatImage picture;
  picture.SetSize(1500, 700);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.rows[y][x] = FloatPixel(float(x % 13) * 0.5f, float(y) / float(x + 1), float((x * y) % 101) - 50.0f);
  const std::string path = TempPath("parallel-damaged.flx");
  ASSERT_EQ(WriteFLX(path.c_str(), &picture), 1);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  std::mt19937 random(7);
  // Starting at 200 keeps the flips clear of the opening headers, which end at byte 94. The fixed
  // seed gives the same damage on each run.
  for (int i = 0; i < 40; ++i) b[200 + random() % (b.size() - 200)] ^= uint8_t(1u << (random() % 8));
  ASSERT_TRUE(WriteFileBytes(path, b));
  FloatImage first;
  for (int limit : {1, 4, 0}) {
    const ScopedParallelThreadLimit threads(limit);
    FloatImage read;
    ASSERT_EQ(ReadFLX(path.c_str(), &read), 1) << limit;
    // The one-thread result is the reference, so 1 has to stay first in the list of limits.
    if (limit == 1)
      first = read;
    else
      EXPECT_TRUE(SameImage(read, first)) << "limit " << limit;
  }
  EXPECT_FALSE(SameImage(first, picture));  // the damage reached the pixels
}

}  // namespace
