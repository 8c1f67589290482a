/*
 * Checks how ByteImage turns float pixels into 24-bit bottom-up rows of blue, green and red bytes
 * in four display modes, and how it allocates, fills and greys them. Convert and ConvertAll pick
 * the masked or all-channel method for a mode, so one set of loops can cover every mode. The
 * expected bytes follow one rule: scale the value, raise it to 1/gamma, multiply by 256, drop the
 * fraction and clamp to 255. In the mask, bit 1 is red, 2 is green and 4 is blue. Picture row y is
 * compared with stored row h - 1 - y.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/ParallelRows.h"

namespace {

// Negating this flips only its sign bit, which lets the cases feed NaN of either sign.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Members follow the byte order of a stored pixel, blue first.
struct Bgr {
  int b, g, r;
};

// Runs the conversion of one mode the way the view does: the masked form.
int Convert(ByteImage* image, int mode, int mask, const FloatPixel* pixels, int w, int h, float scale,
            float gamma, COLORREF colour) {
  // Absolute has no label of its own and takes the default branch. The colour matters only to the
  // Colour mode; the other methods do not receive it.
  switch (mode) {
    case Colour: return image->FromFloatNegColourChannels(pixels, w, h, scale, gamma, colour, mask);
    case OffsetGrey: return image->FromFloatOffsetChannels(pixels, w, h, scale, gamma, mask);
    case Negative: return image->FromFloatComplementaryChannels(pixels, w, h, scale, gamma, mask);
    default: return image->FromFloatChannels(pixels, w, h, scale, gamma, mask);
  }
}

// The all-channel form of each mode.
int ConvertAll(ByteImage* image, int mode, const FloatPixel* pixels, int w, int h, float scale, float gamma,
               COLORREF colour) {
  switch (mode) {
    case Colour: return image->FromFloatNegColour(pixels, w, h, scale, gamma, colour);
    case OffsetGrey: return image->FromFloatOffset(pixels, w, h, scale, gamma);
    case Negative: return image->FromFloatComplementary(pixels, w, h, scale, gamma);
    default: return image->FromFloat(pixels, w, h, scale, gamma);
  }
}

// Mind the two orders when adding a case: `in` is a FloatPixel, red first, while `out` is blue
// first. So an input of {0.5, 1, 0} is expected as {0, 255, 128}.
struct PixelCase {
  const char* what;
  int mode;
  int mask;
  float scale, gamma;
  COLORREF colour;
  FloatPixel in;
  Bgr out;
};

// 0.5 + 3/512 needs the eighth mantissa bit: at scale 1.5 mode 0 sees 194.25,
// mode 1 (seven bits) sees 0.50390625 × 1.5 × 256 = 193.5.
constexpr float kEighthBit = 0.505859375f;

// Colour replaces a negative channel, even -0, by that channel's part of the COLORREF, whose low
// byte is red: 0x336699 gives red 0x99. OffsetGrey adds 0.5 after scaling, so at scale 4 a value
// of 0.0625 gives 0.75 and byte 192. Negative gives half of a negative channel's size to each of
// the other two: {0.25, -0.5, -0.5} makes red 0.25 + 0.25 + 0.25 = 0.75, or 192. There the mask
// acts on the inputs, so a hidden channel can still be lit by a visible negative one.
const PixelCase kPixelCases[] = {
    {"half is 128", Absolute, 7, 1, 1, 0, {0.5f, 1.0f, 0.0f}, {0, 255, 128}},
    {"sign ignored", Absolute, 7, 1, 1, 0, {-0.5f, -1.0f, -0.0f}, {0, 255, 128}},
    {"gamma 2", Absolute, 7, 1, 2, 0, {0.25f, 0.25f, 0.25f}, {128, 128, 128}},
    {"NaN and infinity", Absolute, 7, 1, 2.2f, 0, {kNaN, kInf, -kInf}, {255, 255, 0}},
    {"scale doubles", Absolute, 7, 2, 1, 0, {0.25f, 0.125f, 1.0f}, {255, 64, 128}},
    {"eight mantissa bits", Absolute, 7, 1.5f, 1, 0, {kEighthBit, 0, 0}, {0, 0, 194}},
    {"mask hides green", Absolute, 5, 1, 1, 0, {0.5f, 0.5f, 0.5f}, {128, 0, 128}},
    {"mask 0 is black", Absolute, 0, 1, 1, 0, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},

    {"negative red shows colour", Colour, 7, 1, 1, 0x0000FF, {-1, 0.5f, 0}, {0, 128, 255}},
    {"each channel its component", Colour, 7, 1, 1, 0x336699, {-0.0f, -2, 0.25f}, {64, 0x66, 0x99}},
    {"seven mantissa bits", Colour, 7, 1.5f, 1, 0, {kEighthBit, 0, 0}, {0, 0, 193}},
    {"NaN of either sign", Colour, 7, 1, 1, 0x112233, {kNaN, -kNaN, 0}, {0, 0x22, 0}},
    {"hidden channel hides colour", Colour, 1, 1, 1, 0xFFFFFF, {-1, -1, 0.5f}, {0, 0, 255}},

    {"zero is mid grey", OffsetGrey, 7, 1, 2.2f, 0, {0, -0.0f, 0}, {186, 186, 186}},
    {"half either way clips", OffsetGrey, 7, 1, 2.2f, 0, {0.5f, -0.5f, 3}, {255, 0, 255}},
    {"far below is black", OffsetGrey, 7, 1, 2.2f, 0, {-1, -1e30f, kNaN}, {0, 0, 0}},
    {"gamma 1 offsets", OffsetGrey, 7, 1, 1, 0, {0.25f, -0.25f, 0}, {128, 64, 192}},
    {"scale shrinks the range", OffsetGrey, 7, 4, 1, 0, {0.125f, -0.125f, 0.0625f}, {192, 0, 255}},
    {"mask keeps green", OffsetGrey, 2, 1, 2.2f, 0, {0, 0, 0}, {0, 186, 0}},

    {"negative red lends to the others", Negative, 7, 1, 1, 0, {-1, 0, 0}, {128, 128, 0}},
    {"two negatives add", Negative, 7, 1, 1, 0, {0.25f, -0.5f, -0.5f}, {64, 64, 192}},
    {"positive passes", Negative, 7, 1, 1, 0, {0.5f, 0.25f, 1}, {255, 64, 128}},
    {"NaN counts as 0", Negative, 7, 1, 1, 0, {kNaN, 0.5f, -0.5f}, {0, 128 + 64, 64}},
    {"hidden channels still lit", Negative, 1, 1, 1, 0, {-1, 0.5f, 0.5f}, {128, 128, 0}},
    {"hidden negative enters as 0", Negative, 1, 1, 1, 0, {0.5f, -1, 0}, {0, 0, 128}},
};

TEST(DisplayConversion, PixelValuesOfEveryMode) {
  for (const PixelCase& c : kPixelCases) {
    ByteImage image;
    ASSERT_EQ(Convert(&image, c.mode, c.mask, &c.in, 1, 1, c.scale, c.gamma, c.colour), 1) << c.what;
    const unsigned char* p = image.rows[0];
    EXPECT_EQ(p[0], c.out.b) << c.what << " (blue)";
    EXPECT_EQ(p[1], c.out.g) << c.what << " (green)";
    EXPECT_EQ(p[2], c.out.r) << c.what << " (red)";
  }
}

TEST(DisplayConversion, MaskSevenEqualsAllChannelForm) {
  std::vector<FloatPixel> pixels;
  // Green takes the opposite sign to red and blue, so nearly every pixel mixes positive and
  // negative channels.
  for (float v : {-2.0f, -0.3f, -0.0f, 0.0f, 0.01f, 0.2f, 0.7f, 5.0f, kNaN, kInf})
    pixels.emplace_back(v, -v * 0.5f, v * 0.25f);
  const int w = int(pixels.size());
  for (int mode = 0; mode < 4; ++mode) {
    ByteImage masked, all;
    ASSERT_EQ(Convert(&masked, mode, 7, pixels.data(), w, 1, 1.3f, 2.2f, 0x804020), 1);
    ASSERT_EQ(ConvertAll(&all, mode, pixels.data(), w, 1, 1.3f, 2.2f, 0x804020), 1);
    // Ten pixels fill 30 bytes of a 32-byte row; the two padding bytes are left out of the
    // comparison.
    EXPECT_EQ(std::memcmp(masked.Bits(), all.Bits(), size_t(3 * w)), 0) << "mode " << mode;
  }
}

TEST(DisplayConversion, PictureRowZeroIsTheLastStoredRow) {
  // Row y has value (y + 1) / 4, so each stored row tells where it came from.
  const int w = 3, h = 3;
  std::vector<FloatPixel> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.emplace_back(float(y + 1) / 4, 0, 0);
  for (int mode = 0; mode < 4; ++mode) {
    ByteImage image;
    ASSERT_EQ(Convert(&image, mode, 7, pixels.data(), w, h, 1, 1, 0), 1);
    for (int y = 0; y < h; ++y) {
      const unsigned char* stored = image.rows[h - 1 - y];
      // With scale and gamma 1, row y gives 64, 128 or 192. OffsetGrey adds 128, so its rows give
      // 192, 256 and 320, and the last two clip to 255.
      const int expected = mode == OffsetGrey ? 128 + 64 * (y + 1) : 64 * (y + 1);
      for (int x = 0; x < w; ++x) EXPECT_EQ(stored[3 * x + 2], std::min(expected, 255)) << mode << " " << y;
    }
  }
}

TEST(DisplayConversion, StrideHeaderAndPadding) {
  // A row takes 3 * w bytes rounded up to a multiple of 4, so a width of 5 needs 15 bytes and gets
  // 16.
  struct Case { int w, h, stride; } cases[] = {{1, 1, 4}, {4, 1, 12}, {5, 2, 16}, {3, 2, 12}};
  for (const Case& c : cases) {
    std::vector<FloatPixel> pixels(size_t(c.w * c.h), FloatPixel(1, 1, 1));
    ByteImage image;
    ASSERT_EQ(image.FromFloat(pixels.data(), c.w, c.h, 1, 1), 1);
    EXPECT_EQ(image.stride, c.stride) << c.w;
    for (int i = 0; i < c.h; ++i) {
      EXPECT_EQ(image.rows[i], image.rows[0] + i * c.stride);
      for (int k = 3 * c.w; k < c.stride; ++k) EXPECT_EQ(image.rows[i][k], 0) << "padding of " << c.w;
    }
    unsigned char bytes[40];
    PackBitmapInfoHeader(image.header, bytes);
    // These are the little-endian fields of a BITMAPINFOHEADER: size 40, one plane, 24 bits, and
    // 0x0B12 = 2834 pixels per metre both ways. Width and height are filled in below for each
    // case; the positive height marks the rows as bottom-up.
    unsigned char expected[40] = {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                  0,  0, 0, 0, 0x12, 0x0B, 0, 0, 0x12, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLE32(expected + 4, uint32_t(c.w));
    PutLE32(expected + 8, uint32_t(c.h));
    EXPECT_EQ(std::memcmp(bytes, expected, 40), 0) << c.w << " x " << c.h;
  }
}

TEST(DisplayConversion, EmptyOrImpossibleSizesGiveZeroAndAnEmptyImage) {
  FloatPixel one(1, 1, 1);
  struct Case { int w, h; const FloatPixel* pixels; } cases[] = {
      {0, 0, &one}, {0, 5, &one}, {-1, 1, &one}, {1, -1, &one}, {1 << 21, 1 << 21, &one}, {1, 1, nullptr}};
  for (const Case& c : cases)
    for (int mode = 0; mode < 4; ++mode) {
      ByteImage image;
      // Starting from a valid 2 x 2 picture shows that a refused conversion clears the image
      // instead of leaving the old one.
      image.Allocate(2, 2);
      EXPECT_EQ(Convert(&image, mode, 3, c.pixels, c.w, c.h, 1, 1, 0), 0) << c.w << " x " << c.h;
      EXPECT_TRUE(image.IsEmpty());
      EXPECT_EQ(image.width, 0);
    }
}

// Large enough to be split over threads: under every thread limit each stored
// row must equal the same row converted alone (one thread, one row).
TEST(DisplayConversion, BandedConversionMatchesRowByRow) {
  const int w = 4096, h = 64;
  // The fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> value(-1.5f, 3.0f);
  const float specials[] = {kNaN, -kNaN, kInf, -kInf, 0.0f, -0.0f, 1e-40f, -1e-40f};
  std::vector<FloatPixel> pixels(size_t(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) {
    FloatPixel& p = pixels[i];
    p = FloatPixel(value(random), value(random), value(random));
    // 97 shares no factor with the width of 4096, so the special values move through the columns
    // instead of lining up. The Negative case hides green with mask 5, so there they must have no
    // effect on the visible result.
    if (i % 97 == 0) p.g = specials[(i / 97) % 8];
  }
  struct Case { int mode, mask; } cases[] = {{Absolute, 7}, {Colour, 3}, {OffsetGrey, 6}, {Negative, 5}};
  for (const Case& c : cases)
    for (int threads : {1, 3, 7, 0}) {
      // The limit needs a name: an unnamed temporary would be destroyed at the end of this
      // statement, before any conversion ran.
      const ScopedParallelThreadLimit limit(threads);
      ByteImage whole;
      ASSERT_EQ(Convert(&whole, c.mode, c.mask, pixels.data(), w, h, 0.8f, 2.2f, 0x00C08040), 1);
      for (int y = 0; y < h; ++y) {
        ByteImage row;
        ASSERT_EQ(Convert(&row, c.mode, c.mask, pixels.data() + size_t(y) * w, w, 1, 0.8f, 2.2f, 0x00C08040), 1);
        // A one-row picture has only stored row 0, while the same row of the whole picture lies h
        // - 1 - y rows up.
        ASSERT_EQ(std::memcmp(whole.rows[h - 1 - y], row.rows[0], size_t(3) * w), 0)
            << "mode " << c.mode << " row " << y << " threads " << threads;
      }
    }
}

TEST(DisplayConversion, FloatToByteTableRule) {
  // One entry for each 16-bit index. The index drops the sign, so a value and its negative share
  // an entry.
  unsigned char table[65536];
  BuildFloatToByteTable(table, 1, 1);
  EXPECT_EQ(table[FloatToByteIndex(0.5f)], 128);
  EXPECT_EQ(table[FloatToByteIndex(1.0f)], 255);  // 256 clamps
  // 254.5 must give 254, as the fraction is cut off and not rounded.
  EXPECT_EQ(table[FloatToByteIndex(254.5f / 256)], 254);
  EXPECT_EQ(table[FloatToByteIndex(kNaN)], 0);
  EXPECT_EQ(table[FloatToByteIndex(kInf)], 255);
  EXPECT_EQ(FloatToByteIndex(-0.75f), FloatToByteIndex(0.75f));
  // A zero or negative multiplier shows black rather than wrapping a negative byte.
  for (float scale : {0.0f, -1.0f}) {
    BuildFloatToByteTable(table, scale, 1);
    // Infinity times a scale of 0 is NaN, and that entry must be black too.
    for (float v : {0.0f, 0.5f, 1.0f, 1e30f, kInf}) EXPECT_EQ(table[FloatToByteIndex(v)], 0) << scale << " " << v;
  }
}

TEST(ByteImage, AllocateRefusesBadSizesAndKeepsSameSize) {
  ByteImage image;
  image.Allocate(5, 2);
  ASSERT_FALSE(image.IsEmpty());
  unsigned char* block = image.Bits();
  image.Allocate(5, 2);
  // Asking for the size it already has must keep the same block, so pointers into the pixels stay
  // valid.
  EXPECT_EQ(image.Bits(), block);
  // The pair -4, -4 has a positive product, so checking the area alone would accept it. 1 << 21 by
  // 1 is small in bytes yet refused for its side, and 1 << 20 squared would need about 3.3e12
  // bytes.
  struct Case { int w, h; } bad[] = {{-1, 5}, {5, -1}, {-4, -4}, {2000000000, 2000000000}, {1 << 21, 1}, {1 << 20, 1 << 20}};
  for (const Case& c : bad) {
    image.Allocate(5, 2);
    image.Allocate(c.w, c.h);
    EXPECT_TRUE(image.IsEmpty()) << c.w << " x " << c.h;
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
  }
}

TEST(ByteImage, FillTakesRedBlueGreen) {
  ByteImage image;
  image.Allocate(2, 2);
  // The arguments run red, blue, green, which matches neither the stored order nor the usual one;
  // distinct values expose any swap.
  image.Fill(30, 10, 20);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(image.rows[y][3 * x], 10);
      EXPECT_EQ(image.rows[y][3 * x + 1], 20);
      EXPECT_EQ(image.rows[y][3 * x + 2], 30);
    }
}

TEST(ByteImage, ShowChannelAsGrey) {
  // The lowest set bit picks the channel copied into all three bytes: 6 (green and blue) shows
  // green's 20, and 5 (red and blue) shows red's 30. Mask 0 leaves the picture as it was.
  struct Case { int mask; Bgr out; } cases[] = {
      {1, {30, 30, 30}}, {2, {20, 20, 20}}, {4, {10, 10, 10}}, {6, {20, 20, 20}}, {5, {30, 30, 30}}, {0, {10, 20, 30}}};
  for (const Case& c : cases) {
    ByteImage image;
    image.Allocate(3, 2);
    image.Fill(30, 10, 20);
    image.ShowChannelAsGrey(c.mask);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image.rows[y][3 * x], c.out.b) << c.mask;
        EXPECT_EQ(image.rows[y][3 * x + 1], c.out.g) << c.mask;
        EXPECT_EQ(image.rows[y][3 * x + 2], c.out.r) << c.mask;
      }
    // Three pixels use bytes 0 to 8 of a 12-byte row, so byte 9 is the first padding byte.
    EXPECT_EQ(image.rows[0][9], 0) << "padding untouched";
  }
}

// This reads a global, so a test that changes ChannelMask in the same process has to restore it.
TEST(ByteImage, ChannelMaskStartsWithAllChannels) { EXPECT_EQ(ChannelMask, 7); }

}  // namespace
