#include "ops/panorama/MatchPointsRotation.h"

#include <cmath>

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3(float(double(a.y) * b.z - double(a.z) * b.y),
                 float(double(a.z) * b.x - double(a.x) * b.z),
                 float(double(a.x) * b.y - double(a.y) * b.x));
}

double Length(const Vector3& v) { return std::sqrt(v.Dot(v)); }

// The part of p perpendicular to the unit vector axis, at unit length (zero
// when p lies on the axis's line).
Vector3 PerpendicularPart(const Vector3& p, const Vector3& axis) {
  const double k = p.Dot(axis);
  Vector3 v(float(p.x - k * axis.x), float(p.y - k * axis.y), float(p.z - k * axis.z));
  v.Normalize();
  return v;
}

// Any direction perpendicular to v: v crossed with the coordinate axis it
// leans on least, which keeps the product far from zero.
Vector3 AnyPerpendicular(const Vector3& v) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  const Vector3 axis = ax <= ay && ax <= az ? Vector3(1, 0, 0)
                       : ay <= az           ? Vector3(0, 1, 0)
                                            : Vector3(0, 0, 1);
  Vector3 p = Cross(v, axis);
  p.Normalize();
  return p;
}

Vector3 Minus(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }

bool Finite(double t) { return std::isfinite(t); }

bool IsZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

constexpr double kHalfPi = 1.57079632679489661923;

}  // namespace

const char kMatchImageMissingMessage[] = "请选择匹配点所在的图像。";

MatchPointPlace MatchPointDirection(PanoramaFormat format, int width, int height, double x,
                                    double y, Vector3* direction) {
  if (width <= 0 || height <= 0 || !Finite(x) || !Finite(y)) return MatchPointPlace::OutsidePicture;
  const double u = (x + 0.5) / width, v = (y + 0.5) / height;
  if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) return MatchPointPlace::OutsidePicture;
  const Vector3 d = GetImageToDirectionMap(format)(u, v);
  if (!(d.x <= 1.0f)) return MatchPointPlace::OutsideFormatArea;
  *direction = d;
  return MatchPointPlace::Inside;
}

std::string MatchPointMessage(MatchPointPlace place, bool matchSide, int point) {
  const std::string name = std::string(matchSide ? "匹配点" : "源图像点") + " " + std::to_string(point);
  switch (place) {
    case MatchPointPlace::Inside:
      return std::string();
    case MatchPointPlace::OutsidePicture:
      return name + " 不在图像上。";
    case MatchPointPlace::OutsideFormatArea:
      return name + " 不在假设格式的图像区域内。";
  }
  return std::string();
}

Matrix3 RotationFromMatchedPoints(const Vector3& source1, const Vector3& source2,
                                  const Vector3& match1, const Vector3& match2) {
  // First turn: match1 onto source1 about their common perpendicular. When the
  // two are exactly opposite that perpendicular is zero, and any axis at right
  // angles to match1 serves for the half turn.
  Vector3 axis = Cross(match1, source1);
  const double sine = Length(axis), cosine = match1.Dot(source1);
  if (sine == 0.0 && cosine < 0.0) axis = AnyPerpendicular(match1);
  const Matrix3 first = AxisAngleRotation(axis, float(std::atan2(sine, cosine)));

  // Second turn, about source1, brings the second points to the same side.
  const Vector3 turned = first * match2;
  const Vector3 v = PerpendicularPart(turned, source1);
  const Vector3 h = PerpendicularPart(source2, source1);
  // The angle between them from both its sine and its cosine: an arccosine
  // alone is undefined once rounding takes the cosine past 1, and near 1 it
  // turns a rounding step of the cosine into 3e-4 radians.
  // A second point on the line of its first leaves a zero part: arccos(0), a
  // quarter turn, and the distances below choose its sense.
  const bool onTheLine = IsZero(v) || IsZero(h);
  const float phi = onTheLine ? float(kHalfPi) : float(std::atan2(Length(Cross(v, h)), v.Dot(h)));
  const Matrix3 c1 = AxisAngleRotation(source1, -phi) * first;
  const Matrix3 c2 = AxisAngleRotation(source1, phi) * first;
  const double d1 = Length(Minus(c1 * match2, h)), d2 = Length(Minus(c2 * match2, h));
  return d1 < d2 ? c1 : c2;
}
