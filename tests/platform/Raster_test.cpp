// The device context's pixel routines on plain memory, without Qt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "image/ParallelRows.h"
#include "platform/Raster.h"

namespace {

// A surface over its own pixels, filled with a reproducible noise of opaque colours.
struct TestSurface {
  TestSurface(int width, int height, unsigned seed = 1) : pixels(size_t(width + 3) * size_t(height)) {
    // The surface borrows the vector's memory, so the vector must neither be resized nor the
    // object copied while the surface is in use.
    surface.pixels = pixels.data();
    surface.width = width;
    surface.height = height;
    surface.stride = width + 3;  // rows padded, as a real image's may be
    std::mt19937 random(seed);
    // The alpha byte is 0xFF throughout, so a routine that flips alpha along with the colour is
    // caught by the comparisons with 0xFFFFFF.
    for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  uint32_t At(int x, int y) const { return surface.Row(y)[x]; }
  std::vector<uint32_t> pixels;
  raster::Surface surface;
};

// A point belongs to the clip if one rectangle holds it. PtInRect counts the left and top edges
// but not the right and bottom ones, so for kBands row 8 is in, rows 9 to 13 are out and row 14 is
// in again.
bool InClip(const raster::Clip& clip, int x, int y) {
  for (const CRect& r : clip)
    if (r.PtInRect(CPoint(x, y))) return true;
  return false;
}

// Far larger than the surfaces used here, so that only their edges limit the drawing.
const raster::Clip kWhole = {CRect(0, 0, 1 << 20, 1 << 20)};
// Two bands with a gap between them, as a paint's invalid region can be.
const raster::Clip kBands = {CRect(0, 0, 64, 9), CRect(0, 14, 64, 64)};

TEST(RasterXorFrame, DrawnTwiceRestoresEveryPixelAndChangesOnlyTheFrame) {
  // A null clip is not expected: each case points at one of the two constants above.
  struct Case {
    const char* name;
    CRect rect;
    CSize thickness;
    CPoint origin;
    const raster::Clip* clip;
  };
  const Case cases[] = {
      {"thin frame", CRect(5, 4, 30, 20), CSize(1, 1), CPoint(0, 0), &kWhole},
      {"thick frame, odd origin", CRect(3, 3, 40, 33), CSize(4, 3), CPoint(1, 2), &kWhole},
      {"bands meet in the middle", CRect(10, 10, 16, 15), CSize(4, 4), CPoint(0, 0), &kWhole},
      {"past the surface's edges", CRect(-7, -5, 70, 50), CSize(3, 3), CPoint(3, 0), &kWhole},
      {"through a clip with a gap", CRect(2, 2, 50, 40), CSize(2, 2), CPoint(0, 1), &kBands},
  };
  const COLORREF background = RGB(0x12, 0x34, 0x56);
  // The same colour in the surface's order, red highest. As a COLORREF it is 0x563412, so a
  // routine that forgot to swap red and blue would fail.
  const uint32_t set = 0x123456;
  for (const Case& c : cases) {
    TestSurface t(64, 48);
    const std::vector<uint32_t> before = t.pixels;
    raster::XorFrame(t.surface, *c.clip, c.rect, c.thickness, c.origin, background);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inRect = c.rect.PtInRect(CPoint(x, y));
        // The hole is empty when the bands meet. For the rectangle 10 to 16 with thickness 4, x
        // would have to be at least 14 and below 12, so the whole rectangle counts as frame and
        // its pixels must still be changed once, not once per band.
        const bool inHole = x >= c.rect.left + c.thickness.cx && x < c.rect.right - c.thickness.cx &&
                            y >= c.rect.top + c.thickness.cy && y < c.rect.bottom - c.thickness.cy;
        // The pattern is a checkerboard anchored at the origin: with origin (1,2) the pixel (3,3)
        // gives 2 + 1 = 3, odd, and changes. Masking with 1 also works for negative sums, such as
        // -3 for origin (3,0) at (0,0).
        const bool odd = ((x - c.origin.x) + (y - c.origin.y)) & 1;
        const uint32_t was = before[size_t(y) * size_t(t.surface.stride) + size_t(x)];
        const bool changes = inRect && !inHole && odd && InClip(*c.clip, x, y);
        ASSERT_EQ(t.At(x, y), changes ? was ^ set : was) << c.name << " at " << x << "," << y;
      }
    // The undo depends on passing the same rectangle, thickness and origin. An origin moved by one
    // pixel would flip the other half of the checkerboard.
    raster::XorFrame(t.surface, *c.clip, c.rect, c.thickness, c.origin, background);
    EXPECT_EQ(t.pixels, before) << c.name;
  }
}

TEST(RasterInvertRect, InvertsColourBitsInsideTheClipOnly) {
  TestSurface t(64, 48);
  const std::vector<uint32_t> before = t.pixels;
  // Starts left of the surface and runs across the gap in kBands, so both limits are tried: only x
  // 0 to 19 in rows 5 to 8 and 14 to 29 may change.
  const CRect rect(-3, 5, 20, 30);
  raster::InvertRect(t.surface, kBands, rect);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t was = before[size_t(y) * size_t(t.surface.stride) + size_t(x)];
      const bool inverted = rect.PtInRect(CPoint(x, y)) && InClip(kBands, x, y);
      ASSERT_EQ(t.At(x, y), inverted ? was ^ 0xFFFFFFu : was) << x << "," << y;
    }
  // Inverting is its own inverse, and this comparison also covers the padding at the end of each
  // row.
  raster::InvertRect(t.surface, kBands, rect);
  EXPECT_EQ(t.pixels, before);
}

