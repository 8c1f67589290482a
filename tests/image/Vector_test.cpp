/*
 * Checks vector and 3 × 3 matrix arithmetic on small hand-worked values. Rotations are judged by
 * what they do to vectors, within 1e-6 per component, since a float quarter turn leaves tiny
 * residues where a zero belongs.
 */
#include "image/Vector.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Vector3Test, NormalizeCases) {
  // A zero vector has no direction: the length 0 is returned and x stays 0 rather than becoming
  // 0/0.
  Vector3 zero(0, 0, 0);
  EXPECT_EQ(zero.Normalize(), 0.0);
  EXPECT_EQ(zero.x, 0.0f);

  Vector3 unit(1, 0, 0);
  EXPECT_EQ(unit.Normalize(), 1.0);

  // The return value is the old length, √(9 + 16) = 5, and the vector is left as (3/5, 0, 4/5).
  Vector3 v(3, 0, 4);
  EXPECT_DOUBLE_EQ(v.Normalize(), 5.0);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);

  Vector3 nan(NAN, 0, 0);
  nan.Normalize();
  EXPECT_TRUE(std::isnan(nan.x));
}

TEST(Vector3Test, DotAndOperators) {
  Vector3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(a.Dot(b), 32.0);
  a -= Vector3(1, 1, 1);
  EXPECT_EQ(a.y, 1.0f);
  a *= 2.0;
  EXPECT_EQ(a.z, 4.0f);
}

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
  EXPECT_NEAR(a.z, b.z, 1e-6);
}

TEST(RotationTest, AxisAngleIsRightHandedAndIgnoresAxisLength) {
  const float half = float(M_PI / 2);
  ExpectNear(AxisAngleRotation(Vector3(0, 0, 2), half) * Vector3(1, 0, 0), Vector3(0, 1, 0));
  ExpectNear(AxisAngleRotation(Vector3(1, 0, 0), half) * Vector3(0, 1, 0), Vector3(0, 0, 1));
  ExpectNear(AxisAngleRotation(Vector3(0, 5, 0), half) * Vector3(0, 0, 1), Vector3(1, 0, 0));
  // A zero axis gives cos(angle) times the identity.
  const Matrix3 z = AxisAngleRotation(Vector3(0, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(z.row[1].y, std::cos(0.5f));
  EXPECT_EQ(z.row[0].y, 0.0f);
}

TEST(RotationTest, RotationTimesTransposeIsIdentity) {
  const Matrix3 r = AxisAngleRotation(Vector3(1, 2, 3), 0.7f);
  const Matrix3 i = r * r.Transposed();
  for (int a = 0; a < 3; ++a) {
    ExpectNear(i.row[a], Vector3(a == 0, a == 1, a == 2));
  }
  // The product takes the left operand's rows.
  const Matrix3 swapXY(0, 1, 0, 1, 0, 0, 0, 0, 1);
  const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // Row 0 of swapXY, (0, 1, 0), picks m's second row, hence x = 4; with the operands swapped, row
  // 0 would be (2, 1, 3).
  const Matrix3 p = swapXY * m;
  EXPECT_EQ(p.row[0].x, 4.0f);
  EXPECT_EQ(p.row[1].z, 3.0f);
}

}  // namespace
