#include <cmath>

#include "image/FloatImage.h"

namespace {

// The vertex of the parabola through (−1, before), (0, at), (1, after), from the
// middle point; 0 when the three points give none.
float ParabolaOffset(double before, double at, double after) {
  const double denominator = 2 * (before + after) - 4 * at;
  if (denominator == 0) return 0;
  const float offset = float((before - after) / denominator);
  return std::isfinite(offset) ? offset : 0.0f;
}

}  // namespace

void FloatImage::RefineExtremumSubpixel(float& x, float& y) const {
  if (!rows || !std::isfinite(x) || !std::isfinite(y)) return;
  const float i = std::trunc(x), j = std::trunc(y);
  if (!(i > 0 && i < float(width - 1) && j > 0 && j < float(height - 1))) return;
  const int c = int(i), r = int(j);
  const double centre = rows[r][c].Luminance();
  const float dx = ParabolaOffset(rows[r][c - 1].Luminance(), centre, rows[r][c + 1].Luminance());
  const float dy = ParabolaOffset(rows[r - 1][c].Luminance(), centre, rows[r + 1][c].Luminance());
  x = float(c + 0.5 + dx);
  y = float(r + 0.5 + dy);
}