// The outline the routine must draw, from the definition: pixels whose centre
// lies in the ellipse and that have a 4-neighbour whose centre does not.
bool Inside(int x, int y, const CRect& box) {
  // Pixel (x, y) has its centre at (x + 0.5, y + 0.5). The box 7,9 to 8,10 is centred on (7.5,
  // 9.5), so its single pixel has u = v = 0 and is inside, while the next one to the right has u =
  // 1 / 0.5 = 2.
  const double cx = 0.5 * (box.left + box.right), cy = 0.5 * (box.top + box.bottom);
  // Both half axes are divisors, so the box must have a width and a height.
  const double a = 0.5 * box.Width(), b = 0.5 * box.Height();
  const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
  return u * u + v * v <= 1.0;
}
bool OnOutline(int x, int y, const CRect& box) {
  // Neighbours are judged by the ellipse alone, even when they are off the surface. An ellipse
  // that runs past the edge is therefore simply cut there and gets no line along the edge.
  return Inside(x, y, box) && (!Inside(x - 1, y, box) || !Inside(x + 1, y, box) ||
                               !Inside(x, y - 1, box) || !Inside(x, y + 1, box));
}

TEST(RasterEllipse, OutlineIsOnTheExpectedPixelsSymmetricAndUndoesItself) {
  // The boxes cover even and odd sizes, the full surface, a 3 x 2 and a single pixel, and one that
  // hangs over the left and bottom edges.
  const CRect boxes[] = {CRect(4, 4, 44, 30), CRect(10, 3, 21, 40), CRect(0, 0, 64, 48),
                         CRect(20, 20, 23, 22), CRect(7, 9, 8, 10), CRect(-10, 5, 30, 60)};
  for (const CRect& box : boxes) {
    SCOPED_TRACE(::testing::Message() << box.left << "," << box.top << "-" << box.right << "," << box.bottom);
    TestSurface t(64, 48);
    const std::vector<uint32_t> before = t.pixels;
    const CRect touched = raster::InvertEllipseOutline(t.surface, kWhole, box.left, box.top, box.right, box.bottom);
    // Starts inside out, with left and top large and right and bottom very negative, so the first
    // drawn pixel sets all four sides.
    CRect expectedTouched(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
    int drawn = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t was = before[size_t(y) * size_t(t.surface.stride) + size_t(x)];
        const bool on = OnOutline(x, y, box);
        // Since the expected value is one inversion, a pixel visited twice, as can happen where
        // the quarters of an ellipse meet, would show as unchanged.
        ASSERT_EQ(t.At(x, y), on ? was ^ 0xFFFFFFu : was) << x << "," << y;
        if (!on) continue;
        ++drawn;
        expectedTouched = CRect(std::min(expectedTouched.left, x), std::min(expectedTouched.top, y),
                                std::max(expectedTouched.right, x + 1), std::max(expectedTouched.bottom, y + 1));
        // Mirrored across both axes of the box, a drawn pixel is drawn too.
        const int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
        auto inverted = [&](int px, int py) {
          return t.At(px, py) == (before[size_t(py) * size_t(t.surface.stride) + size_t(px)] ^ 0xFFFFFFu);
        };
        // The mirror image may be off the surface. In the box from -10 to 30, x 25 mirrors to -6,
        // where there is no pixel to read.
        if (mx >= 0 && mx < 64) {
          EXPECT_TRUE(inverted(mx, y)) << x << "," << y;
        }
        if (my >= 0 && my < 48) {
          EXPECT_TRUE(inverted(x, my)) << x << "," << y;
        }
      }
    // Without this, a box for which both the routine and the expectation drew nothing would pass.
    EXPECT_GT(drawn, 0);
    // The reported rectangle must be the tight bounds of the pixels on the surface, not the box
    // that was passed in.
    EXPECT_EQ(touched, expectedTouched);
    raster::InvertEllipseOutline(t.surface, kWhole, box.left, box.top, box.right, box.bottom);
    EXPECT_EQ(t.pixels, before);
  }
}

