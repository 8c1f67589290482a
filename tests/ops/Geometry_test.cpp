/*
 * Checks the operations that change a picture's size or move its pixels: turns, mirrors, halving,
 * doubling, resizing, panning and cropping, together with Gcd. Many tests start from a numbered
 * image with red = column, green = row and blue = 100 · row + column, so that a value tells where
 * a pixel came from. The resize is held against a separate double-precision calculation, and the
 * faster one-pass forms against plain two-pass ones. Operations work in place, so the original is
 * copied first and stays available for comparison. Thread, vector build and memory limits are set
 * around the calls, and results must not depend on the first two.
 */
#include "ops/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "image/ImageLimits.h"
#include "image/ParallelRows.h"
#include "tests/common/FloatImageFixtures.h"
#include "tests/common/VectorBuildCases.h"

using testsupport::ConstantImage;
using testsupport::NoiseImage;
using testsupport::NumberedImage;
using testsupport::RunnableVectorBuilds;
using testsupport::SamePixels;

namespace {

// The old position a pixel came from, per operation, for a w × h source.
struct Turn {
  const char* name;
  std::function<void(FloatImage&)> apply;
  // True for the quarter turns, which make an h × w image out of a w × h one.
  bool swapsSize;
  // x and y run over the turned image, while w and h remain those of the source. For Rotate90 of a
  // 3 × 2 image, new pixel (0, 0) came from (0, 1), the lower left one.
  std::function<void(int x, int y, int w, int h, int* ox, int* oy)> source;
};

// The sides differ, so mixing up width and height gives a wrong size or a wrong source pixel.
TEST(GeometryTurns, EachMovesEveryPixelOfA3x2Fixture) {
  const Turn turns[] = {
      {"Rotate90", [](FloatImage& i) { i.Rotate90(); }, true,
       [](int x, int y, int, int h, int* ox, int* oy) { *ox = y, *oy = h - 1 - x; }},
      {"Rotate180", Rotate180, false,
       [](int x, int y, int w, int h, int* ox, int* oy) { *ox = w - 1 - x, *oy = h - 1 - y; }},
      {"Rotate270", Rotate270, true,
       [](int x, int y, int w, int, int* ox, int* oy) { *ox = w - 1 - y, *oy = x; }},
      {"FlipHorizontal", FlipHorizontal, false,
       [](int x, int y, int w, int, int* ox, int* oy) { *ox = w - 1 - x, *oy = y; }},
      {"FlipVertical", FlipVertical, false,
       [](int x, int y, int, int h, int* ox, int* oy) { *ox = x, *oy = h - 1 - y; }},
  };
  for (const Turn& t : turns) {
    const FloatImage original = NumberedImage(3, 2);
    FloatImage image(original);
    t.apply(image);
    ASSERT_EQ(image.width, t.swapsSize ? 2 : 3) << t.name;
    ASSERT_EQ(image.height, t.swapsSize ? 3 : 2) << t.name;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        int ox = 0, oy = 0;
        t.source(x, y, 3, 2, &ox, &oy);
        // Blue differs for every pixel of the fixture, so this one channel is enough to identify
        // the source.
        EXPECT_EQ(image.rows[y][x].b, original.rows[oy][ox].b) << t.name << " at " << x << "," << y;
      }
  }
}

