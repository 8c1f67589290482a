/*
 * Tests the Radiance picture code from the bottom up: single RGBE pixels, coded scanlines, the
 * resolution line, the text header, and then whole files through ReadRadiance and WriteRadiance.
 * The low-level tests run on streams held in memory, so they can supply exact bytes and check how
 * far a reader went. The file tests build on those functions, using the pixel codec to predict
 * what a round trip gives. The last part exchanges files with oiiotool and ImageMagick, with a
 * handmade PFM as input for the tools and their text output parsed back into an image.
 */
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"
#include "image/RadianceRgbe.h"
#include "image/RadianceHeader.h"
#include "image/RadianceResolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

// AddressSanitizer aborts on impossible allocations instead of returning null.
#if defined(__SANITIZE_ADDRESS__)
#define LUMIVEX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Reached where the compiler offers __has_feature. The check is nested because a preprocessor
// without that feature could not parse the call in the same condition.
#define LUMIVEX_TEST_ASAN 1
#endif
#endif
#ifndef LUMIVEX_TEST_ASAN
// Gives the macro a value in the remaining case, so that later code can use it in a plain #if.
#define LUMIVEX_TEST_ASAN 0
#endif

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// The first argument is taken by value and extended, which leaves the caller's vector unchanged
// and lets calls be nested.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out = Cat(out, b);
  return out;
}

// A stream over bytes in memory, closed on destruction.
struct MemoryStream {
  // The stream reads straight from this copy, so it has to live as long as f.
  Bytes data;
  FILE* f;
  explicit MemoryStream(const Bytes& bytes) : data(bytes) {
    // fmemopen refuses a size of 0: an empty stream is a one-byte one, read.
    const bool empty = data.empty();
    if (empty) data.push_back(0);
    f = fmemopen(data.data(), data.size(), "rb");
    if (empty) fgetc(f);
  }
  ~MemoryStream() { fclose(f); }
};

// What a writer sends to a stream.
struct CaptureStream {
  // The order of these members matters: buf and size must be initialised before open_memstream
  // gets their addresses, or their initialisers would overwrite what it stored.
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  Bytes Take() {
    // open_memstream brings buf and size up to date on a flush or close, so without this the copy
    // could miss bytes still held by the stream.
    fflush(f);
    return Bytes(buf, buf + size);
  }
  ~CaptureStream() {
    // The stream must be closed first, because it may still write to the buffer or move it. After
    // that the buffer belongs to the caller and needs free.
    fclose(f);
    free(buf);
  }
};

Bytes Rgbe(double r, double g, double b) {
  Bytes out(4);
  FloatToRgbe(out.data(), r, g, b);
  return out;
}

FloatPixel Decoded(const Bytes& rgbe) {
  FloatPixel p;
  RgbeToFloat(&p, rgbe.data());
  return p;
}

// Values spanning many exponents, with runs in some channels, so both literal
// and run codes appear in every component.
FloatImage TestImage(int w, int h) {
  FloatImage img;
  img.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The exponent rises by one every five columns and every row; the first pixel is 2^-4 =
      // 0.0625. Green is constant in the left half, which gives long runs, and blue is 0 in every
      // third column. In the very wide images the base has overflowed to infinity by column 660,
      // and 0 times infinity makes blue NaN there, so those inputs are covered too.
      const float base = std::ldexp(1.0f + 0.37f * float((x * 7 + y * 3) % 11), (x / 5) - 4 + y);
      img.rows[y][x] = FloatPixel(base, x < w / 2 ? 0.25f : base * 0.5f, float(x % 3) * base * 0.1f);
    }
  return img;
}

const char kExpectedHeader[] =
    "#?RADIANCE\n# Made with 100% pure Lumivex\nFORMAT=32-bit_rle_rgbe\n";

// Builds the exact header expected from the writer. The exposure is padded to 25 characters, so
// 1.0 appears as ten spaces and 1.0000000000000. The empty line before -Y ends the header; the
// resolution line follows it.
std::string HeaderText(int width, int height) {
  char exposure[64];
  std::snprintf(exposure, sizeof exposure, "EXPOSURE=%25.13f\n", 1.0);
  return std::string(kExpectedHeader) + exposure + "\n-Y " + std::to_string(height) + " +X " +
         std::to_string(width) + "\n";
}

// The file's scanline bytes, after the header this program writes.
Bytes ScanlineBytes(const std::string& path, int width, int height) {
  // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
  // returns one.
  Bytes file;
  EXPECT_TRUE(ReadFileBytes(path, &file));
  const std::string header = HeaderText(width, height);
  EXPECT_GE(file.size(), header.size());
  EXPECT_EQ(std::string(file.begin(), file.begin() + long(header.size())), header);
  return Bytes(file.begin() + long(header.size()), file.end());
}

Bytes PictureFile(const std::string& resolution, const Bytes& scanlines) {
  return Cat(Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + resolution + "\n"), scanlines);
}

// Passes on the result of ReadRadiance: 1 for the standard orientation, 2 for another one, 0 for
// failure.
int ReadBytesAsPicture(const Bytes& file, FloatImage* img, const std::string& name) {
  const std::string path = TempPath(name);
  EXPECT_TRUE(WriteFileBytes(path, file));
  return img->ReadRadiance(path.c_str());
}

