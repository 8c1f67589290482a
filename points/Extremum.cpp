/*
 * Finds extremal pixels by luminance and prepares the image in which corners become maxima. A
 * search runs Scan twice, first over the caller's window and then over a small one around the
 * winner; RefinedExtremum passes that pixel on for subpixel refinement. ComputeCornerResponse
 * works on a copy, so its source stays unchanged.
 */
#include "points/Extremum.h"

#include <cmath>

#include "ops/Filters.h"

namespace {

// trunc(v), clamped into 0 … last; a bound that is not a number gives 0.
int ClampedBound(double v, int last) {
  // Written as a negation so that NaN ends here too; with the next test, the cast only sees values
  // that fit an int.
  if (!(v > 0)) return 0;
  if (v >= last) return last;
  return int(v);
}

ExtremumPixel Scan(const FloatImage& image, int firstColumn, int firstRow, int lastColumn,
                   int lastRow, ExtremumKind kind) {
  ExtremumPixel best{firstColumn, firstRow};
  double bestValue = image.rows[firstRow][firstColumn].Luminance();
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const double v = image.rows[r][c].Luminance();
      const bool better = kind == ExtremumKind::Minimum ? v < bestValue : v > bestValue;
      // Comparisons with NaN are false, so a NaN in the first pixel would otherwise stay the best;
      // the first real number replaces it. A window of NaN alone returns its first pixel.
      if (better || (std::isnan(bestValue) && !std::isnan(v))) {
        bestValue = v;
        best = ExtremumPixel{c, r};
      }
    }
  }
  return best;
}

}  // namespace

ExtremumPixel FindLocalExtremum(const FloatImage& image, double x, double y, double lowerReach,
                                double upperReach, ExtremumKind kind) {
  if (image.IsEmpty() || image.width <= 0 || image.height <= 0) return ExtremumPixel{};
  const int lastX = image.width - 1, lastY = image.height - 1;
  const ExtremumPixel first =
      Scan(image, ClampedBound(x - lowerReach, lastX), ClampedBound(y - lowerReach, lastY),
           ClampedBound(x + upperReach, lastX), ClampedBound(y + upperReach, lastY), kind);
  const int c = first.column, r = first.row;
  // The winner may lie on the edge of the first window, so this scan can move up to 2 pixels
  // beyond it.
  return Scan(image, c - 2 > 0 ? c - 2 : 0, r - 2 > 0 ? r - 2 : 0, c + 2 < lastX ? c + 2 : lastX,
              r + 2 < lastY ? r + 2 : lastY, kind);
}

Vector2d RefinedExtremum(const FloatImage& image, double x, double y, double lowerReach,
                         double upperReach, ExtremumKind kind) {
  const ExtremumPixel pixel = FindLocalExtremum(image, x, y, lowerReach, upperReach, kind);
  float rx = float(pixel.column), ry = float(pixel.row);
  image.RefineExtremumSubpixel(rx, ry);
  return Vector2d(rx, ry);
}

FloatImage ComputeCornerResponse(const FloatImage& source) {
  FloatImage response(source);
  CornerDetect(response);
  float* value = reinterpret_cast<float*>(response.Pixels());
  // The absolute value makes corners of either polarity positive, so one search for a maximum
  // finds both.
  for (int64_t i = 0; i < response.PixelCount() * 3; ++i)
    value[i] = std::isfinite(value[i]) ? std::fabs(value[i]) : 0.0f;
  return response;
}
