#include "ops/panorama/MatchPointsRotation.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "image/FloatImage.h"
#include "ops/panorama/PanoramaRemap.h"

namespace {

using F = PanoramaFormat;

double Distance(const Vector3& a, const Vector3& b) {
  const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
  return std::sqrt(x * x + y * y + z * z);
}

Vector3 RandomDirection(std::mt19937& gen) {
  std::normal_distribution<double> n(0.0, 1.0);
  Vector3 d(float(n(gen)), float(n(gen)), float(n(gen)));
  d.Normalize();
  return d;
}

// Rows orthonormal and determinant +1: a rotation, not a reflection.
void ExpectProperRotation(const Matrix3& m, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m.row[i].Dot(m.row[j]), i == j ? 1.0 : 0.0, 2e-6) << what << " rows " << i << j;
  const Vector3 &a = m.row[0], &b = m.row[1], &c = m.row[2];
  const double det = double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                     double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                     double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
  EXPECT_NEAR(det, 1.0, 4e-6) << what;
}

Vector3 LatLongPixel(int width, int height, double x, double y) {
  Vector3 d;
  EXPECT_EQ(MatchPointDirection(F::LatitudeLongitude, width, height, x, y, &d),
            MatchPointPlace::Inside);
  return d;
}

TEST(MatchPointsRotation, EqualPointsGiveTheIdentity) {
  // Same picture, format and points on both sides, including the two second-point
  // cases where V · h rounds a step past 1.
  const struct {
    F format;
    double x1, y1, x2, y2;
  } cases[] = {{F::LatitudeLongitude, 10, 7, 40, 20},
               {F::LatitudeLongitude, 3.25, 30.5, 63, 0},
               {F::LightProbe, 20, 20, 50, 12},
               {F::MirroredBall, 31, 31, 5, 33},
               {F::VerticalCross, 24, 40, 40, 24}};
  for (const auto& c : cases) {
    Vector3 p1, p2;
    ASSERT_EQ(MatchPointDirection(c.format, 64, 64, c.x1, c.y1, &p1), MatchPointPlace::Inside);
    ASSERT_EQ(MatchPointDirection(c.format, 64, 64, c.x2, c.y2, &p2), MatchPointPlace::Inside);
    const Matrix3 m = RotationFromMatchedPoints(p1, p2, p1, p2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(m.row[i].x) && std::isfinite(m.row[i].y) && std::isfinite(m.row[i].z));
      EXPECT_NEAR(m.row[i].x, i == 0 ? 1 : 0, 2e-6) << int(c.format);
      EXPECT_NEAR(m.row[i].y, i == 1 ? 1 : 0, 2e-6) << int(c.format);
      EXPECT_NEAR(m.row[i].z, i == 2 ? 1 : 0, 2e-6) << int(c.format);
    }
  }
}

TEST(MatchPointsRotation, QuarterWidthShiftIsAQuarterTurnAboutTheVertical) {
  // Lat/long pictures 64 × 32: each match point a quarter of the width (16
  // columns) to the right of its source point, on the middle row: L1 = -x,
  // L2 = R1 = -z, R2 = +x.
  const int w = 64, h = 32;
  const double row = 15.5;  // v = 0.5
  const Vector3 l1 = LatLongPixel(w, h, 15.5, row), l2 = LatLongPixel(w, h, 31.5, row);
  const Vector3 r1 = LatLongPixel(w, h, 31.5, row), r2 = LatLongPixel(w, h, 47.5, row);
  EXPECT_LT(Distance(l1, Vector3(-1, 0, 0)), 1e-6);
  EXPECT_LT(Distance(r2, Vector3(1, 0, 0)), 1e-6);
  const Matrix3 m = RotationFromMatchedPoints(l1, l2, r1, r2);
  ExpectProperRotation(m, "quarter turn");
  EXPECT_LT(Distance(m * Vector3(0, 0, -1), Vector3(-1, 0, 0)), 2e-6);
  EXPECT_LT(Distance(m * Vector3(1, 0, 0), Vector3(0, 0, -1)), 2e-6);
  EXPECT_LT(Distance(m * Vector3(0, 1, 0), Vector3(0, 1, 0)), 2e-6);

  // Points off the middle row, still a quarter to the right, give the same turn.
  const Matrix3 m2 = RotationFromMatchedPoints(LatLongPixel(w, h, 5, 9), LatLongPixel(w, h, 30, 20),
                                               LatLongPixel(w, h, 21, 9), LatLongPixel(w, h, 46, 20));
  for (int i = 0; i < 3; ++i) EXPECT_LT(Distance(m2.row[i], m.row[i]), 1e-5) << i;

  // Converting with it moves the content a quarter of the width to the right.
  FloatImage source, moved;
  source.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) source.rows[y][x] = FloatPixel(float(x), float(y), float(x * y));
  moved.SetSize(w, h);
  RemapSupersampledNearestRotated(source, moved, F::LatitudeLongitude, F::LatitudeLongitude, 1, m);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const FloatPixel& want = source.rows[y][(x - w / 4 + w) % w];
      const FloatPixel& got = moved.rows[y][x];
      if (got.r != want.r || got.g != want.g) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(MatchPointsRotation, CarriesTheFirstMatchOntoTheFirstSource) {
  std::mt19937 gen(19);
  for (int k = 0; k < 2000; ++k) {
    const Vector3 l1 = RandomDirection(gen), l2 = RandomDirection(gen);
    const Vector3 r1 = RandomDirection(gen), r2 = RandomDirection(gen);
    const Matrix3 m = RotationFromMatchedPoints(l1, l2, r1, r2);
    EXPECT_LT(Distance(m * r1, l1), 2e-6) << k;
    // The second points end on the same side of L1, at the angle from R1 they had.
    const Vector3 mr2 = m * r2;
    const double along = mr2.Dot(l1), alongSource = l2.Dot(l1);
    EXPECT_NEAR(along, r2.Dot(r1), 4e-6) << k;
    const double side = mr2.Dot(l2) - along * alongSource;
    const double norms = std::sqrt(std::fmax(0.0, 1 - along * along) * std::fmax(0.0, 1 - alongSource * alongSource));
    EXPECT_GT(side, norms * (1 - 1e-4) - 1e-6) << k;
    if (k % 50 == 0) ExpectProperRotation(m, "random " + std::to_string(k));
  }
}