TEST(RasterEllipse, ClipLimitsWhatIsInvertedAndDegenerateBoxesDrawNothing) {
  TestSurface t(64, 48);
  const std::vector<uint32_t> before = t.pixels;
  const CRect box(2, 2, 60, 46);
  // The clip must hide pixels without changing the shape: the ends of the visible arcs at the gap
  // get no closing line.
  raster::InvertEllipseOutline(t.surface, kBands, box.left, box.top, box.right, box.bottom);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t was = before[size_t(y) * size_t(t.surface.stride) + size_t(x)];
      const bool on = OnOutline(x, y, box) && InClip(kBands, x, y);
      ASSERT_EQ(t.At(x, y), on ? was ^ 0xFFFFFFu : was) << x << "," << y;
    }
  TestSurface flat(64, 48);
  const std::vector<uint32_t> untouched = flat.pixels;
  // No width, then no height: each returns an empty rectangle and leaves the pixels alone.
  EXPECT_TRUE(raster::InvertEllipseOutline(flat.surface, kWhole, 5, 5, 5, 20).IsRectEmpty());
  EXPECT_TRUE(raster::InvertEllipseOutline(flat.surface, kWhole, 5, 5, 20, 5).IsRectEmpty());
  EXPECT_EQ(flat.pixels, untouched);
}

// A 24-bit bottom-up bitmap: BGR, rows padded to 4 bytes, the bottom row first.
struct Bitmap {
  // Rounds the row up to a multiple of 4: width 7 is 21 bytes and gives 24, width 2 is 6 bytes and
  // gives 8. The filler 0xEE stays in the padding, so a reader that takes padding for pixels gets
  // a colour the tests do not expect.
  Bitmap(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3), bytes(size_t(stride) * size_t(h), 0xEE) {}
  // (x, y) counted from the top-left as the picture is seen.
  void Set(int x, int y, unsigned r, unsigned g, unsigned b) {
    // Flips the row: in a bitmap of height 2, the top row y 0 is stored at row 1 in memory.
    unsigned char* p = &bytes[size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3];
    p[0] = static_cast<unsigned char>(b);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(r);
  }
  // Borrows the bytes, so the Bitmap must outlive the view. No stride is passed on; the reader has
  // to work out the padding from the width.
  raster::BottomUpBitmap View() const { return {bytes.data(), width, height}; }
  // These must stay above bytes: members are initialised in the order they are declared, and the
  // size of bytes needs stride.
  int width, height, stride;
  std::vector<unsigned char> bytes;
};

