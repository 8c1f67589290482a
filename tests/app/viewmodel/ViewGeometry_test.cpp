/*
 * Checks the arithmetic that places a zoomed image in a window: what to paint, how zooming and
 * centring move the origin, and how a frame is fitted to the image. The origin is the screen
 * position of the image's top left corner, and a screen point maps back to an image pixel by
 * subtracting it and dividing by the zoom. Rectangles exclude their right and bottom edges. Paint
 * plans split an area into one image blit and background bands, with source rows counted from the
 * bottom.
 */
#include "app/viewmodel/ViewGeometry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One input and its expected plan. When blit is false the numbers after it are not compared.
struct PlanCase {
  const char* name;
  int w, h;
  float zoom;
  ViewPoint origin;
  ViewRect area;
  bool blit;
  int x, y, width, height, srcX, srcYFromBottom, srcWidth, srcHeight;
};

// In the sub-area case, columns 5 to 13 at zoom 4 touch image columns 1 to 3, so the blit starts
// at 4 and is 12 wide. Rows 1 to 3 from the top of a 10-row image start 10 - 4 = 6 rows from the
// bottom. When reducing by half, 3 clipped screen pixels skip 6 source columns, leaving 14 columns
// for 7 pixels.
TEST(PaintPlanTest, BlitPlacementTable) {
  const PlanCase cases[] = {
      // The clip of 3 screen pixels is cut to 2 so the partly visible column is drawn whole.
      {"zoom 2 origin -3", 10, 10, 2.0f, {-3, 0}, {0, 0, 100, 100}, true, -1, 0, 18, 20, 1, 0, 9, 10},
      // Reducing: the clip is not aligned.
      {"zoom 1/2 origin -3", 20, 10, 0.5f, {-3, 0}, {0, 0, 100, 100}, true, 0, 0, 7, 5, 6, 0, 14, 10},
      {"zoom 1 inside", 30, 40, 1.0f, {10, 20}, {0, 0, 100, 100}, true, 10, 20, 30, 40, 0, 0, 30, 40},
      // An area inside the image at zoom 4: whole pixels 1..3 both ways, rows counted from the bottom.
      {"zoom 4 sub-area", 10, 10, 4.0f, {0, 0}, {5, 6, 13, 15}, true, 4, 4, 12, 12, 1, 6, 3, 3},
      {"bottom clip zoom 1", 10, 10, 1.0f, {0, 0}, {0, 0, 10, 4}, true, 0, 0, 10, 4, 0, 6, 10, 4},
      {"scrolled out left", 10, 10, 1.0f, {-50, 0}, {0, 0, 20, 20}, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"empty image", 0, 0, 1.0f, {0, 0}, {0, 0, 20, 20}, false, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PaintPlan p = PlanPaint(c.w, c.h, c.zoom, c.origin, c.area);
    ASSERT_EQ(p.blit, c.blit);
    if (!c.blit) continue;
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.srcX, c.srcX);
    EXPECT_EQ(p.srcYFromBottom, c.srcYFromBottom);
    EXPECT_EQ(p.srcWidth, c.srcWidth);
    EXPECT_EQ(p.srcHeight, c.srcHeight);
  }
}

// The upper and lower bands take the full width, so the side bands span only rows 20 to 60 and the
// corners are not painted twice. With no image, a single band covers the whole area.
TEST(PaintPlanTest, BandsSurroundTheImage) {
  const PaintPlan p = PlanPaint(30, 40, 1.0f, {10, 20}, {0, 0, 100, 100});
  ASSERT_EQ(p.bandCount, 4);
  EXPECT_EQ(p.bands[0], (ViewRect{0, 0, 100, 20}));    // above
  EXPECT_EQ(p.bands[1], (ViewRect{0, 60, 100, 100}));  // below
  EXPECT_EQ(p.bands[2], (ViewRect{0, 20, 10, 60}));    // left
  EXPECT_EQ(p.bands[3], (ViewRect{40, 20, 100, 60}));  // right
  const PaintPlan empty = PlanPaint(0, 0, 2.0f, {3, 3}, {1, 2, 30, 40});
  ASSERT_EQ(empty.bandCount, 1);
  EXPECT_EQ(empty.bands[0], (ViewRect{1, 2, 30, 40}));
}

