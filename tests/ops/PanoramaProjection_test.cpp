/*
 * Tests the maps between a direction and a position (u, v) in a panorama picture, for each format
 * and both ways. Tables of hand-worked points pin down orientation, edges and ties, and round
 * trips over pseudo-random directions and pixels then show that the two maps of a format undo each
 * other. The last test compares the row versions, which handle many points per call, with the
 * point maps, and their vector builds with the plain build bit by bit. Throughout, a position with
 * u >= 1 means no pixel and a direction with x > 1 means no direction.
 */
#include "ops/panorama/PanoramaProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/VectorBuildCases.h"

namespace {

using F = PanoramaFormat;

// 180 / pi.
constexpr double kRadToDeg = 57.29577951308232;

// The names are looked up by the enum's numeric value, so their order must follow PanoramaFormat.
// A format added there needs its name at the same place here, or failure messages name the wrong
// format or the index runs past the table.
const char* Name(F f) {
  static const char* const names[] = {"None",          "MirroredBall",    "MirroredBallCloseup",
                                      "LightProbe",    "LatitudeLongitude", "VerticalCross",
                                      "HorizontalCross", "HorizontalStrip", "PictureSequence",
                                      "Perspective"};
  return names[int(f)];
}

// The length is worked out in double and each component is rounded to float once, at the end, so
// expected values carry as little error as the type allows.
Vector3 Unit(double x, double y, double z) {
  const double l = std::sqrt(x * x + y * y + z * z);
  return Vector3(float(x / l), float(y / l), float(z / l));
}

// An arccos of the dot product would not do: at 0.01 degrees the cosine is 1 - 1.5e-8, closer to 1
// than a float can show. The lengths of a and b cancel in the quotient, so the slightly inexact
// length of float directions does no harm.
double AngleDegrees(const Vector3& a, const Vector3& b) {
  // atan2 of |a × b| and a · b stays accurate for tiny angles.
  const double cx = double(a.y) * b.z - double(a.z) * b.y;
  const double cy = double(a.z) * b.x - double(a.x) * b.z;
  const double cz = double(a.x) * b.y - double(a.y) * b.x;
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a.Dot(b)) * kRadToDeg;
}

// Deterministic on every standard library (the distributions are not).
struct Random {
  std::mt19937 gen{20240611u};
  // Keeps the upper 27 of 32 bits and divides by 2^27 = 134217728, which is exact in a double. The
  // result lies in [0, 1) and never reaches 1, so int(Uniform() * width) is at most width - 1.
  double Uniform() { return (gen() >> 5) * (1.0 / 134217728.0); }
  // Equal steps of z cut a sphere into bands of equal area, so a uniform z with a uniform angle
  // covers the sphere evenly. z is drawn before a because declarators are evaluated in order; as
  // two arguments of one call the order would be left open.
  Vector3 Direction() {
    const double z = 2.0 * Uniform() - 1.0, a = 6.283185307179586 * Uniform();
    const double s = std::sqrt(1.0 - z * z);
    return Vector3(float(s * std::cos(a)), float(s * std::sin(a)), float(z));
  }
};

// One direction and the position it must map to. v grows downwards, so looking up gives a v below
// 0.5; u = v = 2 stands for no pixel.
struct ToImageCase {
  F format;
  Vector3 d;
  double u, v;
  const char* what;
};