TEST(RasterStretch, BottomUpRowsLandTopDownAndEnlargeByNearestNeighbour) {
  Bitmap b(2, 2);
  b.Set(0, 0, 255, 0, 0);      // red, top left
  b.Set(1, 0, 0, 255, 0);      // green, top right
  b.Set(0, 1, 0, 0, 255);      // blue, bottom left
  b.Set(1, 1, 255, 255, 255);  // white, bottom right
  const uint32_t red = raster::OpaquePixel(255, 0, 0), green = raster::OpaquePixel(0, 255, 0),
                 blue = raster::OpaquePixel(0, 0, 255), white = raster::OpaquePixel(255, 255, 255);
  TestSurface t(16, 12);
  // Twice the size each way, so each source pixel should fill a 2 x 2 block, with the target's
  // offset (1,2) kept.
  const CRect drawn = raster::StretchBottomUp(t.surface, kWhole, CRect(1, 2, 5, 6), b.View(), CRect(0, 0, 2, 2));
  EXPECT_EQ(drawn, CRect(1, 2, 5, 6));
  const uint32_t expected[4][4] = {
      {red, red, green, green}, {red, red, green, green}, {blue, blue, white, white}, {blue, blue, white, white}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t.At(1 + x, 2 + y), expected[y][x]) << x << "," << y;
  // A source rectangle counts its rows from the bitmap's bottom: row 0 is the bottom row.
  TestSurface one(4, 4);
  // Same size as the source, so this checks only which row is picked and not the scaling.
  raster::StretchBottomUp(one.surface, kWhole, CRect(0, 0, 2, 1), b.View(), CRect(0, 0, 2, 1));
  EXPECT_EQ(one.At(0, 0), blue);
  EXPECT_EQ(one.At(1, 0), white);
}