TEST(GeometryTurns, IdentitiesRestoreTheImageExactly) {
  const FloatImage original = NumberedImage(3, 2);
  // These tie the operations to one another: a turn in the wrong direction would still pass "four
  // times" but not "90 then 270". Mirroring both ways equals a half turn, so a further half turn
  // undoes it.
  const std::pair<const char*, std::function<void(FloatImage&)>> identities[] = {
      {"90 four times", [](FloatImage& i) { for (int k = 0; k < 4; ++k) i.Rotate90(); }},
      {"180 twice", [](FloatImage& i) { Rotate180(i), Rotate180(i); }},
      {"90 then 270", [](FloatImage& i) { i.Rotate90(), Rotate270(i); }},
      {"270 then 90", [](FloatImage& i) { Rotate270(i), i.Rotate90(); }},
      {"H twice", [](FloatImage& i) { FlipHorizontal(i), FlipHorizontal(i); }},
      {"V twice", [](FloatImage& i) { FlipVertical(i), FlipVertical(i); }},
      {"H, V, 180", [](FloatImage& i) { FlipHorizontal(i), FlipVertical(i), Rotate180(i); }},
  };
  for (const auto& [name, apply] : identities) {
    FloatImage image(original);
    apply(image);
    EXPECT_TRUE(SamePixels(image, original)) << name;
  }
  FloatImage empty;
  Rotate180(empty);
  Rotate270(empty);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(GeometryHalving, BlockMeansDropTheOddColumnAndRow) {
  // Integer halving makes 5 × 3 into 2 × 1; column 4 and row 2 belong to no full block.
  FloatImage image = NumberedImage(5, 3);
  ASSERT_TRUE(HalfSize(image));
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 1);
  // Means of the 2 × 2 blocks: x over {0, 1} and {2, 3}, y over {0, 1}.
  EXPECT_EQ(image.rows[0][0].r, 0.5f);
  EXPECT_EQ(image.rows[0][1].r, 2.5f);
  EXPECT_EQ(image.rows[0][0].g, 0.5f);
  // (2 + 3 + 102 + 103)/4 = 52.5.
  EXPECT_EQ(image.rows[0][1].b, 52.5f);

  FloatImage x = NumberedImage(5, 3);
  ASSERT_TRUE(HalfSizeX(x));
  ASSERT_EQ(x.width, 2);
  ASSERT_EQ(x.height, 3);
  // Only columns are paired, so row 2 survives: (202 + 203)/2 = 202.5.
  EXPECT_EQ(x.rows[2][1].b, 202.5f);

  FloatImage y = NumberedImage(5, 3);
  ASSERT_TRUE(HalfSizeY(y));
  ASSERT_EQ(y.width, 5);
  ASSERT_EQ(y.height, 1);
  // Only rows are paired, so column 4 survives: (4 + 104)/2 = 54.
  EXPECT_EQ(y.rows[0][4].b, 54.0f);

  // Halving a single pixel leaves nothing, which counts as success with an empty image, not as a
  // refusal.
  FloatImage one = NumberedImage(1, 1);
  ASSERT_TRUE(HalfSize(one));
  EXPECT_TRUE(one.IsEmpty());
}

TEST(GeometryHalving, DoubleSizeRepeatsPixelsAndKeepsEmptyEmpty) {
  FloatImage image = NumberedImage(3, 2);
  ASSERT_TRUE(image.DoubleSize());
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.rows[y][x].b, float(100 * (y / 2) + x / 2));
  // Each block now holds four equal small whole numbers, whose mean is exact, so halving undoes
  // doubling bit for bit.
  ASSERT_TRUE(HalfSize(image));
  EXPECT_TRUE(SamePixels(image, NumberedImage(3, 2)));
  FloatImage empty;
  EXPECT_TRUE(empty.DoubleSize());
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(GeometryResize, SameSizeReturnsEveryPixel) {
  const FloatImage original = NoiseImage(13, 9, 7, 0.0f, 1.0f);
  FloatImage image(original);
  // At equal size every position falls on a source pixel, where the kernel is 1 and its other taps
  // are 0. Values still pass through a logarithm and back, hence a tolerance instead of equality.
  ASSERT_EQ(ResizeLogBicubic(image, 13, 9), ResizeResult::Done);
  // Reads the picture as one run of floats, which needs rows without padding and pixels of exactly
  // three floats.
  const float* a = reinterpret_cast<const float*>(image.Pixels());
  const float* b = reinterpret_cast<const float*>(original.Pixels());
  for (int i = 0; i < 13 * 9 * 3; ++i) EXPECT_NEAR(a[i], b[i], 2e-7) << i;
}