TEST(PanoramaProjectionTest, DirectionToImageFixedPoints) {
  // Both tied components come from the same float, so the face choice meets a true tie and not a
  // near one.
  const double s = 1.0 / std::sqrt(2.0);
  // How some numbers arise: for (1, 0, 0), 90 degrees from forward, the mirrored ball has r = 0.5
  // sin(45°) = 0.3536 and so u = 0.8536, while the light probe has r = 0.5 · 90 / 180 = 0.25 and
  // so u = 0.75. The vertical cross has 3 × 4 cells, which puts the front face, middle column and
  // second row, at (0.5, 1.5 / 4) = (0.5, 0.375).
  const ToImageCase cases[] = {
      {F::MirroredBall, {0, 0, -1}, 0.5, 0.5, "forward is the centre"},
      {F::MirroredBall, {1, 0, 0}, 0.8535533905932737, 0.5, "sideways at r = 0.5 sin(pi/4)"},
      {F::MirroredBall, {0, 1, 0}, 0.5, 0.1464466094067262, "up is above the centre"},
      {F::MirroredBall, {0, 0, 1}, 1.0, 0.5, "straight behind is the rim at phi = 0"},
      {F::LightProbe, {1, 0, 0}, 0.75, 0.5, "radius linear in the angle"},
      {F::LightProbe, {0, -1, 0}, 0.5, 0.75, "down is below the centre"},
      {F::LightProbe, {0, 0, 1}, 1.0, 0.5, "straight behind is the rim"},
      {F::MirroredBallCloseup, {0, 0, -1}, 0.5, 0.5, "forward is the centre"},
      {F::MirroredBallCloseup, {0.8660254f, 0, -0.5f}, 0.8535533905932737, 0.5, "60 degrees"},
      {F::MirroredBallCloseup, {0, 0.6f, 0.8f}, 2, 2, "behind the viewer"},
      // arccos(0) rounded to a float is a hair above pi/2, so the exact side
      // directions are already refused.
      {F::MirroredBallCloseup, {1, 0, 0}, 2, 2, "sideways is past the cut-off"},
      {F::LatitudeLongitude, {0, 0, -1}, 0.5, 0.5, "forward is the centre"},
      {F::LatitudeLongitude, {1, 0, 0}, 0.75, 0.5, "longitude grows to the right"},
      {F::LatitudeLongitude, {0, 0, 1}, 1.0, 0.5, "behind with x = +0 is u = 1"},
      {F::LatitudeLongitude, {-0.0f, 0, 1}, 0.0, 0.5, "behind with x = -0 is u = 0"},
      {F::LatitudeLongitude, {0, 1, -0.0f}, 0.5, 0.0, "up is the top edge"},
      {F::LatitudeLongitude, {0, -1, -0.0f}, 0.5, 1.0, "down is the bottom edge"},
      // atan2(+0, -0) is pi: the poles with z = +0 are "no pixel".
      {F::LatitudeLongitude, {0, -1, 0}, 1.0, 1.0, "down with z = +0"},
      {F::HorizontalCross, {1, 0, 0}, 0.75, 0.5, "treated as latitude/longitude"},
      {F::HorizontalStrip, {0, 1, -0.0f}, 0.5, 0.0, "treated as latitude/longitude"},
      {F::PictureSequence, {0, 0, -1}, 0.5, 0.5, "treated as latitude/longitude"},
      {F::VerticalCross, {0, 0, -1}, 0.5, 0.375, "front centre"},
      {F::VerticalCross, {1, 0, 0}, 0.8333333333333334, 0.375, "right centre"},
      {F::VerticalCross, {-1, 0, 0}, 0.16666, 0.375, "left centre uses 0.16666, not 1/6"},
      {F::VerticalCross, {0, 1, 0}, 0.5, 0.125, "up centre"},
      {F::VerticalCross, {0, -1, 0}, 0.5, 0.625, "down centre"},
      {F::VerticalCross, {0, 0, 1}, 0.5, 0.875, "back centre"},
      {F::VerticalCross, {float(s), float(s), 0}, 0.66666, 0.125, "x-y tie goes to up"},
      {F::VerticalCross, {float(s), -float(s), 0}, 0.66666, 0.625, "x-y tie goes to down"},
      {F::VerticalCross, {float(s), 0, float(s)}, 0.66666, 0.875, "x-z tie goes to back"},
      {F::VerticalCross, {-float(s), 0, -float(s)}, 0.33334, 0.375, "x-z tie goes to front"},
      {F::VerticalCross, {0, float(s), float(s)}, 0.5, 1.0, "y-z tie: back face, v = 1"},
      {F::VerticalCross, {0.6f, 0.8f, 0}, 0.5 + 0.16666 * 0.75, 0.125, "up face off centre"},
      {F::VerticalCross, {0.2f, 0.3f, 0.9f}, 0.5 + 0.16666 * 0.2 / 0.9,
       0.875 + 0.125 * 0.3 / 0.9, "back face is upside down"},
      {F::None, {0, 0, -1}, 2, 2, "no pixel"},
      {F::Perspective, {0, 0, -1}, 0, 0, "pixel (0, 0) for everything"},
      {F::Perspective, {1, 0, 0}, 0, 0, "pixel (0, 0) for everything"},
  };
  for (const ToImageCase& c : cases) {
    const Vector2d p = GetDirectionToImageMap(c.format)(c.d);
    // The tolerance is tight enough to tell the constant 0.16666 from 1/6, which differ by about
    // 6.7e-6.
    EXPECT_NEAR(p.u, c.u, 2e-7) << Name(c.format) << ": " << c.what;
    EXPECT_NEAR(p.v, c.v, 2e-7) << Name(c.format) << ": " << c.what;
  }
}

