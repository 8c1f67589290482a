/*
 * Exercises FloatImage on tiny images whose right answers can be worked out by hand: sizing,
 * copying, quarter turns, per-pixel operations, convolution and clipped rectangle copies. Numbered
 * supplies pictures whose blue value names its own position, so a moved pixel can be traced to
 * where it came from. SamePixels compares whole images by their bytes, often against a copy taken
 * before an operation changes the image in place.
 */
#include "image/FloatImage.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Blue is 100 * y + x, distinct for every pixel while the width is at most 100 and exact in a
// float at these sizes: pixel (2, 1) holds 102.
FloatImage Numbered(int w, int h) {
  FloatImage img;
  img.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.rows[y][x] = FloatPixel(float(x), float(y), float(100 * y + x));
  return img;
}

bool SamePixels(const FloatImage& a, const FloatImage& b) {
  // Empty images of equal size match without a memcmp, as they have no pixels to compare. 12 is
  // the three floats of a pixel; comparing bytes tells 0 from −0 and lets a NaN equal itself.
  return a.width == b.width && a.height == b.height &&
         (a.IsEmpty() || std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * 12) == 0);
}

TEST(FloatImageSizing, SameSizeKeepsPixelsAndZeroEmpties) {
  FloatImage img = Numbered(3, 2);
  FloatPixel* block = img.Pixels();
  img.SetSize(3, 2);
  EXPECT_EQ(img.Pixels(), block);
  EXPECT_EQ(img.rows[1][2].b, 102.0f);
  // One zero side is enough to empty the image, and the other side is reported as 0 too, not as
  // the 5 asked for.
  img.SetSize(0, 5);
  EXPECT_TRUE(img.IsEmpty());
  EXPECT_EQ(img.width, 0);
  EXPECT_EQ(img.height, 0);
}

TEST(FloatImageSizing, RefusesNegativeAndAbsurdSizes) {
  // 65536 × 65536 is 2^32 pixels, which a 32-bit product would wrap to 0, while 2^21 × 1 is
  // refused with no overflow involved. Each case starts from a 2 × 2 image, so a refused size must
  // also drop the old pixels.
  struct Case { int w, h; } cases[] = {{-1, 5}, {5, -1}, {-3, -3}, {2000000000, 2000000000},
                                       {1 << 21, 1}, {65536, 65536}};
  for (const Case& c : cases) {
    FloatImage img = Numbered(2, 2);
    img.SetSize(c.w, c.h);
    EXPECT_TRUE(img.IsEmpty()) << c.w << " x " << c.h;
    EXPECT_EQ(img.width, 0);
  }
}

TEST(FloatImageSizing, RowPointersAreOneBlock) {
  FloatImage img;
  img.SetSize(5, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(img.rows[i], img.rows[0] + 5 * i);
}

TEST(FloatImageCopy, CopiesAssignsAndSelfAssigns) {
  FloatImage a = Numbered(3, 2);
  FloatImage b(a);
  EXPECT_TRUE(SamePixels(a, b));
  EXPECT_NE(a.Pixels(), b.Pixels());

  FloatImage c = Numbered(3, 2);
  FloatPixel* block = c.Pixels();
  // c already equals a here, so one pixel is spoiled first; otherwise an assignment that copied
  // nothing would pass.
  c.rows[0][0] = FloatPixel(9, 9, 9);
  c = a;
  EXPECT_EQ(c.Pixels(), block) << "same size reuses the target's block";
  EXPECT_TRUE(SamePixels(a, c));

  FloatImage& alias = a;
  a = alias;
  EXPECT_TRUE(SamePixels(a, b));

  FloatImage empty;
  c = empty;
  EXPECT_TRUE(c.IsEmpty());
  FloatImage d(empty);
  EXPECT_TRUE(d.IsEmpty());
}

TEST(FloatImageRotate, QuarterTurnsAndIdentity) {
  FloatImage img = Numbered(3, 2);
  const FloatImage original(img);
  img.Rotate90();
  ASSERT_EQ(img.width, 2);
  ASSERT_EQ(img.height, 3);
  // Old bottom-left becomes new top-left; new (c, j) = old (j, oldH - 1 - c).
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 2; ++c) {
      const FloatPixel& n = img.rows[j][c];
      // 2 is the old height: new (1, 2) comes from old row 0, column 2, whose blue is 2.
      const FloatPixel& o = original.rows[2 - 1 - c][j];
      EXPECT_EQ(n.b, o.b) << c << "," << j;
    }
  img.Rotate90();
  img.Rotate90();
  img.Rotate90();
  EXPECT_TRUE(SamePixels(img, original));

  FloatImage column = Numbered(1, 4);
  column.Rotate90();
  EXPECT_EQ(column.width, 4);
  EXPECT_EQ(column.rows[0][0].g, 3.0f);
}