// The accumulators are single precision in log space: a few units in the last
// place of ln(1500) ≈ 7.3 make a relative error of a few 1e-6.
TEST(GeometryResize, ConstantStaysConstantUpToTheBorders) {
  const FloatPixel value(0.75f, 3.0f, 1500.0f);
  // From 10 × 6 these cover enlarging, reducing, a single pixel, and widening while flattening.
  // Near the borders some taps fall outside, and the remaining weights must still be brought back
  // to a sum of 1.
  for (const auto& [w, h] : {std::pair{40, 30}, std::pair{7, 5}, std::pair{1, 1}, std::pair{17, 2}}) {
    FloatImage image = ConstantImage(10, 6, value);
    ASSERT_EQ(ResizeLogBicubic(image, w, h), ResizeResult::Done);
    ASSERT_EQ(image.width, w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const FloatPixel& p = image.rows[y][x];
        EXPECT_NEAR(p.r, value.r, 4e-6 * value.r) << w << "x" << h << " at " << x << "," << y;
        EXPECT_NEAR(p.g, value.g, 4e-6 * value.g);
        EXPECT_NEAR(p.b, value.b, 4e-6 * value.b);
      }
  }
}

TEST(GeometryResize, OnePixelWideOrHighSamplesTheFirstColumnOrRow) {
  // The other direction keeps its size, so each result should be the source's own first-column or
  // first-row pixel, not a mean over the collapsed direction.
  const FloatImage original = NoiseImage(6, 4, 3, 0.0f, 1.0f);
  FloatImage column(original);
  ASSERT_EQ(ResizeLogBicubic(column, 1, 4), ResizeResult::Done);
  for (int y = 0; y < 4; ++y) EXPECT_NEAR(column.rows[y][0].g, original.rows[y][0].g, 2e-7);
  FloatImage row(original);
  ASSERT_EQ(ResizeLogBicubic(row, 6, 1), ResizeResult::Done);
  for (int x = 0; x < 6; ++x) EXPECT_NEAR(row.rows[0][x].r, original.rows[0][x].r, 2e-7);
}

// The weighted geometric mean over the 4 × 4 taps of target pixel (j, i),
// written out as one double-precision sum per pixel: positions in single
// precision as the resize computes them, everything after in double.
double ReferenceLogMean(const FloatImage& source, int targetWidth, int targetHeight, int j, int i, int c) {
  auto position = [](int index, int sourceSize, int targetSize) {
    // The first and last target pixels sit on the first and last source pixels: from 37 to 29
    // columns the step is 36/28 ≈ 1.286, and index 28 lands on 36.
    float u = float(index) * (float(sourceSize - 1) / float(targetSize - 1));
    // A target size of 1 divides by 0; index 0 times infinity is NaN, which stands for the first
    // column or row.
    if (std::isnan(u)) u = 0.0f;
    // Rounding of the step may carry the last position slightly past the edge, so it is held
    // there.
    return std::min(std::max(u, 0.0f), float(sourceSize - 1));
  };
  // A cubic that is 1 at distance 0 and 0 at 1 and 2, and negative between 1 and 2 (about −0.094
  // at 1.5). It needs no case beyond 2, because the four taps from floor − 1 to floor + 2 are
  // never further away.
  auto kernel = [](double t) {
    return t <= 1 ? 1.25 * t * t * t - 2.25 * t * t + 1 : -0.75 * t * t * t + 3.75 * t * t - 6 * t + 3;
  };
  const float u = position(j, source.width, targetWidth), v = position(i, source.height, targetHeight);
  double sum = 0, weights = 0;
  for (int ty = int(std::floor(v)) - 1; ty <= int(std::floor(v)) + 2; ++ty)
    for (int tx = int(std::floor(u)) - 1; tx <= int(std::floor(u)) + 2; ++tx) {
      // Taps outside are left out, not replaced by the edge pixel. Dividing by the weights
      // actually used makes up for them.
      if (tx < 0 || ty < 0 || tx >= source.width || ty >= source.height) continue;
      const double w = kernel(std::fabs(double(u) - tx)) * kernel(std::fabs(double(v) - ty));
      const float* p = &source.rows[ty][tx].r;
      // Adding 0.0001 keeps the logarithm of black finite, and the clamp to 0 keeps a negative
      // component from giving NaN. The constant is the float one widened, so both sides add the
      // same offset.
      sum += w * std::log(double(std::max(p[c], 0.0f)) + double(0.0001f));
      weights += w;
    }
  return sum / weights;
}