TEST(MatchPointsRotation, OppositeFirstPointsGiveAProperHalfTurn) {
  std::mt19937 gen(7);
  const Vector3 axes[] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)};
  for (int k = 0; k < 203; ++k) {
    const Vector3 r1 = k < 3 ? axes[k] : RandomDirection(gen);
    const Vector3 l1(-r1.x, -r1.y, -r1.z);
    const Vector3 l2 = RandomDirection(gen), r2 = RandomDirection(gen);
    const Matrix3 m = RotationFromMatchedPoints(l1, l2, r1, r2);
    EXPECT_LT(Distance(m * r1, l1), 2e-6) << k;
    ExpectProperRotation(m, "opposite " + std::to_string(k));
  }
}

TEST(MatchPointsRotation, ASecondPointOnTheLineOfItsFirstAddsAQuarterTurnAboutTheFirst) {
  // No perpendicular part on one side: the angle is arccos(0), and here the two
  // senses lie exactly as far from the target, so the positive one is taken.
  // probe is carried to probeTo by that quarter turn about L1 after the first turn.
  const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), mx(-1, 0, 0), my(0, -1, 0), mz(0, 0, -1);
  const struct {
    const char* what;
    Vector3 l1, l2, r1, r2, probe, probeTo;
  } cases[] = {
      {"source side, no first turn", x, mx, x, y, y, z},
      {"source side, after a quarter turn", mx, x, mz, y, y, mz},
      {"source side, same direction", mx, mx, mz, y, y, mz},
      {"match side, opposite direction", y, x, y, my, x, mz},
      {"match side, same direction", z, y, z, z, x, y},
      {"both sides", y, my, y, y, z, x},
  };
  for (const auto& c : cases) {
    const Matrix3 m = RotationFromMatchedPoints(c.l1, c.l2, c.r1, c.r2);
    ExpectProperRotation(m, c.what);
    EXPECT_LT(Distance(m * c.r1, c.l1), 2e-6) << c.what;
    EXPECT_LT(Distance(m * c.probe, c.probeTo), 2e-6) << c.what;
  }
}

TEST(MatchPointsRotation, PointsOffThePictureOrTheFormatAreaAreRefused) {
  const struct {
    F format;
    int width, height;
    double x, y;
    MatchPointPlace want;
  } cases[] = {
      {F::LatitudeLongitude, 64, 32, 0, 0, MatchPointPlace::Inside},
      {F::LatitudeLongitude, 64, 32, -0.5, 31.5, MatchPointPlace::Inside},  // the picture's corner
      {F::LatitudeLongitude, 64, 32, 64, 3, MatchPointPlace::OutsidePicture},
      {F::LatitudeLongitude, 64, 32, 3, -1, MatchPointPlace::OutsidePicture},
      {F::LatitudeLongitude, 64, 32, NAN, 3, MatchPointPlace::OutsidePicture},
      {F::LatitudeLongitude, 0, 32, 0, 0, MatchPointPlace::OutsidePicture},
      {F::MirroredBall, 64, 64, 0, 0, MatchPointPlace::OutsideFormatArea},  // outside the disc
      {F::LightProbe, 64, 64, 32, 32, MatchPointPlace::Inside},
      {F::VerticalCross, 48, 64, 2, 2, MatchPointPlace::OutsideFormatArea},  // an empty cell
      {F::VerticalCross, 48, 64, 24, 24, MatchPointPlace::Inside},
  };
  for (const auto& c : cases) {
    Vector3 d(7, 7, 7);
    EXPECT_EQ(MatchPointDirection(c.format, c.width, c.height, c.x, c.y, &d), c.want)
        << int(c.format) << " " << c.x << "," << c.y;
    if (c.want != MatchPointPlace::Inside) {
      EXPECT_EQ(d.x, 7.0f);
    }
  }
  EXPECT_EQ(MatchPointMessage(MatchPointPlace::OutsidePicture, false, 1), "源图像点 1 不在图像上。");
  EXPECT_EQ(MatchPointMessage(MatchPointPlace::OutsideFormatArea, true, 2),
            "匹配点 2 不在假设格式的图像区域内。");
}

}  // namespace
