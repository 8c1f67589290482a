#pragma once
// Geometry of the camera calibration's plot, in client pixels, apart from the
// window that draws it: byte value i at x = 30 + 2i, a curve value v at
// y = trunc(532 − v × anchorY / Gref), so that the green curve passes through
// the anchor. Every coordinate handed out is a finite, bounded integer, whatever
// the curves hold.
#include "hdr/ExposurePairHistogram.h"
#include "hdr/WeightedCurve.h"

namespace camera_curve_plot {

// The plot rectangle; everything is drawn clipped to it.
constexpr int kLeft = 20, kTop = 10, kRight = 552, kBottom = 558;
// x of byte 0, and the y of the value 0.
constexpr int kOriginX = 30, kZeroY = 532;
// Lower end of the grid's and the cut-offs' vertical lines; the handle band
// below it reaches to kBottom.
constexpr int kGridBottom = 542;
// Grid lines every 64 pixels (32 byte values), nine each way.
constexpr int kGridStep = 64, kGridLines = 9;
// The anchor's height range.
constexpr int kAnchorMaxY = 512;
// How close (in byte values for the cut-offs, pixels for the anchor) a press
// must be to grab a handle.
constexpr int kGrabDistance = 10;
// A y far outside the plot stands for any farther one: the lines toward it are
// clipped to the same visible part, and it converts to int safely.
constexpr int kFarOutside = 1 << 20;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBackgroundColour{0, 0, 0};
constexpr Rgb kGridColour{68, 68, 68};
constexpr Rgb kCutoffColour{68, 68, 255};
// Curve colours per byte component (blue, green, red), drawn by exclusive or.
constexpr Rgb kCurveColour[3] = {{0, 0, 170}, {0, 170, 0}, {170, 0, 0}};

struct Point {
  int x, y;
};

inline int ByteX(int byteValue) { return kOriginX + 2 * byteValue; }
// The byte value under client x: (x − 30) / 2 toward zero, limited to 0 … 255.
int ByteAtX(int x);
// The anchor height for client y: 532 − y limited to 0 … 512.
int AnchorHeightAtY(int y);
// The green curve's value at the anchor when it can scale the plot, else 1
// (a Gref of 0 or not a number would give the curves no height at all).
float UsableReference(float gref);
// A client y from a float one: NaN is the zero line, the rest is truncated and
// limited to ±kFarOutside around it.
int ToPlotY(float y);
// y of a curve value: trunc(532 − value × anchorY / Gref).
int ValueY(float value, int anchorY, float gref);

// The 256 points of a curve's polyline, entry 0 first.
void CurvePoints(const WeightedCurve& curve, int anchorY, float gref, Point* points);

// Top-left corners of the 16 × 16 icons: the cut-off handles sit in the band
// below the plot, the anchor's icon is centred on the anchor point.
inline Point CutoffIconAt(int byteValue) { return {ByteX(byteValue) - 8, kGridBottom}; }
inline Point AnchorPoint(int anchorX, int anchorY) { return {ByteX(anchorX), kZeroY - anchorY}; }
inline Point AnchorIconAt(int anchorX, int anchorY) {
  return {ByteX(anchorX) - 8, kZeroY - anchorY - 8};
}

enum class Handle { None, LowCutoff, HighCutoff, Anchor };
// What a left-button press at (x, y) grabs: in the band below the plot the
// nearer cut-off within reach (the high one when both are as near), elsewhere
// the anchor when the press is within reach of it.
Handle HandleAt(int x, int y, int low, int high, int anchorX, int anchorY);
// Where moving the mouse updates the readouts (inside the plot, edges excluded).
bool InReadoutArea(int x, int y);

// A pixel of the pair overlay brightened by count pairs: red rises first, its
// overflow spills into green at half and then into blue at a quarter.
Rgb BrightenOverlay(Rgb pixel, float count);

// Calls dot(x, y, count) for every recorded pair of component 0 that lands
// inside the plot, at byte m's column and at the height that pair says the curve
// has at m (the curve's value at k times the pair's mean ratio); per k from 0 to
// 255, per m, the darker pair before the brighter one.
template <class Dot>
void ForEachOverlayDot(const ExposurePairHistogram& h, const WeightedCurve& curve, int anchorY,
                       float gref, const Dot& dot);

}  // namespace camera_curve_plot

template <class Dot>
void camera_curve_plot::ForEachOverlayDot(const ExposurePairHistogram& h,
                                          const WeightedCurve& curve, int anchorY, float gref,
                                          const Dot& dot) {
  const float reference = UsableReference(gref);
  for (int k = 0; k < kCurveLevels; ++k) {
    const float t = curve.Value(k) * float(anchorY) / reference;
    for (int m = 0; m < kCurveLevels; ++m) {
      const PairTable* tables[2] = {&h.darker, &h.brighter};
      for (const PairTable* table : tables) {
        const float count = table->count[k][m];
        if (!(count > 0)) continue;
        const float ratio = table->sum[k][m] / count;
        if (!(ratio > 0)) continue;
        const int y = ToPlotY(float(kZeroY) - ratio * t);
        if (y >= kTop && y < kBottom) dot(ByteX(m), y, count);
      }
    }
  }
}