// Down in one direction and up in the other, borders included: every
// logarithm of a result (ln(c + 0.0001)) is the reference's within the error
// of single-precision sums of logarithms as large as ln(0.0001) ≈ −9.2 with
// weights of both signs (about 1.4e-5 at worst here); a wrong tap or weight is
// off by far more.
TEST(GeometryResize, MatchesTheGeometricMeanOfItsTaps) {
  // Noise reaching down to −0.2 brings in negative components, so the clamp to 0 is compared as
  // well.
  const FloatImage source = NoiseImage(37, 23, 5, -0.2f, 4.0f);
  for (const auto& [w, h] : {std::pair{29, 31}, std::pair{50, 9}, std::pair{1, 23}}) {
    FloatImage image(source);
    ASSERT_EQ(ResizeLogBicubic(image, w, h), ResizeResult::Done);
    double worst = 0;
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j)
        for (int c = 0; c < 3; ++c) {
          // Adding the offset again undoes the subtraction after the exponential. Comparing
          // logarithms weighs errors relative to the value, so dark and bright pixels are judged
          // alike.
          const double logOfResult = std::log(double((&image.rows[i][j].r)[c]) + double(0.0001f));
          worst = std::max(worst, std::fabs(logOfResult - ReferenceLogMean(source, w, h, j, i, c)));
        }
    EXPECT_LT(worst, 4e-5) << w << "x" << h;
  }
}

// A component below 0 has no logarithm: it counts as 0, so its neighbours stay
// numbers and the pixel itself comes back as about 0.
TEST(GeometryResize, NegativeOrInfiniteComponentSpoilsNoNeighbour) {
  FloatImage image = ConstantImage(8, 8, FloatPixel(0.5f, 0.5f, 0.5f));
  // At equal size the neighbours give this pixel weight 0, but 0 times NaN or infinity is NaN.
  // Without special care one bad component would spread to every pixel whose taps include it.
  image.rows[3][3].r = -2.0f;
  image.rows[5][5].g = INFINITY;
  ASSERT_EQ(ResizeLogBicubic(image, 8, 8), ResizeResult::Done);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The infinite pixel itself may come back as anything; only its neighbours are held to being
      // finite.
      if (y == 5 && x == 5) continue;
      EXPECT_TRUE(std::isfinite(image.rows[y][x].r) && std::isfinite(image.rows[y][x].g)) << x << "," << y;
    }
  EXPECT_NEAR(image.rows[3][3].r, 0.0f, 1e-6);
  EXPECT_EQ(image.rows[3][4].r, 0.5f);
  EXPECT_EQ(image.rows[5][4].g, 0.5f);

  FloatImage upscaled = ConstantImage(8, 8, FloatPixel(0.5f, 0.5f, 0.5f));
  // −0.0001 is the value that the offset would turn into exactly 0, whose logarithm is −infinity.
  upscaled.rows[3][3] = FloatPixel(-2.0f, -0.0001f, -1e30f);
  ASSERT_EQ(ResizeLogBicubic(upscaled, 21, 19), ResizeResult::Done);
  for (int64_t i = 0; i < upscaled.PixelCount(); ++i) {
    const FloatPixel& p = upscaled.Pixels()[i];
    ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b)) << i;
    // An exponential is never below 0, so after the offset is subtracted no component can be less
    // than −0.0001.
    ASSERT_GE(p.r, -0.0001f);
  }
}

TEST(GeometryResize, RefusesBadSizesAndEmptySourcesAndKeepsTheImage) {
  const FloatImage original = NumberedImage(4, 3);
  struct Case {
    // Sizes are 64 bits wide so that 2^32 arrives whole; cut to 32 bits it would be 0 and be
    // refused for the wrong reason.
    int64_t w, h;
    bool emptySource;
    ResizeResult expected;
  } cases[] = {
      {0, 3, false, ResizeResult::InvalidSize},
      {4, -5, false, ResizeResult::InvalidSize},
      {-1, -1, false, ResizeResult::InvalidSize},
      {5, 5, true, ResizeResult::InvalidSize},
      {int64_t(1) << 32, 2, false, ResizeResult::OutOfMemory},
      {1 << 20, 1 << 20, false, ResizeResult::OutOfMemory},
  };
  for (const Case& c : cases) {
    FloatImage image;
    if (!c.emptySource) image = original;
    EXPECT_EQ(ResizeLogBicubic(image, c.w, c.h), c.expected) << c.w << "x" << c.h;
    // A refusal must come before the image is touched, whatever its cause.
    EXPECT_TRUE(SamePixels(image, c.emptySource ? FloatImage() : original));
  }
  EXPECT_EQ(std::string(ResizeMessage(ResizeResult::InvalidSize)), "错误的，无效的大小");
  EXPECT_NE(std::string(ResizeMessage(ResizeResult::OutOfMemory)), "");
  EXPECT_EQ(std::string(ResizeMessage(ResizeResult::Done)), "");
}

