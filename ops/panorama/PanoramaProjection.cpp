#include "ops/panorama/PanoramaProjection.h"

#include <algorithm>
#include <cmath>

#include "ops/VectorMath.h"

// Angles and radii are kept as floats, everything else in double: stored
// conversions depend on exactly this rounding, so it must not be "improved".

namespace {

const Vector2d kNoPixel(2.0, 2.0);
const Vector3 kNoDirection(2.0f, 2.0f, 2.0f);

constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kInvPi = 0.3183098861837907;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// Not 1/6: the cube faces were always laid out with this decimal.
constexpr double kCrossScale = 0.16666;

// The disc formats share theta (angle from forward) and phi (angle about the
// forward axis from the right toward up). Phi is only ever needed as its cosine
// and sine, which are x / r and y / r. On the axes the angle is still formed:
// there the rounded angle's cosine or sine is a tiny number rather than zero,
// and its sign decides which side of the latitude/longitude seam a direction
// straight back lands on.
struct Turn {
  double cosPhi, sinPhi;
};

Turn TurnOf(double x, double y, double r) {
  if (x != 0.0 && y != 0.0 && r > 0.0) return {x / r, y / r};
  const double phi = double(float(std::atan2(y, x)));
  return {std::cos(phi), std::sin(phi)};
}

Vector2d DiscPoint(float r, const Turn& t) { return Vector2d(0.5 + r * t.cosPhi, 0.5 - r * t.sinPhi); }

Turn DirectionTurn(const Vector3& d) {
  const double x = d.x, y = d.y;
  return TurnOf(x, y, std::sqrt(x * x + y * y));
}

struct DiscPolar {
  float r;
  Turn turn;
};

DiscPolar ImagePolar(double u, double v) {
  const double x = 2.0 * (u - 0.5), y = -2.0 * (v - 0.5);
  const double r = std::sqrt(x * x + y * y);
  return {float(r), TurnOf(x, y, r)};
}

Vector3 DiscDirection(float theta, const Turn& t) {
  const double s = std::sin(double(theta));
  return Vector3(float(s * t.cosPhi), float(s * t.sinPhi), float(-std::cos(double(theta))));
}

Vector3 Normalized(double x, double y, double z) {
  Vector3 d{float(x), float(y), float(z)};
  d.Normalize();
  return d;
}

}  // namespace

Vector2d NoneDirectionToImage(const Vector3&) { return kNoPixel; }
Vector3 NoneImageToDirection(double, double) { return kNoDirection; }

Vector2d MirroredBallDirectionToImage(const Vector3& d) {
  const float theta = float(std::acos(-double(d.z)));
  const float r = float(0.5 * std::sin(theta * 0.5));
  return DiscPoint(r, DirectionTurn(d));
}

Vector2d MirroredBallCloseupDirectionToImage(const Vector3& d) {
  const float theta = float(std::acos(-double(d.z)));
  if (theta > kHalfPi) return kNoPixel;
  const float r = float(std::sin(theta * 0.5) / std::sqrt(2.0));
  return DiscPoint(r, DirectionTurn(d));
}

Vector2d LightProbeDirectionToImage(const Vector3& d) {
  const float theta = float(std::acos(-double(d.z)));
  const float r = float(theta * kInvTwoPi);
  return DiscPoint(r, DirectionTurn(d));
}

Vector2d LatitudeLongitudeDirectionToImage(const Vector3& d) {
  return Vector2d(std::atan2(double(d.x), -double(d.z)) * kInvTwoPi + 0.5,
                  std::acos(double(d.y)) * kInvPi);
}

Vector2d VerticalCrossDirectionToImage(const Vector3& d) {
  const double x = d.x, y = d.y, z = d.z;
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  const double c = kCrossScale;
  // z wins every tie it is part of; y wins a tie with x alone.
  if (ax > ay && ax > az) {
    if (x < 0) return Vector2d(c * (z / x + 1.0), 0.375 + 0.125 * (y / x));
    return Vector2d(0.8333333333333334 + c * (z / x), 0.375 - 0.125 * (y / x));
  }
  if (ay >= ax && ay > az) {
    if (y < 0) return Vector2d(0.5 - c * (x / y), 0.625 - 0.125 * (z / y));
    return Vector2d(0.5 + c * (x / y), 0.125 * (1.0 - z / y));
  }
  if (z < 0) return Vector2d(0.5 - c * (x / z), 0.375 + 0.125 * (y / z));
  return Vector2d(0.5 + c * (x / z), 0.875 + 0.125 * (y / z));
}

Vector2d PerspectiveDirectionToImage(const Vector3&) { return Vector2d(0.0, 0.0); }