TEST(RgbePixel, FloatToRgbeCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The largest component sets the shared exponent, stored with 128 added. 0.5 is 0.5 * 2^0, so
  // the exponent byte is 128, and 0.25 and 0.125 get mantissas 63 and 31 on the same scale. At the
  // top, 3e38 would need an exponent of 256, so it is held at 255 with a mantissa of 255.
  struct Case {
    double r, g, b;
    Bytes expected;
  } cases[] = {
      {1.0, 1.0, 1.0, {127, 127, 127, 129}},
      {0.5, 0.25, 0.125, {127, 63, 31, 128}},
      {0.0, 0.0, 0.0, {0, 0, 0, 0}},
      {1e-32, 1e-33, 0.0, {0, 0, 0, 0}},
      {1e-31, 0.0, 0.0, {Rgbe(1e-31, 0, 0)[0], 0, 0, Rgbe(1e-31, 0, 0)[3]}},
      // A negative component is stored as 0, not wrapped into a bright byte.
      {-1.0, 1.0, 0.5, {0, 127, 63, 129}},
      {-5.0, -1.0, -0.5, {0, 0, 0, 0}},
      {nan, 1.0, 1.0, {0, 127, 127, 129}},
      {nan, nan, nan, {0, 0, 0, 0}},
      // At and above the largest RGBE value the exponent must not wrap to black.
      {1e38, 0.0, 0.0, {150, 0, 0, 255}},
      {3e38, 0.0, 0.0, {255, 0, 0, 255}},
      {std::ldexp(1.0, 127), std::ldexp(1.0, 127), 1.0, {255, 255, 0, 255}},
      {inf, inf, inf, {255, 255, 255, 255}},
      {std::ldexp(255.5, 119), 0, 0, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rgbe(c.r, c.g, c.b), c.expected) << c.r << " " << c.g << " " << c.b;
  }
  // The 1e-31 row takes its expected bytes from the function under test, so this separate check is
  // what shows that such a small value is still not black.
  EXPECT_GT(Rgbe(1e-31, 0, 0)[3], 0);
}

TEST(RgbePixel, DecodesBucketCentres) {
  // A mantissa m with exponent e decodes to (m + 0.5) * 2^(e - 136), the middle of the range that
  // encodes to m. With e = 136 the factor is 1, so 0, 1 and 255 become 0.5, 1.5 and 255.5. A zero
  // mantissa thus decodes to a little above zero unless the exponent is 0.
  struct Case {
    Bytes rgbe;
    float r, g, b;
  } cases[] = {
      {{0, 0, 0, 0}, 0, 0, 0},
      {{200, 17, 5, 0}, 0, 0, 0},  // exponent 0 is black whatever the mantissas
      {{127, 127, 127, 129}, 127.5f / 128, 127.5f / 128, 127.5f / 128},
      {{0, 1, 255, 136}, 0.5f, 1.5f, 255.5f},
      {{255, 255, 255, 255}, 255.5f * std::ldexp(1.0f, 119), 255.5f * std::ldexp(1.0f, 119),
       255.5f * std::ldexp(1.0f, 119)},
      {{1, 0, 0, 1}, std::ldexp(1.5f, -135), std::ldexp(0.5f, -135), std::ldexp(0.5f, -135)},
  };
  for (const Case& c : cases) {
    const FloatPixel p = Decoded(c.rgbe);
    EXPECT_EQ(p.r, c.r);
    EXPECT_EQ(p.g, c.g);
    EXPECT_EQ(p.b, c.b);
  }
  // Decoding and encoding again keeps every byte (from the smallest exponent
  // whose values lie above the black threshold of 1e-32).
  for (int e = 30; e < 256; e += 15)
    for (int m = 128; m < 256; m += 9) {
      // The largest mantissa is at least 128, as in a normalised pixel. A smaller one would not
      // survive: 127 with exponent 129 decodes to 127.5 / 128, which is below 1 and encodes with
      // exponent 128.
      const Bytes rgbe = {uint8_t(m), uint8_t(m / 2), uint8_t(m / 3), uint8_t(e)};
      const FloatPixel p = Decoded(rgbe);
      EXPECT_EQ(Rgbe(p.r, p.g, p.b), rgbe) << m << " " << e;
    }
}

// Component bytes in, the codes of that component out (the other three
// components are constant and code as plain runs).
TEST(RgbeScanline, RunLengthCodes) {
  // Takes ints so that computed values such as n >> 8 can be listed without a cast.
  auto seq = [](std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); };
  Bytes distinct200, ramp130;
  for (int i = 0; i < 200; ++i) distinct200.push_back(uint8_t(i));
  // A code above 128 is a run of code - 128 copies of the next byte; other codes count the literal
  // bytes that follow. So 131 5 132 7 1 9 means three fives, four sevens and one literal 9, eight
  // pixels in total. Equal bytes right before a long run get a short run of their own, as 130 9
  // shows.
  struct Case {
    Bytes red, codes;
  } cases[] = {
      {seq({5, 5, 5, 7, 7, 7, 7, 9}), seq({131, 5, 132, 7, 1, 9})},
      {seq({9, 9, 4, 4, 4, 4, 4, 4}), seq({130, 9, 134, 4})},
      // Three equal bytes amid literals stay literal.
      {seq({1, 5, 5, 5, 2, 3, 4, 6}), seq({8, 1, 5, 5, 5, 2, 3, 4, 6})},
      {seq({1, 2, 5, 5, 5, 5, 3, 4}), seq({2, 1, 2, 132, 5, 2, 3, 4})},
      {Bytes(8, 42), seq({136, 42})},
      // Runs stop at 127; the three left over make a short run.
      {Bytes(130, 7), seq({255, 7, 131, 7})},
      // Literals go in blocks of at most 128.
      {distinct200, Cat(Cat(seq({128}), Bytes(distinct200.begin(), distinct200.begin() + 128)),
                        Cat(seq({72}), Bytes(distinct200.begin() + 128, distinct200.end())))},
  };
  for (const Case& c : cases) {
    const int n = int(c.red.size());
    Bytes line;
    // Pixels are interleaved in the line, while the coded form stores each component separately.
    // Only red varies here, so its codes can be compared alone.
    for (int i = 0; i < n; ++i) line = Cat(line, seq({c.red[size_t(i)], 3, 0, 130}));
    CaptureStream out;
    ASSERT_EQ(WriteRgbeScanline(line.data(), n, out.f), 0);
    const Bytes coded = out.Take();
    ASSERT_GE(coded.size(), 4 + c.codes.size());
    // A coded line opens with 2, 2 and the length with its high byte first; for 200 pixels that is
    // 2 2 0 200.
    EXPECT_EQ(Bytes(coded.begin(), coded.begin() + 4), seq({2, 2, n >> 8, n & 255}));
    // Red is the first component after the marker, so its codes start at byte 4.
    EXPECT_EQ(Bytes(coded.begin() + 4, coded.begin() + 4 + long(c.codes.size())), c.codes) << n;

    MemoryStream in(coded);
    Bytes back(size_t(n) * 4);
    ASSERT_EQ(ReadRgbeScanline(back.data(), n, in.f), 0);
    EXPECT_EQ(back, line);
    // Nothing may be left over: the reader must stop exactly where the writer did.
    EXPECT_EQ(fgetc(in.f), EOF);
  }
}