// The reverse of ToImageCase: a position and the direction it must give.
struct ToDirectionCase {
  F format;
  double u, v;
  Vector3 d;
  const char* what;
};

TEST(PanoramaProjectionTest, ImageToDirectionFixedPoints) {
  // A unit vector cannot have x = 2, so this value cannot be mistaken for a real direction, and
  // testing x > 1 is enough to recognise it.
  const Vector3 none(2, 2, 2);
  // For the back face at v = 0.8, the centre row is 0.875 and half a cell is 0.125, so y = -(0.875
  // - 0.8) / 0.125 = -0.6 with z = 1; normalising gives (0, -0.5145, 0.8575). The edge cases 1e-9
  // beside a cell border do not depend on which cell wins, because the two faces meet there and
  // give the same direction.
  const ToDirectionCase cases[] = {
      {F::MirroredBall, 0.5, 0.5, {0, 0, -1}, "centre is forward"},
      {F::MirroredBall, 0.8535533905932737, 0.5, {1, 0, 0}, "sideways"},
      {F::MirroredBall, 0.5, 0.0, {0, 0, 1}, "a radius of exactly 1 is inside"},
      {F::MirroredBall, 0.0, 0.0, none, "corner"},
      {F::MirroredBall, 1.0, 0.8, none, "right of the disc"},
      {F::LightProbe, 0.75, 0.5, {1, 0, 0}, "sideways"},
      {F::LightProbe, 0.5, 0.25, {0, 1, 0}, "up"},
      {F::LightProbe, 0.5, 0.5, {0, 0, -1}, "centre is forward"},
      {F::LightProbe, 0.0, 0.0, none, "corner"},
      {F::MirroredBallCloseup, 0.5, 0.5, {0, 0, -1}, "centre is forward"},
      {F::MirroredBallCloseup, 1.0, 0.5, {1, 0, 0}, "the inscribed disc ends sideways"},
      {F::MirroredBallCloseup, 0.0, 0.0, {0, 0, 1}, "the corner is straight behind"},
      {F::LatitudeLongitude, 0.5, 0.5, {0, 0, -1}, "centre is forward"},
      {F::LatitudeLongitude, 0.75, 0.5, {1, 0, 0}, "right"},
      {F::LatitudeLongitude, 0.0, 0.5, {0, 0, 1}, "left edge is behind"},
      {F::LatitudeLongitude, 0.3, 0.0, {0, 1, 0}, "top edge is up"},
      {F::HorizontalCross, 0.75, 0.5, {1, 0, 0}, "treated as latitude/longitude"},
      {F::HorizontalStrip, 0.5, 1.0, {0, -1, 0}, "treated as latitude/longitude"},
      {F::PictureSequence, 0.25, 0.5, {-1, 0, 0}, "treated as latitude/longitude"},
      {F::VerticalCross, 0.5, 0.375, {0, 0, -1}, "front centre"},
      {F::VerticalCross, 0.8333333333333334, 0.375, {1, 0, 0}, "right centre"},
      {F::VerticalCross, 0.16666, 0.375, {-1, 0, 0}, "left centre"},
      {F::VerticalCross, 0.5, 0.125, {0, 1, 0}, "up centre"},
      {F::VerticalCross, 0.5, 0.625, {0, -1, 0}, "down centre"},
      {F::VerticalCross, 0.5, 0.875, {0, 0, 1}, "back centre"},
      {F::VerticalCross, 0.5, 0.75 + 1e-9, Unit(0, -1, 1), "down face's bottom edge"},
      {F::VerticalCross, 0.5, 0.8, {0, -0.5144957554275262f, 0.8574929257125443f},
       "back face's top edge looks down: it meets the down face"},
      {F::VerticalCross, 0.5, 0.5 - 1e-9, Unit(0, -1, -1), "front face's bottom edge"},
      {F::VerticalCross, 0.1, 0.1, none, "empty cell, top left"},
      {F::VerticalCross, 0.9, 0.1, none, "empty cell, top right"},
      {F::VerticalCross, 0.1, 0.6, none, "empty cell, row 2"},
      {F::VerticalCross, 0.9, 0.6, none, "empty cell, row 2"},
      {F::VerticalCross, 0.1, 0.9, none, "empty cell, row 3"},
      {F::VerticalCross, 0.9, 0.9, none, "empty cell, row 3"},
      // The cell edge sits at 1 / 2.99999, a hair right of 1/3.
      {F::VerticalCross, 0.3333335, 0.1, none, "just right of 1/3 is still column 0"},
      {F::Perspective, 0.5, 0.5, {0, 0, -1}, "centre is forward"},
      {F::Perspective, 1.0, 0.5, {0.9430752864900201f, 0, -0.33257931987988415f}, "80 degrees"},
      {F::Perspective, 0.5, 1.0, {0, 0.5783305924218071f, -0.8158025042061601f},
       "bottom looks up, at a quarter of the horizontal scale"},
      {F::None, 0.5, 0.5, none, "no direction"},
  };
  for (const ToDirectionCase& c : cases) {
    const Vector3 d = GetImageToDirectionMap(c.format)(c.u, c.v);
    EXPECT_NEAR(d.x, c.d.x, 2e-6) << Name(c.format) << ": " << c.what;
    EXPECT_NEAR(d.y, c.d.y, 2e-6) << Name(c.format) << ": " << c.what;
    EXPECT_NEAR(d.z, c.d.z, 2e-6) << Name(c.format) << ": " << c.what;
  }
}