Vector3 MirroredBallImageToDirection(double u, double v) {
  const DiscPolar p = ImagePolar(u, v);
  if (p.r > 1.0f) return kNoDirection;
  return DiscDirection(float(2.0 * std::asin(double(p.r))), p.turn);
}

Vector3 MirroredBallCloseupImageToDirection(double u, double v) {
  const DiscPolar p = ImagePolar(u, v);
  const float r = float(p.r * std::sqrt(2.0) * 0.5);
  if (r > 1.0f) return kNoDirection;
  return DiscDirection(float(2.0 * std::asin(double(r))), p.turn);
}

Vector3 LightProbeImageToDirection(double u, double v) {
  const DiscPolar p = ImagePolar(u, v);
  if (p.r > 1.0f) return kNoDirection;
  return DiscDirection(float(p.r * kPi), p.turn);
}

Vector3 LatitudeLongitudeImageToDirection(double u, double v) {
  const float phi = float((u - 0.5) * kTwoPi);
  const float theta = float(v * kPi);
  const double s = std::sin(double(theta));
  return Vector3(float(s * std::sin(double(phi))), float(std::cos(double(theta))),
                 float(-s * std::cos(double(phi))));
}

Vector3 VerticalCrossImageToDirection(double u, double v) {
  const int column = int(double(2.99999f) * u);
  const int row = int(double(3.99999f) * v);
  switch (column + 3 * row) {
    case 1:  // up
      return Normalized(6.0 * (u - 0.5), 1.0, -8.0 * (v - 0.125));
    case 3:  // left
      return Normalized(-1.0, -8.0 * (v - 0.375), -6.0 * (u - kCrossScale));
    case 4:  // front
      return Normalized(6.0 * (u - 0.5), -8.0 * (v - 0.375), -1.0);
    case 5:  // right
      return Normalized(1.0, -8.0 * (v - 0.375), 6.0 * (u - 0.8333333333333334));
    case 7:  // down
      return Normalized(6.0 * (u - 0.5), -1.0, 8.0 * (v - 0.625));
    case 10:  // back, stored upside down so that its top edge meets the down face
      return Normalized(6.0 * (u - 0.5), 8.0 * (v - 0.875), 1.0);
    default:
      return kNoDirection;
  }
}

Vector3 PerspectiveImageToDirection(double u, double v) {
  // An 80-degree half angle; the vertical scale is a quarter of the horizontal
  // one and the image's top row looks below the forward axis.
  static const float k = float(2.0 * std::tan(double(1.3962634f)));
  return Normalized((u - 0.5) * k / 2.0, (v - 0.5) * (k / 4.0f) / 2.0, -1.0);
}

const DirectionToImageFn DirectionToImageMaps[kPanoramaFormatCount] = {
    NoneDirectionToImage,
    MirroredBallDirectionToImage,
    MirroredBallCloseupDirectionToImage,
    LightProbeDirectionToImage,
    LatitudeLongitudeDirectionToImage,
    VerticalCrossDirectionToImage,
    LatitudeLongitudeDirectionToImage,
    LatitudeLongitudeDirectionToImage,
    LatitudeLongitudeDirectionToImage,
    PerspectiveDirectionToImage,
};

const ImageToDirectionFn ImageToDirectionMaps[kPanoramaFormatCount] = {
    NoneImageToDirection,
    MirroredBallImageToDirection,
    MirroredBallCloseupImageToDirection,
    LightProbeImageToDirection,
    LatitudeLongitudeImageToDirection,
    VerticalCrossImageToDirection,
    LatitudeLongitudeImageToDirection,
    LatitudeLongitudeImageToDirection,
    LatitudeLongitudeImageToDirection,
    PerspectiveImageToDirection,
};

const int SuggestedAspectTable[kPanoramaFormatCount][2] = {
    {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}, {3, 4}, {4, 3}, {6, 1}, {1, 1}, {1, 1},
};