// A scanline read into a line with guard pixels either side: the result, the
// pixels when it succeeds, and never a byte outside the line.
TEST(RgbeScanline, ReadsEveryFormAndRefusesOverruns) {
  const Bytes P = {10, 20, 30, 131}, Q = {1, 2, 3, 128};
  // In the old form a pixel of 1 1 1 n is no colour but an order to repeat the previous pixel n
  // times.
  auto rep = [](int n) { return Bytes{1, 1, 1, uint8_t(n)}; };
  // Prefixes the codes with the marker for a line of 8 pixels.
  auto rle8 = [](std::initializer_list<int> codes) {
    return Cat(Bytes{2, 2, 0, 8}, Bytes(codes.begin(), codes.end()));
  };
  // Consecutive repeat codes form one count, each adding 8 more bits: 43 and then 1 give 43 + 1 *
  // 256 = 299, which with the first pixel makes 300. A repeat code needs an earlier pixel in the
  // same line, and a count that passes the end of the line is refused. Lines shorter than 8 pixels
  // have no run-length form.
  struct Case {
    const char* what;
    int length;
    Bytes input;
    int result;
    Bytes pixels;
  } cases[] = {
      {"run-length", 8, rle8({136, 10, 136, 20, 136, 30, 136, 131}), 0, Repeat(P, 8)},
      {"literals and runs", 8,
       rle8({4, 10, 10, 10, 10, 132, 10, 136, 20, 136, 30, 130, 131, 6, 131, 131, 131, 131, 131, 131}),
       0, Repeat(P, 8)},
      {"flat old form", 8, Repeat(P, 8), 0, Repeat(P, 8)},
      {"flat short line", 3, Repeat(Q, 3), 0, Repeat(Q, 3)},
      {"repeat code", 8, Cat(P, rep(7)), 0, Repeat(P, 8)},
      {"repeat then pixels", 8, Cat(Cat(P, rep(3)), Repeat(Q, 4)), 0, Cat(Repeat(P, 4), Repeat(Q, 4))},
      {"zero repeat copies nothing", 3, Cat(Cat(P, rep(0)), Repeat(Q, 2)), 0, Cat(P, Repeat(Q, 2))},
      {"consecutive repeats build one count", 300, Cat(Cat(P, rep(43)), rep(1)), 0, Repeat(P, 300)},
      {"old form starting with 2", 8, Cat(Bytes{2, 3, 4, 5}, rep(7)), 0, Repeat(Bytes{2, 3, 4, 5}, 8)},
      {"old form with 2 2 and a high byte", 8, Repeat(Bytes{2, 2, 200, 130}, 8), 0,
       Repeat(Bytes{2, 2, 200, 130}, 8)},
      {"run past the line", 8, rle8({137, 10}), -1, {}},
      {"run past the rest", 8, rle8({4, 1, 2, 3, 4, 133, 10}), -1, {}},
      {"literals past the line", 8, rle8({9, 1, 2, 3, 4, 5, 6, 7, 8, 9}), -1, {}},
      {"stated length differs", 8, Cat(Bytes{2, 2, 0, 9}, Bytes(40, 136)), -1, {}},
      {"truncated codes", 8, rle8({136, 10, 136, 20, 136}), -1, {}},
      {"truncated flat", 8, Repeat(P, 7), -1, {}},
      {"truncated marker", 8, Bytes{2, 2, 0}, -1, {}},
      {"empty stream", 8, Bytes{}, -1, {}},
      {"repeat at the first pixel", 8, Cat(rep(8), Repeat(P, 8)), -1, {}},
      {"repeat at the first pixel of a short line", 2, Cat(rep(1), P), -1, {}},
      {"repeat past the line", 8, Cat(P, rep(8)), -1, {}},
      {"large repeat past a long line", 40000, Cat(Cat(P, rep(255)), Cat(rep(255), rep(1))), -1, {}},
      {"zero repeats push the shift past any line", 300, Cat(Cat(P, Repeat(rep(0), 9)), rep(1)), -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t lineBytes = size_t(c.length) * 4;
    // Four guard bytes sit on each side of the line, and the line itself is passed in from offset
    // 4.
    Bytes guarded(lineBytes + 8, 0xEE);
    MemoryStream in(c.input);
    EXPECT_EQ(ReadRgbeScanline(guarded.data() + 4, c.length, in.f), c.result);
    // Checked for refused input as well, since an overrun must be noticed before it is written.
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(guarded[i], 0xEE);
      EXPECT_EQ(guarded[lineBytes + 4 + i], 0xEE);
    }
    // The pixels are compared on success alone; what a refused line leaves in the buffer is not
    // specified here.
    if (c.result == 0) {
      EXPECT_EQ(Bytes(guarded.begin() + 4, guarded.begin() + 4 + long(lineBytes)), c.pixels);
      EXPECT_EQ(fgetc(in.f), EOF) << "the whole line is consumed";
    }
  }
}