TEST(PanoramaProjectionTest, ExactValuesWhereCallersRelyOnThem) {
  // The face centre is exactly forward and is not normalised again.
  const Vector3 front = VerticalCrossImageToDirection(0.5, 0.375);
  // Compared without tolerance: dividing by a computed length could move -1 by a rounding step.
  EXPECT_EQ(front.x, 0.0f);
  EXPECT_EQ(front.y, 0.0f);
  EXPECT_EQ(front.z, -1.0f);
  // Straight behind is "no pixel" for the disc formats and latitude/longitude
  // through u >= 1; straight down reaches v = 1.
  EXPECT_GE(MirroredBallDirectionToImage(Vector3(0, 0, 1)).u, 1.0);
  EXPECT_GE(LightProbeDirectionToImage(Vector3(0, 0, 1)).u, 1.0);
  EXPECT_GE(LatitudeLongitudeDirectionToImage(Vector3(0, 0, 1)).u, 1.0);
  // Here u is only 1e-7 / (2 pi) = 1.6e-8 below 1. Floats just below 1 are 6e-8 apart, so the
  // position must stay in double or this direction would land on 1 and lose its pixel.
  EXPECT_LT(LatitudeLongitudeDirectionToImage(Vector3(1e-7f, 0, 1)).u, 1.0);
  EXPECT_DOUBLE_EQ(VerticalCrossDirectionToImage(Vector3(-1, 0, 0)).u, 0.16666);
  // Near a corner the close-up reaches far behind the side directions.
  const Vector3 corner = MirroredBallCloseupImageToDirection(0.01, 0.01);
  // The point lies 0.49 · √2 = 0.693 from the centre and the corner itself 0.7071. Twice the
  // arcsine of their ratio, 0.98, is 157.04 degrees.
  EXPECT_NEAR(AngleDegrees(corner, Vector3(0, 0, -1)), 157.04, 0.01);
  // Even though the direction points behind, the upper left corner still looks left and up.
  EXPECT_LT(corner.x, 0.0f);
  EXPECT_GT(corner.y, 0.0f);
}