namespace {

template <Vector3 (*ToDirection)(double, double), Vector2d (*ToImage)(const Vector3&)>
struct RowMaps {
  static void Directions(const double* u, double v, int count, Vector3* directions) {
    for (int k = 0; k < count; ++k) directions[k] = ToDirection(u[k], v);
  }
  static void Points(const Vector3* directions, int count, Vector2d* points) {
    for (int k = 0; k < count; ++k) points[k] = ToImage(directions[k]);
  }
};

struct FormatRowMaps {
  void (*directions)(const double*, double, int, Vector3*);
  void (*points)(const Vector3*, int, Vector2d*);
};

template <Vector3 (*ToDirection)(double, double), Vector2d (*ToImage)(const Vector3&)>
constexpr FormatRowMaps MapsOf() {
  return {RowMaps<ToDirection, ToImage>::Directions, RowMaps<ToDirection, ToImage>::Points};
}

// The row maps of the light probe and latitude/longitude formats replace the
// sines, cosines and arctangents by polynomials on 4 or 8 floats at once (an
// arccosine is the arctangent of the sine over the cosine); everything else is
// the arithmetic of the maps above, in the same order. Points are taken in
// chunks of kChunk, padded with harmless values to a whole number of vectors.
constexpr int kChunk = 256;
constexpr double kQuarterPi = 0.7853981633974483;

int Padded(int n) { return (n + 7) & ~7; }

struct AngleParts {
  float core[kChunk], quarters[kChunk], turn[kChunk], sign[kChunk];
  double At(int k) const {
    return double(sign[k]) * (double(quarters[k]) * kQuarterPi + double(turn[k]) * double(core[k]));
  }
};

template <class V>
VECTOR_MATH_INLINE void SinCosRun(const float* theta, int count, float* sine, float* cosine) {
  constexpr int kLanes = int(sizeof(V) / sizeof(float));
  for (int k = 0; k < count; k += kLanes) {
    V s, c;
    SinCosZeroToPiFloats(LoadFloats<V>(theta + k), &s, &c);
    StoreFloats(sine + k, s);
    StoreFloats(cosine + k, c);
  }
}

template <class V>
VECTOR_MATH_INLINE void Atan2Run(const float* y, const float* x, int count, AngleParts* out) {
  constexpr int kLanes = int(sizeof(V) / sizeof(float));
  for (int k = 0; k < count; k += kLanes) {
    V core, quarters, turn, sign;
    Atan2PartsFloats(LoadFloats<V>(y + k), LoadFloats<V>(x + k), &core, &quarters, &turn, &sign);
    StoreFloats(out->core + k, core);
    StoreFloats(out->quarters + k, quarters);
    StoreFloats(out->turn + k, turn);
    StoreFloats(out->sign + k, sign);
  }
}

#ifdef VECTOR_BUILDS_AVX2
VECTOR_BUILDS_AVX2 void SinCosAvx2(const float* theta, int count, float* sine, float* cosine) {
  SinCosRun<Float8>(theta, count, sine, cosine);
}
VECTOR_BUILDS_AVX2 void Atan2Avx2(const float* y, const float* x, int count, AngleParts* out) {
  Atan2Run<Float8>(y, x, count, out);
}
#endif

// count is a multiple of 8; theta from 0 to π.
void SinCosZeroToPi(const float* theta, int count, float* sine, float* cosine) {
#ifdef VECTOR_BUILDS_AVX2
  if (RunsAvx2Build()) return SinCosAvx2(theta, count, sine, cosine);
#endif
  SinCosRun<Float4>(theta, count, sine, cosine);
}

void Atan2(const float* y, const float* x, int count, AngleParts* out) {
#ifdef VECTOR_BUILDS_AVX2
  if (RunsAvx2Build()) return Atan2Avx2(y, x, count, out);
#endif
  Atan2Run<Float4>(y, x, count, out);
}

// The operands of acos(c) as an arctangent: sqrt((1 − c)(1 + c)) over c.
void AcosOperands(float c, float* y, float* x) {
  *y = std::sqrt(std::max(0.0f, (1.0f - c) * (1.0f + c)));
  *x = c;
}

void LightProbeRowDirections(const double* u, double v, int count, Vector3* directions) {
  float theta[kChunk], sine[kChunk], cosine[kChunk];
  double xs[kChunk], rs[kChunk];
  const double y = -2.0 * (v - 0.5);
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    for (int k = 0; k < n; ++k) {
      const double x = 2.0 * (u[start + k] - 0.5);
      const double r = std::sqrt(x * x + y * y);
      xs[k] = x;
      rs[k] = r;
      theta[k] = float(r) > 1.0f ? 0.0f : float(double(float(r)) * kPi);
    }
    std::fill(theta + n, theta + Padded(n), 0.0f);
    SinCosZeroToPi(theta, Padded(n), sine, cosine);
    for (int k = 0; k < n; ++k) {
      const double x = xs[k], r = rs[k];
      if (float(r) > 1.0f) {
        directions[start + k] = kNoDirection;
        continue;
      }
      // One division where the point maps make two: the turn may differ from
      // theirs by a rounding of the double, far below the float result's.
      Turn t;
      if (x != 0.0 && y != 0.0) {
        const double inverse = 1.0 / r;
        t = {x * inverse, y * inverse};
      } else {
        t = TurnOf(x, y, r);
      }
      const double s = sine[k];
      directions[start + k] = Vector3(float(s * t.cosPhi), float(s * t.sinPhi), -cosine[k]);
    }
  }
}

