// Lines, pixels and pictures of the device context, on plain memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "platform/Raster.h"

namespace {

struct TestSurface {
  // The five extra pixels per row make the stride differ from the width, so code that steps by
  // width lands on wrong pixels. The fixed seed gives the same noise on every run.
  TestSurface(int width, int height, unsigned seed = 7) : pixels(size_t(width + 5) * size_t(height)) {
    surface.pixels = pixels.data();
    surface.width = width;
    surface.height = height;
    surface.stride = width + 5;
    std::mt19937 random(seed);
    for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  uint32_t At(int x, int y) const { return surface.Row(y)[x]; }
  std::vector<uint32_t> pixels;
  // Points into pixels of the same object. A copied TestSurface would still point at the pixels of
  // the one it was copied from.
  raster::Surface surface;
};

// Larger than any surface here, so whatever is cut is cut by the surface and not by the clip.
const raster::Clip kWhole = {CRect(0, 0, 1 << 20, 1 << 20)};

TEST(RasterLine, PixelsFollowTheIdealLineAndLeaveTheEndPointOut) {
  const CPoint ends[][2] = {{{0, 0}, {9, 0}},  {{3, 3}, {3, -4}}, {{0, 0}, {7, 3}},  {{7, 3}, {0, 0}},
                            {{-2, 5}, {4, -6}}, {{5, 5}, {5, 5}}, {{0, 0}, {6, 6}},  {{10, 1}, {1, 4}}};
  for (const auto& e : ends) {
    const CPoint a = e[0], b = e[1];
    const std::vector<CPoint> px = raster::LinePixels(a, b);
    // The longer of the two extents is the pixel count: (0,0) to (7,3) gives 7 pixels, and (5,5)
    // to (5,5) gives none.
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    ASSERT_EQ(int(px.size()), steps) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    // With no pixels there is no front element to look at, and t below would divide by zero.
    if (steps == 0) continue;
    EXPECT_EQ(px.front().x, a.x);
    EXPECT_EQ(px.front().y, a.y);
    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < px.size(); ++i) {
      EXPECT_FALSE(px[i].x == b.x && px[i].y == b.y) << "the end point is drawn";
      EXPECT_TRUE(seen.insert({px[i].x, px[i].y}).second) << "a pixel twice";
      // Within half a pixel of the ideal line at this step, along the minor axis.
      const double t = double(i) / steps;
      EXPECT_LE(std::abs(px[i].x - (a.x + t * (b.x - a.x))), 0.5 + 1e-9);
      EXPECT_LE(std::abs(px[i].y - (a.y + t * (b.y - a.y))), 0.5 + 1e-9);
      if (i > 0) {  // 8-connected steps
        EXPECT_LE(std::abs(px[i].x - px[i - 1].x), 1);
        EXPECT_LE(std::abs(px[i].y - px[i - 1].y), 1);
      }
    }
  }
}

TEST(RasterLine, XorPolylineChangesSharedVerticesOnceAndUndoesItselfWhenDrawnAgain) {
  for (int width : {1, 5}) {
    TestSurface s(40, 30);
    const std::vector<uint32_t> before = s.pixels;
    // The path returns to (3,3) and leaves it again, so that pixel is the start of two segments
    // and is changed twice. That is why only the points 1 to 3 are checked for the pen colour.
    const CPoint pts[] = {{3, 3}, {20, 3}, {20, 20}, {5, 25}, {3, 3}, {36, 28}};
    const COLORREF green = RGB(0, 170, 0);
    auto polyline = [&] {
      for (size_t i = 1; i < std::size(pts); ++i)
        raster::DrawLine(s.surface, kWhole, pts[i - 1], pts[i], width, raster::PenMode::Xor, green);
    };
    polyline();
    if (width == 1) {
      // The inner vertices are the start of one segment and the left-out end of the
      // one before: exclusive-ored once, so they show the pen colour.
      for (const CPoint& v : {pts[1], pts[2], pts[3]})
        EXPECT_EQ(s.At(v.x, v.y), before[size_t(v.y) * 45 + size_t(v.x)] ^ 0x00AA00u) << v.x << "," << v.y;
      // The last end point is never drawn.
      EXPECT_EQ(s.At(36, 28), before[28u * 45 + 36u]);
    }
    polyline();
    // The comparison takes in the padding too, so a write past the end of a row would show.
    EXPECT_EQ(s.pixels, before) << "width " << width;
  }
}

TEST(RasterLine, WidePenCoversADiscAlongTheLineOnceEachWithinTheClip) {
  TestSurface s(30, 30);
  const std::vector<uint32_t> before = s.pixels;
  // Rows 12 and 13 are left out of the clip, and the line itself runs along row 13.
  const raster::Clip clip = {CRect(0, 0, 30, 12), CRect(0, 14, 30, 30)};
  const CRect touched = raster::DrawLine(s.surface, clip, CPoint(5, 13), CPoint(25, 13), 5,
                                         raster::PenMode::Not, 0);
  // The pen reaches 2 pixels to each side. The last centre is x 24, as the end point 25 is left
  // out, so the right edge is 24 + 2 + 1 = 27. The rectangle spans the clipped rows as well.
  EXPECT_EQ(touched, CRect(3, 11, 27, 16));
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint32_t was = before[size_t(y) * 35 + size_t(x)];
      // A pixel inverted twice looks untouched and is skipped here; the lower bound on changed is
      // what notices it.
      if (s.At(x, y) == was) continue;
      ++changed;
      EXPECT_EQ(s.At(x, y), was ^ 0xFFFFFFu) << "inverted more than once at " << x << "," << y;
      EXPECT_FALSE(y == 12 || y == 13) << "outside the clip";
      EXPECT_LE(std::abs(y - 13), 2);
    }
  // Rows 11, 14 and 15 of the band from x 3 to 26: rows +-2 are narrower at the caps.
  EXPECT_GT(changed, 3 * 18);
  EXPECT_LT(changed, 3 * 25);
}