// Expected: new pixel x = old pixel (x − right) mod width, rows likewise.
TEST(GeometryPan, ShiftsWrapAroundInBothDirections) {
  struct Case {
    int w, h, right, down;
  } cases[] = {
      {4, 1, 1, 0},  {4, 1, -1, 0},  {4, 1, 4, 0},     {4, 1, 0, 0},     {4, 1, 6, 0},
      {6, 1, 4, 0},  {6, 1, -10, 0}, {5, 4, 0, 1},     {5, 4, 0, -1},    {5, 4, 0, 9},
      {6, 6, 4, -2}, {3, 7, 100, -1000}, {1, 1, 5, 5}, {7, 3, INT_MIN, INT_MAX},
  };
  for (const Case& c : cases) {
    const FloatImage original = NumberedImage(c.w, c.h);
    FloatImage image(original);
    ASSERT_TRUE(PanWrap(image, c.right, c.down));
    // The % operator keeps the sign of its left side, hence the second step: moving 4 columns
    // right by 1, new column 0 gives −1 % 4 = −1, then (−1 + 4) % 4 = 3. The arithmetic is 64 bits
    // wide because subtracting INT_MIN would overflow an int.
    auto wrap = [](int64_t v, int n) { return int(((v % n) + n) % n); };
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(image.rows[y][x].b, original.rows[wrap(int64_t(y) - c.down, c.h)][wrap(int64_t(x) - c.right, c.w)].b)
            << c.w << "x" << c.h << " by " << c.right << "," << c.down << " at " << x << "," << y;
  }
  FloatImage empty;
  // An empty image has no width or height to wrap by, and the call answers false.
  EXPECT_FALSE(PanWrap(empty, 1, 1));
}

TEST(GeometryGcd, EuclidNeverNegative) {
  struct Case {
    int a, b;
    // The divisor of INT_MIN and 0 is 2^31, one more than an int can hold.
    int64_t g;
  } cases[] = {{2, 6, 2}, {6, 4, 2}, {0, 5, 5}, {0, -5, 5}, {-12, 18, 6}, {7, 0, 7},
               {0, 0, 0}, {17, 5, 1}, {INT_MIN, 0, int64_t(1) << 31}, {INT_MIN, INT_MIN, int64_t(1) << 31}};
  for (const Case& c : cases) EXPECT_EQ(Gcd(c.a, c.b), c.g) << c.a << "," << c.b;
}

TEST(GeometryCrop, BeyondTheImageLeavesABlackMargin) {
  const FloatImage original = NumberedImage(4, 3);
  // Both corners belong to the selection, so columns 2 to 5 make a width of 4. The second
  // rectangle names the same corners in reverse and must give the same crop.
  for (const SelectionCorners& rect : {SelectionCorners{2, 1, 5, 4}, SelectionCorners{5, 4, 2, 1}}) {
    FloatImage image(original);
    ASSERT_EQ(CropToRect(image, rect), CropResult::Done);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // New pixel (0, 0) shows old (2, 1); only the upper left 2 × 2 pixels still lie within the
        // 4 × 3 source.
        const bool inside = 2 + x < 4 && 1 + y < 3;
        EXPECT_EQ(image.rows[y][x].b, inside ? original.rows[1 + y][2 + x].b : 0.0f) << x << "," << y;
        if (!inside) {
          EXPECT_EQ(image.rows[y][x].r, 0.0f);
        }
      }
  }
  FloatImage left(original);
  // Columns −2 to 0 and rows −1 to 0 make a 3 × 2 result, in which the old origin lands at (2, 1).
  ASSERT_EQ(CropToRect(left, SelectionCorners{-2, -1, 0, 0}), CropResult::Done);
  ASSERT_EQ(left.width, 3);
  EXPECT_EQ(left.rows[1][2].b, original.rows[0][0].b);
  EXPECT_EQ(left.rows[0][0].b, 0.0f);
  FloatImage far(original);
  // Far from the image the selection is still valid: two columns, all black.
  ASSERT_EQ(CropToRect(far, SelectionCorners{INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN}), CropResult::Done);
  EXPECT_EQ(far.width, 2);
  EXPECT_EQ(far.rows[0][1].b, 0.0f);
  FloatImage huge(original);
  // This selection is 2^32 columns wide, too many for an int, and must be refused without changing
  // the image.
  EXPECT_EQ(CropToRect(huge, SelectionCorners{INT_MIN, 0, INT_MAX, 0}), CropResult::OutOfMemory);
  EXPECT_TRUE(SamePixels(huge, original));
}