TEST(RasterStretch, MapsEachTargetPixelToItsNearestSourcePixelOrBlackOutside) {
  const int bw = 7, bh = 5;  // rows of 21 bytes padded to 24
  Bitmap b(bw, bh);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) b.Set(x, y, unsigned(10 + x), unsigned(100 + y), 7);
  struct Case {
    const char* name;
    CRect target, source;
  };
  const Case cases[] = {
      {"shrink", CRect(0, 0, 3, 2), CRect(0, 0, 7, 5)},
      {"enlarge unevenly", CRect(2, 1, 19, 12), CRect(1, 1, 6, 4)},
      {"source past the bitmap", CRect(0, 0, 12, 10), CRect(-2, -1, 10, 7)},
      {"target past the surface", CRect(-5, -3, 30, 20), CRect(0, 0, 7, 5)},
  };
  for (const Case& c : cases) {
    TestSurface t(20, 14);
    const std::vector<uint32_t> before = t.pixels;
    // The cases with scaling down, uneven scaling and rectangles past an edge all go through the
    // same per-pixel expectation below.
    raster::StretchBottomUp(t.surface, kWhole, c.target, b.View(), c.source);
    const int w = c.target.Width(), h = c.target.Height(), sw = c.source.Width(), sh = c.source.Height();
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 20; ++x) {
        uint32_t want = before[size_t(y) * size_t(t.surface.stride) + size_t(x)];
        if (c.target.PtInRect(CPoint(x, y))) {
          // Seen from the top: the source rectangle's top row is its highest row from the bottom.
          const int column = c.source.left + int(std::floor(double(x - c.target.left) * sw / w));
          // For 5 rows shrunk to 2, the second target row gives 0 + 5 - 1 - floor(2.5) = 2 from
          // the bottom, which is row 2 from the top.
          const int fromBottom = c.source.top + sh - 1 - int(std::floor(double(y - c.target.top) * sh / h));
          const int row = bh - 1 - fromBottom;
          // Source columns or rows off the bitmap become opaque black instead of the nearest edge
          // pixel. With the source starting at -2, the first two target columns are black.
          want = column < 0 || column >= bw || row < 0 || row >= bh
                     ? raster::OpaquePixel(0, 0, 0)
                     : raster::OpaquePixel(unsigned(10 + column), unsigned(100 + row), 7);
        }
        ASSERT_EQ(t.At(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(RasterStretch, ClipAndThreadCountLeaveTheResultAsItIs) {
  const int bw = 300, bh = 200;
  Bitmap b(bw, bh);
  // The blue formula tells columns from rows too. Set keeps the low byte, so columns from 256 on
  // repeat the red values from 0.
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) b.Set(x, y, unsigned(x), unsigned(y), unsigned(x ^ y));
  // Large enough to be split over threads.
  const CRect target(0, 0, 1000, 700), source(0, 0, bw, bh);
  std::vector<uint32_t> single;
  {
    // The inner block ends this limit before the one of 8 threads is set up.
    ScopedParallelThreadLimit limit(1);
    TestSurface t(1000, 700);
    raster::StretchBottomUp(t.surface, kWhole, target, b.View(), source);
    single = t.pixels;
  }
  ScopedParallelThreadLimit limit(8);
  TestSurface t(1000, 700);
  raster::StretchBottomUp(t.surface, kWhole, target, b.View(), source);
  // Both surfaces start from the same seed, so their padding is equal as well and the whole
  // buffers can be compared.
  EXPECT_TRUE(t.pixels == single);
  // Through two bands, the rows between them keep what they had.
  TestSurface clipped(1000, 700);
  const std::vector<uint32_t> before = clipped.pixels;
  // The gap is rows 300 to 309. The steps of 7 below do hit it, at rows 301 and 308.
  const raster::Clip bands = {CRect(0, 0, 1000, 300), CRect(0, 310, 1000, 700)};
  raster::StretchBottomUp(clipped.surface, bands, target, b.View(), source);
  for (int y = 0; y < 700; y += 7)
    for (int x = 0; x < 1000; x += 13) {
      const size_t at = size_t(y) * size_t(clipped.surface.stride) + size_t(x);
      // Inside the bands the pixels must equal those of the unclipped picture: the clip selects
      // rows and must not shift or rescale the source.
      ASSERT_EQ(clipped.pixels[at], InClip(bands, x, y) ? single[at] : before[at]) << x << "," << y;
    }
}

TEST(RasterFill, FillsInsideTheClipAndReportsThePartOnTheSurface) {
  TestSurface t(64, 48);
  const std::vector<uint32_t> before = t.pixels;
  const CRect touched = raster::FillRect(t.surface, kBands, CRect(50, 5, 80, 20), RGB(1, 2, 3));
  // Cut to the surface, so 80 becomes 64, but not to the clip: rows 9 to 13 lie in the reported
  // rectangle although they are not filled.
  EXPECT_EQ(touched, CRect(50, 5, 64, 20));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t was = before[size_t(y) * size_t(t.surface.stride) + size_t(x)];
      const bool filled = touched.PtInRect(CPoint(x, y)) && InClip(kBands, x, y);
      ASSERT_EQ(t.At(x, y), filled ? raster::OpaquePixel(1, 2, 3) : was) << x << "," << y;
    }
}

TEST(RasterLine, PixelsFollowTheIdealLineAndLeaveTheEndPointOut) {
  // The end points cover horizontal, vertical, diagonal, shallow and steep lines, both directions,
  // negative coordinates and a line of no length.
  const CPoint ends[][2] = {{{0, 0}, {9, 0}},  {{3, 3}, {3, -4}}, {{0, 0}, {7, 3}},  {{7, 3}, {0, 0}},
                            {{-2, 5}, {4, -6}}, {{5, 5}, {5, 5}}, {{0, 0}, {6, 6}},  {{10, 1}, {1, 4}}};
  for (const auto& e : ends) {
    const CPoint a = e[0], b = e[1];
    const std::vector<CPoint> px = raster::LinePixels(a, b);
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    // (7,3) to (0,0) must give 7 pixels, beginning at (7,3) and stopping before (0,0).
    ASSERT_EQ(int(px.size()), steps) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    if (steps == 0) continue;
    EXPECT_EQ(px.front().x, a.x);
    EXPECT_EQ(px.front().y, a.y);
    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < px.size(); ++i) {
      EXPECT_FALSE(px[i].x == b.x && px[i].y == b.y) << "the end point is drawn";
      EXPECT_TRUE(seen.insert({px[i].x, px[i].y}).second) << "a pixel twice";
      // Within half a pixel of the ideal line at this step, along the minor axis.
      const double t = double(i) / steps;
      // The small allowance admits a pixel that is exactly half a pixel off, whichever way the
      // routine rounds such a tie.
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
    // Rows are 40 + 3 = 43 pixels apart here, and the checks below index before with that number.
    TestSurface s(40, 30, 7);
    const std::vector<uint32_t> before = s.pixels;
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
        EXPECT_EQ(s.At(v.x, v.y), before[size_t(v.y) * 43 + size_t(v.x)] ^ 0x00AA00u) << v.x << "," << v.y;
      // The last end point is never drawn.
      EXPECT_EQ(s.At(36, 28), before[28u * 43 + 36u]);
    }
    // With the wide pen neighbouring segments overlap, but the second pass repeats the same
    // overlaps and so still undoes them.
    polyline();
    EXPECT_EQ(s.pixels, before) << "width " << width;
  }
}