TEST(PanoramaProjectionTest, TablesAndSuggestedAspect) {
  struct Row {
    F format;
    DirectionToImageFn toImage;
    ImageToDirectionFn toDirection;
    int w, h;
  };
  // The last formats before Perspective share the latitude/longitude maps but keep their own
  // aspect, so maps and aspect are listed separately. Nothing derives this list from the enum; a
  // new format has to be added by hand.
  const Row rows[] = {
      {F::None, NoneDirectionToImage, NoneImageToDirection, 1, 1},
      {F::MirroredBall, MirroredBallDirectionToImage, MirroredBallImageToDirection, 1, 1},
      {F::MirroredBallCloseup, MirroredBallCloseupDirectionToImage,
       MirroredBallCloseupImageToDirection, 1, 1},
      {F::LightProbe, LightProbeDirectionToImage, LightProbeImageToDirection, 1, 1},
      {F::LatitudeLongitude, LatitudeLongitudeDirectionToImage, LatitudeLongitudeImageToDirection,
       2, 1},
      {F::VerticalCross, VerticalCrossDirectionToImage, VerticalCrossImageToDirection, 3, 4},
      {F::HorizontalCross, LatitudeLongitudeDirectionToImage, LatitudeLongitudeImageToDirection, 4,
       3},
      {F::HorizontalStrip, LatitudeLongitudeDirectionToImage, LatitudeLongitudeImageToDirection, 6,
       1},
      {F::PictureSequence, LatitudeLongitudeDirectionToImage, LatitudeLongitudeImageToDirection, 1,
       1},
      {F::Perspective, PerspectiveDirectionToImage, PerspectiveImageToDirection, 1, 1},
  };
  for (const Row& r : rows) {
    // Function addresses are compared, so a table entry pointing to the wrong map fails even if
    // both maps agree at some points.
    EXPECT_EQ(GetDirectionToImageMap(r.format), r.toImage) << Name(r.format);
    EXPECT_EQ(GetImageToDirectionMap(r.format), r.toDirection) << Name(r.format);
    // Starting from 0 makes a format for which GetSuggestedAspect writes nothing fail, instead of
    // passing with the values of the row before.
    int w = 0, h = 0;
    GetSuggestedAspect(r.format, &w, &h);
    EXPECT_EQ(w, r.w) << Name(r.format);
    EXPECT_EQ(h, r.h) << Name(r.format);
  }
}

// Formats with both maps. Perspective maps every direction to (0, 0) and None
// has no pixels, so neither can round-trip.
const F kRoundTripFormats[] = {F::MirroredBall,      F::MirroredBallCloseup, F::LightProbe,
                               F::LatitudeLongitude, F::VerticalCross,       F::HorizontalCross,
                               F::HorizontalStrip,   F::PictureSequence};

TEST(PanoramaProjectionTest, DirectionImageDirectionRoundTrip) {
  for (F format : kRoundTripFormats) {
    // Created anew for each format, so all of them see the same directions, and adding or removing
    // a format does not change the others' samples.
    Random random;
    double worst = 0.0;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
      const Vector3 d = random.Direction();
      // The close-up shows the forward half only. The mirrored ball squeezes the
      // last degree behind it into the float rounding of the rim radius, where
      // no projection of this precision can hold 0.01 degrees.
      if (format == F::MirroredBallCloseup && d.z > -1e-3f) continue;
      if (format == F::MirroredBall && d.z > std::cos(1.0 / kRadToDeg)) continue;
      const Vector2d p = GetDirectionToImageMap(format)(d);
      // u must stay below 1 because 1 already means no pixel, whereas v may reach 1, as it does
      // straight down.
      ASSERT_LT(p.u, 1.0) << Name(format) << " i=" << i;
      ASSERT_GE(p.u, 0.0) << Name(format) << " i=" << i;
      ASSERT_GE(p.v, 0.0) << Name(format) << " i=" << i;
      ASSERT_LE(p.v, 1.0) << Name(format) << " i=" << i;
      const Vector3 back = GetImageToDirectionMap(format)(p.u, p.v);
      // The way back must yield a real direction; the marker (2, 2, 2) would otherwise enter the
      // angle as if it were one.
      ASSERT_LE(back.x, 1.0f) << Name(format) << " i=" << i;
      worst = std::max(worst, AngleDegrees(d, back));
      ++checked;
    }
    // The close-up keeps only the forward half, about 10000 of 20000 directions, so 9000 leaves
    // some room and still catches a loop that skips too much.
    EXPECT_GT(checked, 9000) << Name(format);
    EXPECT_LT(worst, 0.01) << Name(format);
  }
}

