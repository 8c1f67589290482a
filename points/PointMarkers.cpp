/*
 * Turns image positions into marker geometry on the screen, and mouse presses into picked, placed
 * or dragged positions. The geometry functions return plain numbers; only PressInView, which may
 * append a position or add a row, and PointDrag::MoveTo change the model. A PointHit carries a
 * point and an index into its entries from the press to PointDrag, which checks both against the
 * model again before each move, because records can go away during a drag.
 */
#include "points/PointMarkers.h"

#include <climits>
#include <cmath>

#include "points/PointSnapping.h"

namespace {

// Converting a double outside the int range to int is undefined, so such values are clamped first
// and NaN becomes 0. Truncation goes towards zero: -2.7 gives -2.
int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

}  // namespace

// A pointSize of 8 without magnify gives radius 8, innerRadius 5 (from 5.33) and gaps 1 and 2;
// with 7 both gaps are 0.
MarkerMeasures MeasureMarker(int pointSize, bool magnify, float zoom) {
  const float scale = magnify ? zoom : 1.0f;
  MarkerMeasures m;
  m.radius = TruncToInt(double(float(pointSize) * scale));
  m.innerRadius = TruncToInt(m.radius * 0.6666);
  m.gap = m.radius > 7 ? 1 : 0;
  m.dragGap = m.radius > 7 ? 2 : 0;
  return m;
}

ScreenPoint PositionToScreen(double x, double y, float zoom, int originX, int originY) {
  ScreenPoint p;
  p.x = TruncToInt(x * zoom + originX);
  p.y = TruncToInt(y * zoom + originY);
  return p;
}

// The 0.5 aims at the middle of the client pixel, so PositionToScreen leads back to it: with zoom
// 2 and origin 10, pixel 15 becomes 2.75, and 2.75 · 2 + 10 = 15.5 truncates to 15.
void ScreenToPosition(int clientX, int clientY, float zoom, int originX, int originY, double* x,
                      double* y) {
  *x = (double(clientX) - originX + 0.5) / zoom;
  *y = (double(clientY) - originY + 0.5) / zoom;
}

std::vector<MarkerLine> MarkerArms(ScreenPoint p, const MarkerMeasures& m) {
  const int r = m.radius, r2 = m.innerRadius, X = p.x, Y = p.y;
  return {{X - r, Y - r, X - r2, Y - r2},
          {X + r, Y + r, X + r2, Y + r2},
          {X - r, Y + r, X - r2, Y + r2},
          {X + r, Y - r, X + r2, Y - r2}};
}

std::vector<MarkerLine> MarkerDiagonals(ScreenPoint p, int r, int g) {
  const int X = p.x, Y = p.y;
  return {{X - r, Y - r, X - g, Y - g},
          {X + r, Y + r, X + g, Y + g},
          {X - r, Y + r, X - g, Y + g},
          {X + r, Y - r, X + g, Y - g}};
}

ScreenPoint MarkerLabelOrigin(ScreenPoint p, const MarkerMeasures& m) {
  return ScreenPoint{p.x + m.radius + 1, p.y - m.radius - 16};
}

ScreenRect MarkerInvalidationBox(ScreenPoint p, const MarkerMeasures& m, bool showNames,
                                 int textWidth, int textHeight) {
  const int cx = showNames ? textWidth : 1, cy = showNames ? textHeight : 0;
  const int r = m.radius;
  return ScreenRect{p.x - r - 2, p.y - r - 2 - cy, p.x + r + cx + 2, p.y + r + 3};
}

bool MarkerMayReach(ScreenPoint p, const MarkerMeasures& m, bool showNames, int textHeight,
                    const ScreenRect& clip, const std::function<int()>& textWidth) {
  // In 64 bits: a magnified radius may be near the int range. The margin covers
  // the 5-pixel pen of the arms with room to spare.
  const long long kMargin = 4, r = m.radius, x = p.x, y = p.y;
  auto meets = [&](long long left, long long top, long long right, long long bottom) {
    return left < clip.right && clip.left < right && top < clip.bottom && clip.top < bottom;
  };
  if (meets(x - r - kMargin, y - r - kMargin, x + r + kMargin + 1, y + r + kMargin + 1)) return true;
  if (!showNames) return false;
  const ScreenPoint label = MarkerLabelOrigin(p, m);
  const long long lx = label.x, ly = label.y;
  // The label's right edge is taken as unbounded here: if even that misses clip, no width can
  // change the answer and textWidth is not called.
  if (!meets(lx - kMargin, ly - kMargin, LLONG_MAX, ly + textHeight + kMargin)) return false;
  return meets(lx - kMargin, ly - kMargin, lx + (long long)textWidth() + kMargin, ly + textHeight + kMargin);
}