TEST(RasterLine, WidePenCoversADiscAlongTheLineOnceEachWithinTheClip) {
  TestSurface s(30, 30);
  const std::vector<uint32_t> before = s.pixels;
  const raster::Clip clip = {CRect(0, 0, 30, 12), CRect(0, 14, 30, 30)};
  // Not inverts what is there, and the colour argument of 0 plays no part in the expected result.
  const CRect touched = raster::DrawLine(s.surface, clip, CPoint(5, 13), CPoint(25, 13), 5,
                                         raster::PenMode::Not, 0);
  // Centres run from x 5 to 24 on row 13, and the pen adds 2 on each side: 3 to 26 across and 11
  // to 15 down, written with exclusive right and bottom edges.
  EXPECT_EQ(touched, CRect(3, 11, 27, 16));
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint32_t was = before[size_t(y) * 33 + size_t(x)];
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
  // The line starts 5 pixels before the surface and ends well beyond it; only columns 0 to 9
  // exist.
  TestSurface s(10, 10);
  const CRect touched = raster::DrawLine(s.surface, kWhole, CPoint(-5, 4), CPoint(50, 4), 1,
                                         raster::PenMode::Copy, RGB(68, 68, 255));
  EXPECT_EQ(touched, CRect(0, 4, 10, 5));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(s.At(x, 4), 0xFF4444FFu);
  EXPECT_EQ(raster::GetPixel(s.surface, CPoint(3, 4)), RGB(68, 68, 255));
  // x 10 is the first column past the edge. There is memory behind it, the row's padding, so the
  // width has to be checked and not the buffer.
  EXPECT_EQ(raster::GetPixel(s.surface, CPoint(10, 4)), raster::CLR_INVALID);
  // Column 6 is on the surface but right of the clip, so the line's colour must survive.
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
  // Placed one row above the top, so the first picture row is lost and the reported rectangle is 2
  // rows high instead of 3.
  EXPECT_EQ(raster::DrawPicture(s.surface, kWhole, CPoint(5, -1), icon), CRect(5, 0, 8, 2));
  EXPECT_EQ(s.At(6, 0), before[6]);            // transparent
  EXPECT_EQ(s.At(7, 1), 0xFFFFFFFFu);         // the corner pixel of the last row
  // Column 7 of row 0 comes from the clear middle row of the picture, so the surface shows
  // through.
  EXPECT_EQ(s.At(7, 0), before[7]);
}

// A picture of noise: every pixel opaque and different from its neighbours, so
// any resampling shows.
raster::Picture Noise(int width, int height, unsigned seed = 3) {
  raster::Picture p;
  p.width = width;
  p.height = height;
  // The fixed seed makes a failing pixel the same one on each run.
  std::mt19937 random(seed);
  for (int i = 0; i < width * height; ++i) p.pixels.push_back(0xFF000000u | (random() & 0xFFFFFFu));
  return p;
}
uint32_t PixelOf(const raster::Picture& p, int x, int y) { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; }
// Clears alpha but leaves colour bits set, so a routine that decides by the whole value and not by
// alpha would take the row for visible.
void ClearRow(raster::Picture* p, int y) {
  for (int x = 0; x < p->width; ++x) p->pixels[size_t(y) * size_t(p->width) + size_t(x)] = 0x00FF00FFu;
}