TEST(GeometryCrop, OriginMovesByTheTruncatedZoomedCorner) {
  struct Case {
    SelectionCorners rect;
    float zoom;
    int dx, dy;
  } cases[] = {{{10, 3, 20, 9}, 0.5f, 5, 1},   {{10, 3, 20, 9}, 4.0f, 40, 12},
               {{20, 9, 10, 3}, 4.0f, 40, 12}, {{-3, 0, 5, 5}, 0.5f, -1, 0},
               {{7, 7, 8, 8}, 0.25f, 1, 1}};
  for (const Case& c : cases) {
    // The upper left corner is scaled and cut towards zero: 3 · 0.5 = 1.5 gives 1, and −3 · 0.5 =
    // −1.5 gives −1, not −2. Naming the corners in reverse makes no difference.
    const ClientOffset shift = CropOriginShift(c.rect, c.zoom);
    EXPECT_EQ(shift.x, c.dx) << c.zoom;
    EXPECT_EQ(shift.y, c.dy) << c.zoom;
  }
}

// The one-pass quarter turn and halvings against the two passes they replaced
// (transpose then mirror; sums then FloatImage::Scale), bit for bit, at every
// thread limit. Values of every magnitude and the special ones, so that a
// scaling done in single precision or a sum in another order would show.
TEST(GeometryOnePass, MatchesTheTwoPassFormsBitForBit) {
  auto twoPassRotate90 = [](FloatImage& image) {
    FloatImage rotated;
    rotated.SetSize(image.height, image.width);
    // Transposing brings old (y, x) to new (x, y); reversing each row afterwards makes the source
    // (y, h − 1 − x), the same as in the Turn table.
    for (int i = 0; i < image.height; ++i)
      for (int j = 0; j < image.width; ++j) rotated.rows[j][i] = image.rows[i][j];
    image.Swap(rotated);
    for (int y = 0; y < image.height; ++y) std::reverse(image.rows[y], image.rows[y] + image.width);
  };
  auto sumsThenScale = [](bool (FloatImage::*sums)(), float scale) {
    return [sums, scale](FloatImage& image) {
      (image.*sums)();
      // The 1 × 5 and 6 × 1 sources can halve to nothing, and then there is nothing to scale.
      if (!image.IsEmpty()) image.Scale(scale);
    };
  };
  struct Case {
    const char* name;
    std::function<void(FloatImage&)> ours, oracle;
  } cases[] = {
      {"Rotate90", [](FloatImage& i) { i.Rotate90(); }, twoPassRotate90},
      {"HalfSize", [](FloatImage& i) { HalfSize(i); }, sumsThenScale(&FloatImage::HalfSizeSum, 0.25f)},
      {"HalfSizeX", [](FloatImage& i) { HalfSizeX(i); }, sumsThenScale(&FloatImage::HalfSizeXSum, 0.5f)},
      {"HalfSizeY", [](FloatImage& i) { HalfSizeY(i); }, sumsThenScale(&FloatImage::HalfSizeYSum, 0.5f)},
  };
  for (const auto& [w, h] : {std::pair{701, 303}, std::pair{1, 5}, std::pair{6, 1}, std::pair{130, 67}}) {
    FloatImage source = NoiseImage(w, h, 17, -1.0f, 1.0f);
    float* f = reinterpret_cast<float*>(source.Pixels());
    // The exponents run from −140 to 109, so some values lie below the smallest normal float,
    // 2^-126, where scaling before or after the sum rounds differently.
    for (int64_t i = 0; i < source.PixelCount() * 3; ++i) f[i] = std::ldexp(f[i], int(i % 250) - 140);
    f[0] = INFINITY, f[source.PixelCount() * 3 - 1] = NAN;
    for (const Case& c : cases) {
      FloatImage expected(source);
      c.oracle(expected);
      for (int threads : {1, 3, 0}) {
        ScopedParallelThreadLimit limit(threads);
        FloatImage image(source);
        c.ours(image);
        EXPECT_TRUE(SamePixels(image, expected)) << c.name << " " << w << "x" << h << ", " << threads << " threads";
      }
    }
  }
}