TEST(RgbeScanline, OldFormLeavesTheNextLineInTheStream) {
  // The repeat code sits inside what a bulk read took in; the bytes after it
  // belong to the next line and must still be read from the stream.
  const Bytes P = {10, 20, 30, 131}, Q = {1, 2, 3, 128};
  // The first line takes just 8 bytes, one pixel and a repeat of 7, although 8 flat pixels would
  // take 32. The second line therefore starts at byte 8 of 40.
  const Bytes two = Cat(Cat(P, Bytes{1, 1, 1, 7}), Repeat(Q, 8));
  MemoryStream in(two);
  Bytes line(32);
  ASSERT_EQ(ReadRgbeScanlineOld(line.data(), 8, in.f), 0);
  EXPECT_EQ(line, Repeat(P, 8));
  ASSERT_EQ(ReadRgbeScanlineOld(line.data(), 8, in.f), 0);
  EXPECT_EQ(line, Repeat(Q, 8));
}

// Every write fails on /dev/full; each form of line must say so.
TEST(RgbeScanline, WriteFailuresAreReported) {
  FILE* full = fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Without a buffer each write reaches the device at once. With one, a short line could seem to
  // succeed and the error would appear only at a later flush.
  setvbuf(full, nullptr, _IONBF, 0);
  const FloatImage img = TestImage(40000, 1);
  Bytes line(40000 * 4, 9);
  // Covers both forms of line: 3 and 40000 are outside the run-length range and written flat, 8
  // and 40 are run-length coded.
  for (int length : {3, 8, 40, 40000}) {
    EXPECT_LT(WriteRgbeScanline(line.data(), length, full), 0) << length;
    // The error mark on a stream stays set, so it is cleared to make the next call fail through
    // its own write.
    clearerr(full);
    EXPECT_LT(WriteFloatScanline(img.rows[0], length, full), 0) << length;
    clearerr(full);
  }
  fclose(full);
}

TEST(RgbeScanline, ScratchBufferGrowsAndRecovers) {
  unsigned char* small = GetScratchBuffer(16);
  ASSERT_NE(small, nullptr);
  // From here on the first pointer is no longer used, because a larger request may move the
  // buffer.
  unsigned char* big = GetScratchBuffer(1 << 20);
  ASSERT_NE(big, nullptr);
  // A smaller request returns the same memory, so two results cannot be held as separate buffers.
  EXPECT_EQ(GetScratchBuffer(8), big) << "it only grows";
#if !LUMIVEX_TEST_ASAN
  // An impossible request empties it; the next one is served afresh.
  EXPECT_EQ(GetScratchBuffer(std::numeric_limits<size_t>::max() / 2), nullptr);
  // After a failed request the buffer must be usable again, and not keep a null pointer with a
  // large size.
  EXPECT_NE(GetScratchBuffer(64), nullptr);
#endif
}

// The picture reader decodes scanlines from memory on several threads, the
// scanline calls from a stream: on any bytes, well formed or damaged, both must
// agree on success, on the pixels and on where the next scanline starts, or a
// picture would come out different. The memory coder must put exactly the bytes
// the stream writer writes.
TEST(RgbeScanline, MemoryAndStreamFormsAgreeOnAnyBytes) {
  // A fixed seed makes the trials the same on every run, so a trial number in a failure message
  // can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // The low bits of such a generator repeat after short periods, so the lowest 8 are dropped.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int decoded = 0, refused = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int lengths[] = {1, 5, 8, 40, 129, 300};
    const int length = lengths[next() % 6];
    // A coded line of smooth content, then damaged in a few places (or not).
    Bytes line(size_t(length) * 4);
    // About a quarter of the bytes are random. The others stay equal over 16 bytes, which is four
    // pixels, so components contain both runs and literals.
    for (size_t i = 0; i < line.size(); ++i) line[i] = uint8_t(next() % 4 == 0 ? next() : (i / 16) % 3);
    // One trial in five uses the raw line as an old-form file, with a repeat code of 0 to 5 at
    // every seventh pixel. A repeat stands for several pixels, so the decoders may finish before
    // the end of these bytes.
    if (trial % 5 == 0)  // old repeat codes
      for (int k = 1; k + 1 < length; k += 7) {
        uint8_t* p = line.data() + size_t(k) * 4;
        p[0] = p[1] = p[2] = 1;
        p[3] = uint8_t(next() % 6);
      }
    Bytes file;
    if (trial % 5 == 0) {
      file = line;
    } else {
      CaptureStream coded;
      ASSERT_EQ(WriteRgbeScanline(line.data(), length, coded.f), 0);
      file = coded.Take();
      // Sized by MaxRgbeScanlineBytes, which has to cover the longest coding of a line because the
      // encoder is given no buffer size.
      Bytes memory(MaxRgbeScanlineBytes(length));
      const size_t put = EncodeRgbeScanline(line.data(), length, memory.data());
      ASSERT_EQ(Bytes(memory.begin(), memory.begin() + put), file) << "length " << length;
    }
    // Every third trial stays undamaged at this point; the others get up to three random bytes
    // overwritten.
    const int damage = trial % 3 == 0 ? 0 : int(next() % 4);
    for (int d = 0; d < damage && !file.empty(); ++d) file[next() % file.size()] = uint8_t(next());
    // Every seventh trial is also cut at a random point, possibly down to nothing.
    if (trial % 7 == 0 && !file.empty()) file.resize(next() % file.size());
    // Stands for the start of the next scanline. A decoder that reads too far has bytes to take
    // here, and the difference shows in its position and not as an end of file.
    file = Cat(file, Text("NEXT"));

    // Both buffers start with the same fill, so any difference comes from what the decoders wrote.
    Bytes fromStream(size_t(length) * 4, 0xAB), fromMemory(size_t(length) * 4, 0xAB);
    MemoryStream in(file);
    const int streamResult = ReadRgbeScanline(fromStream.data(), length, in.f);
    const int64_t used = DecodeRgbeScanline(fromMemory.data(), length, file.data(), file.size());
    // A null destination asks for the length alone. It must give the same answer as real decoding,
    // including refusal, so that scanline starts can be found before pixels are decoded.
    const int64_t measured = DecodeRgbeScanline(nullptr, length, file.data(), file.size());
    ASSERT_EQ(streamResult == 0, used >= 0) << "trial " << trial;
    ASSERT_EQ(measured, used) << "trial " << trial;
    if (streamResult != 0) {
      ++refused;
      continue;
    }
    ++decoded;
    EXPECT_EQ(fromMemory, fromStream) << "trial " << trial;
    EXPECT_EQ(int64_t(std::ftell(in.f)), used) << "trial " << trial;
  }
  // Guards the test itself: if a change to the generator made nearly all trials succeed or fail,
  // the comparison above would prove little.
  EXPECT_GT(decoded, 1000);
  EXPECT_GT(refused, 300);
}

