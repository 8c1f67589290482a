#include "image/LinearAlgebra.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsSquare(const Array2D<double>& a) { return !a.IsEmpty() && a.rows == a.cols; }

// Collinear within rounding: the sine of the angle at a is at most about 1e-10
// (coincident points count as collinear).
bool Collinear(const Vector2d& a, const Vector2d& b, const Vector2d& c) {
  const double bx = b.u - a.u, by = b.v - a.v, cx = c.u - a.u, cy = c.v - a.v;
  const double cross = std::fabs(bx * cy - by * cx);
  const double reach = std::max({bx * bx + by * by, cx * cx + cy * cy,
                                 (c.u - b.u) * (c.u - b.u) + (c.v - b.v) * (c.v - b.v)});
  return !(cross > 1e-10 * reach);
}

// Four pairs fix a projective map only when no three of the four points on
// either side lie on one line. Elimination alone does not notice: rounding
// leaves tiny nonzero pivots and a meaningless map.
bool FourPointsDegenerate(const Vector2d* p) {
  return Collinear(p[0], p[1], p[2]) || Collinear(p[0], p[1], p[3]) ||
         Collinear(p[0], p[2], p[3]) || Collinear(p[1], p[2], p[3]);
}

// True when the points cannot fix a projective map. That takes four of them
// with no three on one line, and such four exist unless all points but at most
// one lie on a single line. Such a line holds two of any three points, so it
// passes through two of the first three distinct points.
bool LacksFourInGeneralPosition(const Vector2d* p, int n) {
  double reach = 0;
  for (int i = 1; i < n; ++i)
    reach = std::max(reach, (p[i].u - p[0].u) * (p[i].u - p[0].u) +
                                (p[i].v - p[0].v) * (p[i].v - p[0].v));
  auto same = [reach](const Vector2d& a, const Vector2d& b) {
    return !((a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v) > 1e-20 * reach);
  };
  int second = -1, third = -1;
  for (int i = 1; i < n && second < 0; ++i)
    if (!same(p[0], p[i])) second = i;
  if (second < 0) return true;
  for (int i = second + 1; i < n && third < 0; ++i)
    if (!Collinear(p[0], p[second], p[i])) third = i;
  if (third < 0) return true;
  const int lines[3][2] = {{0, second}, {0, third}, {second, third}};
  for (const auto& line : lines) {
    // The points off this line: fewer than two distinct ones leave the map open.
    int off = -1;
    bool twoOff = false;
    for (int i = 0; i < n && !twoOff; ++i) {
      if (Collinear(p[line[0]], p[line[1]], p[i])) continue;
      if (off < 0)
        off = i;
      else if (!same(p[off], p[i]))
        twoOff = true;
    }
    if (!twoOff) return true;
  }
  return false;
}

void SwapRows(Array2D<double>& m, int i, int w) {
  double* ri = m.Row(i);
  double* rw = m.Row(w);
  for (int l = 0; l < m.cols; ++l) std::swap(ri[l], rw[l]);
}

}  // namespace

int MatrixMultiply(const Array2D<double>& a, const Array2D<double>& b, Array2D<double>& c) {
  if (a.IsEmpty() || b.IsEmpty() || a.cols != b.rows) return 0;
  Array2D<double> fresh;
  const bool reshape = c.cols != b.cols || c.rows != a.rows || c.rowBytes != b.cols * 8;
  if (reshape) {
    fresh.Resize(b.cols, a.rows);
    if (fresh.IsEmpty()) return 0;
  }
  Array2D<double>& target = reshape ? fresh : c;
  for (int i = 0; i < a.rows; ++i) {
    const double* ai = a.Row(i);
    double* ti = target.Row(i);
    for (int j = 0; j < b.cols; ++j) {
      double sum = 0;
      for (int k = 0; k < a.cols; ++k) sum += ai[k] * b(k, j);
      ti[j] = sum;
    }
  }
  if (reshape) c.Swap(fresh);
  return 1;
}

void MatrixTranspose(Array2D<double>& m) {
  if (m.IsEmpty()) return;
  Array2D<double> t(m.rows, m.cols);
  if (t.IsEmpty()) return;
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) t(j, i) = m(i, j);
  m.Swap(t);
}