TEST(FloatImagePixelOps, ScaleSepiaSwap) {
  FloatImage img;
  img.SetSize(1, 1);
  // With only red lit and a tint of 1, all three channels end at red's weight, 0.3.
  img.rows[0][0] = FloatPixel(1, 0, 0);
  img.SepiaTint(1, 1, 1);
  EXPECT_FLOAT_EQ(img.rows[0][0].r, 0.3f);
  EXPECT_FLOAT_EQ(img.rows[0][0].g, 0.3f);
  EXPECT_FLOAT_EQ(img.rows[0][0].b, 0.3f);

  img.rows[0][0] = FloatPixel(1, 2, 3);
  img.ScaleChannels(2, 3, 4);
  EXPECT_EQ(img.rows[0][0].r, 2);
  EXPECT_EQ(img.rows[0][0].g, 6);
  EXPECT_EQ(img.rows[0][0].b, 12);

  FloatImage n = Numbered(4, 3);
  const FloatImage before(n);
  n.SwapByteOrder();
  uint32_t u;
  // Pixel (1, 0) has red 1.0f, bits 3F800000. memcpy fetches the swapped bits, since reading a
  // float through an integer pointer would be undefined.
  std::memcpy(&u, &n.rows[0][1].r, 4);
  EXPECT_EQ(u, 0x0000803Fu) << "1.0f reversed";
  n.SwapByteOrder();
  EXPECT_TRUE(SamePixels(n, before));

  FloatImage empty;
  empty.Scale(2);
  empty.Vignette(1, 2);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(FloatImagePixelOps, VignetteProfile) {
  FloatImage img;
  img.SetSize(61, 1);
  for (int x = 0; x < 61; ++x) img.rows[0][x] = FloatPixel(1, 1, 1);
  // Full brightness reaches 10 pixels from the centre and darkness starts at 20: column 45 is 15
  // away, halfway, and gets 0.5. The last check wants a strict fall between distances 12 and 14.
  img.Vignette(10, 20);
  // Centre is column 30.
  struct Case { int x; float factor; } cases[] = {{30, 1}, {40, 1}, {20, 1}, {45, 0.5f}, {50, 0}, {60, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_NEAR(img.rows[0][c.x].g, c.factor, 1e-6) << "x=" << c.x;
  EXPECT_GT(img.rows[0][42].r, img.rows[0][44].r);
}

TEST(FloatImageConvolve, IdentityAndBoxKeepBrightnessAtBorders) {
  FloatImage img = Numbered(5, 4);
  const FloatImage original(img);
  FloatImage one;
  one.SetSize(1, 1);
  one.rows[0][0] = FloatPixel(1, 1, 1);
  img.Convolve(one);
  EXPECT_TRUE(SamePixels(img, original));

  FloatImage flat;
  flat.SetSize(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) flat.rows[y][x] = FloatPixel(2, 3, 4);
  FloatImage box;
  box.SetSize(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) box.rows[y][x] = FloatPixel(1 / 9.f, 1 / 9.f, 1 / 9.f);
  // Weights that fall outside the image are divided out. At a corner 4 of the 9 taps are inside,
  // so red sums to 2 * 4/9 and is divided by 1 - 5/9 = 4/9, giving 2 again.
  flat.Convolve(box);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_NEAR(flat.rows[y][x].r, 2, 1e-5);
      EXPECT_NEAR(flat.rows[y][x].b, 4, 1e-5);
    }

  FloatImage emptyKernel;
  // An empty kernel turns the image black instead of leaving it alone: blue at (3, 2) was 203.
  img.Convolve(emptyKernel);
  EXPECT_EQ(img.rows[2][3].b, 0.0f);
}

TEST(FloatImageConvolve, KernelIsNotMirrored) {
  FloatImage img;
  img.SetSize(3, 1);
  img.rows[0][0] = FloatPixel(0, 0, 0);
  img.rows[0][1] = FloatPixel(1, 1, 1);
  img.rows[0][2] = FloatPixel(0, 0, 0);
  FloatImage k;  // weight only on the right-hand tap
  k.SetSize(3, 1);
  k.rows[0][0] = FloatPixel(0, 0, 0);
  k.rows[0][1] = FloatPixel(0, 0, 0);
  k.rows[0][2] = FloatPixel(1, 1, 1);
  img.Convolve(k);
  // The middle tap sits on the pixel, so the right-hand one brings pixel 1's value to pixel 0. A
  // mirrored kernel would look past the left border here and miss it.
  EXPECT_EQ(img.rows[0][0].r, 1.0f);  // reads x + 1
  EXPECT_EQ(img.rows[0][1].r, 0.0f);
}

TEST(FloatImageCopyRect, ClippingCases) {
  // Clipping one rectangle shifts the other. With dstX = 1, srcX = -2 and w = 4, two columns lie
  // left of the source, so the remaining two land at 1 + 2 = 3.
  struct Case {
    int dstX, dstY, srcX, srcY, w, h;
    int copiedX0, copiedY0, copiedW, copiedH;  // region of the destination written
  } cases[] = {
      {0, 0, 2, 3, -1, -1, 0, 0, 4, 3},     // -1 reaches to the source's end
      {0, 0, 0, 0, 3, 2, 0, 0, 3, 2},
      {-1, -2, 0, 0, 3, 3, 0, 0, 2, 1},     // destination corner off the top-left
      {1, 1, -2, 0, 4, 2, 3, 1, 2, 2},      // source corner off the left
      {6, 0, 0, 0, 5, 5, 6, 0, 2, 5},       // clipped against the destination's right edge
      {20, 0, 0, 0, 3, 3, 0, 0, 0, 0},      // entirely outside the destination
      {0, 0, 10, 10, 3, 3, 0, 0, 0, 0},     // entirely outside the source
  };
  const FloatImage src = Numbered(6, 6);
  for (const Case& c : cases) {
    FloatImage dst;
    dst.SetSize(8, 5);
    // Source values are all 0 or more, so -1 marks a destination pixel that was not written.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) dst.rows[y][x] = FloatPixel(-1, -1, -1);
    src.CopyRectTo(dst, c.dstX, c.dstY, c.srcX, c.srcY, c.w, c.h);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= c.copiedX0 && x < c.copiedX0 + c.copiedW && y >= c.copiedY0 &&
                            y < c.copiedY0 + c.copiedH;
        if (!inside) {
          EXPECT_EQ(dst.rows[y][x].r, -1) << "untouched " << x << "," << y;
        } else {
          // Undoes both offsets: with the destination corner at (-1, -2), pixel (0, 0) must hold
          // source (1, 2), blue 201.
          const int sx = x - c.dstX + c.srcX, sy = y - c.dstY + c.srcY;
          EXPECT_EQ(dst.rows[y][x].b, float(100 * sy + sx)) << x << "," << y;
        }
      }
  }
}

TEST(FloatPixelTest, Luminance) {
  FloatPixel p(1, 1, 1);
  EXPECT_NEAR(p.Luminance(), 1.0, 1e-6);
  EXPECT_NEAR(FloatPixel(0, 1, 0).Luminance(), 0.587, 1e-7);
}

}  // namespace