TEST(RadianceResolution, ParsesFlagsAndSizes) {
  // The flags add up from three parts: 4 when Y comes first, 2 when Y is negative and 1 when X is
  // negative. So "-Y 512 +X 768" gives 4 + 2 = 6 and "-X 640 -Y 480" gives 1 + 2 = 3. The sizes go
  // by their letter, not by their place in the line.
  struct Case {
    const char* text;
    int parsed, flags, x, y;
  } cases[] = {
      {"-Y 512 +X 768\n", 1, 6, 768, 512},
      {"+Y 2 +X 3", 1, 4, 3, 2},
      {"-Y 480 -X 640", 1, 7, 640, 480},
      {"+X 640 +Y 480", 1, 0, 640, 480},
      {"-X 640 -Y 480", 1, 3, 640, 480},
      {"X 5 Y 3", 1, 0, 5, 3},  // letters at the start have no sign
      {"Y 3 X 5", 1, 4, 5, 3},
      {"-Y 0 +X 0\n", 0, 0, 0, 0},
      {"-Y 5 +X -2", 0, 0, 0, 0},
      {"-Y 5", 0, 0, 0, 0},
      {"+X 5", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"-Y 99999999999 +X 4", 0, 0, 0, 0},
      {"-Y abc +X 4", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts from -1, so a field the parser forgot to set cannot pass as a valid flag or size.
    ResolutionRecord r{-1, -1, -1};
    EXPECT_EQ(ParseResolutionString(&r, c.text), c.parsed) << c.text;
    if (c.parsed) {
      EXPECT_EQ(r.flags, c.flags) << c.text;
      EXPECT_EQ(r.xResolution, c.x) << c.text;
      EXPECT_EQ(r.yResolution, c.y) << c.text;
    }
  }
  ResolutionRecord r;
  // A null string, as a caller would have after a failed line read, counts as unparsable.
  EXPECT_EQ(ParseResolutionString(&r, nullptr), 0);
}

TEST(RadianceHeader, EndsOnlyAtAnEmptyLine) {
  const std::string longLine(1500, 'a');
  // The rest is what must still be unread after the skip, since the resolution line follows
  // directly. With CR LF endings the last line holds a '\r' and so is not empty; the skip runs to
  // the end of the stream and gives -1.
  struct Case {
    const char* what;
    std::string header;
    int result;
    std::string rest;
  } cases[] = {
      {"plain", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n", 0, "-Y"},
      {"empty at once", "\n", 0, "-Y"},
      // Lines longer than any buffer: their remainder is not an empty line.
      {"long lines", "#?RADIANCE\n" + longLine + "\n" + std::string(511, 'b') + "\n" +
                         std::string(512, 'c') + "\n\n", 0, "-Y"},
      {"CR LF", "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n", -1, ""},
      {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", -1, ""},
      {"nothing", "", -1, ""},
  };
  for (const Case& c : cases) {
    MemoryStream in(Text(c.header + c.rest));
    EXPECT_EQ(SkipPictureHeader(in.f), c.result) << c.what;
    if (c.result == 0) {
      // Zero-filled, so the bytes read into it form a terminated string.
      char rest[8] = {};
      EXPECT_EQ(fread(rest, 1, c.rest.size(), in.f), c.rest.size());
      EXPECT_EQ(std::string(rest), c.rest) << c.what;
    }
  }
}

TEST(RadianceFile, RoundTripKeepsEveryRgbeByte) {
  const FloatImage img = TestImage(40, 3);
  const std::string path = TempPath("roundtrip.hdr");
  ASSERT_EQ(img.WriteRadiance(path.c_str()), 1);

  // The file holds exactly the RGBE form of every pixel.
  const Bytes data = ScanlineBytes(path, 40, 3);
  MemoryStream in(data);
  Bytes line(40 * 4);
  for (int y = 0; y < 3; ++y) {
    ASSERT_EQ(ReadRgbeScanline(line.data(), 40, in.f), 0);
    for (int x = 0; x < 40; ++x) {
      const FloatPixel& p = img.rows[y][x];
      EXPECT_EQ(Bytes(line.begin() + 4 * x, line.begin() + 4 * x + 4), Rgbe(p.r, p.g, p.b))
          << x << "," << y;
    }
  }
  // The file must end with the last scanline.
  EXPECT_EQ(fgetc(in.f), EOF);

  FloatImage back;
  ASSERT_EQ(back.ReadRadiance(path.c_str()), 1);
  ASSERT_EQ(back.width, 40);
  ASSERT_EQ(back.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) {
      const FloatPixel& p = img.rows[y][x];
      // The expected pixel is the original after one pass through RGBE, because the file cannot
      // hold more precision than that. The comparison with it is exact.
      const FloatPixel q = Decoded(Rgbe(p.r, p.g, p.b));
      EXPECT_EQ(back.rows[y][x].r, q.r);
      EXPECT_EQ(back.rows[y][x].g, q.g);
      EXPECT_EQ(back.rows[y][x].b, q.b);
      // One step is 2^(e - 136) and the largest component is at least 2^(e - 129), so a 128th of
      // that component is never less than a step. For a pixel whose largest value is 1.0 the
      // exponent byte is 129 and the step 1/128.
      EXPECT_NEAR(back.rows[y][x].r, p.r, std::max({p.r, p.g, p.b}) / 128);
    }
}

TEST(RadianceFile, NarrowAndVeryWideLinesAreFlat) {
  // Run-length coding applies to widths from 8 to 32767. The upper limit keeps the high byte of
  // the length below 128: 32767 is stored as 127 255, while 32768 would need 128.
  struct Case {
    int width, height;
    bool runLength;
  } cases[] = {{1, 2, false}, {7, 3, false}, {8, 3, true}, {40, 1, true},
               {32767, 1, true}, {32768, 1, false}};
  for (const Case& c : cases) {
    const FloatImage img = TestImage(c.width, c.height);
    const std::string path = TempPath("width.hdr");
    ASSERT_EQ(img.WriteRadiance(path.c_str()), 1);
    const Bytes data = ScanlineBytes(path, c.width, c.height);
    if (c.runLength) {
      const Bytes marker = {2, 2, uint8_t(c.width >> 8), uint8_t(c.width & 255)};
      EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), marker) << c.width;
    } else {
      // A flat line has no marker, so the data is exactly 4 bytes per pixel.
      EXPECT_EQ(data.size(), size_t(c.width) * size_t(c.height) * 4) << c.width;
      const FloatPixel& p = img.rows[0][0];
      EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), Rgbe(p.r, p.g, p.b));
    }
    FloatImage back;
    ASSERT_EQ(back.ReadRadiance(path.c_str()), 1) << c.width;
    ASSERT_EQ(back.width, c.width);
    // The last pixel is right only if the reader kept its place through every line before it.
    const FloatPixel& last = img.rows[c.height - 1][c.width - 1];
    EXPECT_EQ(back.rows[c.height - 1][c.width - 1].r, Decoded(Rgbe(last.r, last.g, last.b)).r);
  }
}

