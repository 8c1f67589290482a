/*
 * Vector normalization and 3 × 3 matrix operations, with matrices held as rows and applied to
 * column vectors.
 */
#include "image/Vector.h"

#include <cmath>

// Returns the length before scaling: (3, 0, 4) gives 5 and becomes (0.6, 0, 0.8). Zero and NaN
// vectors stay unchanged.
double Vector3::Normalize() {
  const double s = double(x) * x + double(y) * y + double(z) * z;
  if (s == 1.0 || s == 0.0 || std::isnan(s)) return s;
  const double length = std::sqrt(s);
  *this *= 1.0 / length;
  return length;
}

Matrix3 Matrix3::Transposed() const {
  return Matrix3(row[0].x, row[1].x, row[2].x, row[0].y, row[1].y, row[2].y, row[0].z, row[1].z,
                 row[2].z);
}

// The axis need not be unit length. A quarter turn about z takes x to y.
Matrix3 AxisAngleRotation(const Vector3& axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Vector3 a = axis;
  a.Normalize();
  const double x = a.x, y = a.y, z = a.z;
  return Matrix3(float(t * x * x + c), float(t * x * y - s * z), float(t * x * z + s * y),
                 float(t * x * y + s * z), float(t * y * y + c), float(t * y * z - s * x),
                 float(t * x * z - s * y), float(t * y * z + s * x), float(t * z * z + c));
}

Vector3 operator*(const Matrix3& m, const Vector3& p) {
  return Vector3(float(m.row[0].Dot(p)), float(m.row[1].Dot(p)), float(m.row[2].Dot(p)));
}

Matrix3 operator*(const Matrix3& l, const Matrix3& r) {
  // Rows of the transpose are r's columns, so each entry is one Dot. The product applies r first,
  // then l.
  const Matrix3 rt = r.Transposed();
  Matrix3 out;
  for (int i = 0; i < 3; ++i)
    out.row[i] = Vector3(float(l.row[i].Dot(rt.row[0])), float(l.row[i].Dot(rt.row[1])),
                         float(l.row[i].Dot(rt.row[2])));
  return out;
}