// Every pixel of the area is painted, and, when magnifying, each blitted
// screen pixel shows the image pixel that lies under it.
TEST(PaintPlanTest, CoversTheAreaAndShowsTheRightPixels) {
  const int w = 13, h = 7;
  const std::vector<float> zooms = {1.0f / 256, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
  const std::vector<ViewPoint> origins = {{0, 0}, {-3, -5}, {-37, 2}, {5, 9}, {-200, -200}};
  const std::vector<ViewRect> areas = {{0, 0, 60, 50}, {7, 3, 19, 11}, {-4, -4, 5, 5}};
  for (float z : zooms)
    for (ViewPoint o : origins)
      for (const ViewRect& a : areas) {
        SCOPED_TRACE(testing::Message() << "zoom " << z << " origin " << o.x << "," << o.y
                                        << " area " << a.left << "," << a.top);
        const PaintPlan p = PlanPaint(w, h, z, o, a);
        for (int py = a.top; py < a.bottom; ++py)
          for (int px = a.left; px < a.right; ++px) {
            int hits = 0;
            for (int i = 0; i < p.bandCount; ++i) {
              const ViewRect& b = p.bands[i];
              hits += px >= b.left && px < b.right && py >= b.top && py < b.bottom;
            }
            const bool inBlit = p.blit && px >= p.x && px < p.x + p.width && py >= p.y &&
                                py < p.y + p.height;
            // Exactly one hit rules out both gaps and overlaps between the bands and the blit.
            ASSERT_EQ(hits + int(inBlit), 1) << "pixel " << px << "," << py;
            // When reducing, several image pixels fall on one screen pixel, so there is no single
            // source pixel to compare.
            if (inBlit && z >= 1.0f) {
              const int col = p.srcX + int((px - p.x) / z);
              const int rowFromTop = p.SrcTopRow(h) + int((py - p.y) / z);
              // With floor, a pixel just left of the image would give column -1 and fail the check
              // below, where truncation would turn it into 0.
              ASSERT_EQ(col, int(std::floor((px - o.x) / z)));
              ASSERT_EQ(rowFromTop, int(std::floor((py - o.y) / z)));
              ASSERT_GE(col, 0);
              ASSERT_LT(col, w);
              ASSERT_GE(rowFromTop, 0);
              ASSERT_LT(rowFromTop, h);
            }
          }
      }
}

TEST(PaintPlanTest, LargestImageAtLargestZoomStaysInRange) {
  const int side = 1 << 20;
  // At zoom 1024 the image is 2^30 screen pixels wide, which still fits in an int. It reaches 2^29
  // pixels to either side of the screen origin, so it covers the area and leaves no bands.
  const PaintPlan p = PlanPaint(side, side, kMaxZoom, {-(1 << 29), -(1 << 29)}, {0, 0, 1600, 1000});
  ASSERT_TRUE(p.blit);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.srcX, (1 << 29) / 1024);
  EXPECT_EQ(p.srcWidth, 2);  // 1600 pixels are under two image pixels
  EXPECT_EQ(p.bandCount, 0);
}

TEST(ZoomTest, LimitsAreReachedAndHeld) {
  float z = 512.0f;
  ViewPoint o{0, 0};
  // Each step doubles or halves the zoom. At a limit the call returns false and leaves the zoom as
  // it was, which is what ends the loop below.
  EXPECT_TRUE(ZoomInAbout(&z, &o, {0, 0}));
  EXPECT_EQ(z, 1024.0f);
  EXPECT_FALSE(ZoomInAbout(&z, &o, {0, 0}));
  EXPECT_EQ(z, 1024.0f);
  z = 1.0f;
  int steps = 0;
  while (ZoomOutAbout(&z, &o, {0, 0})) ++steps;
  // Eight halvings of 1 give 1/256 = 0.00390625.
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(z, 0.00390625f);
}

TEST(ZoomTest, KeyAnchorKeepsTheImageCentre) {
  // 100 × 50 image at zoom 1, origin (10, 20): its centre is on screen at (60, 45).
  const ViewPoint anchor = ImageCentreOnScreen(100, 50, 1.0f, {10, 20});
  EXPECT_EQ(anchor, (ViewPoint{60, 45}));
  float z = 1.0f;
  ViewPoint o{10, 20};
  // The origin's distance from the anchor doubles: 10 - 60 = -50 becomes -100, so x is 60 - 100 =
  // -40, and y is 45 - 50 = -5.
  ASSERT_TRUE(ZoomInAbout(&z, &o, anchor));
  EXPECT_EQ(o, (ViewPoint{-40, -5}));
  EXPECT_EQ(ImageCentreOnScreen(100, 50, z, o), anchor);
  z = 1.0f;
  o = {10, 20};
  ASSERT_TRUE(ZoomOutAbout(&z, &o, anchor));
  // (20 − 45) / 2 truncates toward zero: −12, not −13.
  EXPECT_EQ(o, (ViewPoint{35, 33}));
}