// The header text contains a percent sign. Passed to printf as a format, it would be taken for the
// start of a conversion and change the output.
TEST(RadianceFile, HeaderIsWrittenLiterally) {
  const FloatImage img = TestImage(9, 2);
  const std::string path = TempPath("header.hdr");
  ASSERT_EQ(img.WriteRadiance(path.c_str()), 1);
  ScanlineBytes(path, 9, 2);  // checks the header text, "100%" included
}

TEST(RadianceFile, EmptyImageWritesZeroResolutionAndDoesNotReadBack) {
  const FloatImage empty;
  const std::string path = TempPath("empty.hdr");
  ASSERT_EQ(empty.WriteRadiance(path.c_str()), 1);
  Bytes file;
  ASSERT_TRUE(ReadFileBytes(path, &file));
  EXPECT_EQ(std::string(file.begin(), file.end()), HeaderText(0, 0));
  EXPECT_NE(HeaderText(0, 0).find("\n-Y 0 +X 0\n"), std::string::npos);
  FloatImage back;
  // The writer accepts an image without a size, but the resolution parser rejects zeros, so the
  // same file is refused on reading.
  EXPECT_EQ(back.ReadRadiance(path.c_str()), 0);
  EXPECT_TRUE(back.IsEmpty());
}

TEST(RadianceFile, FailedWriteLeavesTheTargetAlone) {
  const FloatImage img = TestImage(8, 2);
  EXPECT_EQ(img.WriteRadiance("/nonexistent-folder/x.hdr"), 0);
  // A directory in the way makes the final rename fail after every write.
  const std::string dir = TempPath("a-folder.hdr");
  ASSERT_EQ(RunCommand("mkdir -p " + ShellQuote(dir) + " && touch " + ShellQuote(dir + "/keep")), 0);
  EXPECT_EQ(img.WriteRadiance(dir.c_str()), 0);
  EXPECT_TRUE(testsupport::FileExists(dir + "/keep"));
}

// Scanlines are stored as they come, whatever the orientation; only the
// standard one gives 1.
TEST(RadianceFile, OrientationResults) {
  // The width is the second number of the line and the height the first, whichever letters they
  // carry: "+X 3 +Y 2" gives scanlines of 2 pixels and 3 rows.
  struct Case {
    const char* resolution;
    int width, height, result;
  } cases[] = {
      {"-Y 2 +X 3", 3, 2, 1},
      {"+Y 2 +X 3", 3, 2, 2},
      {"-Y 2 -X 3", 3, 2, 2},
      {"+X 3 +Y 2", 2, 3, 2},
      {"-X 3 -Y 2", 2, 3, 2},
      {"+X 640 +Y 480", 480, 640, 2},
      {"-Y 480 -X 640", 640, 480, 2},
  };
  for (const Case& c : cases) {
    // Flat pixels; a red byte of 2 never starts a line, so no line looks run-length coded.
    auto red = [](int i) { return 3 + i % 250; };
    // Green counts blocks of 250 pixels, so red and green together identify a pixel among the
    // first 64000.
    auto green = [](int i) { return (i / 250) % 256; };
    Bytes data;
    // Exponent 136 makes each component decode to its byte plus 0.5, which is what the checks
    // below add.
    for (int i = 0; i < c.width * c.height; ++i)
      data.insert(data.end(), {uint8_t(red(i)), uint8_t(green(i)), 0, 136});
    FloatImage img;
    ASSERT_EQ(ReadBytesAsPicture(PictureFile(c.resolution, data), &img, "orient.hdr"), c.result)
        << c.resolution;
    ASSERT_EQ(img.width, c.width) << c.resolution;
    ASSERT_EQ(img.height, c.height) << c.resolution;
    // Probes the first two pixels, the start of the second row and the last pixel, enough to
    // notice swapped dimensions or a flipped order.
    for (int i : {0, 1, c.width, c.width * c.height - 1}) {
      const FloatPixel& p = img.rows[i / c.width][i % c.width];
      EXPECT_EQ(p.r, float(red(i)) + 0.5f) << c.resolution << " pixel " << i;
      EXPECT_EQ(p.g, float(green(i)) + 0.5f) << c.resolution << " pixel " << i;
    }
  }
}