// A square picture with a clear margin keeps every pixel as it was: only the
// margin goes; one that fits already is centred as it is.
TEST(RasterFitPicture, DropsClearMarginRowsAndCentresWhatFitsWithoutResampling) {
  // The target is 16 x 15 throughout, so a 16 x 16 picture has to lose exactly one row.
  struct Case {
    const char* what;
    int width, height;
    std::vector<int> clearRows;
    int fromY;            // the source row that lands on row toY
    int toX, toY;         // where the source's top-left lands
  };
  // Only as many rows go as must. In the case with rows 0, 1 and 15 clear, one row goes from the
  // top, where more is clear, and row 1 lands on row 0. The 8 x 7 picture is set in by (16 - 8) /
  // 2 = 4 and (15 - 7) / 2 = 4.
  const Case cases[] = {
      {"clear bottom row", 16, 16, {15}, 0, 0, 0},
      {"clear top row", 16, 16, {0}, 1, 0, 0},
      {"more clear at the top", 16, 16, {0, 1, 15}, 1, 0, 0},
      {"already fits", 16, 15, {}, 0, 0, 0},
      {"smaller, centred", 8, 7, {}, 0, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raster::Picture in = Noise(c.width, c.height);
    for (int y : c.clearRows) ClearRow(&in, y);
    const raster::Picture out = raster::FitPicture(in, 16, 15);
    ASSERT_EQ(out.width, 16);
    ASSERT_EQ(out.height, 15);
    ASSERT_EQ(out.pixels.size(), 16u * 15u);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x) {
        const int sx = x - c.toX, sy = y - c.toY + c.fromY;
        // y is tested against toY by itself, because with fromY at 1 a row above the picture could
        // still give a valid sy.
        const bool inside = sx >= 0 && sx < c.width && y - c.toY >= 0 && sy < c.height;
        const uint32_t want = inside ? PixelOf(in, sx, sy) : 0u;
        // For a clear pixel only alpha is compared; its colour bits may be anything.
        if ((want >> 24) == 0)
          ASSERT_EQ(PixelOf(out, x, y) >> 24, 0u) << x << "," << y;
        else
          ASSERT_EQ(PixelOf(out, x, y), want) << x << "," << y;
      }
  }
}

// Without a clear margin the picture is scaled down whole, its proportions
// kept, and centred; averaging weighs each pixel by its alpha, so the colour
// a clear pixel happens to carry never tints its neighbours.
TEST(RasterFitPicture, ScalesDownWhatHasNoMarginKeepingProportionsAndWeighingByAlpha) {
  // Left half red, right half blue, all opaque: 16 x 16 goes to 15 x 15.
  raster::Picture halves;
  halves.width = halves.height = 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) halves.pixels.push_back(x < 8 ? 0xFFFF0000u : 0xFF0000FFu);
  // The height limits the scale, so both sides become 15 and one column of the 16 is left over.
  const raster::Picture out = raster::FitPicture(halves, 16, 15);
  ASSERT_EQ(out.width, 16);
  ASSERT_EQ(out.height, 15);
  for (int y = 0; y < 15; ++y) {
    // Each target pixel spans 16/15 of a source pixel, so column 0 is purely red and column 14
    // purely blue. Column 7 spans the border at 8 and mixes both, which is why the middle is not
    // checked.
    EXPECT_EQ(PixelOf(out, 0, y), 0xFFFF0000u) << y;
    EXPECT_EQ(PixelOf(out, 14, y), 0xFF0000FFu) << y;
    EXPECT_EQ(PixelOf(out, 15, y) >> 24, 0u) << "one clear column beside the 15 x 15 square";
  }
  // 32 x 32 of alternate clear "green" and opaque blue pixels: half the alpha, all blue.
  raster::Picture checks;
  checks.width = checks.height = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) checks.pixels.push_back((x + y) % 2 ? 0xFF0000FFu : 0x0000FF00u);
  // 32 pixels go to 15, about 2.13 source pixels to one, so a target pixel does not hold an equal
  // share of clear and blue ones. The tolerance on alpha allows for that.
  const raster::Picture half = raster::FitPicture(checks, 16, 15);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const uint32_t p = PixelOf(half, x, y);
      EXPECT_NEAR(double(p >> 24), 127.5, 2.0) << x << "," << y;
      // The colour must be pure blue. A plain average of the channels would halve the blue and let
      // in the green of the clear pixels.
      EXPECT_EQ(p & 0xFFFFFFu, 0x0000FFu) << x << "," << y;
    }
  // Nothing to fit: a clear picture of the size asked for.
  const raster::Picture none = raster::FitPicture(raster::Picture(), 16, 15);
  EXPECT_EQ(none.pixels, std::vector<uint32_t>(16 * 15, 0u));
}

}  // namespace