TEST(RasterLine, CopyPenSetsTheColourAndLinesOffTheSurfaceAreCut) {
  TestSurface s(10, 10);
  const CRect touched = raster::DrawLine(s.surface, kWhole, CPoint(-5, 4), CPoint(50, 4), 1,
                                         raster::PenMode::Copy, RGB(68, 68, 255));
  EXPECT_EQ(touched, CRect(0, 4, 10, 5));
  // 68 is 0x44. The surface keeps red above blue under an opaque alpha, whereas a COLORREF keeps
  // red in the lowest byte.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(s.At(x, 4), 0xFF4444FFu);
  EXPECT_EQ(raster::GetPixel(s.surface, CPoint(3, 4)), RGB(68, 68, 255));
  EXPECT_EQ(raster::GetPixel(s.surface, CPoint(10, 4)), raster::CLR_INVALID);
  raster::SetPixel(s.surface, {CRect(0, 0, 5, 5)}, CPoint(6, 4), RGB(1, 2, 3));  // clipped away
  EXPECT_EQ(s.At(6, 4), 0xFF4444FFu);
  raster::SetPixel(s.surface, kWhole, CPoint(6, 4), RGB(1, 2, 3));
  EXPECT_EQ(raster::GetPixel(s.surface, CPoint(6, 4)), RGB(1, 2, 3));
}

TEST(RasterPicture, CopiesOpaquePixelsOnlyAndCutsAtTheSurfaceEdge) {
  TestSurface s(8, 8);
  const std::vector<uint32_t> before = s.pixels;
  raster::Picture icon;
  icon.width = icon.height = 3;
  icon.pixels = {0xFF112233u, 0, 0xFF445566u, 0, 0, 0, 0, 0, 0xFFFFFFFFu};
  // The picture's top row falls on y -1 and is cut, so its two opaque pixels are not seen. Rows 1
  // and 2 land on y 0 and 1.
  EXPECT_EQ(raster::DrawPicture(s.surface, kWhole, CPoint(5, -1), icon), CRect(5, 0, 8, 2));
  EXPECT_EQ(s.At(6, 0), before[6]);            // transparent
  EXPECT_EQ(s.At(7, 1), 0xFFFFFFFFu);         // the corner pixel of the last row
  EXPECT_EQ(s.At(7, 0), before[7]);
}

}  // namespace
