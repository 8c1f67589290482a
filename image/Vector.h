#pragma once
// Small geometry values: image/panorama coordinates, directions and 3 × 3
// rotations. Products are formed in double precision and stored as floats.

struct Vector2d {
  double u = 0, v = 0;
  Vector2d() = default;
  Vector2d(double u_, double v_) : u(u_), v(v_) {}
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void Scale(float s) { *this *= s; }
  Vector3& operator-=(const Vector3& o) {
    x -= o.x; y -= o.y; z -= o.z;
    return *this;
  }
  Vector3& operator*=(double s) {
    x = float(x * s); y = float(y * s); z = float(z * s);
    return *this;
  }
  double Dot(const Vector3& o) const { return double(x) * o.x + double(y) * o.y + double(z) * o.z; }
  // Scales to length 1 and returns the length; a squared length of exactly 0 or 1
  // (or not a number) leaves the vector as it is.
  double Normalize();
};

struct Matrix3 {
  Vector3 row[3];
  Matrix3() = default;
  Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
          float m22)
      : row{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}
  Matrix3(const Vector3& r0, const Vector3& r1, const Vector3& r2) : row{r0, r1, r2} {}
  Matrix3 Transposed() const;
};

// Right-handed rotation by angle (radians) about axis, for column vectors.
Matrix3 AxisAngleRotation(const Vector3& axis, float angle);

Vector3 operator*(const Matrix3& m, const Vector3& p);
Matrix3 operator*(const Matrix3& left, const Matrix3& right);