TEST(RadianceFile, HeaderLinesAreNotInterpreted) {
  // The header names another colour format and an exposure of 4, yet the pixels must come out as
  // plain RGBE: byte 128 with exponent 129 is 128.5 / 128, neither converted nor divided.
  const Bytes file = Cat(Text("#?SOMETHING\nFORMAT=32-bit_rle_xyze\nEXPOSURE=4.0\n\n-Y 1 +X 2\n"),
                         Bytes{128, 0, 0, 129, 0, 128, 0, 129});
  FloatImage img;
  ASSERT_EQ(ReadBytesAsPicture(file, &img, "uninterpreted.hdr"), 1);
  EXPECT_EQ(img.rows[0][0].r, 128.5f / 128);
  EXPECT_EQ(img.rows[0][1].g, 128.5f / 128);
}

// Damaged and hostile files: each read gives 0, never touches memory outside
// its buffers, and leaves the image empty or, when refused before any
// allocation, as it was.
TEST(RadianceFile, BadInputFails) {
  const FloatImage good = TestImage(40, 3);
  const std::string goodPath = TempPath("good.hdr");
  ASSERT_EQ(good.WriteRadiance(goodPath.c_str()), 1);
  Bytes goodFile;
  ASSERT_TRUE(ReadFileBytes(goodPath, &goodFile));
  const size_t headerEnd = HeaderText(40, 3).size();
  auto truncated = [&](size_t n) { return Bytes(goodFile.begin(), goodFile.begin() + long(n)); };
  Bytes damagedRun = goodFile;
  // The marker takes the first 4 bytes, so this is the first code of red. A run of 255 - 128 = 127
  // does not fit in a line of 40.
  damagedRun[headerEnd + 4] = 255;  // the first red code becomes a run of 127

  struct Case {
    const char* what;
    Bytes file;
    // Separates the two kinds of failure. If the header, the resolution or the claimed size is
    // refused, the old picture stays; once scanlines are being decoded the old picture is gone and
    // the image must end up empty. The cuts are measured back from headerEnd: the resolution line
    // "-Y 3 +X 40" and its newline take 11 bytes, and removing the last 4 takes away the number
    // after +X.
    bool refusedBeforeAllocating;
  } cases[] = {
      {"empty file", {}, true},
      {"cut in the header", truncated(20), true},
      {"cut before the resolution line", truncated(headerEnd - 11), true},
      {"cut in the resolution line", truncated(headerEnd - 4), true},
      {"cut in the first scanline", truncated(headerEnd + 30), false},
      {"one byte short", truncated(goodFile.size() - 1), false},
      {"damaged run length", damagedRun, false},
      {"missing resolution line", Text("#?RADIANCE\n\n"), true},
      {"garbage resolution line", PictureFile("hello there", Bytes(64, 1)), true},
      {"absurd resolution", PictureFile("-Y 2000000000 +X 2000000000", Bytes(64, 7)), true},
      {"more than the file can hold", PictureFile("-Y 1000 +X 1000000", Bytes(4096, 7)), true},
      {"CR LF header", Text("#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n-Y 1 +X 1\r\n\x80\x80\x80\x81"), true},
      {"repeat at pixel 0", PictureFile("-Y 2 +X 3", Cat(Bytes{1, 1, 1, 3}, Bytes(24, 9))), false},
      {"repeat at the start of a later line",
       PictureFile("-Y 2 +X 3", Cat(Bytes(12, 9), Cat(Bytes{1, 1, 1, 3}, Bytes(24, 9)))), false},
      {"second line short", PictureFile("-Y 2 +X 3", Bytes(20, 9)), false},
  };
  for (const Case& c : cases) {
    // Holds a small picture beforehand, so keeping it and clearing it can be told apart.
    FloatImage img = TestImage(2, 2);
    EXPECT_EQ(ReadBytesAsPicture(c.file, &img, "bad.hdr"), 0) << c.what;
    if (c.refusedBeforeAllocating) {
      EXPECT_EQ(img.width, 2) << c.what;
      EXPECT_EQ(img.rows[1][1].r, TestImage(2, 2).rows[1][1].r) << c.what;
    } else {
      EXPECT_TRUE(img.IsEmpty()) << c.what;
    }
  }
  FloatImage img;
  EXPECT_EQ(img.ReadRadiance(TempPath("does-not-exist.hdr").c_str()), 0);
}

// Oracle tools. Both read and write a little-endian PFM, which serves as the
// neutral way of handing them exact values.
Bytes Pfm(const FloatImage& img) {
  // Built here and not with WritePFM, so the exchange tests for Radiance files do not depend on
  // the PFM writer.
  Bytes out = Text("PF\n" + std::to_string(img.width) + " " + std::to_string(img.height) + "\n-1.0\n");
  for (int y = img.height - 1; y >= 0; --y)
    for (int x = 0; x < img.width; ++x)
      for (float v : {img.rows[y][x].r, img.rows[y][x].g, img.rows[y][x].b}) {
        unsigned char b[4];
        // Copies the float in the machine's own byte order, which matches the -1.0 in the header
        // on a little-endian machine.
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
      }
  return out;
}

// Within one RGBE step of the pixel's largest component.
void ExpectWithinRgbePrecision(const FloatPixel& got, const FloatPixel& want, const std::string& where,
                               double slack = 0) {
  const double top = std::max({want.r, want.g, want.b});
  // One step of the largest component, plus the decimal rounding of text output.
  const double tol = top / 128 * 1.001 + slack + 1e-30;
  EXPECT_NEAR(got.r, want.r, tol) << where;
  EXPECT_NEAR(got.g, want.g, tol) << where;
  EXPECT_NEAR(got.b, want.b, tol) << where;
}