PointHit HitTestPoints(const PointModel& model, PointDocument document, double x, double y,
                       int pointSize) {
  PointHit best;
  float bestDistance = 0;
  const SCHMARRAY<NamedPoint*>& points = model.Points();
  for (int i = 0; i < points.count; ++i) {
    NamedPoint* point = points.data[i];
    const int entry = point->EntryIndexOf(document);
    if (entry < 0) continue;
    const float dx = float(std::fabs(point->data[entry].x - x));
    const float dy = float(std::fabs(point->data[entry].y - y));
    // Written as a negated test so that a NaN distance is refused too. The box is square: at
    // pointSize 8 a position 8 off in both axes still counts.
    if (!(dx <= float(pointSize) && dy <= float(pointSize))) continue;
    const float distance = dx * dx + dy * dy;
    if (!best.point || distance < bestDistance) {
      best.point = point;
      best.entry = entry;
      bestDistance = distance;
    }
  }
  return best;
}

NamedPoint* FirstRowWithoutPosition(const PointModel& model, PointDocument document) {
  for (NamedPoint* point : model.Rows())
    if (point->EntryIndexOf(document) < 0) return point;
  return nullptr;
}

PointHit PressInView(PointModel& model, PointDocument document, double x, double y, bool ctrl,
                     int selectionMarkRow, int pointSize) {
  PointHit hit;
  if (!document) return hit;
  if (ctrl) {
    if (NamedPoint* point = FirstRowWithoutPosition(model, document)) {
      hit.point = point;
      hit.entry = model.AppendPosition(point, document, x, y);
    } else {
      // With a null name AddPoint does not look for an existing row, so the point is new, the
      // position is appended and hit.entry gets set.
      model.AddPoint(nullptr, document, nullptr, float(x), float(y), &hit.point, &hit.entry, false,
                     false, true);
    }
    return hit;
  }
  hit = HitTestPoints(model, document, x, y, pointSize);
  if (hit.point) return hit;
  // RowPoint gives null for a row outside the list. A marked row that already has a position in
  // this document is left alone, so a press away from the markers does not move it.
  NamedPoint* marked = model.RowPoint(selectionMarkRow);
  if (marked && marked->EntryIndexOf(document) < 0) {
    hit.point = marked;
    hit.entry = model.AppendPosition(marked, document, x, y);
  }
  return hit;
}

std::vector<PointHit> MarkersOfDocument(const PointModel& model, PointDocument document,
                                        const NamedPoint* excluded) {
  std::vector<PointHit> markers;
  const SCHMARRAY<NamedPoint*>& points = model.Points();
  for (int i = 0; i < points.count; ++i) {
    NamedPoint* point = points.data[i];
    if (point == excluded) continue;
    const int entry = point->EntryIndexOf(document);
    if (entry >= 0) markers.push_back(PointHit{point, entry});
  }
  return markers;
}

// The membership test comes before point->count is read, because point may already have been
// deleted and must not be dereferenced until it is found in the model.
bool PointDrag::Active(const PointModel& model) const {
  return point && model.Points().Find(point) != SCHMARRAY<NamedPoint*>::kNotFound && entry >= 0 &&
         entry < point->count;
}

// With the position at 20.5 and the mouse at 18 the grab offset is 2.5, so a mouse at 30 later
// gives 32.5 before snapping, and the position does not jump to the cursor.
void PointDrag::Start(const PointHit& hit, double x, double y) {
  point = hit.point;
  entry = hit.entry;
  grabX = grabY = 0;
  if (point && entry >= 0 && entry < point->count) {
    grabX = float(point->data[entry].x - x);
    grabY = float(point->data[entry].y - y);
  }
}

void PointDrag::MoveTo(PointModel& model, double x, double y, const FloatImage* snapImage) const {
  if (!Active(model)) return;
  double nx = x + grabX, ny = y + grabY;
  if (snapImage) SnapToMinimum(*snapImage, &nx, &ny);
  model.SetPositionQuietly(point, entry, nx, ny);
}
