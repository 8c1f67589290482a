#pragma once
// The geometry of the point markers drawn over the image views and the mouse
// rules that pick or place a position: pure functions of the model, the view's
// zoom and origin and the editor's options. The window draws what these say.
#include <functional>
#include <vector>

#include "image/FloatImage.h"
#include "points/PointModel.h"

// Screen pixels of one marker in one view.
struct MarkerMeasures {
  int radius = 0;       // r: half the side of the marker's square
  int innerRadius = 0;  // r2: where the thick arms end
  int gap = 0;          // where the thin lines end around the centre
  int dragGap = 0;      // the same for the drag marker
};

// r = trunc(pointSize · s) with s the zoom when magnify is on, else 1;
// r2 = trunc(r · 0.6666); the gaps 1 and 2 when r > 7, else 0.
MarkerMeasures MeasureMarker(int pointSize, bool magnify, float zoom);

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// trunc(x · zoom + originX), trunc(y · zoom + originY), clamped to the int range.
ScreenPoint PositionToScreen(double x, double y, float zoom, int originX, int originY);
// The image position of a client pixel: ((cx − originX + 0.5) / zoom, ...).
void ScreenToPosition(int clientX, int clientY, float zoom, int originX, int originY, double* x,
                      double* y);

struct MarkerLine {
  int x0, y0, x1, y1;  // drawn from the first point up to, not including, the second
};

// The four thick arms (from the corners of the square of radius r to r2).
std::vector<MarkerLine> MarkerArms(ScreenPoint p, const MarkerMeasures& m);
// The four thin diagonals from the corners to the gap (gap = m.gap, or m.dragGap
// for the drag marker).
std::vector<MarkerLine> MarkerDiagonals(ScreenPoint p, int radius, int gap);
// Where the name label's top left corner goes: (X + r + 1, Y − r − 16).
ScreenPoint MarkerLabelOrigin(ScreenPoint p, const MarkerMeasures& m);

struct ScreenRect {
  int left, top, right, bottom;
};

// The box InvalidatePoint repaints: names on, (textWidth, textHeight) of the
// name; names off, (1, 0).
ScreenRect MarkerInvalidationBox(ScreenPoint p, const MarkerMeasures& m, bool showNames,
                                 int textWidth, int textHeight);

// Whether a marker at p can change a pixel of clip: its lines (with the wide
// arms' pen) and, when showNames, its label, textHeight high at
// MarkerLabelOrigin. textWidth, the label's width, is asked for only when the
// answer depends on it. A paint of one marker's box then leaves out the other
// markers of the picture without measuring their names.
bool MarkerMayReach(ScreenPoint p, const MarkerMeasures& m, bool showNames, int textHeight,
                    const ScreenRect& clip, const std::function<int()>& textWidth);

struct PointHit {
  NamedPoint* point = nullptr;
  int entry = -1;
};

// The position of document nearest to (x, y) among those within pointSize image
// pixels in both axes (whatever the zoom); ties go to the earlier record of the
// creation order. None: point null.
PointHit HitTestPoints(const PointModel& model, PointDocument document, double x, double y,
                       int pointSize);

// The first row in list order without a position in document, or null.
NamedPoint* FirstRowWithoutPosition(const PointModel& model, PointDocument document);

// What a left press in a view picks or places (the window then starts the drag):
// with ctrl, the first row without a position in the document receives (x, y),
// or a new "Pt_%d" row with it when every row has one (drawn at once); without
// ctrl, the nearest position within the hit box, or else the row of the list's
// selection mark receives (x, y) when it has no position in the document.
// Nothing picked: point null. x and y are already snapped when align to minimum
// is on.
PointHit PressInView(PointModel& model, PointDocument document, double x, double y, bool ctrl,
                     int selectionMarkRow, int pointSize);

// The positions the paint hook draws for document: every record in creation
// order that has one there, except excluded.
std::vector<PointHit> MarkersOfDocument(const PointModel& model, PointDocument document,
                                        const NamedPoint* excluded);

// The position being dragged with the left button, from the press that picked
// or placed it to the release (or the Delete key).
struct PointDrag {
  NamedPoint* point = nullptr;
  int entry = -1;
  float grabX = 0, grabY = 0;  // the position minus the mouse at the press

  // A drag runs while its point still exists in the model and holds the entry
  // (a load or a closed document may have taken them away meanwhile).
  bool Active(const PointModel& model) const;
  // Starts dragging hit's position, grabbed from the mouse at (x, y).
  void Start(const PointHit& hit, double x, double y);
  // The position follows the mouse at (x, y) plus the grab offset, snapped to
  // the refined darkest pixel nearby when snapImage is given (align to
  // minimum); the row's X and Y columns follow. Nothing is drawn.
  void MoveTo(PointModel& model, double x, double y, const FloatImage* snapImage) const;
  void End() { *this = PointDrag(); }
};