// Every operation that splits its rows over threads gives the same bits with
// one thread and with several, and in every vector build (the resize's rows
// have a plain and an AVX2 build).
TEST(GeometryThreads, ResultsDoNotDependOnTheThreadCount) {
  const FloatImage source = NoiseImage(700, 300, 11, -0.5f, 4.0f);
  const std::pair<const char*, std::function<void(FloatImage&)>> ops[] = {
      {"Rotate90", [](FloatImage& i) { i.Rotate90(); }},
      {"Rotate180", Rotate180},
      {"Rotate270", Rotate270},
      {"HalfSize", [](FloatImage& i) { HalfSize(i); }},
      {"HalfSizeX", [](FloatImage& i) { HalfSizeX(i); }},
      {"HalfSizeY", [](FloatImage& i) { HalfSizeY(i); }},
      {"DoubleSize", [](FloatImage& i) { i.DoubleSize(); }},
      {"Resize down", [](FloatImage& i) { ResizeLogBicubic(i, 311, 97); }},
      {"Resize up", [](FloatImage& i) { ResizeLogBicubic(i, 1013, 421); }},
      {"Pan", [](FloatImage& i) { PanWrap(i, 123, -45); }},
  };
  for (const auto& [name, apply] : ops) {
    FloatImage single(source);
    {
      // The reference is the plain build on a single thread; both limits end with this block,
      // before the loop sets its own.
      const ScopedVectorBuildLimit plain(VectorBuild::kPlain);
      const ScopedParallelThreadLimit limit(1);
      apply(single);
    }
    for (VectorBuild build : RunnableVectorBuilds()) {
      const ScopedVectorBuildLimit widest(build);
      for (int threads : {1, 3, 6, 0}) {
        // This combination is the reference itself.
        if (build == VectorBuild::kPlain && threads == 1) continue;
        FloatImage several(source);
        const ScopedParallelThreadLimit limit(threads);
        apply(several);
        EXPECT_TRUE(SamePixels(single, several))
            << name << " with " << threads << " threads, vector build " << int(build);
      }
    }
  }
}

}  // namespace

namespace {

// When the new image cannot be had, the turn and the halvings leave the image
// as it was.
TEST(GeometryOnePass, RefusedResultLeavesTheImageAsItWas) {
  const FloatImage source = NoiseImage(40, 30, 3, 0.0f, 1.0f);
  const struct {
    const char* name;
    // Rotate90 is called without a result here, so its lambda returns a constant true and only the
    // pixels are checked for it.
    std::function<bool(FloatImage&)> run;
    // A pixel takes 12 bytes, three floats. HalfSize of 40 × 30 needs 20 · 15 · 12 = 3600 bytes,
    // so 3599 is one too few.
    uint64_t budget;  // below the result's bytes
  } cases[] = {
      {"Rotate90", [](FloatImage& i) { i.Rotate90(); return true; }, 40 * 30 * 12 - 1},
      {"HalfSize", HalfSize, 20 * 15 * 12 - 1},
      {"HalfSizeX", HalfSizeX, 20 * 30 * 12 - 1},
      {"HalfSizeY", HalfSizeY, 40 * 15 * 12 - 1},
  };
  for (const auto& c : cases) {
    FloatImage image(source);
    // The copy above has to be made first, because it needs more bytes than any of these budgets
    // allows.
    const uint64_t previous = SetImageByteBudget(c.budget);
    const bool done = c.run(image);
    // The budget outlives the call, so it is put back at once; otherwise the next case could not
    // copy its source.
    SetImageByteBudget(previous);
    EXPECT_TRUE(SamePixels(image, source)) << c.name;
    if (std::string(c.name) != "Rotate90") {
      EXPECT_FALSE(done) << c.name;
    }
  }
}

}  // namespace
