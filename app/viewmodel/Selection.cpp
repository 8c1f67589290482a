/*
 * Maps the selection between picture pixels and view coordinates, runs its mouse drags, and works
 * out which rectangles to repaint. A drag lives in SelectionState: PressOnSelection or
 * StartSelection sets the grabbed corners, DragSelection follows the pointer while either grab is
 * set, and EndDrag clears them. Corners are inclusive, while a ViewRect's right and bottom lie one
 * past the end. The band functions at the end all reduce to RectMinus, whose pieces never overlap.
 */
#include "app/viewmodel/Selection.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The far edge is that of the pixel after x1: at zoom 2 and origin 10, x0 = 3 and x1 = 5 give 16
// to 22. Adding 1 as a double avoids overflow at INT_MAX.
ViewRect SelectionClientRect(const SelectionCorners& c, float zoom, ViewPoint origin) {
  const double z = zoom;
  return ViewRect{TruncToInt(c.x0 * z + origin.x), TruncToInt(c.y0 * z + origin.y),
                  TruncToInt((double(c.x1) + 1) * z + origin.x),
                  TruncToInt((double(c.y1) + 1) * z + origin.y)};
}

ViewRect ImageClientRect(int width, int height, float zoom, ViewPoint origin) {
  return ViewRect{origin.x, origin.y, ClampToInt(origin.x + int64_t(width * double(zoom))),
                  ClampToInt(origin.y + int64_t(height * double(zoom)))};
}

bool WithinGrown(const ViewRect& r, ViewPoint p, int margin) {
  return r.left - margin < p.x && p.x < r.right + margin && r.top - margin < p.y &&
         p.y < r.bottom + margin;
}

ViewPoint DragPixelAt(ViewPoint p, float zoom, ViewPoint origin) {
  return ViewPoint{TruncToInt((double(p.x) - origin.x) / zoom),
                   TruncToInt((double(p.y) - origin.y) / zoom)};
}

PressOutcome PressOnSelection(SelectionState* s, ViewPoint p, float zoom, ViewPoint origin) {
  const SelectionCorners& c = s->corners;
  const double z = zoom;
  // The press's own form of the rectangle; the same as SelectionClientRect at zoom 1 and above.
  const ViewRect r{ClampToInt(origin.x + int64_t(c.x0 * z)), ClampToInt(origin.y + int64_t(c.y0 * z)),
                   TruncToInt(origin.x + std::trunc(c.x1 * z) + z),
                   TruncToInt(origin.y + std::trunc(c.y1 * z) + z)};
  s->grabX = GrabX::None;
  s->grabY = GrabY::None;
  s->moving = false;
  // The comparisons are strict, so each edge is caught up to 4 view pixels either way: a left edge
  // at 100 takes presses from 96 to 104.
  if (!WithinGrown(r, p, 5)) {
    s->active = false;
    return PressOutcome::Dropped;
  }
  // Later tests win: on a narrow selection a press inside grabs x1 and y1.
  if (p.x < r.left + 5) s->grabX = GrabX::X0;
  if (p.x > r.right - 5) s->grabX = GrabX::X1;
  if (p.y < r.top + 5) s->grabY = GrabY::Y0;
  if (p.y > r.bottom - 5) s->grabY = GrabY::Y1;
  if (s->grabX != GrabX::None || s->grabY != GrabY::None) {
    // With no offset, holding space during a resize puts the grabbed corner itself under the
    // pointer.
    s->moveOffsetX = s->moveOffsetY = 0;
    return PressOutcome::Resizing;
  }
  const ViewPoint pixel = ImagePixelAt(p, zoom, origin);
  s->moving = true;
  s->grabX = GrabX::X0;
  s->grabY = GrabY::Y0;
  // The offset keeps the pressed pixel under the pointer. With x0 = 10 and a press on pixel 14 it
  // is 4, so dragging to pixel 20 gives dx = 20 - 4 - 10 = 6.
  s->moveOffsetX = ClampToInt(int64_t(pixel.x) - c.x0);
  s->moveOffsetY = ClampToInt(int64_t(pixel.y) - c.y0);
  return PressOutcome::Moving;
}

