#include "hdr/CameraCurvePlot.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace camera_curve_plot;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(CameraCurvePlotTest, BytesAndColumns) {
  EXPECT_EQ(ByteX(0), 30);
  EXPECT_EQ(ByteX(255), 540);
  struct Case {
    int x, byteValue;
  } cases[] = {{30, 0}, {31, 0}, {32, 1}, {29, 0}, {10, 0}, {-5000, 0}, {540, 255}, {552, 255}, {9000, 255}};
  for (const Case& c : cases) EXPECT_EQ(ByteAtX(c.x), c.byteValue) << c.x;
  EXPECT_EQ(AnchorHeightAtY(404), 128);
  EXPECT_EQ(AnchorHeightAtY(600), 0);
  EXPECT_EQ(AnchorHeightAtY(-100), 512);
}

TEST(CameraCurvePlotTest, ValuesToHeights) {
  // The green curve's value at the anchor lands at the anchor's height.
  EXPECT_EQ(ValueY(1, 128, 1), 532 - 128);
  EXPECT_EQ(ValueY(0, 128, 1), 532);
  EXPECT_EQ(ValueY(0.5f, 128, 1), 468);
  EXPECT_EQ(ValueY(2, 100, 2), 432);
  EXPECT_EQ(ValueY(0.3f, 100, 1), 502);  // 532 − 30 truncated
  EXPECT_EQ(ValueY(-1, 128, 1), 660);    // the clamp's floor, below the plot
  WeightedCurve start;
  start.SetStartCurve();
  Point points[kCurveLevels];
  CurvePoints(start, 128, start.Value(128), points);
  for (int i = 0; i < kCurveLevels; ++i) {
    EXPECT_EQ(points[i].x, 30 + 2 * i);
    EXPECT_NEAR(points[i].y, 532 - i, 1) << i;
  }
}

// Non-finite or enormous values never reach an integer conversion: every
// height is a bounded integer, and a Gref of 0 or not a number scales as 1.
TEST(CameraCurvePlotTest, NonFiniteValuesGiveBoundedHeights) {
  EXPECT_EQ(UsableReference(0), 1.0f);
  EXPECT_EQ(UsableReference(kNan), 1.0f);
  EXPECT_EQ(UsableReference(kInf), 1.0f);
  EXPECT_EQ(UsableReference(-1), -1.0f);
  EXPECT_EQ(ValueY(1, 128, 0), 404);
  EXPECT_EQ(ValueY(1, 128, kNan), 404);
  EXPECT_EQ(ValueY(kNan, 128, 1), 532);
  const float values[] = {kInf, -kInf, kNan, 1e30f, -1e30f, 1000000.0f, 3.4e38f};
  const float refs[] = {1, 0, kNan, kInf, 1e-38f, -1e-38f, 1e-45f};
  for (float v : values) {
    for (float g : refs) {
      for (int anchorY : {0, 128, 512}) {
        const int y = ValueY(v, anchorY, g);
        EXPECT_GE(y, 532 - kFarOutside) << v << " " << g;
        EXPECT_LE(y, 532 + kFarOutside) << v << " " << g;
      }
    }
  }
  EXPECT_EQ(ToPlotY(1e30f), 532 + kFarOutside);
  EXPECT_EQ(ToPlotY(-kInf), 532 - kFarOutside);
  EXPECT_EQ(ToPlotY(100.9f), 100);
  EXPECT_EQ(ToPlotY(-100.9f), -100);  // toward zero
}

