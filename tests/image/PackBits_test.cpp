/*
 * Checks the PackBits coder in both directions: exact encoded bytes for chosen inputs, result
 * codes and cursor positions for good and broken streams, and random data that must survive a
 * round trip. The encoder appends to a vector and returns how much it added, while the decoder
 * advances the caller's cursor and fills a buffer of a stated size. Both take a step, so one
 * channel of interleaved data can be coded in place.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "image/PackBits.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Repeat(size_t n, unsigned char v) { return Bytes(n, v); }
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i);
  return b;
}

TEST(PackBitsEncode, RunsAndLiterals) {
  // A header read as a signed byte n means n + 1 literal bytes when it is zero or more, and 1 - n
  // copies of the next byte when negative. So 0xFC is -4 and gives 5 copies, and 0x7F gives 128
  // literals. The encoder's longest run here is 128, which leaves the 129th equal byte as a
  // literal of its own.
  struct Case {
    const char* what;
    Bytes in, out;
  } cases[] = {
      {"empty", {}, {}},
      {"five equal bytes", Repeat(5, 0x42), {0xFC, 0x42}},
      {"three equal bytes are a run", Repeat(3, 9), {0xFE, 9}},
      {"two equal bytes are a literal", Repeat(2, 9), {0x01, 9, 9}},
      {"128 equal bytes", Repeat(128, 1), {0x81, 1}},
      {"129 equal bytes", Repeat(129, 1), {0x81, 1, 0x00, 1}},
      {"literal then run", {1, 2, 2, 2, 2}, {0x00, 1, 0xFD, 2}},
      {"triple at the window's end", {1, 2, 2, 2}, {0x03, 1, 2, 2, 2}},
      {"literal, run, literal", {1, 2, 3, 4, 4, 4, 5}, {0x02, 1, 2, 3, 0xFE, 4, 0x00, 5}},
      {"130 distinct bytes", Counting(130), Concat({{0x7F}, Counting(128), {0x01, 128, 129}})},
  };
  for (const Case& c : cases) {
    Bytes out = {0xAA};  // appends after what is there
    const size_t n = PackBitsEncode(&out, c.in.data(), c.in.size(), 1);
    // The count covers the appended bytes alone, not the 0xAA already there.
    EXPECT_EQ(n, c.out.size()) << c.what;
    EXPECT_EQ(Bytes(out.begin() + 1, out.end()), c.out) << c.what;
  }
}

TEST(PackBitsEncode, FollowsTheStep) {
  // A column of a 3-wide block: 5 5 5 7.
  const Bytes block = {5, 0, 0, 5, 1, 1, 5, 2, 2, 7, 3, 3};
  Bytes out;
  PackBitsEncode(&out, block.data(), 4, 3);
  EXPECT_EQ(out, (Bytes{0xFE, 5, 0x00, 7}));
  EXPECT_EQ(PackBitsRunLength(block.data(), 4, 3), 3u);
  // Starting one byte later selects the column 0 1 2 3, which has no run, so all four are literal.
  EXPECT_EQ(PackBitsLiteralLength(block.data() + 1, 4, 3), 4u);
}

TEST(PackBitsDecode, ResultsAndCursor) {
  struct Case {
    const char* what;
    Bytes in;
    size_t expected;
    int result;
    // Bytes the cursor has passed. A chunk that fails leaves it just after its header, with the
    // data unread; a missing header leaves it where the previous chunk ended.
    size_t used;
    Bytes out;  // the bytes written, when the result is 0
  } cases[] = {
      {"run", {0xFC, 9}, 5, kPackBitsOk, 2, Repeat(5, 9)},
      {"-128 repeats 129 times", {0x80, 3}, 129, kPackBitsOk, 2, Repeat(129, 3)},
      {"literal then run", {0x00, 1, 0xFD, 2}, 5, kPackBitsOk, 4, {1, 2, 2, 2, 2}},
      {"stops when the output is full", {0x01, 1, 2, 0x00, 3}, 2, kPackBitsOk, 3, {1, 2}},
      {"nothing expected", {}, 0, kPackBitsOk, 0, {}},
      {"no header byte", {}, 1, kPackBitsNoHeader, 0, {}},
      {"input ends after a chunk", {0x00, 1}, 2, kPackBitsNoHeader, 2, {}},
      {"literal beyond the input", {0x02, 1, 2}, 3, kPackBitsLiteralInput, 1, {}},
      {"literal beyond the output", {0x02, 1, 2, 3}, 2, kPackBitsLiteralOutput, 1, {}},
      {"run value missing", {0xFF}, 2, kPackBitsRunValue, 1, {}},
      {"run beyond the output", {0xFE, 5}, 2, kPackBitsRunOutput, 1, {}},
  };
  for (const Case& c : cases) {
    // One byte more than the decoder is told about, as a guard against writing too far.
    Bytes out(c.expected + 1, 0xEE);
    const unsigned char* cursor = c.in.data();
    EXPECT_EQ(PackBitsDecode(&cursor, out.data(), c.in.size(), c.expected, 1), c.result) << c.what;
    EXPECT_EQ(size_t(cursor - c.in.data()), c.used) << c.what;
    EXPECT_EQ(out[c.expected], 0xEE) << c.what << ": wrote past the expected bytes";
    if (c.result == kPackBitsOk) {
      EXPECT_EQ(Bytes(out.begin(), out.end() - 1), c.out) << c.what;
    }
  }
}

TEST(PackBitsRoundTrip, RandomStreamsDecodeToThemselves) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    // The length can be 0, so empty streams make the round trip too.
    Bytes in(random() % 600);
    // Mostly short runs of a few values, so runs, literals and triples all occur.
    for (size_t i = 0; i < in.size();) {
      // Every third trial draws runs of up to 200, past what one chunk can hold.
      const size_t run = 1 + random() % (trial % 3 == 0 ? 200 : 5);
      const unsigned char v = static_cast<unsigned char>(random() % 4);
      for (size_t k = 0; k < run && i < in.size(); ++k, ++i) in[i] = v;
    }
    Bytes packed;
    PackBitsEncode(&packed, in.data(), in.size(), 1);
    Bytes out(in.size());
    const unsigned char* cursor = packed.data();
    ASSERT_EQ(PackBitsDecode(&cursor, out.data(), packed.size(), in.size(), 1), kPackBitsOk) << trial;
    // The decoder stops once the output is full, so this also shows that the encoder left no
    // surplus chunk.
    EXPECT_EQ(cursor, packed.data() + packed.size()) << trial;
    ASSERT_EQ(out, in) << trial;
  }
}

}  // namespace
