/*
 * Checks the FIM codec and its image reader and writer from both sides. Files the writer makes are
 * taken apart here by ParseFim, and files put together here with Header, PutChunk and PutWord, or
 * damaged byte by byte, are given to the reader. RoundTrip joins the two sides for a single
 * channel, so a value's bits can be compared before and after. The tests share no state in memory,
 * but they pass their data through files in the temporary directory, and a file name is reused
 * within a test.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "image/ByteOrder.h"
#include "image/FimFile.h"
#include "tests/common/TestSupport.h"

using testsupport::ReadFileBytes;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes* b, uint32_t v) {
  unsigned char p[4];
  PutLE32(p, v);
  b->insert(b->end(), p, p + 4);
}

// compressBound gives the worst-case size for the buffer, and compress then sets n to the bytes
// really used. The cut to n matters because PutChunk stores this vector's size as the chunk
// length.
Bytes Deflate(const Bytes& plain) {
  uLongf n = compressBound(uLong(plain.size()));
  Bytes out(n);
  EXPECT_EQ(compress(out.data(), &n, plain.data(), uLong(plain.size())), Z_OK);
  out.resize(n);
  return out;
}

// `expected` must be the exact plain size: a longer stream makes uncompress fail for lack of room,
// and a shorter one leaves n below it.
Bytes Inflate(const unsigned char* data, size_t length, size_t expected) {
  Bytes out(expected);
  uLongf n = uLongf(expected);
  EXPECT_EQ(uncompress(out.data(), &n, data, uLong(length)), Z_OK);
  EXPECT_EQ(n, expected);
  return out;
}

// The length word counts the compressed bytes only, not the 8 bytes of tag and length before them.
void PutChunk(Bytes* b, const Bytes& plain) {
  const Bytes packed = Deflate(plain);
  PutWord(b, kFimChunkTag);
  PutWord(b, uint32_t(packed.size()));
  b->insert(b->end(), packed.begin(), packed.end());
}

// Gives 24 bytes plus 8 per channel. The channel count is taken from `types`, so it agrees with
// the entries that follow; a test that wants a mismatch has to edit the bytes afterwards.
Bytes Header(int w, int h, const std::vector<uint32_t>& types, uint32_t version = kFimVersion) {
  Bytes b;
  for (uint32_t v : {kFimMagic, version, kFimHeaderTag, uint32_t(w), uint32_t(h), uint32_t(types.size())})
    PutWord(&b, v);
  for (uint32_t t : types) {
    PutWord(&b, kFimChannelTag);
    PutWord(&b, t);
  }
  return b;
}

// The chunks of a written file, in order, inflated: planes and sign planes, and
// the sign word after each channel.
struct ParsedChannel {
  // Lowest bits first, one byte per value in each plane.
  std::vector<Bytes> planes;
  uint32_t signWord = 0;
  // Stays empty unless signWord is kFimSignPlane.
  Bytes signPlane;
};

// Takes a complete file: offsets are followed without bounds checks, and magic, version and header
// tag are not looked at here. Width, height and channel count sit at bytes 12, 16 and 20, and the
// first chunk follows the channel entries, at 32 for one channel.
std::vector<ParsedChannel> ParseFim(const Bytes& b) {
  std::vector<ParsedChannel> channels;
  const int w = int(GetLE32(&b[12])), h = int(GetLE32(&b[16])), n = int(GetLE32(&b[20]));
  size_t at = 24 + 8 * size_t(n);
  // Each call moves `at` past the chunk it read, so the calls must come in file order.
  auto chunk = [&](size_t plain) {
    EXPECT_EQ(GetLE32(&b[at]), kFimChunkTag);
    const size_t length = GetLE32(&b[at + 4]);
    Bytes out = Inflate(&b[at + 8], length, plain);
    at += 8 + length;
    return out;
  };
  for (int c = 0; c < n; ++c) {
    const uint32_t type = GetLE32(&b[24 + 8 * size_t(c) + 4]);
    const int planes = type == kFimType16 ? 2 : type == kFimType24 ? 3 : 4;
    ParsedChannel ch;
    for (int i = 0; i < planes; ++i) ch.planes.push_back(chunk(size_t(w) * size_t(h)));
    ch.signWord = GetLE32(&b[at]);
    at += 4;
    // One bit per value, rounded up to whole 32-bit words: 2 values take 4 bytes, 33 values take
    // (33 + 31) / 32 = 2 words, 8 bytes.
    if (ch.signWord == kFimSignPlane) ch.signPlane = chunk((size_t(w) * size_t(h) + 31) / 32 * 4);
    channels.push_back(ch);
  }
  // Nothing may follow the last channel.
  EXPECT_EQ(at, b.size());
  return channels;
}

// One channel of `values` written with `type` and read back.
std::vector<float> RoundTrip(const std::vector<float>& values, uint32_t type, Bytes* file = nullptr) {
  const std::string path = TempPath("channel.fim");
  EXPECT_EQ(WriteFimFile(path.c_str(), values.data(), int(values.size()), 1, 1, &type), 0);
  // A filler no test writes, so a value the reader skipped shows up as a mismatch.
  std::vector<float> back(values.size(), 12345.0f);
  EXPECT_EQ(ReadFimFile(path.c_str(), back.data(), back.size()), 0);
  if (file) ReadFileBytes(path, file);
  return back;
}

// Type 16 keeps bits 15-30 and type 24 keeps bits 7-30, so rounding adds half of the lowest kept
// bit, 0x4000 or 0x40, and drops the rest. 0x3F803FFF + 0x4000 = 0x3F807FFF, which still drops to
// 0x3F800000, while 0x3F804000 reaches 0x3F808000. Type 32 drops nothing.
TEST(FimCodec, RoundingOfEachType) {
  struct Case {
    uint32_t type, in, out;
  } cases[] = {
      {kFimType16, 0x3F800000, 0x3F800000},  // 1.0
      {kFimType16, 0x3F808000, 0x3F808000},  // 1.00390625 has bit 15 set
      {kFimType16, 0x3F804000, 0x3F808000},  // 1.001953125 rounds up
      {kFimType16, 0x3F803FFF, 0x3F800000},
      {kFimType16, 0x3FFFC000, 0x40000000},  // carries into the exponent
      {kFimType16, 0x7F7FFFFF, 0x7F800000},  // near the maximum: infinity
      {kFimType16, 0x7F800000, 0x7F800000},  // infinity is not rounded
      {kFimType16, 0xBF804000, 0xBF808000},  // rounding ignores the sign
      {kFimType24, 0x3F800040, 0x3F800080},
      {kFimType24, 0x3F80003F, 0x3F800000},
      {kFimType24, 0x7F7FFFFF, 0x7F800000},
      {kFimType32, 0x3F80007F, 0x3F80007F},
      {kFimType32, 0x00000001, 0x00000001},  // smallest subnormal
      {kFimType32, 0xC2F6E979, 0xC2F6E979},
  };
  for (const Case& c : cases) {
    const std::vector<float> back = RoundTrip({BitsToFloat(c.in)}, c.type);
    EXPECT_EQ(FloatBits(back[0]), c.out) << std::hex << c.type << " " << c.in;
  }
}

// Plain rounding would lose some of these: 0x7F800001 + 0x4000 = 0x7F804001, whose kept bits are
// those of infinity. The payload may change, but the value must stay a NaN with its sign.
TEST(FimCodec, NaNSurvivesEveryType) {
  const uint32_t nans[] = {0x7F800001, 0x7FC00000, 0x7F804000, 0xFF800001};
  for (uint32_t type : {kFimType16, kFimType24, kFimType32}) {
    std::vector<float> values;
    for (uint32_t n : nans) values.push_back(BitsToFloat(n));
    const std::vector<float> back = RoundTrip(values, type);
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_TRUE(std::isnan(back[i])) << std::hex << type << " " << nans[i];
      EXPECT_EQ(std::signbit(back[i]), std::signbit(values[i])) << std::hex << type << " " << nans[i];
    }
  }
}

// The cases follow the condition !(v >= 0): -0.0 compares equal to zero and asks for no plane,
// while a NaN fails the comparison whatever its sign.
TEST(FimCodec, SignPlaneOnlyWhenAValueIsBelowZeroOrNaN) {
  struct Case {
    const char* what;
    std::vector<float> values;
    bool signPlane;
  } cases[] = {
      {"-0.0 only", {-0.0f, 1.0f, 2.0f}, false},
      {"all positive", {0.0f, 1.0f, 2.0f}, false},
      {"one -2.0", {-0.0f, 1.0f, -2.0f, 3.0f}, true},
      {"-infinity", {1.0f, -INFINITY}, true},
      {"positive NaN", {1.0f, std::nanf("")}, true},
  };
  for (const Case& c : cases) {
    Bytes file;
    const std::vector<float> back = RoundTrip(c.values, kFimType16, &file);
    const std::vector<ParsedChannel> parsed = ParseFim(file);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].signWord, c.signPlane ? kFimSignPlane : kFimNoSignPlane) << c.what;
    for (size_t i = 0; i < c.values.size(); ++i) {
      // A NaN equals nothing, itself included, so the comparison of magnitudes below could not
      // hold.
      if (std::isnan(c.values[i])) continue;
      // Without a sign plane -0.0 comes back as +0.0; with one every sign is kept.
      const bool negative = c.signPlane ? std::signbit(c.values[i]) : false;
      EXPECT_EQ(std::signbit(back[i]), negative) << c.what << " value " << i;
      EXPECT_EQ(std::fabs(back[i]), std::fabs(c.values[i])) << c.what << " value " << i;
    }
  }
}

// Value k goes to word k / 32, bit 31 - k % 32: value 5 is bit 26, value 31 is bit 0, and value 32
// starts the second word at its top bit. The result of PackSignBits is the number of words.
TEST(FimCodec, SignBitsFillEachWordFromTheTop) {
  std::vector<float> values(33, 1.0f);
  for (int k : {0, 5, 31, 32}) values[size_t(k)] = -1.0f;
  std::vector<uint32_t> words;
  ASSERT_EQ(PackSignBits(values.data(), &words, 33, 1, 1), 2);
  EXPECT_EQ(words[0], 0x80000000u | (1u << 26) | 1u);
  EXPECT_EQ(words[1], 0x80000000u);

  // In the file: two little-endian words, and every value keeps its sign.
  Bytes file;
  const std::vector<float> back = RoundTrip(values, kFimType16, &file);
  const std::vector<ParsedChannel> parsed = ParseFim(file);
  ASSERT_EQ(parsed[0].signPlane.size(), 8u);
  EXPECT_EQ(GetLE32(&parsed[0].signPlane[0]), words[0]);
  EXPECT_EQ(GetLE32(&parsed[0].signPlane[4]), 0x80000000u);
  for (size_t k = 0; k < 33; ++k) EXPECT_EQ(back[k], values[k]) << k;

  // With a step, only the channel's own values count.
  const float interleaved[6] = {1, -1, -1, -1, 1, 1};
  // Step 3 picks elements 0 and 3, which are 1 and -1, so only the second bit from the top is set.
  // `words` still holds the earlier result, which must be replaced and not added to.
  ASSERT_EQ(PackSignBits(interleaved, &words, 2, 1, 3), 1);
  EXPECT_EQ(words[0], 0x40000000u);
}

// The header is spelled out in bytes and not built with Header, because a changed constant would
// alter the writer and that helper alike and go unnoticed.
TEST(FimFileFormat, GoldenHeaderAndPlanes) {
  FloatImage img;
  img.SetSize(2, 1);
  img.rows[0][0] = FloatPixel(1.0f, 1.5f, -2.0f);     // 3F800000 3FC00000 C0000000
  img.rows[0][1] = FloatPixel(0.5f, BitsToFloat(0x7EE1D2C3), 65504.f);  // 3F000000 7EE1D2C3 477FE000
  const std::string path = TempPath("golden.fim");
  ASSERT_EQ(WriteFimImage(&img, path.c_str()), 0);
  Bytes b;
  ASSERT_TRUE(ReadFileBytes(path, &b));
  const Bytes header = {
      0x2A, 0x82, 0x0C, 0x5D, 0x02, 0x00, 0x00, 0x00, 0x01, 0x55, 0x55, 0x55,  // magic, version, tag
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // 2 × 1, 3 channels
      0x02, 0x11, 0x11, 0x11, 0x02, 0x02, 0x11, 0x11,                          // channel 0
      0x02, 0x11, 0x11, 0x11, 0x02, 0x02, 0x11, 0x11,                          // channel 1
      0x02, 0x11, 0x11, 0x11, 0x02, 0x02, 0x11, 0x11,                          // channel 2
      0x02, 0x33, 0x33, 0x33,                                                  // first chunk tag
  };
  ASSERT_GT(b.size(), header.size());
  EXPECT_EQ(Bytes(b.begin(), b.begin() + long(header.size())), header);

  const std::vector<ParsedChannel> ch = ParseFim(b);
  ASSERT_EQ(ch.size(), 3u);
  // Planes: bits 15-22 then bits 23-30, after adding 0x4000.
  EXPECT_EQ(ch[0].planes[0], (Bytes{0x00, 0x00}));
  // 1.0 is 3F800000; with 0x4000 added and shifted right by 15 it is 7F00, so the low plane gets
  // 00 and the high one 7F. 0.5 gives 7E00 in the same way.
  EXPECT_EQ(ch[0].planes[1], (Bytes{0x7F, 0x7E}));
  EXPECT_EQ(ch[1].planes[0], (Bytes{0x80, 0xC4}));  // 7EE1D2C3 + 4000 = 7EE212C3
  EXPECT_EQ(ch[1].planes[1], (Bytes{0x7F, 0xFD}));
  EXPECT_EQ(ch[2].planes[0], (Bytes{0x00, 0x00}));  // 477FE000 + 4000 carries into the exponent
  EXPECT_EQ(ch[2].planes[1], (Bytes{0x80, 0x8F}));
  EXPECT_EQ(ch[0].signWord, kFimNoSignPlane);
  EXPECT_EQ(ch[1].signWord, kFimNoSignPlane);
  ASSERT_EQ(ch[2].signWord, kFimSignPlane);
  // Only the first value is negative: word 0x80000000, stored with its low byte first.
  EXPECT_EQ(ch[2].signPlane, (Bytes{0x00, 0x00, 0x00, 0x80}));
}

// A file built here from the format's rules, read by the image reader.
TEST(FimFileFormat, HandBuiltFileOfEveryType) {
  Bytes b = Header(2, 1, {kFimType16, kFimType24, kFimType32});
  PutChunk(&b, {0x00, 0x80});  // red: 1.0 and 1.5 -> bits 15-22
  PutChunk(&b, {0x7F, 0x7F});  //       bits 23-30
  PutWord(&b, kFimSignPlane);
  // Read as a little-endian word this is 0x40000000, bit 30, the second value.
  PutChunk(&b, {0x00, 0x00, 0x00, 0x40});  // second value negative
  PutChunk(&b, {0x01, 0x00});  // green: bits 7-14
  PutChunk(&b, {0x00, 0x00});
  PutChunk(&b, {0x80, 0x80});
  PutWord(&b, kFimNoSignPlane);
  // Type 32 has four planes, but the lowest holds just 7 bits: 7 + 8 + 8 + 8 = 31, with the sign
  // kept apart.
  PutChunk(&b, {0x7F, 0x01});  // blue: bits 0-6
  PutChunk(&b, {0x00, 0x00});
  PutChunk(&b, {0x00, 0x00});
  PutChunk(&b, {0x7F, 0x7F});
  PutWord(&b, kFimNoSignPlane);
  const std::string path = TempPath("handmade.fim");
  ASSERT_TRUE(WriteFileBytes(path, b));
  int w = 0, h = 0, n = 0;
  ASSERT_EQ(ReadFimHeader(path.c_str(), &w, &h, &n), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(n, 3);
  FloatImage img;
  ASSERT_EQ(ReadFimImage(&img, path.c_str()), 0);
  ASSERT_EQ(img.width, 2);
  EXPECT_EQ(FloatBits(img.rows[0][0].r), 0x3F800000u);
  EXPECT_EQ(FloatBits(img.rows[0][1].r), 0xBFC00000u);
  // Planes 01, 00 and 80 give 0x01 << 7 | 0x00 << 15 | 0x80 << 23 = 0x40000080.
  EXPECT_EQ(FloatBits(img.rows[0][0].g), 0x40000080u);
  EXPECT_EQ(FloatBits(img.rows[0][1].g), 0x40000000u);
  EXPECT_EQ(FloatBits(img.rows[0][0].b), 0x3F80007Fu);
  EXPECT_EQ(FloatBits(img.rows[0][1].b), 0x3F800001u);
}

TEST(FimFileFormat, IncompressiblePlanesAreWrittenAndReadBack) {
  std::mt19937 random(7);
  std::vector<float> values(4096);
  // The mask clears the sign and bit 23, so the exponent is at most 254: no infinity, no NaN, and
  // no sign plane.
  for (float& v : values) v = BitsToFloat(random() & 0x7F7FFFFF);
  Bytes file;
  const std::vector<float> back = RoundTrip(values, kFimType32, &file);
  // The second plane (bits 7-14) is pure noise: its chunk is larger than the plane.
  const size_t secondChunk = 24 + 8 + 8 + GetLE32(&file[24 + 8 + 4]);
  // Deflate adds a little overhead to data it cannot shrink, so neither side may take the plane's
  // size as the limit for a chunk.
  EXPECT_GT(GetLE32(&file[secondChunk + 4]), values.size());
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(FloatBits(back[i]), FloatBits(values[i])) << i;
}

// A file that cannot be opened leaves the outputs alone, while one that opens and is refused sets
// them to 0.
TEST(FimFileFormat, HeaderChecks) {
  const std::string path = TempPath("header.fim");
  int w = 9, h = 9, n = 9;
  // Missing file: outputs untouched.
  EXPECT_EQ(ReadFimHeader(TempPath("missing.fim").c_str(), &w, &h, &n), 1);
  EXPECT_EQ(w, 9);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"version 1 (a TIM picture)", Header(2, 2, {kFimType16}, 1)},
      {"wrong magic", [] { Bytes b = Header(2, 2, {kFimType16}); b[0] ^= 1; return b; }()},
      {"wrong header tag", [] { Bytes b = Header(2, 2, {kFimType16}); b[8] = 0; return b; }()},
      {"cut in the size", [] { Bytes b = Header(2, 2, {}); b.resize(18); return b; }()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    // Set again for each case, so the zeros below come from this call and not from the one before.
    w = h = n = 9;
    EXPECT_EQ(ReadFimHeader(path.c_str(), &w, &h, &n), 1) << c.what;
    EXPECT_EQ(w, 0) << c.what;
    EXPECT_EQ(h, 0) << c.what;
    EXPECT_EQ(n, 0) << c.what;
  }
  // The header alone is enough, with no chunks after it, and outputs that are not wanted may be
  // null.
  ASSERT_TRUE(WriteFileBytes(path, Header(5, 6, {kFimType16})));
  EXPECT_EQ(ReadFimHeader(path.c_str(), nullptr, &h, nullptr), 0);
  EXPECT_EQ(h, 6);
}

// A valid 2 × 2 three-channel file, damaged in one way per case.
TEST(FimFileFormat, DamagedFilesFailAndLeaveTheImageEmpty) {
  FloatImage good;
  good.SetSize(2, 2);
  for (int i = 0; i < 4; ++i) good.rows[i / 2][i % 2] = FloatPixel(float(i), -float(i), 0.5f);
  const std::string path = TempPath("damaged.fim");
  ASSERT_EQ(WriteFimImage(&good, path.c_str()), 0);
  Bytes valid;
  ASSERT_TRUE(ReadFileBytes(path, &valid));
  // 24 bytes of header and 8 for each of three channels: the first chunk's tag is at byte 48 and
  // its length at 52.
  const size_t firstChunk = 24 + 3 * 8;
  const size_t firstLength = GetLE32(&valid[firstChunk + 4]);

  // Replaces one word of the valid file. Offset 12 is the width, 16 the height, and 28 the type of
  // channel 0.
  auto with = [&](size_t at, uint32_t word) {
    Bytes b = valid;
    PutLE32(&b[at], word);
    return b;
  };
  // A first plane that inflates to 3 bytes instead of 4.
  Bytes shortPlane(valid.begin(), valid.begin() + long(firstChunk));
  PutChunk(&shortPlane, {1, 2, 3});
  // The original file goes on right after its first chunk, so the plane's size is the only thing
  // wrong.
  shortPlane.insert(shortPlane.end(), valid.begin() + long(firstChunk + 8 + firstLength), valid.end());
  // Four channels: the codec could read it, the image reader refuses it.
  Bytes fourChannels = Header(1, 1, {kFimType16, kFimType16, kFimType16, kFimType16});
  // At 1 × 1 each plane is a single byte, and every channel is complete.
  for (int c = 0; c < 4; ++c) {
    PutChunk(&fourChannels, {0});
    PutChunk(&fourChannels, {0});
    PutWord(&fourChannels, kFimNoSignPlane);
  }

  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"four channels", fourChannels},
      {"unknown channel type", with(28, 0x11110205)},
      {"wrong chunk tag", with(firstChunk, 0x33333303)},
      {"chunk longer than the file", with(firstChunk + 4, 0x7FFFFFFF)},
      {"chunk length cut short", with(firstChunk + 4, uint32_t(firstLength - 2))},
      {"plane inflates short", shortPlane},
      {"bad sign word", [&] {
         Bytes b = valid;
         // The sign word's place depends on the compressed lengths, which need not be multiples of
         // four, so the search moves byte by byte.
         for (size_t at = firstChunk; at + 4 <= b.size(); ++at)
           if (GetLE32(&b[at]) == kFimNoSignPlane) { PutLE32(&b[at], 0x44444402); break; }
         return b;
       }()},
      {"corrupt deflate data", [&] { Bytes b = valid; b[firstChunk + 8 + 2] ^= 0xFF; return b; }()},
      {"huge size in a small file", with(12, 30000)},
      {"negative width", with(12, 0xFFFFFFFE)},
      {"zero height", with(16, 0)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    // Starts out holding the good picture. The reader may refuse before touching it or after
    // clearing it, and the check below takes either, but not a new size or a lost last pixel (3.0
    // red).
    FloatImage img = good;
    EXPECT_EQ(ReadFimImage(&img, path.c_str()), 1) << c.what;
    EXPECT_TRUE(img.IsEmpty() || (img.width == 2 && img.rows[1][1].r == 3.0f)) << c.what;
  }
  // Cut anywhere: every prefix of the file fails.
  for (size_t length = 0; length < valid.size(); ++length) {
    ASSERT_TRUE(WriteFileBytes(path, Bytes(valid.begin(), valid.begin() + long(length))));
    FloatImage img;
    EXPECT_EQ(ReadFimImage(&img, path.c_str()), 1) << "cut at " << length;
    EXPECT_TRUE(img.IsEmpty());
  }
}

TEST(FimFileFormat, ReadingIntoTooSmallABlockFails) {
  const std::vector<float> values = {1, 2, 3, 4};
  const std::string path = TempPath("small-block.fim");
  ASSERT_EQ(WriteFimFile(path.c_str(), values.data(), 2, 2, 1, nullptr), 0);
  std::vector<float> block(3, 0.0f);
  // The last argument is the room in floats, not bytes: 3 for the 4 values of a 2 × 2 channel. The
  // size has to be checked before anything is stored, as the block must keep its zeros.
  EXPECT_EQ(ReadFimFile(path.c_str(), block.data(), block.size()), 1);
  EXPECT_EQ(block, std::vector<float>(3, 0.0f));
}

// An empty image and an unknown channel type must leave no file behind. The last case has good
// values and a null type list, which the writer accepts elsewhere, so the missing directory is
// what makes it fail.
TEST(FimFileFormat, WriterRefusals) {
  const FloatImage empty;
  const std::string path = TempPath("refused.fim");
  EXPECT_EQ(WriteFimImage(&empty, path.c_str()), 1);
  EXPECT_FALSE(testsupport::FileExists(path));
  const float v[2] = {1, 2};
  const uint32_t unknown = 0x11110201;
  EXPECT_EQ(WriteFimFile(path.c_str(), v, 2, 1, 1, &unknown), 1);
  EXPECT_FALSE(testsupport::FileExists(path));
  EXPECT_EQ(WriteFimFile(TempPath("no-such-dir/x.fim").c_str(), v, 2, 1, 1, nullptr), 1);
}

}  // namespace
