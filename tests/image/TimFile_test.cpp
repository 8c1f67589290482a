/*
 * Tests the TIM reader by building small files in memory, writing them to a temporary path and
 * comparing the decoded pixels with values worked out by hand. TimBytes lays out the file, Decode
 * writes and reads it back, and DecodeOk also expects a status of 1. The decode tests cover
 * prediction and bit order, the read tests cover curves, gamma and damaged input, and the last
 * test calls the Huffman tree builder directly.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/FimFile.h"
#include "image/TimFile.h"
#include "tests/common/TestSupport.h"

using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// A Huffman code as the table stores it. Because bit 0 is read first, {2, 0b10} matches a 0
// followed by a 1, the reverse of how the literal reads.
struct Code {
  int length;
  uint32_t bits;  // first bit read = bit 0
};

// A TIM file laid out by hand: codes by prediction error.
Bytes TimBytes(int w, int h, const std::map<int, Code>& codes, const Bytes& firstColumn,
               const std::vector<uint32_t>& words, uint32_t version = 1) {
  // Fixed part: 16 header bytes, 520 one-byte code lengths from 16, then 520 four-byte codes from
  // 536, ending at 2616. Errors left out of the map keep length 0, meaning no code.
  Bytes b(2616, 0);
  PutLE32(&b[0], kTimMagic);
  PutLE32(&b[4], version);
  PutLE32(&b[8], uint32_t(w));
  PutLE32(&b[12], uint32_t(h));
  for (const auto& [error, code] : codes) {
    // Error + 255 is the slot, so error 0 has its length at 271 and its code at 1556. Errors must
    // stay within -255 to 264 or the write leaves the table.
    b[16 + size_t(error + 255)] = uint8_t(code.length);
    PutLE32(&b[536 + 4 * size_t(error + 255)], code.bits);
  }
  // Nothing checks that the column has h bytes or that the words suffice, which lets the damaged
  // cases reuse this builder.
  b.insert(b.end(), firstColumn.begin(), firstColumn.end());
  unsigned char n[4];
  PutLE32(n, uint32_t(words.size()));
  b.insert(b.end(), n, n + 4);
  for (uint32_t word : words) {
    PutLE32(n, word);
    b.insert(b.end(), n, n + 4);
  }
  return b;
}

// The picture's bytes, through an identity curve.
std::vector<int> Decode(const Bytes& file, int* status) {
  static float identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = float(i);
  const std::string path = TempPath("picture.tim");
  // EXPECT rather than ASSERT, since ASSERT macros need a function returning void.
  EXPECT_TRUE(WriteFileBytes(path, file));
  FloatImage img;
  *status = ReadTimWithCurves(path.c_str(), &img, identity, identity, identity);
  std::vector<int> out;
  // An image emptied by a failed read gives an empty vector here, which the damaged-file tests
  // rely on. Only red is collected, as the three curves are the same.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) out.push_back(int(img.rows[y][x].r));
  return out;
}

std::vector<int> DecodeOk(const Bytes& file) {
  int status = 0;
  std::vector<int> out = Decode(file, &status);
  EXPECT_EQ(status, 1);
  return out;
}

TEST(TimDecode, EmptyCodeTableGivesErrorMinusOneWithoutUsingBits) {
  // Row 0 from the left only; row 1 predicted ((50 + 99) * 2 + 98 - 100 + 2) / 4 = 74,
  // its last column from the left again.
  EXPECT_EQ(DecodeOk(TimBytes(3, 2, {}, {100, 50}, {0})), (std::vector<int>{100, 99, 98, 50, 73, 72}));
}

TEST(TimDecode, PredictionClampsAndWrapsModulo256) {
  const std::map<int, Code> codes = {
      {-235, {2, 0b00}}, {-20, {2, 0b10}}, {7, {2, 0b01}}, {10, {2, 0b11}}};
  // Row 0: 255, then 255 - 235 = 20, then 20 - 20 = 0.
  // Row 1: left 10, up 20, upRight 0, upLeft 255: (60 - 255 + 2) / 4 = -48 -> 0, + 7.
  //        last column: left 7 + 10 = 17.
  // Bits from bit 0: 00 01 | 11 10 -> errors -235, -20, 7, 10.
  const uint32_t word = 0b00 | (0b10 << 2) | (0b01 << 4) | (0b11 << 6);
  EXPECT_EQ(DecodeOk(TimBytes(3, 2, codes, {255, 10}, {word})), (std::vector<int>{255, 20, 0, 10, 7, 17}));
  // 250 + 10 wraps to 4; a prediction above 255 clamps: (255 + 255) * 2 + 255 - 0 + 2 = 1277 / 4 -> 255.
  const std::map<int, Code> one = {{10, {1, 1}}, {0, {1, 0}}};
  EXPECT_EQ(DecodeOk(TimBytes(2, 1, one, {250}, {1})), (std::vector<int>{250, 4}));
  // Negative sums wrap too: 0 - 255 gives 1, then 1 - 255 gives 2.
  const std::map<int, Code> wrap = {{-255, {1, 1}}, {0, {1, 0}}};
  EXPECT_EQ(DecodeOk(TimBytes(3, 1, wrap, {0}, {0b11})), (std::vector<int>{0, 1, 2}));
}

TEST(TimDecode, BitsRunFromBitZeroAcrossWords) {
  // +1 is "1", -1 is "0 then 1", 0 is "0 then 0".
  const std::map<int, Code> codes = {{1, {1, 0b1}}, {-1, {2, 0b10}}, {0, {2, 0b00}}};
  // 1 | 0 1 | 0 0 | 1  -> +1 -1 0 +1
  EXPECT_EQ(DecodeOk(TimBytes(5, 1, codes, {100}, {0b100101})), (std::vector<int>{100, 101, 100, 100, 101}));
  // 33 pixels of +1: the last one is bit 0 of the second word.
  std::vector<int> expected;
  for (int i = 0; i < 34; ++i) expected.push_back(i);
  EXPECT_EQ(DecodeOk(TimBytes(34, 1, codes, {0}, {0xFFFFFFFF, 1})), expected);
}

TEST(TimDecode, StopsAfterThePixelThatFinishesTheLastWord) {
  // 2-bit codes: word 0 holds 16 pixels; the rest of the row stays 0.
  const std::map<int, Code> codes = {{1, {2, 0b11}}, {0, {2, 0b00}}};
  std::vector<int> expected = {10};
  for (int i = 1; i <= 16; ++i) expected.push_back(10 + i);
  expected.insert(expected.end(), 3, 0);
  EXPECT_EQ(DecodeOk(TimBytes(20, 1, codes, {10}, {0xFFFFFFFF})), expected);
}

// With width 1 no pixel is coded, so a word count of zero is valid.
TEST(TimDecode, NarrowPicturesAreTheirFirstColumn) {
  EXPECT_EQ(DecodeOk(TimBytes(1, 3, {}, {7, 8, 9}, {})), (std::vector<int>{7, 8, 9}));
}

TEST(TimRead, GammaAndCurveForms) {
  const std::string path = TempPath("curves.tim");
  ASSERT_TRUE(WriteFileBytes(path, TimBytes(1, 2, {}, {0, 51}, {})));
  float red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = float(i);
    green[i] = 2.0f * float(i);
    // Different curves per channel would expose swapped channels, and the negative one shows that
    // curve values are not clamped.
    blue[i] = -float(i);
  }
  FloatImage img;
  ASSERT_EQ(ReadTimWithCurves(path.c_str(), &img, red, green, blue), 1);
  EXPECT_EQ(img.rows[1][0].r, 51.0f);
  EXPECT_EQ(img.rows[1][0].g, 102.0f);
  EXPECT_EQ(img.rows[1][0].b, -51.0f);
  ASSERT_EQ(ReadTim(path.c_str(), &img, 2.0f), 1);
  EXPECT_EQ(img.rows[0][0].g, 0.0f);
  // 51 / 255 = 0.2, and 0.2 to the power 2 is 0.04.
  EXPECT_FLOAT_EQ(img.rows[1][0].g, 0.04f);
}

TEST(TimRead, DamagedFilesFailWithAnEmptyImage) {
  const std::map<int, Code> oneBit = {{1, {1, 1}}};
  const std::map<int, Code> threeBits = {{1, {3, 0b111}}};
  const std::map<int, Code> tooLong = {{1, {33, 1}}};
  // 520 distinct 32-bit codes need far more than the pool's nodes.
  std::map<int, Code> tooMany;
  // Multiplying by an odd constant modulo 2^32 keeps the codes distinct. Error 264 fills slot 519,
  // the last in the table.
  for (int e = -255; e <= 264; ++e) tooMany[e] = {32, uint32_t(e + 255) * 0x9E3779B1u};
  Bytes version2 = TimBytes(2, 1, {}, {0}, {0});
  PutLE32(&version2[4], 2);
  Bytes moreWordsThanFile = TimBytes(2, 1, {}, {0}, {0});
  // With a one-byte first column at 2616, the word count starts at 2617. It now claims 1000 words
  // where one follows.
  PutLE32(&moreWordsThanFile[2617], 1000);

  // In the cut-off case, 12 coded pixels pass the check against 32 bits, but ten 3-bit codes use
  // 30 of them and the eleventh finds only two.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a FIM header (version 2)", version2},
      {"wrong magic", [] { Bytes b = TimBytes(2, 1, {}, {0}, {0}); b[3] = 0; return b; }()},
      {"width 0", TimBytes(0, 1, {}, {0}, {0})},
      {"height 0", TimBytes(2, 0, {}, {}, {0})},
      {"negative width", TimBytes(-3, 1, {}, {0}, {0})},
      {"huge width", TimBytes(1 << 30, 1, {}, {0}, {0})},
      {"more pixels than code bits", TimBytes(40, 1, oneBit, {0}, {0xFFFFFFFF})},
      {"word count beyond the file", moreWordsThanFile},
      {"code longer than 32 bits", TimBytes(2, 1, tooLong, {0}, {1})},
      {"code table overruns the node pool", TimBytes(2, 1, tooMany, {0}, {1})},
      {"bit leads to a missing child", TimBytes(3, 1, oneBit, {0}, {0b10})},
      {"last code cut off", TimBytes(13, 1, threeBits, {0}, {0xFFFFFFFF})},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the 0 must come from the reader.
    int status = -1;
    EXPECT_TRUE(Decode(c.bytes, &status).empty()) << c.what;
    EXPECT_EQ(status, 0) << c.what;
  }
  // Every prefix of a good file fails.
  const Bytes good = TimBytes(5, 2, oneBit, {3, 4}, {0xFFFFFFFF});
  int status = 0;
  // The whole file must decode first, or the prefix failures would prove nothing. Its 8 coded
  // pixels need only 8 of the 32 bits, yet losing just the last byte must still fail.
  ASSERT_FALSE(Decode(good, &status).empty());
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_TRUE(Decode(Bytes(good.begin(), good.begin() + long(length)), &status).empty()) << length;
    EXPECT_EQ(status, 0) << length;
  }
  FloatImage img;
  EXPECT_EQ(ReadTim(TempPath("missing.tim").c_str(), &img, 1.0f), 0);
}

TEST(TimRead, HuffmanTreeLimits) {
  uint32_t codes[kTimSymbols] = {};
  unsigned char lengths[kTimSymbols] = {};
  TimDecodeTree tree;
  // 32-bit codes are the longest allowed; one takes 32 nodes below the root.
  lengths[0] = 32;
  codes[0] = 0x80000001u;
  ASSERT_EQ(BuildHuffmanTree(codes, lengths, &tree), 1);
  EXPECT_EQ(tree.used, 33);
  // Bit 0 of the code is 1 and bit 1 is 0, so the path goes from the root through its one child to
  // that node's zero child, node 2.
  EXPECT_EQ(tree.nodes[tree.nodes[0].one].zero, 2);
  // A single overlong length must reject the table, even beside a valid code.
  lengths[1] = 33;
  EXPECT_EQ(BuildHuffmanTree(codes, lengths, &tree), 0);
}

}  // namespace