TEST(PanoramaProjectionTest, PixelDirectionPixelRoundTrip) {
  for (F format : kRoundTripFormats) {
    int w = 0, h = 0;
    GetSuggestedAspect(format, &w, &h);
    // The longer side becomes 1536 pixels: 1536 × 768 for latitude/longitude and 1152 × 1536 for
    // the vertical cross. The 6:1 strip would be only 256 high that way, so it gets 3072 × 512.
    const int scale = format == F::HorizontalStrip ? 512 : 1536 / std::max(w, h);
    const int width = w * scale, height = h * scale;
    Random random;
    double worst = 0.0;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
      // The column is drawn before the row, in the order of the declarators, which keeps the
      // samples the same with every compiler.
      const int column = int(random.Uniform() * width), row = int(random.Uniform() * height);
      // Pixel centres stay half a pixel away from the picture's edges, so the seam, where u = 0
      // and u = 1 mean the same direction, is not hit.
      const double u = (column + 0.5) / width, v = (row + 0.5) / height;
      const Vector3 d = GetImageToDirectionMap(format)(u, v);
      // Skips places without a picture: the corners around a disc and the six empty cells of the
      // vertical cross. The cross therefore keeps about half of the samples, which is why the
      // count below asks for 9000 and not more.
      if (d.x > 1.0f) continue;
      const Vector2d p = GetDirectionToImageMap(format)(d);
      // The close-up's corners hold directions its forward map refuses.
      if (format == F::MirroredBallCloseup && p.u >= 1.0) continue;
      ASSERT_LT(p.u, 1.0) << Name(format) << " at " << column << "," << row;
      // The differences are scaled to pixels, so the limit of 0.05 means a twentieth of a pixel
      // whatever the format's size.
      worst = std::max({worst, std::fabs(p.u - u) * width, std::fabs(p.v - v) * height});
      ++checked;
    }
    EXPECT_GT(checked, 9000) << Name(format);
    EXPECT_LT(worst, 0.05) << Name(format);
  }
}