int LUSolve(const Array2D<double>& a, Array2D<double>& b, Array2D<double>& x) {
  if (!IsSquare(a) || b.IsEmpty() || a.rows != b.rows) return 0;
  const int n = a.rows;
  const int m = b.cols;
  Array2D<double> lu(a);
  Array2D<double> y(m, n);
  Array2D<double> solution(m, n);
  if (lu.IsEmpty() || y.IsEmpty() || solution.IsEmpty()) return 0;

  for (int i = 0; i < n; ++i) {
    int pivotRow = i;
    double largest = std::fabs(lu(i, i));
    for (int r = i + 1; r < n; ++r) {
      const double magnitude = std::fabs(lu(r, i));
      if (magnitude > largest) {
        largest = magnitude;
        pivotRow = r;
      }
    }
    if (pivotRow != i) {
      SwapRows(lu, i, pivotRow);
      SwapRows(b, i, pivotRow);
    }
    const double pivot = lu(i, i);
    // Dividing by it would turn a singular system into infinities reported as a solution.
    if (pivot == 0 || !std::isfinite(pivot)) return 0;
    for (int j = i + 1; j < n; ++j) lu(j, i) = lu(j, i) / pivot;
    for (int k = i + 1; k < n; ++k) {
      const double factor = lu(k, i);
      double* rk = lu.Row(k);
      const double* ri = lu.Row(i);
      for (int l = i + 1; l < n; ++l) rk[l] = rk[l] - ri[l] * factor;
    }
  }

  for (int j = 0; j < m; ++j) y(0, j) = b(0, j);
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      double sum = 0;
      for (int k = 0; k < i; ++k) sum += lu(i, k) * y(k, j);
      y(i, j) = b(i, j) - sum;
    }
  }
  for (int j = 0; j < m; ++j) solution(n - 1, j) = y(n - 1, j) / lu(n - 1, n - 1);
  for (int v = n - 2; v >= 0; --v) {
    for (int j = 0; j < m; ++j) {
      double sum = 0;
      for (int k = v + 1; k < n; ++k) sum += lu(v, k) * solution(k, j);
      solution(v, j) = (y(v, j) - sum) / lu(v, v);
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      if (!std::isfinite(solution(i, j))) return 0;
  x.Swap(solution);
  return 1;
}

int MatrixInvert(const Array2D<double>& a, Array2D<double>& result) {
  if (!IsSquare(a)) return 0;
  Array2D<double> identity(a.cols, a.rows);
  if (identity.IsEmpty()) return 0;
  identity.Fill(0.0);
  for (int i = 0; i < a.rows; ++i) identity(i, i) = 1.0;
  return LUSolve(a, identity, result);
}

int FitHomography(Array2D<double>& h, const Vector2d* from, const Vector2d* to, int n) {
  // Eight unknowns need at least four pairs.
  if (n < 4 || !from || !to) return 0;
  if (n == 4 ? FourPointsDegenerate(from) || FourPointsDegenerate(to)
             : LacksFourInGeneralPosition(from, n) || LacksFourInGeneralPosition(to, n))
    return 0;
  Array2D<double> system(8, 2 * n);
  Array2D<double> rhs(1, 2 * n);
  if (system.IsEmpty() || rhs.IsEmpty()) return 0;
  for (int i = 0; i < n; ++i) {
    const double x = from[i].u, y = from[i].v;
    const double X = to[i].u, Y = to[i].v;
    double* r0 = system.Row(2 * i);
    double* r1 = system.Row(2 * i + 1);
    const double row0[8] = {x, y, 1, 0, 0, 0, -x * X, -y * X};
    const double row1[8] = {0, 0, 0, x, y, 1, -x * Y, -y * Y};
    for (int l = 0; l < 8; ++l) {
      r0[l] = row0[l];
      r1[l] = row1[l];
    }
    rhs(2 * i, 0) = X;
    rhs(2 * i + 1, 0) = Y;
  }

  Array2D<double> pseudoInverse;
  if (n == 4) {
    if (!MatrixInvert(system, pseudoInverse)) return 0;
  } else {
    Array2D<double> transposed(system);
    if (transposed.IsEmpty()) return 0;
    MatrixTranspose(transposed);
    if (transposed.rows != 8) return 0;
    Array2D<double> normal, normalInverse;
    if (!MatrixMultiply(transposed, system, normal)) return 0;
    if (!MatrixInvert(normal, normalInverse)) return 0;
    if (!MatrixMultiply(normalInverse, transposed, pseudoInverse)) return 0;
  }
  Array2D<double> s;
  if (!MatrixMultiply(pseudoInverse, rhs, s)) return 0;

  Array2D<double> map(3, 3);
  if (map.IsEmpty()) return 0;
  for (int k = 0; k < 8; ++k) map(k / 3, k % 3) = s(k, 0);
  map(2, 2) = 1.0;
  h.Swap(map);
  return 1;
}

Vector2d& ApplyHomography(Vector2d& out, const Array2D<double>& h, double x, double y) {
  if (h.IsEmpty() || h.rows != 3 || h.cols != 3) return out;
  const double column[3] = {x, y, 1.0};
  double image[3];
  for (int i = 0; i < 3; ++i) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += h(i, k) * column[k];
    image[i] = sum;
  }
  out = Vector2d(image[0] / image[2], image[1] / image[2]);
  return out;
}