namespace {

int AddClamped(int a, int64_t b) { return ClampToInt(a + b); }

}  // namespace

bool DragSelection(SelectionState* s, ViewPoint p, float zoom, ViewPoint origin, bool spaceHeld,
                   bool restrict, int width, int height) {
  if (s->grabX == GrabX::None && s->grabY == GrabY::None) return false;
  SelectionCorners& c = s->corners;
  const ViewPoint pixel = DragPixelAt(p, zoom, origin);
  const bool move = spaceHeld || s->moving;
  if (move) {
    // An axis without a grab does not move, so space during an edge resize shifts the selection
    // along one axis only.
    const int64_t dx = s->grabX == GrabX::None
                           ? 0
                           : int64_t(pixel.x) - s->moveOffsetX - (s->grabX == GrabX::X0 ? c.x0 : c.x1);
    const int64_t dy = s->grabY == GrabY::None
                           ? 0
                           : int64_t(pixel.y) - s->moveOffsetY - (s->grabY == GrabY::Y0 ? c.y0 : c.y1);
    c.x0 = AddClamped(c.x0, dx);
    c.x1 = AddClamped(c.x1, dx);
    c.y0 = AddClamped(c.y0, dy);
    c.y1 = AddClamped(c.y1, dy);
  } else {
    if (s->grabX != GrabX::None) {
      (s->grabX == GrabX::X0 ? c.x0 : c.x1) = pixel.x;
      // Dragging past the opposite corner swaps roles: with 10 to 20 and X0 taken to 25, the
      // corners become 20 and 25 and the grab X1, so the next drag still moves the end under the
      // pointer.
      if (c.x1 < c.x0) {
        std::swap(c.x0, c.x1);
        s->grabX = s->grabX == GrabX::X0 ? GrabX::X1 : GrabX::X0;
      }
    }
    if (s->grabY != GrabY::None) {
      (s->grabY == GrabY::Y0 ? c.y0 : c.y1) = pixel.y;
      if (c.y1 < c.y0) {
        std::swap(c.y0, c.y1);
        s->grabY = s->grabY == GrabY::Y0 ? GrabY::Y1 : GrabY::Y0;
      }
    }
  }
  if (restrict) {
    // A move keeps the size; a resize only stops at the edge.
    if (c.x0 < 0) {
      // The far corner shifts first, because the shift is read from x0 before it is overwritten:
      // -3 to 6 becomes 0 to 9.
      if (move) c.x1 = AddClamped(c.x1, -int64_t(c.x0));
      c.x0 = 0;
    }
    if (unsigned(c.x1) >= unsigned(width)) {
      // In a width of 100, 95 to 104 becomes 90 to 99.
      if (move) c.x0 = AddClamped(c.x0, int64_t(width) - 1 - c.x1);
      c.x1 = width - 1;
    }
    if (c.y0 < 0) {
      if (move) c.y1 = AddClamped(c.y1, -int64_t(c.y0));
      c.y0 = 0;
    }
    if (unsigned(c.y1) >= unsigned(height)) {
      if (move) c.y0 = AddClamped(c.y0, int64_t(height) - 1 - c.y1);
      c.y1 = height - 1;
    }
  }
  return true;
}

// Begins with a single pixel and grabs its far corner, so the following drags stretch it. The
// moving flag is not touched here: it must already be false, as PressOnSelection and EndDrag leave
// it, or the drag would move the pixel instead.
void StartSelection(SelectionState* s, ViewPoint p, float zoom, ViewPoint origin, bool restrict,
                    int width, int height) {
  const ViewPoint pixel = ImagePixelAt(p, zoom, origin);
  SelectionCorners& c = s->corners;
  s->active = true;
  c.x0 = pixel.x;
  c.y0 = pixel.y;
  s->grabX = GrabX::X1;
  s->grabY = GrabY::Y1;
  if (restrict) {
    if (c.x0 < 0) c.x0 = 0;
    if (c.x0 >= width) c.x0 = width - 1;
    if (c.y0 < 0) c.y0 = 0;
    if (c.y0 >= height) c.y0 = height - 1;
  }
  c.x1 = c.x0;
  c.y1 = c.y0;
}

