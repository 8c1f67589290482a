/*
 * Draws fills, inversions, lines, ellipses, bitmaps and pictures straight into a surface's 32-bit
 * words. The rectangle operations go through ForEachRun, which cuts a rectangle to the surface and
 * to each clip rectangle and hands out horizontal runs; lines and single pixels test surface and
 * clip per pixel instead. Inverting and exclusive-or drawing must touch a pixel once per call, or
 * it would undo itself, so the routines split their shapes into parts that do not overlap and rely
 * on the clip's rectangles not overlapping either. FitPicture stands apart: it builds a new
 * picture and needs no surface.
 */
#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/ParallelRows.h"

namespace raster {
namespace {

// Rectangles that do not meet give crossed edges, such as left 8 and right 5, so callers test
// IsRectEmpty before using the result.
CRect Intersect(const CRect& a, const CRect& b) {
  return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
}

// Calls run(row, x0, x1, y) for each clipped run of rect (x1 exclusive).
template <typename F>
void ForEachRun(const Surface& surface, const Clip& clip, const CRect& rect, F run) {
  const CRect target = Intersect(rect, surface.Bounds());
  if (target.IsRectEmpty()) return;
  // A pixel in two clip rectangles would be visited twice, and an inversion would cancel out
  // there.
  for (const CRect& r : clip) {
    const CRect area = Intersect(r, target);
    if (area.IsRectEmpty()) continue;
    for (int y = area.top; y < area.bottom; ++y) run(surface.Row(y), area.left, area.right, y);
  }
}

void InvertRuns(const Surface& surface, const Clip& clip, const CRect& rect) {
  ForEachRun(surface, clip, rect, [](uint32_t* row, int x0, int x1, int) {
    for (int x = x0; x < x1; ++x) row[x] ^= kColourBits;
  });
}

}  // namespace

CRect FillRect(const Surface& surface, const Clip& clip, const CRect& rect, COLORREF colour) {
  const uint32_t value = OpaquePixel(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  ForEachRun(surface, clip, rect, [value](uint32_t* row, int x0, int x1, int) {
    std::fill(row + x0, row + x1, value);
  });
  // The clip is not considered in the result, only the surface.
  const CRect target = Intersect(rect, surface.Bounds());
  return target.IsRectEmpty() ? CRect() : target;
}

void InvertRect(const Surface& surface, const Clip& clip, const CRect& rect) {
  if (!rect.IsRectEmpty()) InvertRuns(surface, clip, rect);
}

void XorFrame(const Surface& surface, const Clip& clip, const CRect& rect, CSize thickness,
              CPoint patternOrigin, COLORREF background) {
  if (rect.IsRectEmpty()) return;
  // Without alpha bits, so the exclusive-or leaves the surface's alpha alone.
  const uint32_t set = OpaquePixel(GetRValue(background), GetGValue(background), GetBValue(background)) &
                       kColourBits;
  auto xorBand = [&](int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    ForEachRun(surface, clip, CRect(l, t, r, b), [&](uint32_t* row, int x0, int x1, int y) {
      for (int x = x0; x < x1; ++x)
        if (((x - patternOrigin.x) + (y - patternOrigin.y)) & 1) row[x] ^= set;
    });
  };
  // Limited to the rectangle's own size, so a thick frame on a small rectangle does not spill over
  // its edges.
  const int w = std::min(thickness.cx, rect.Width()), h = std::min(thickness.cy, rect.Height());
  // Top and bottom bands full width, then the sides between them.
  xorBand(rect.left, rect.top, rect.right, rect.top + h);
  // With height 10 and h 3 the bands are rows 0 to 2 and 7 to 9, with the sides on rows 3 to 6.
  // With height 5 and h 3 the top and bottom bands would overlap and cancel, so rows 3 and 4 are
  // drawn as one band below the top one.
  if (rect.bottom - h > rect.top + h) {
    xorBand(rect.left, rect.bottom - h, rect.right, rect.bottom);
    xorBand(rect.left, rect.top + h, rect.left + w, rect.bottom - h);
    if (rect.right - w > rect.left + w) xorBand(rect.right - w, rect.top + h, rect.right, rect.bottom - h);
  } else if (rect.Height() > h) {
    xorBand(rect.left, rect.top + h, rect.right, rect.bottom);
  }
}

CRect InvertEllipseOutline(const Surface& surface, const Clip& clip, int left, int top, int right,
                           int bottom) {
  if (right - left < 1 || bottom - top < 1) return CRect();
  const double cx = 0.5 * (double(left) + right), cy = 0.5 * (double(top) + bottom);
  const double a = 0.5 * (double(right) - left), b = 0.5 * (double(bottom) - top);
  // Row y's inside pixels are those whose centres lie in the ellipse: the span
  // [lo, hi], empty when lo > hi.
  auto span = [&](int64_t y, int64_t* lo, int64_t* hi) {
    // The row's centre measured from the ellipse's centre, in units of the half height. Beyond 1
    // the row misses the ellipse, and the test below also keeps the square root from a negative
    // number.
    const double t = (double(y) + 0.5 - cy) / b;
    if (y < top || y >= bottom || t * t > 1.0) {
      *lo = 1;
      *hi = 0;
      return;
    }
    // For the box 0 to 4 both ways, row 0 has t = -0.75 and dx = 1.32, which gives pixels 1 to 2;
    // row 1 has t = -0.25 and dx = 1.94, which gives pixels 0 to 3.
    const double dx = a * std::sqrt(1.0 - t * t);
    *lo = int64_t(std::ceil(cx - dx - 0.5));
    *hi = int64_t(std::floor(cx + dx - 0.5));
  };
  // The outline: inside pixels with a 4-neighbour outside, each inverted once.
  const int rowFirst = std::max(top, 0), rowLast = std::min(bottom - 1, surface.height - 1);
  // Starts inside out, so the first run sets all four edges and no run at all leaves it empty.
  CRect touched(right, bottom, left, top);
  for (int y = rowFirst; y <= rowLast; ++y) {
    int64_t lo, hi, upLo, upHi, downLo, downHi;
    span(y, &lo, &hi);
    if (lo > hi) continue;
    // The neighbouring rows are worked out even when they lie off the surface, so an ellipse cut
    // by the surface's edge gets no false outline along the cut.
    span(y - 1, &upLo, &upHi);
    span(y + 1, &downLo, &downHi);
    // The pixels from innerLo to innerHi have all four neighbours inside and stay as they are. In
    // the 4 by 4 example, row 1 spans 0 to 3 and row 0 spans 1 to 2, so the inner part is 1 to 2
    // and just pixels 0 and 3 are inverted.
    int64_t innerLo = std::max({lo + 1, upLo, downLo});
    int64_t innerHi = std::min({hi - 1, upHi, downHi});
    if (upLo > upHi || downLo > downHi) innerLo = hi + 1, innerHi = hi;  // top or bottom row
    auto invertRun = [&](int64_t from, int64_t to) {  // inclusive
      from = std::max<int64_t>(from, 0);
      to = std::min<int64_t>(to, surface.width - 1);
      if (from > to) return;
      InvertRuns(surface, clip, CRect(int(from), y, int(to) + 1, y + 1));
      touched.left = std::min<int>(touched.left, int(from));
      touched.right = std::max<int>(touched.right, int(to) + 1);
      touched.top = std::min(touched.top, y);
      touched.bottom = std::max(touched.bottom, y + 1);
    };
    // Without an inner part the row is inverted in one run; two runs would overlap and cancel.
    if (innerLo > innerHi) {
      invertRun(lo, hi);
    } else {
      invertRun(lo, innerLo - 1);
      invertRun(innerHi + 1, hi);
    }
  }
  return touched.IsRectEmpty() ? CRect() : touched;
}

CRect StretchBottomUp(const Surface& surface, const Clip& clip, const CRect& targetRect,
                      const BottomUpBitmap& bitmap, const CRect& source) {
  const int x = targetRect.left, y = targetRect.top, w = targetRect.Width(), h = targetRect.Height();
  const int xs = source.left, ys = source.top, sw = source.Width(), sh = source.Height();
  if (!bitmap.bits || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return CRect();
  const int bw = bitmap.width, bh = std::abs(bitmap.height);
  // Bytes per row, rounded up to a multiple of 4: a width of 5 takes 15 bytes and is stored in 16.
  const int64_t stride = (int64_t(bw) * 3 + 3) & ~int64_t(3);
  const CRect target = Intersect(targetRect, surface.Bounds());
  if (target.IsRectEmpty()) return CRect();
  // The source column of each target column, worked out once per call: byte
  // offset in a row, or -1 outside the bitmap.
  std::vector<int64_t> columnOffset(size_t(target.Width()));
  for (int dx = target.left; dx < target.right; ++dx) {
    // 64-bit product, since a wide target times a wide source can exceed an int. Stretching 2
    // columns onto 4 gives 0, 0, 1, 1.
    const int srcCol = xs + int(int64_t(dx - x) * sw / w);
    columnOffset[size_t(dx - target.left)] = srcCol < 0 || srcCol >= bw ? -1 : int64_t(srcCol) * 3;
  }
  const int64_t* offsets = columnOffset.data() - target.left;
  const uint32_t black = OpaquePixel(0, 0, 0);
  auto blitRows = [&](const CRect& area, int rowBegin, int rowEnd) {
    for (int dy = rowBegin; dy < rowEnd; ++dy) {
      // Source rows counted from the top of the source rectangle, then from the bitmap's bottom.
      const int fromTop = int(int64_t(dy - y) * sh / h);
      // The target's top row takes the highest source row, because the bitmap is stored upside
      // down: with ys 0 and sh 10, fromTop 0 reads row 9 and fromTop 9 reads row 0.
      const int srcRow = ys + sh - 1 - fromTop;
      uint32_t* out = surface.Row(dy);
      if (srcRow < 0 || srcRow >= bh) {
        std::fill(out + area.left, out + area.right, black);
        continue;
      }
      const unsigned char* row = bitmap.bits + int64_t(srcRow) * stride;
      for (int dx = area.left; dx < area.right; ++dx) {
        const int64_t offset = offsets[dx];
        if (offset < 0) {
          out[dx] = black;
          continue;
        }
        const unsigned char* p = row + offset;
        // The bitmap's bytes are blue, green, red.
        out[dx] = OpaquePixel(p[2], p[1], p[0]);
      }
    }
  };
  // Rows are independent: a large blit is split into bands over a few threads.
  for (const CRect& r : clip) {
    const CRect area = Intersect(r, target);
    if (area.IsRectEmpty()) continue;
    // The ranges handed out count from 0, so area.top is added back. A band writes only its own
    // rows and reads the shared column table, which is complete by now.
    ParallelRows(area.Height(), MinRowsForWork(area.Width(), task_grain::kArithmeticPixels),
                 [&](int begin, int end) { blitRows(area, area.top + begin, area.top + end); });
  }
  return target;
}

uint32_t PenPixel(uint32_t pixel, PenMode mode, COLORREF colour) {
  const uint32_t pen = OpaquePixel(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  switch (mode) {
    // The surface pixel's own alpha is kept here too, not the pen's.
    case PenMode::Copy: return (pixel & ~kColourBits) | (pen & kColourBits);
    case PenMode::Xor: return pixel ^ (pen & kColourBits);
    case PenMode::Not: return pixel ^ kColourBits;
  }
  return pixel;
}

std::vector<CPoint> LinePixels(CPoint from, CPoint to) {
  const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  // Zero when both ends are the same point; the loop then does not run, so nothing is divided by
  // zero and the result is empty.
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  std::vector<CPoint> points;
  points.reserve(size_t(steps));
  // Step i lies at from + i * (dx, dy) / steps; the minor coordinate is
  // rounded to the nearest pixel, halves toward `from`, in exact integers.
  auto along = [steps](int start, int64_t delta, int64_t i) {
    const int64_t num = i * delta;
    // From (0,0) to (4,2) the ideal y values are 0, 0.5, 1, 1.5 and the result is 0, 0, 1, 1.
    // Negative values are mirrored rather than divided directly, so a line going up rounds its
    // halves toward `from` just as one going down does.
    const int64_t q = num >= 0 ? (2 * num + steps - 1) / (2 * steps) : -((-2 * num + steps - 1) / (2 * steps));
    return int(start + q);
  };
  for (int64_t i = 0; i < steps; ++i) points.push_back(CPoint(along(from.x, dx, i), along(from.y, dy, i)));
  return points;
}

namespace {
bool InClip(const Clip& clip, int x, int y) {
  for (const CRect& r : clip)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}
}  // namespace

CRect DrawLine(const Surface& surface, const Clip& clip, CPoint from, CPoint to, int width, PenMode mode,
               COLORREF colour) {
  width = std::max(width, 1);
  // The pen's footprint: the pixels of a disc width pixels across.
  const int lo = -(width - 1) / 2, hi = lo + width - 1;
  std::vector<CPoint> footprint;
  for (int oy = lo; oy <= hi; ++oy)
    for (int ox = lo; ox <= hi; ++ox) {
      // Distances are doubled to stay in integers when the disc's centre falls between pixels. For
      // width 4 a corner gives 9 + 9 = 18, more than 16, so the four corners are dropped.
      const int ex = 2 * ox - (lo + hi), ey = 2 * oy - (lo + hi);
      if (width <= 2 || ex * ex + ey * ey <= width * width) footprint.push_back(CPoint(ox, oy));
    }
  // Every pixel once: the steps' footprints overlap for a wide pen.
  std::vector<std::pair<int, int>> covered;
  for (const CPoint& p : LinePixels(from, to))
    for (const CPoint& o : footprint) covered.emplace_back(p.y + o.y, p.x + o.x);
  // Sorting brings equal pixels together, which std::unique needs, and orders the drawing by row.
  std::sort(covered.begin(), covered.end());
  covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
  CRect touched;
  bool any = false;
  for (const auto& [y, x] : covered) {
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height || !InClip(clip, x, y)) continue;
    uint32_t& pixel = surface.Row(y)[x];
    pixel = PenPixel(pixel, mode, colour);
    // The first pixel sets the rectangle; growing the empty one would stretch it to the origin.
    if (!any) touched = CRect(x, y, x + 1, y + 1);
    touched.left = std::min(touched.left, x);
    touched.right = std::max(touched.right, x + 1);
    touched.top = std::min(touched.top, y);
    touched.bottom = std::max(touched.bottom, y + 1);
    any = true;
  }
  return touched;
}

void SetPixel(const Surface& surface, const Clip& clip, CPoint p, COLORREF colour) {
  if (p.x < 0 || p.y < 0 || p.x >= surface.width || p.y >= surface.height || !InClip(clip, p.x, p.y)) return;
  uint32_t& pixel = surface.Row(p.y)[p.x];
  pixel = PenPixel(pixel, PenMode::Copy, colour);
}

COLORREF GetPixel(const Surface& surface, CPoint p) {
  if (p.x < 0 || p.y < 0 || p.x >= surface.width || p.y >= surface.height) return CLR_INVALID;
  const uint32_t pixel = surface.Row(p.y)[p.x];
  // The surface word has red in bits 16 to 23, while a COLORREF has it lowest, so the word cannot
  // be returned as it is.
  return RGB(int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255));
}

CRect DrawPicture(const Surface& surface, const Clip& clip, CPoint at, const Picture& picture) {
  const CRect area = Intersect(CRect(at.x, at.y, at.x + picture.width, at.y + picture.height), surface.Bounds());
  if (area.IsRectEmpty() || picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
    return CRect();
  ForEachRun(surface, clip, area, [&](uint32_t* row, int x0, int x1, int y) {
    // Indexed from the picture's own corner: with at.x = -3, surface column 0 reads picture column
    // 3.
    const uint32_t* source = picture.pixels.data() + size_t(y - at.y) * size_t(picture.width);
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = source[x - at.x];
      // Alpha acts as a switch, with no blending: any value but 0 writes the full colour and makes
      // the pixel opaque.
      if (p >> 24) row[x] = 0xFF000000u | (p & kColourBits);
    }
  });
  return area;
}

namespace {

bool ClearRow(const Picture& p, int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x)
    if (p.pixels[size_t(y) * size_t(p.width) + size_t(x)] >> 24) return false;
  return true;
}
bool ClearColumn(const Picture& p, int x, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    if (p.pixels[size_t(y) * size_t(p.width) + size_t(x)] >> 24) return false;
  return true;
}

}  // namespace

Picture FitPicture(const Picture& picture, int width, int height) {
  Picture out;
  if (width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.pixels.assign(size_t(width) * size_t(height), 0);
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
    return out;
  // The part kept: [x0, x1) x [y0, y1), less the clear margin the fit needs.
  int x0 = 0, x1 = picture.width, y0 = 0, y1 = picture.height;
  // These four count clear rows or columns at one edge of the part still kept, so trimming rows
  // first can make more columns count as clear.
  auto clearTop = [&] {
    int n = 0;
    while (y0 + n < y1 && ClearRow(picture, y0 + n, x0, x1)) ++n;
    return n;
  };
  auto clearBottom = [&] {
    int n = 0;
    while (y1 - 1 - n >= y0 && ClearRow(picture, y1 - 1 - n, x0, x1)) ++n;
    return n;
  };
  auto clearLeft = [&] {
    int n = 0;
    while (x0 + n < x1 && ClearColumn(picture, x0 + n, y0, y1)) ++n;
    return n;
  };
  auto clearRight = [&] {
    int n = 0;
    while (x1 - 1 - n >= x0 && ClearColumn(picture, x1 - 1 - n, y0, y1)) ++n;
    return n;
  };
  // One row goes per pass and the margins are counted again. Fitting height 10 into 8 with 1 clear
  // row above and 3 below drops two from the bottom. It stops as soon as the height fits or a row
  // with something in it stands at both edges.
  while (y1 - y0 > height) {
    const int top = clearTop(), bottom = clearBottom();
    if (top == 0 && bottom == 0) break;
    if (top > bottom) ++y0; else --y1;
  }
  while (x1 - x0 > width) {
    const int left = clearLeft(), right = clearRight();
    if (left == 0 && right == 0) break;
    if (left > right) ++x0; else --x1;
  }
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return out;
  // Scaled down by the one factor that makes both sides fit.
  const double scale = std::min({1.0, double(width) / w, double(height) / h});
  // At least one pixel, so a very thin picture does not vanish: 100 by 1 into 10 by 10 would round
  // to a height of 0.
  const int tw = std::max(1, int(std::lround(w * scale))), th = std::max(1, int(std::lround(h * scale)));
  // An odd remainder leaves the extra clear column or row at the right or bottom.
  const int ox = (width - tw) / 2, oy = (height - th) / 2;
  for (int ty = 0; ty < th; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      // The source rectangle under this target pixel, and each source pixel's share of it.
      const double sx0 = x0 + double(tx) * w / tw, sx1 = x0 + double(tx + 1) * w / tw;
      const double sy0 = y0 + double(ty) * h / th, sy1 = y0 + double(ty + 1) * h / th;
      double a = 0, r = 0, g = 0, b = 0, area = 0;
      for (int sy = int(sy0); sy < int(std::ceil(sy1)); ++sy) {
        // The part of source row sy that this target pixel covers. Shrinking 3 rows to 2, the
        // first target row covers 0 to 1.5: all of row 0 and half of row 1.
        const double fy = std::min(sy1, double(sy + 1)) - std::max(sy0, double(sy));
        for (int sx = int(sx0); sx < int(std::ceil(sx1)); ++sx) {
          const double f = fy * (std::min(sx1, double(sx + 1)) - std::max(sx0, double(sx)));
          if (f <= 0) continue;
          const uint32_t p = picture.pixels[size_t(sy) * size_t(picture.width) + size_t(sx)];
          // Colours are weighted by alpha as well as by share, so the colour stored in a clear
          // pixel does not tint its neighbours.
          const double pa = (p >> 24) / 255.0 * f;
          a += pa;
          r += pa * (p >> 16 & 255);
          g += pa * (p >> 8 & 255);
          b += pa * (p & 255);
          area += f;
        }
      }
      if (area <= 0 || a <= 0) continue;
      // Alpha is averaged over the area, colours over the summed alpha: one opaque red and one
      // clear pixel in equal parts give alpha 128 with red still 255. At scale 1 a target pixel
      // covers one source pixel and comes out unchanged.
      auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
      out.pixels[size_t(oy + ty) * size_t(width) + size_t(ox + tx)] =
          channel(a / area * 255.0) << 24 | channel(r / a) << 16 | channel(g / a) << 8 | channel(b / a);
    }
  }
  return out;
}

}  // namespace raster
