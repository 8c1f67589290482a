// The extremum search, the sub-pixel step and the corner response, with the
// snapping commands built on them.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "points/Extremum.h"
#include "points/PointSnapping.h"
#include "tests/common/FloatImageFixtures.h"
#include "tests/points/Checkerboard.h"

namespace {

using testsupport::ConstantImage;

// Squares of 10 pixels meeting between pixel columns 19 and 20 and rows 29 and 30.
FloatImage Board() {
  return testsupport::RenderCheckerboard(40, 50, testsupport::Checkerboard(0, 10, 10, 4, 4));
}

void Set(FloatImage& image, int c, int r, float v) { image.rows[r][c] = FloatPixel(v, v, v); }

TEST(FindLocalExtremum, FindsTheDarkPixelAndTiesGoToTheFirstInScanOrder) {
  FloatImage image = ConstantImage(30, 30, FloatPixel(1, 1, 1));
  Set(image, 10, 10, 0);
  ExtremumPixel p = FindLocalExtremum(image, 12.3, 9.1, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 10);
  EXPECT_EQ(p.row, 10);
  // Two equally dark pixels: the upper row wins; in one row the left one.
  Set(image, 12, 9, 0);
  p = FindLocalExtremum(image, 12.3, 9.1, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.row, 9);
  EXPECT_EQ(p.column, 12);
  Set(image, 9, 9, 0);
  p = FindLocalExtremum(image, 12.3, 9.1, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 9);
  // Maximum on the same image: the bright pixels tie, so the first window keeps
  // its first pixel (8, 5), and the second, around it, its own first (6, 3).
  p = FindLocalExtremum(image, 12.3, 9.1, 4, 4, ExtremumKind::Maximum);
  EXPECT_EQ(p.column, 6);
  EXPECT_EQ(p.row, 3);
}

TEST(FindLocalExtremum, TheSecondWindowReachesTwoPixelsBeyondTheFirst) {
  FloatImage image = ConstantImage(30, 30, FloatPixel(1, 1, 1));
  Set(image, 14, 10, 0.5f);  // on the first window's right edge (10 + 4)
  Set(image, 16, 10, 0.2f);  // two beyond it
  const ExtremumPixel p = FindLocalExtremum(image, 10, 10, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 16);
}

TEST(FindLocalExtremum, WindowsAreClampedIntoTheImage) {
  FloatImage image = testsupport::NumberedImage(12, 9);  // luminance grows with x and y
  ExtremumPixel p = FindLocalExtremum(image, 1.2, 1.2, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 0);
  EXPECT_EQ(p.row, 0);
  // Far beyond the right and bottom edges, and far before the left: the
  // nearest pixels of the image, never a read outside it.
  p = FindLocalExtremum(image, 1e6, 5e5, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 9);  // the second window around (11, 8)
  EXPECT_EQ(p.row, 6);
  p = FindLocalExtremum(image, -1e6, -50, 4, 4, ExtremumKind::Maximum);
  EXPECT_EQ(p.column, 2);
  EXPECT_EQ(p.row, 2);
  p = FindLocalExtremum(image, std::numeric_limits<double>::quiet_NaN(), 3, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 0);
  FloatImage empty;
  p = FindLocalExtremum(empty, 3, 3, 4, 4, ExtremumKind::Minimum);
  EXPECT_EQ(p.column, 0);
}

TEST(FindLocalExtremum, NotANumberNeverWins) {
  FloatImage image = ConstantImage(20, 20, FloatPixel(1, 1, 1));
  Set(image, 6, 6, std::numeric_limits<float>::quiet_NaN());  // the window's first pixel
  Set(image, 9, 9, 3);
  const ExtremumPixel p = FindLocalExtremum(image, 10, 10, 4, 4, ExtremumKind::Maximum);
  EXPECT_EQ(p.column, 9);
  EXPECT_EQ(p.row, 9);
}

TEST(RefineExtremumSubpixel, ParabolaVertexFromThePixelCentre) {
  FloatImage image = ConstantImage(5, 5, FloatPixel(2, 2, 2));
  // Luminances (1, 0, 3) along x: (1 − 3) / (2 (1 + 3) − 0) = −0.25.
  Set(image, 1, 2, 1);
  Set(image, 2, 2, 0);
  Set(image, 3, 2, 3);
  float x = 2, y = 2;
  image.RefineExtremumSubpixel(x, y);
  EXPECT_FLOAT_EQ(x, 2.5f - 0.25f);
  // Along y the neighbours are 2 and 2 around 0: offset 0.
  EXPECT_FLOAT_EQ(y, 2.5f);
}

TEST(RefineExtremumSubpixel, ThreeEqualValuesGiveOffsetZeroAndBordersStayIntegers) {
  FloatImage image = ConstantImage(5, 4, FloatPixel(1, 1, 1));
  float x = 2.7f, y = 1.2f;
  image.RefineExtremumSubpixel(x, y);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(y, 1.5f);
  const struct { float x, y; } borders[] = {{0, 2}, {4, 2}, {2, 0}, {2, 3}};
  for (const auto& b : borders) {
    float bx = b.x, by = b.y;
    image.RefineExtremumSubpixel(bx, by);
    EXPECT_EQ(bx, b.x);
    EXPECT_EQ(by, b.y);
  }
}

TEST(ComputeCornerResponse, ZeroWhereTheBorderRuleHasNothingToDivideByAndNoNaN) {
  FloatImage image = testsupport::NoiseImage(9, 7, 3, 0, 1);
  image.rows[3][4] = FloatPixel(std::numeric_limits<float>::quiet_NaN(), 0, 0);
  const FloatImage response = ComputeCornerResponse(image);
  ASSERT_EQ(response.width, 9);
  ASSERT_EQ(response.height, 7);
  // The outside weight of the kernel is exactly 1 at (1, 1) and at the last pixel.
  EXPECT_EQ(response.rows[1][1].r, 0);
  EXPECT_EQ(response.rows[6][8].g, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const FloatPixel& p = response.rows[y][x];
      EXPECT_TRUE(p.r >= 0 && p.g >= 0 && p.b >= 0) << x << "," << y;
    }
}

// A point near the board's corner at (20, 30) snaps onto it through the local grid.
void ExpectLocalGridSnapsOntoTheCorner(const FloatImage& image) {
  const int kDoc = 1;
  PointModel model;
  NamedPoint* p = nullptr;
  model.AddPoint(nullptr, &kDoc, "p", 18.2f, 31.6f, &p, nullptr, false, false, false);
  EXPECT_EQ(SnapSelectionToCorner(model, &kDoc, &image, {p}), nullptr);
  EXPECT_NEAR(p->data[0].x, 20, 0.1);
  EXPECT_NEAR(p->data[0].y, 30, 0.1);
}

TEST(ComputeCornerResponse, InfinitePixelsGiveZeroAndDoNotPullASnap) {
  // An infinite pixel makes every response whose kernel covers it infinite;
  // left so, it would beat the real corner in any window that reaches it.
  FloatImage image = Board();
  const float inf = std::numeric_limits<float>::infinity();
  image.rows[33][23] = FloatPixel(inf, -inf, inf);
  image.rows[2][2] = FloatPixel(-inf, 0, 0);
  const FloatImage response = ComputeCornerResponse(image);
  int notFinite = 0;
  for (int y = 0; y < response.height; ++y)
    for (int x = 0; x < response.width; ++x) {
      const FloatPixel& p = response.rows[y][x];
      if (!(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b))) ++notFinite;
    }
  EXPECT_EQ(notFinite, 0);
  EXPECT_EQ(response.rows[34][23].r, 0);
  EXPECT_EQ(response.rows[3][3].r, 0);
  ExpectLocalGridSnapsOntoTheCorner(image);
}