void LightProbeRowPoints(const Vector3* directions, int count, Vector2d* points) {
  float ys[kChunk], xs[kChunk];
  AngleParts theta;
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    for (int k = 0; k < n; ++k) AcosOperands(-directions[start + k].z, &ys[k], &xs[k]);
    std::fill(ys + n, ys + Padded(n), 0.0f);
    std::fill(xs + n, xs + Padded(n), 1.0f);
    Atan2(ys, xs, Padded(n), &theta);
    for (int k = 0; k < n; ++k) {
      const float r = float(double(float(theta.At(k))) * kInvTwoPi);
      points[start + k] = DiscPoint(r, DirectionTurn(directions[start + k]));
    }
  }
}

void LatitudeLongitudeRowDirections(const double* u, double v, int count, Vector3* directions) {
  float phi[kChunk], sine[kChunk], cosine[kChunk];
  // The row's own angle once, as the map above takes it.
  const float theta = float(v * kPi);
  const double s = std::sin(double(theta));
  const float y = float(std::cos(double(theta)));
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    for (int k = 0; k < n; ++k) phi[k] = std::fabs(float((u[start + k] - 0.5) * kTwoPi));
    std::fill(phi + n, phi + Padded(n), 0.0f);
    SinCosZeroToPi(phi, Padded(n), sine, cosine);
    for (int k = 0; k < n; ++k) {
      const bool negative = (u[start + k] - 0.5) * kTwoPi < 0.0;
      const double sinPhi = negative ? -double(sine[k]) : double(sine[k]);
      directions[start + k] = Vector3(float(s * sinPhi), y, float(-s * double(cosine[k])));
    }
  }
}

void LatitudeLongitudeRowPoints(const Vector3* directions, int count, Vector2d* points) {
  float across[kChunk], forward[kChunk], ys[kChunk], xs[kChunk];
  AngleParts longitude, colatitude;
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    for (int k = 0; k < n; ++k) {
      const Vector3& d = directions[start + k];
      across[k] = d.x;
      forward[k] = -d.z;
      AcosOperands(d.y, &ys[k], &xs[k]);
    }
    std::fill(across + n, across + Padded(n), 0.0f);
    std::fill(forward + n, forward + Padded(n), 1.0f);
    std::fill(ys + n, ys + Padded(n), 0.0f);
    std::fill(xs + n, xs + Padded(n), 1.0f);
    Atan2(across, forward, Padded(n), &longitude);
    Atan2(ys, xs, Padded(n), &colatitude);
    for (int k = 0; k < n; ++k)
      points[start + k] = Vector2d(longitude.At(k) * kInvTwoPi + 0.5, colatitude.At(k) * kInvPi);
  }
}

// The same pairs as the tables below.
FormatRowMaps RowMapsOf(PanoramaFormat format) {
  switch (format) {
    case PanoramaFormat::MirroredBall:
      return MapsOf<MirroredBallImageToDirection, MirroredBallDirectionToImage>();
    case PanoramaFormat::MirroredBallCloseup:
      return MapsOf<MirroredBallCloseupImageToDirection, MirroredBallCloseupDirectionToImage>();
    case PanoramaFormat::LightProbe:
      return {LightProbeRowDirections, LightProbeRowPoints};
    case PanoramaFormat::LatitudeLongitude:
    case PanoramaFormat::HorizontalCross:
    case PanoramaFormat::HorizontalStrip:
    case PanoramaFormat::PictureSequence:
      return {LatitudeLongitudeRowDirections, LatitudeLongitudeRowPoints};
    case PanoramaFormat::VerticalCross:
      return MapsOf<VerticalCrossImageToDirection, VerticalCrossDirectionToImage>();
    case PanoramaFormat::Perspective:
      return MapsOf<PerspectiveImageToDirection, PerspectiveDirectionToImage>();
    default:
      return MapsOf<NoneImageToDirection, NoneDirectionToImage>();
  }
}

}  // namespace

void ImageToDirections(PanoramaFormat format, const double* u, double v, int count, Vector3* directions) {
  RowMapsOf(format).directions(u, v, count, directions);
}

void DirectionsToImage(PanoramaFormat format, const Vector3* directions, int count, Vector2d* points) {
  RowMapsOf(format).points(directions, count, points);
}

DirectionToImageFn GetDirectionToImageMap(PanoramaFormat format) {
  return DirectionToImageMaps[int(format)];
}

ImageToDirectionFn GetImageToDirectionMap(PanoramaFormat format) {
  return ImageToDirectionMaps[int(format)];
}

void GetSuggestedAspect(PanoramaFormat format, int* width, int* height) {
  *width = SuggestedAspectTable[int(format)][0];
  *height = SuggestedAspectTable[int(format)][1];
}