// Wide enough to be run-length coded, with values well above 1 (oiiotool) or
// inside [0, 1) (the default ImageMagick clamps).
FloatImage OracleImage(bool inUnitRange) {
  FloatImage img;
  img.SetSize(12, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 12; ++x) {
      // In the unit range the values go from 0.05 to 0.05 + 0.9 * 35 / 36 = 0.925. Otherwise the
      // exponent runs from -10 at the first pixel to 25 at the last, which covers very dark and
      // very bright values.
      const float v = inUnitRange ? 0.05f + 0.9f * float(x * 3 + y) / 36.0f
                                  : std::ldexp(1.0f + float(x) / 12.0f, 3 * x - 10 + y);
      img.rows[y][x] = FloatPixel(v, y == 1 ? 0.5f * v : 0.125f, x % 4 == 0 ? v : 0.75f * v);
    }
  return img;
}

// "Pixel (x, y): r g b" lines of oiiotool --dumpdata.
bool ParseOiioDump(const std::string& text, FloatImage* img) {
  // The image must already have its size, because coordinates outside it make the parse fail.
  // Lines in another form are passed over, so the tool's other output does no harm.
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    int x, y;
    float r, g, b;
    if (std::sscanf(line.c_str(), " Pixel (%d, %d): %f %f %f", &x, &y, &r, &g, &b) == 5) {
      if (x < 0 || y < 0 || x >= img->width || y >= img->height) return false;
      img->rows[y][x] = FloatPixel(r, g, b);
      ++n;
    }
  }
  // Counting the lines catches missing output: the 12 x 3 image needs 36 matches, or pixels that
  // were not reported would keep their old values unnoticed.
  return n == img->width * img->height;
}

// "x,y: (r,g,b)" lines of ImageMagick's txt: output, 16-bit.
bool ParseMagickText(const std::string& text, FloatImage* img) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    int x, y, r, g, b;
    // The comment line at the top of this output starts with '#' and so matches no number.
    if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d)", &x, &y, &r, &g, &b) == 5) {
      if (x < 0 || y < 0 || x >= img->width || y >= img->height) return false;
      img->rows[y][x] = FloatPixel(r / 65535.0f, g / 65535.0f, b / 65535.0f);
      ++n;
    }
  }
  return n == img->width * img->height;
}

TEST(RadianceInterop, ReadsFilesWrittenByOtherTools) {
  // ImageMagick's quantum adds its own step, so its files get that tolerance too;
  // it also clamps to [0, 1], so it gets in-range values.
  struct Case {
    // The command must contain both placeholders, since each is looked up and replaced without a
    // check that it was found.
    const char* tool;
    const char* command;  // {in} and {out} are replaced by the quoted paths
    bool inUnitRange;
    double extraTolerance;
  } cases[] = {{"oiiotool", "oiiotool {in} -o {out}", false, 0.0},
               {"convert-im6.q16", "convert-im6.q16 {in} {out}", true, 1.0 / 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    REQUIRE_TOOL(c.tool);
    const FloatImage img = OracleImage(c.inUnitRange);
    const std::string pfm = TempPath(std::string(c.tool) + "-in.pfm");
    const std::string hdr = TempPath(std::string(c.tool) + "-out.hdr");
    ASSERT_TRUE(WriteFileBytes(pfm, Pfm(img)));
    std::string command = c.command;
    // The number is the length of the placeholder text, 4 for {in} and 5 for {out}, and must
    // change with it.
    command.replace(command.find("{in}"), 4, ShellQuote(pfm));
    command.replace(command.find("{out}"), 5, ShellQuote(hdr));
    std::string log;
    ASSERT_EQ(RunCommand(command, &log), 0) << log;
    FloatImage back;
    ASSERT_EQ(back.ReadRadiance(hdr.c_str()), 1);
    ASSERT_EQ(back.width, img.width);
    ASSERT_EQ(back.height, img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        ExpectWithinRgbePrecision(back.rows[y][x], img.rows[y][x],
                                  std::to_string(x) + "," + std::to_string(y), c.extraTolerance);
  }
}

TEST(RadianceInterop, WrittenFilesOpenInOiiotoolAndImageMagick) {
  struct Case {
    const char* tool;
    bool inUnitRange;
  } cases[] = {{"oiiotool", false}, {"convert-im6.q16", true}};
  for (const Case& c : cases) {
    REQUIRE_TOOL(c.tool);
    SCOPED_TRACE(c.tool);
    const FloatImage img = OracleImage(c.inUnitRange);
    const std::string hdr = TempPath("ours.hdr");
    ASSERT_EQ(img.WriteRadiance(hdr.c_str()), 1);
    const bool oiio = std::string(c.tool) == "oiiotool";
    std::string out;
    ASSERT_EQ(RunCommand(oiio ? "oiiotool --dumpdata " + ShellQuote(hdr)
                              : "convert-im6.q16 " + ShellQuote(hdr) + " txt:-",
                         &out),
              0)
        << out;
    // Both parsers reject coordinates outside the image, so it needs its size before they run.
    FloatImage seen;
    seen.SetSize(img.width, img.height);
    // The output is parsed into the same kind of image in both cases, so one comparison serves
    // both tools. ImageMagick's text is rounded to 16 bits, which is why it gets an extra 1/65535.
    ASSERT_TRUE(oiio ? ParseOiioDump(out, &seen) : ParseMagickText(out, &seen)) << out;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        ExpectWithinRgbePrecision(seen.rows[y][x], img.rows[y][x],
                                  std::to_string(x) + "," + std::to_string(y), oiio ? 0 : 1.0 / 65535);
  }
}

}  // namespace