void EndDrag(SelectionState* s) {
  s->grabX = GrabX::None;
  s->grabY = GrabY::None;
  s->moving = false;
}

SizingCursor SizingCursorAt(const ViewRect& r, ViewPoint p) {
  if (!WithinGrown(r, p, 5)) return SizingCursor::None;
  if (r.top + 5 < p.y && p.y < r.bottom - 5 && r.left + 5 < p.x && p.x < r.right - 5)
    return SizingCursor::None;
  // One bit per edge, so corners are sums: top and left give 4 + 1 = 5, bottom and right 8 + 2 =
  // 10. Opposite edges together fall to the default.
  const int code = 8 * (p.y > r.bottom - 5) + 4 * (p.y < r.top + 5) + 2 * (p.x > r.right - 5) +
                   (p.x < r.left + 5);
  switch (code) {
    case 1:
    case 2: return SizingCursor::Horizontal;
    case 4:
    case 8: return SizingCursor::Vertical;
    case 5:
    case 10: return SizingCursor::DiagonalNwSe;
    case 6:
    case 9: return SizingCursor::DiagonalNeSw;
    default: return SizingCursor::None;  // narrower than 10 pixels: left alone
  }
}

// A size of 0 gives a far corner of -1, which CopyRectangle takes as empty.
SelectionCorners AllOf(int width, int height) { return SelectionCorners{0, 0, width - 1, height - 1}; }

ViewRect RectIntersection(const ViewRect& a, const ViewRect& b) {
  ViewRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) r = ViewRect{};
  return r;
}

std::vector<ViewRect> RectMinus(const ViewRect& a, const ViewRect& b) {
  std::vector<ViewRect> out;
  if (a.IsEmpty()) return out;
  const ViewRect i = RectIntersection(a, b);
  if (i.IsEmpty()) {
    out.push_back(a);
    return out;
  }
  // The top and bottom pieces span the full width, and the side pieces only the rows between them.
  // Taking columns 2 to 5, rows 3 to 6 out of a 10 by 10 square leaves areas of 30, 40, 6 and 15,
  // which is 100 less 9.
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
  return out;
}

std::vector<ViewRect> RectDifference(const ViewRect& a, const ViewRect& b) {
  std::vector<ViewRect> out = RectMinus(a, b);
  const std::vector<ViewRect> more = RectMinus(b, a);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

std::vector<ViewRect> InvertedBands(const ViewRect& image, const ViewRect& selection) {
  return RectMinus(image, selection);
}

// Only pixels inside exactly one of the two selections change state. Moving from columns 0 to 10
// to columns 2 to 12 gives the bands 10 to 12 and 0 to 2.
std::vector<ViewRect> InvertedMoveBands(const ViewRect& image, const ViewRect& newSelection,
                                        const ViewRect& oldSelection) {
  return RectDifference(RectIntersection(newSelection, image), RectIntersection(oldSelection, image));
}

std::vector<ViewRect> BlackBands(const ViewRect& image, const ViewRect& selection) {
  return RectMinus(image, selection);
}

std::vector<ViewRect> BlackMoveBands(const ViewRect& image, const ViewRect& newSelection,
                                     const ViewRect& oldSelection) {
  auto clamp = [](int v, int lo, int hi) { return std::min(std::max(v, lo), hi); };
  const ViewRect o{clamp(oldSelection.left, image.left, image.right),
                   clamp(oldSelection.top, image.top, image.bottom),
                   clamp(oldSelection.right, image.left, image.right),
                   clamp(oldSelection.bottom, image.top, image.bottom)};
  // What remains is the area the selection has left, which now belongs to the black surround.
  // Newly covered area is not in the result. An old selection wholly outside the image clamps to
  // an empty rectangle and gives no bands.
  return RectMinus(o, newSelection);
}