TEST(ComputeCornerResponse, PeaksAtThePixelBelowRightOfACorner) {
  const FloatImage response = ComputeCornerResponse(Board());
  const ExtremumPixel p = FindLocalExtremum(response, 19, 29, 4, 4, ExtremumKind::Maximum);
  EXPECT_EQ(p.column, 20);
  EXPECT_EQ(p.row, 30);
}

TEST(PointSnapping, LocalGridMovesAPointOntoTheCorner) {
  const FloatImage image = Board();
  ExpectLocalGridSnapsOntoTheCorner(image);
  const int kDoc = 1;
  PointModel model;
  NamedPoint* p = nullptr;
  model.AddPoint(nullptr, &kDoc, "p", 18.2f, 31.6f, &p, nullptr, false, false, false);
  EXPECT_STREQ(SnapSelectionToCorner(model, nullptr, &image, {p}), "错误，没有活动文档");
}

TEST(PointSnapping, LocalMinimumAndMaximumMoveOnlyRowsWithAPositionThere) {
  FloatImage image = ConstantImage(30, 30, FloatPixel(1, 1, 1));
  Set(image, 10, 10, 0);
  Set(image, 11, 10, 0.5f);
  Set(image, 20, 20, 5);
  const int kDoc = 1, kOther = 2;
  PointModel model;
  NamedPoint *p = nullptr, *q = nullptr, *elsewhere = nullptr;
  model.AddPoint(nullptr, &kDoc, "p", 12.3f, 9.1f, &p, nullptr, false, false, false);
  model.AddPoint(nullptr, &kDoc, "q", 18, 22, &q, nullptr, false, false, false);
  model.AddPoint(nullptr, &kOther, "r", 12, 9, &elsewhere, nullptr, false, false, false);
  SnapSelectionToExtremum(model, &kDoc, &image, {p, elsewhere}, ExtremumKind::Minimum);
  // x: (L(9) − L(11)) / (2 (L(9) + L(11)) − 4 L(10)) = (1 − 0.5) / 3.
  EXPECT_NEAR(p->data[0].x, 10.5 + 0.5 / 3, 1e-6);
  EXPECT_NEAR(p->data[0].y, 10.5, 1e-6);
  EXPECT_EQ(elsewhere->data[0].x, 12);
  SnapSelectionToExtremum(model, &kDoc, &image, {q}, ExtremumKind::Maximum);
  EXPECT_NEAR(q->data[0].x, 20.5, 1e-6);
  double x = 9.2, y = 12.9;
  SnapToMinimum(image, &x, &y);
  EXPECT_NEAR(x, 10.5 + 0.5 / 3, 1e-6);
}

}  // namespace
