#pragma once
// Rendered checkerboards for the snapping and grid-finder tests: each pixel is
// the exact mean of the board over its square, so corners lie where the board
// puts them, to any fraction of a pixel.
#include <algorithm>
#include <cmath>
#include <random>

#include "image/FloatImage.h"

namespace testsupport {

struct Checkerboard {
  double left = 0, top = 0;  // the board's top left corner, image pixels
  double side = 20;          // square side
  int columns = 8, rows = 6; // squares
  float background = 0.5f;   // outside the board
  Checkerboard(double left_, double top_, double side_, int columns_, int rows_)
      : left(left_), top(top_), side(side_), columns(columns_), rows(rows_) {}
  // Corner (k, l) of the board, 0 ≤ k ≤ columns, 0 ≤ l ≤ rows.
  double CornerX(int k) const { return left + k * side; }
  double CornerY(int l) const { return top + l * side; }
};

namespace checkerboard_detail {
// ∫ over [a, b] ∩ [lo, lo + n·side] of +1 on even squares, −1 on odd ones; and
// the length of that intersection.
inline double SignIntegral(double a, double b, double lo, double side, int n, double* length) {
  const double hi = lo + n * side;
  a = std::fmax(a, lo);
  b = std::fmin(b, hi);
  *length = b > a ? b - a : 0;
  double sum = 0;
  if (b <= a) return 0;
  // Square by square, so a boundary that rounds onto x cannot stall the walk.
  for (int k = std::max(0, int(std::floor((a - lo) / side))); k < n; ++k) {
    const double from = std::fmax(a, lo + k * side), to = std::fmin(b, lo + (k + 1) * side);
    if (from >= b) break;
    if (to > from) sum += (k % 2 == 0 ? 1 : -1) * (to - from);
  }
  return sum;
}
}  // namespace checkerboard_detail

// White (1) on the board's even squares (the top left one), black (0) on the others.
inline FloatImage RenderCheckerboard(int width, int height, const Checkerboard& board,
                                     double noiseSigma = 0, unsigned seed = 1) {
  FloatImage image;
  image.SetSize(width, height);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, noiseSigma > 0 ? noiseSigma : 1.0);
  for (int j = 0; j < height; ++j) {
    double ly;
    const double sy = checkerboard_detail::SignIntegral(j, j + 1, board.top, board.side, board.rows, &ly);
    for (int i = 0; i < width; ++i) {
      double lx;
      const double sx =
          checkerboard_detail::SignIntegral(i, i + 1, board.left, board.side, board.columns, &lx);
      double v = 0.5 * lx * ly + 0.5 * sx * sy + (1 - lx * ly) * board.background;
      if (noiseSigma > 0) v += noise(random);
      image.rows[j][i] = FloatPixel(float(v), float(v), float(v));
    }
  }
  return image;
}

}  // namespace testsupport
