/*
 * Converts between plot pixels and curve values: two pixels across per level, and heights scaled
 * so that a value equal to the reference lands at the anchor's height. Drawing goes through ValueY
 * and ToPlotY, mouse positions come back through the clamped inverses and HandleAt, and
 * BrightenOverlay colours pixels independently of both.
 */
#include "hdr/CameraCurvePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace camera_curve_plot {

int ByteAtX(int x) { return std::clamp((x - kOriginX) / 2, 0, kCurveLevels - 1); }

int AnchorHeightAtY(int y) { return std::clamp(kZeroY - y, 0, kAnchorMaxY); }

// The result is a divisor, so zero, NaN and infinity become 1; negative references pass unchanged.
float UsableReference(float gref) { return std::isfinite(gref) && gref != 0 ? gref : 1.0f; }

int ToPlotY(float y) {
  // NaN would pass through the clamp, and converting it to int is undefined.
  if (std::isnan(y)) return kZeroY;
  const float lowest = float(kZeroY - kFarOutside), highest = float(kZeroY + kFarOutside);
  return int(std::clamp(y, lowest, highest));
}

int ValueY(float value, int anchorY, float gref) {
  // With value 0.5, anchorY 100 and gref 2 the point lies 25 pixels above the zero line.
  return ToPlotY(float(kZeroY) - value * float(anchorY) / UsableReference(gref));
}

void CurvePoints(const WeightedCurve& curve, int anchorY, float gref, Point* points) {
  for (int i = 0; i < kCurveLevels; ++i) points[i] = {ByteX(i), ValueY(curve.Value(i), anchorY, gref)};
}

Handle HandleAt(int x, int y, int low, int high, int anchorX, int anchorY) {
  if (kLeft < x && x < kRight && kGridBottom < y && y < kBottom) {
    const int v = (x - kOriginX) / 2;
    const int toLow = std::abs(v - low), toHigh = std::abs(v - high);
    if (toLow < toHigh) return toLow < kGrabDistance ? Handle::LowCutoff : Handle::None;
    // A tie goes to the high cut-off, so it is the one grabbed when both coincide.
    return toHigh < kGrabDistance ? Handle::HighCutoff : Handle::None;
  }
  const Point anchor = AnchorPoint(anchorX, anchorY);
  if (std::abs(x - anchor.x) < kGrabDistance && std::abs(y - anchor.y) < kGrabDistance)
    return Handle::Anchor;
  return Handle::None;
}

bool InReadoutArea(int x, int y) { return kLeft < x && x < kRight && kTop < y && y < kBottom; }

Rgb BrightenOverlay(Rgb pixel, float count) {
  // Past this red has filled green and blue completely; the limit keeps the
  // conversion defined for any count.
  constexpr float kSaturatingRed = 4096;
  const float red = std::min(count * 50 + float(pixel.r), kSaturatingRed);
  Rgb out = pixel;
  out.r = std::isnan(red) ? pixel.r : int(red);
  // Count 10 on (100, 100, 100) gives red 600; green becomes 100 + 172 = 272 and blue 100 + 4,
  // ending at (255, 255, 104).
  if (out.r > 255) {
    out.g = pixel.g + (out.r - 255) / 2;
    out.r = 255;
    if (out.g > 255) {
      out.b = std::min(255, pixel.b + (out.g - 255) / 4);
      out.g = 255;
    }
  }
  return out;
}

}  // namespace camera_curve_plot