TEST(CameraCurvePlotTest, WhatAPressGrabs) {
  struct Case {
    int x, y, low, high;
    Handle grabbed;
  } cases[] = {
      {30 + 2 * 5, 550, 0, 255, Handle::LowCutoff},
      {30 + 2 * 9, 550, 0, 255, Handle::LowCutoff},
      {30 + 2 * 10, 550, 0, 255, Handle::None},  // ten byte values away: out of reach
      {30 + 2 * 250, 550, 0, 255, Handle::HighCutoff},
      {30 + 2 * 105, 550, 100, 110, Handle::HighCutoff},  // halfway: the high one
      {30 + 2 * 104, 550, 100, 110, Handle::LowCutoff},
      {30 + 2 * 105, 542, 100, 110, Handle::None},  // the band starts below 542
      {30 + 2 * 105, 558, 100, 110, Handle::None},  // and ends above 558
      {20, 550, 0, 5, Handle::None},                // left edge excluded
      {286, 404, 0, 255, Handle::Anchor},
      {286 - 9, 404 + 9, 0, 255, Handle::Anchor},
      {286, 404 - 10, 0, 255, Handle::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HandleAt(c.x, c.y, c.low, c.high, 128, 128), c.grabbed) << c.x << ", " << c.y;
  EXPECT_TRUE(InReadoutArea(21, 11));
  EXPECT_FALSE(InReadoutArea(20, 100));
  EXPECT_FALSE(InReadoutArea(100, 558));
}

TEST(CameraCurvePlotTest, IconsSitOnTheirLines) {
  EXPECT_EQ(CutoffIconAt(0).x, 22);
  EXPECT_EQ(CutoffIconAt(0).y, 542);
  EXPECT_EQ(AnchorIconAt(128, 128).x, 22 + 256);
  EXPECT_EQ(AnchorIconAt(128, 128).y, 524 - 128);
}

TEST(CameraCurvePlotTest, OverlayBrightensRedThenGreenThenBlue) {
  struct Case {
    Rgb pixel;
    float count;
    Rgb result;
  } cases[] = {
      {{0, 0, 0}, 1, {50, 0, 0}},
      {{10, 20, 30}, 0.5f, {35, 20, 30}},
      {{250, 0, 0}, 1, {255, 22, 0}},        // 300: 45 spill into green at half
      {{255, 250, 0}, 10, {255, 255, 61}},   // 755: green 500, 245 spill at a quarter
      {{255, 255, 250}, 100, {255, 255, 255}},
      {{0, 0, 0}, 1e30f, {255, 255, 255}},
      {{0, 0, 0}, kInf, {255, 255, 255}},
      {{7, 8, 9}, kNan, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    const Rgb out = BrightenOverlay(c.pixel, c.count);
    EXPECT_EQ(out.r, c.result.r) << c.count;
    EXPECT_EQ(out.g, c.result.g) << c.count;
    EXPECT_EQ(out.b, c.result.b) << c.count;
  }
}

TEST(CameraCurvePlotTest, OverlayDotsWhereThePairsPutTheCurve) {
  auto h = std::make_unique<ExposurePairHistogram>();
  h->darker.count[100][50] = 3;  // says the curve at 50 is half the curve at 100
  h->darker.sum[100][50] = 1.5f;
  h->brighter.count[100][150] = 1;  // and at 150 twice it
  h->brighter.sum[100][150] = 2;
  h->darker.count[200][20] = 1;  // a ratio of 0 draws nothing
  h->brighter.count[250][255] = 1;  // 532 − 100 × 250 lies far above the plot
  h->brighter.sum[250][255] = 100;
  WeightedCurve start;
  start.SetStartCurve();
  struct Dot {
    int x, y;
    float count;
  };
  for (float gref : {1.0f, 0.0f, kNan}) {  // an unusable Gref scales as 1
    std::vector<Dot> dots;
    ForEachOverlayDot(*h, start, 128, gref,
                      [&](int x, int y, float count) { dots.push_back({x, y, count}); });
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].x, 30 + 2 * 50);
    EXPECT_EQ(dots[0].y, 532 - 50);  // t = 100, 532 − 0.5 t
    EXPECT_EQ(dots[0].count, 3.0f);
    EXPECT_EQ(dots[1].x, 30 + 2 * 150);
    EXPECT_EQ(dots[1].y, 532 - 200);
  }
  // Before any sequence the histograms are empty and nothing is drawn.
  auto empty = std::make_unique<ExposurePairHistogram>();
  int dots = 0;
  ForEachOverlayDot(*empty, start, 128, 1, [&](int, int, float) { ++dots; });
  EXPECT_EQ(dots, 0);
}

}  // namespace