// The row maps of these formats are polynomial approximations of the point
// maps. On a dense sample of directions (a spiral over the sphere plus the
// axes, the seam and both poles, signed zeros included) they put every point
// within 2e-6 of the exact position in u and v (under 0.02 pixel at 8192 wide),
// on the same side of the seam, and turn every pixel centre of a 2048-wide
// image into a direction within 1e-4 degrees of the exact one. Every vector
// build of the row maps gives the plain build's bits.
TEST(PanoramaProjectionTest, RowMapsStayWithinRoundingOfThePointMaps) {
  std::vector<Vector3> directions;
  // Each step turns by the golden angle, 2.39996 radians or about 137.5 degrees, while z falls
  // evenly, which spreads the points without rows or clumps. z is taken at the middle of each
  // step, starting at 1 - 1/400000, so the spiral never meets z = ±1 and those directions have to
  // be added separately.
  const int spiral = 400000;
  for (int i = 0; i < spiral; ++i) {
    const double z = 1.0 - (2.0 * i + 1.0) / spiral, a = 2.399963229728653 * i;
    const double s = std::sqrt(1.0 - z * z);
    directions.push_back(Vector3(float(s * std::cos(a)), float(s * std::sin(a)), float(z)));
  }
  // The sign of a tiny or zero x decides on which side of the seam a direction behind the viewer
  // falls, so both signs are tried. Not all of these are unit vectors: (0, 0, 0.6) is short and
  // (0, 0, 0) has no direction at all, and the row maps must follow the point maps there too.
  for (float x : {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-7f, -1e-7f})
    for (float z : {1.0f, -1.0f, 0.6f, -0.6f, 0.0f, -0.0f}) {
      directions.push_back(Vector3(x, std::sqrt(std::max(0.0f, 1.0f - z * z)), z));
      directions.push_back(Vector3(x, 0.0f, z));
      directions.push_back(Vector3(z, x, 0.0f));
    }
  // The loop above already reaches straight up, since its y is never negative; straight down is
  // new here.
  for (float y : {1.0f, -1.0f}) directions.push_back(Vector3(0.0f, y, 0.0f));
  for (F format : {F::LightProbe, F::LatitudeLongitude, F::HorizontalCross, F::HorizontalStrip,
                   F::PictureSequence}) {
    std::vector<Vector2d> points(directions.size());
    {
      // The plain build's output is the reference for the vector builds and also what is measured
      // against the point maps. The braces lift the limit before the other builds run.
      const ScopedVectorBuildLimit plain(VectorBuild::kPlain);
      DirectionsToImage(format, directions.data(), int(directions.size()), points.data());
    }
    for (VectorBuild build : testsupport::RunnableVectorBuilds()) {
      const ScopedVectorBuildLimit widest(build);
      std::vector<Vector2d> again(directions.size());
      DirectionsToImage(format, directions.data(), int(directions.size()), again.data());
      // Equal bits also mean equal signs of zero, which a comparison of values would let pass.
      EXPECT_EQ(std::memcmp(again.data(), points.data(), points.size() * sizeof(Vector2d)), 0)
          << Name(format) << ", vector build " << int(build);
    }
    double worst = 0.0;
    for (size_t i = 0; i < directions.size(); ++i) {
      const Vector2d exact = GetDirectionToImageMap(format)(directions[i]);
      // Being close is not enough at the seam: an error of 1e-9 across u = 1 would turn a valid
      // position into no pixel or the reverse, so the side must match exactly.
      ASSERT_EQ(points[i].u < 1.0, exact.u < 1.0) << Name(format) << " i=" << i;
      worst = std::max({worst, std::fabs(points[i].u - exact.u), std::fabs(points[i].v - exact.v)});
    }
    EXPECT_LT(worst, 2e-6) << Name(format);

    // The light probe picture is square. The others here all use the latitude/longitude maps, so
    // they are tried at 2:1 whatever aspect they suggest.
    const int width = 2048, height = format == F::LightProbe ? 2048 : 1024;
    std::vector<double> u(width);
    // u depends on the column alone, so one array serves every row, and ImageToDirections takes v
    // as a single value for the whole row.
    for (int j = 0; j < width; ++j) u[size_t(j)] = (j + 0.5) / width;
    std::vector<Vector3> row(width);
    double worstDegrees = 0.0;
    // Every seventh row is enough to reach all heights of the picture: 147 rows of 1024, or 293 of
    // 2048.
    for (int i = 0; i < height; i += 7) {
      const double v = (i + 0.5) / height;
      {
        const ScopedVectorBuildLimit plain(VectorBuild::kPlain);
        ImageToDirections(format, u.data(), v, width, row.data());
      }
      for (VectorBuild build : testsupport::RunnableVectorBuilds()) {
        const ScopedVectorBuildLimit widest(build);
        std::vector<Vector3> again(width);
        ImageToDirections(format, u.data(), v, width, again.data());
        ASSERT_EQ(std::memcmp(again.data(), row.data(), row.size() * sizeof(Vector3)), 0)
            << Name(format) << " row " << i << ", vector build " << int(build);
      }
      for (int j = 0; j < width; ++j) {
        const Vector3 exact = GetImageToDirectionMap(format)(u[size_t(j)], v);
        // Both maps must agree on which pixels have a direction, down to the single pixels along
        // the rim of the light probe's disc.
        ASSERT_EQ(row[size_t(j)].x > 1.0f, exact.x > 1.0f)
            << Name(format) << " at " << j << "," << i;
        // Both sides hold the marker here, and an angle between two markers says nothing about
        // accuracy.
        if (exact.x > 1.0f) continue;
        worstDegrees = std::max(worstDegrees, AngleDegrees(row[size_t(j)], exact));
      }
    }
    EXPECT_LT(worstDegrees, 1e-4) << Name(format);
  }
}

}  // namespace