TEST(ZoomTest, MouseAnchorKeepsThePointUnderIt) {
  float z = 2.0f;
  ViewPoint o{-7, 4};
  const ViewPoint anchor{31, 17};
  const ViewPoint before = ImagePixelAt(anchor, z, o);
  // The point lies over pixel (19, 6) at zoom 2, since 38 / 2 = 19 and 13 / 2 = 6.5. Zooming to 4
  // doubles both distances, which keeps both quotients.
  ASSERT_TRUE(ZoomInAbout(&z, &o, anchor));
  EXPECT_EQ(ImagePixelAt(anchor, z, o), before);
}

// The results equal half the difference between client and zoomed image, cut to an integer at the
// end: (101 - 10) / 2 = 45.5 gives 45, and (100 - 5) / 2 = 47.5 gives 47.
TEST(CentringTest, PutsTheImageCentreInTheClientCentre) {
  EXPECT_EQ(CentredOrigin(10, 10, 1.0f, {0, 0, 101, 80}), (ViewPoint{45, 35}));
  EXPECT_EQ(CentredOrigin(10, 10, 4.0f, {0, 0, 101, 80}), (ViewPoint{30, 20}));
  EXPECT_EQ(CentredOrigin(1000, 10, 0.5f, {0, 0, 100, 100}), (ViewPoint{-200, 47}));
}

// The values match an eighth of the length for false and half for true, so below 8 pixels the
// small step is 0.
TEST(ScrollTest, StepsTruncate) {
  EXPECT_EQ(ScrollStep(101, false), 12);
  EXPECT_EQ(ScrollStep(101, true), 50);
  EXPECT_EQ(ScrollStep(7, false), 0);
}

// The first image is 400 - 200 = 200 wider and 300 - 100 = 200 higher than the client, so right
// goes from 220 to 420 and bottom from 130 to 330. The difference may be negative: the last case
// shrinks the frame.
TEST(FitFrameTest, GrowsClampsAndMovesIntoTheClient) {
  const ViewRect client{0, 0, 200, 100};
  const ViewRect frame{10, 10, 220, 130};  // 20 × 30 of borders and caption
  const ViewRect mdi{0, 0, 1000, 800};
  // Grows by the difference between the image on screen and the client.
  EXPECT_EQ(FitFrameToImage(400, 300, 1.0f, client, frame, mdi), (ViewRect{10, 10, 420, 330}));
  // The zoomed image is 200 × 150, so the width stays and only the bottom moves, by 50.
  EXPECT_EQ(FitFrameToImage(400, 300, 0.5f, client, frame, mdi), (ViewRect{10, 10, 220, 180}));
  // Larger than the MDI client: moved to its edges, then cut to it.
  EXPECT_EQ(FitFrameToImage(2000, 1500, 1.0f, client, frame, mdi), (ViewRect{0, 0, 1000, 800}));
  // Moves left only as far as needed when that is enough.
  EXPECT_EQ(FitFrameToImage(400, 300, 1.0f, client, ViewRect{700, 10, 910, 130}, mdi),
            (ViewRect{590, 10, 1000, 330}));
  // A frame above or left of the client is brought in first.
  EXPECT_EQ(FitFrameToImage(100, 50, 1.0f, client, ViewRect{-30, -5, 180, 115}, mdi),
            (ViewRect{0, 0, 110, 70}));
}

// Flooring keeps points outside the image apart from its first pixel: (0 - 1) / 2 = -0.5 must give
// -1, while truncation would give 0.
TEST(CoordinatesTest, PixelUnderAPointFloors) {
  EXPECT_EQ(ImagePixelAt({10, 10}, 1.0f, {20, 20}), (ViewPoint{-10, -10}));
  EXPECT_EQ(ImagePixelAt({7, 3}, 4.0f, {0, 0}), (ViewPoint{1, 0}));
  EXPECT_EQ(ImagePixelAt({0, 0}, 2.0f, {1, 1}), (ViewPoint{-1, -1}));
  EXPECT_EQ(ImagePixelAt({5, 5}, 0.25f, {0, 0}), (ViewPoint{20, 20}));
}

// C++ leaves converting an out-of-range or NaN double to int undefined, so these inputs need fixed
// results: the nearest int limit, and 0 for NaN.
TEST(ConversionTest, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(TruncToInt(-2.7), -2);
  EXPECT_EQ(TruncToInt(INFINITY), INT32_MAX);
  EXPECT_EQ(TruncToInt(-INFINITY), INT32_MIN);
  EXPECT_EQ(TruncToInt(NAN), 0);
  EXPECT_EQ(TruncToInt(1e300), INT32_MAX);
}

}  // namespace
