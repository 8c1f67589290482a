/*
 * Checks the way from a user's panorama settings to a finished picture. Settings are first tested
 * for a usable size, then ConversionFor turns them into a resampler, a sample count and a
 * rotation, and RunPanoramaConversion carries that out on a source and a target image. The tests
 * follow the same path: size coupling and angles first, then the choice of resampler, then one
 * real run compared with a direct call of the remap function. Most of them work on plain values
 * and need no image.
 */
#include "ops/panorama/PanoramaConversion.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "ops/panorama/PanoramaRemap.h"

namespace {

using F = PanoramaFormat;

// Coupling one side to the other truncates, so going there and back can lose a pixel: width 1024
// gives height 1365, and 1365 × 3 / 4 = 1023.75 gives width 1023. Doubling 2000000000 would pass
// the int range, so the largest int is expected instead.
TEST(PanoramaConversion, SizeCouplingFollowsTheFormatsShape) {
  struct Case {
    F format;
    bool fromWidth;
    int given, coupled;
  } cases[] = {
      {F::LatitudeLongitude, true, 1024, 512},
      {F::LatitudeLongitude, false, 1000, 2000},
      {F::VerticalCross, true, 1024, 1365},  // 1024 × 4 / 3, truncated
      {F::VerticalCross, false, 1365, 1023},
      {F::MirroredBall, true, 777, 777},
      {F::LightProbe, false, 0, 0},
      {F::LatitudeLongitude, true, -7, -3},  // truncation toward zero
      // A pasted huge number stays in range instead of wrapping round.
      {F::LatitudeLongitude, false, 2000000000, 2147483647},
  };
  for (const Case& c : cases) {
    const int got = c.fromWidth ? CoupledTargetHeight(c.format, c.given)
                                : CoupledTargetWidth(c.format, c.given);
    EXPECT_EQ(got, c.coupled) << int(c.format) << " from " << c.given;
  }
  EXPECT_EQ(SuggestedAspectText(F::LatitudeLongitude), "Use Suggested Aspect Ratio (2:1)");
  EXPECT_EQ(SuggestedAspectText(F::VerticalCross), "Use Suggested Aspect Ratio (3:4)");
}

TEST(PanoramaConversion, RotationFromAnglesTurnsZFirst) {
  const Matrix3 m = RotationFromAngles(0, 0, 90);
  const Vector3 d = m * Vector3(1, 0, 0);
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_NEAR(d.y, 1, 1e-6);
  EXPECT_NEAR(d.z, 0, 1e-6);
  // x 90 after z 90: (1, 0, 0) → (0, 1, 0) by z, then → (0, 0, 1) by x.
  const Vector3 e = RotationFromAngles(90, 0, 90) * Vector3(1, 0, 0);
  // With x first, (1, 0, 0) would lie on the turning axis, stay put, and end at (0, 1, 0) after z.
  // This result therefore tells the two orders apart.
  EXPECT_NEAR(e.x, 0, 1e-6);
  EXPECT_NEAR(e.y, 0, 1e-6);
  EXPECT_NEAR(e.z, 1, 1e-6);
}

TEST(PanoramaConversion, ChoosesTheResampler) {
  PanoramaSettings s;
  // The quarter turn stays set for every case, so the rows without a new image also prove that
  // ConversionFor ignores it there.
  s.rotationChoice = PanoramaRotationChoice::Angles;
  s.rotation = RotationFromAngles(0, 0, 90);
  struct Case {
    bool newImage, bilinear;
    int n;
    PanoramaResampler resampler;
    int usedN;
    bool rotated;
  } cases[] = {
      {false, true, 1, PanoramaResampler::Bilinear, 1, false},
      {false, false, 0, PanoramaResampler::Nearest, 1, false},
      {false, true, 3, PanoramaResampler::SupersampledBilinear, 3, false},
      {false, false, 2, PanoramaResampler::SupersampledNearest, 2, false},
      {true, true, 1, PanoramaResampler::SupersampledBilinearRotated, 1, true},
      {true, false, 4, PanoramaResampler::SupersampledNearestRotated, 4, true},
      // n ≤ 0 samples once per pixel instead of leaving a black picture.
      {true, true, 0, PanoramaResampler::SupersampledBilinearRotated, 1, true},
      {true, true, -5, PanoramaResampler::SupersampledBilinearRotated, 1, true},
  };
  for (const Case& c : cases) {
    s.newImage = c.newImage;
    s.bilinear = c.bilinear;
    s.n = c.n;
    const PanoramaConversion conv = ConversionFor(s);
    EXPECT_EQ(conv.resampler, c.resampler) << c.newImage << c.bilinear << c.n;
    EXPECT_EQ(conv.n, c.usedN);
    const Vector3 d = conv.rotation * Vector3(1, 0, 0);
    // The quarter turn about z takes (1, 0, 0) to y = 1 within rounding. Without a rotation the
    // matrix must be the exact identity, so x is compared with no tolerance.
    if (c.rotated)
      EXPECT_NEAR(d.y, 1, 1e-6);
    else
      EXPECT_EQ(d.x, 1);
  }
}

TEST(PanoramaConversion, ChoosingNoneDropsARotationSetBefore) {
  PanoramaSettings s;
  s.rotation = RotationFromAngles(30, 40, 50);
  s.rotationChoice = PanoramaRotationChoice::None;
  const Vector3 d = ConversionFor(s).rotation * Vector3(0.6f, 0, -0.8f);
  EXPECT_EQ(d.x, 0.6f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_EQ(d.z, -0.8f);
}

TEST(PanoramaConversion, ANewImageNeedsASize) {
  PanoramaSettings s;
  EXPECT_EQ(PanoramaSettingsProblem(s), nullptr);
  for (const auto& [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}}) {
    s.width = w;
    s.height = h;
    EXPECT_STREQ(PanoramaSettingsProblem(s), kPanoramaSizeMessage) << w << "×" << h;
  }
  s.newImage = false;  // an existing target keeps its own size
  // s still holds the last refused size, -1 × 5, so only newImage can have changed the answer.
  EXPECT_EQ(PanoramaSettingsProblem(s), nullptr);
  EXPECT_EQ(PanoramaNewImageTitle("sky.hdr"), "sky.hdr 扭曲");
}

TEST(PanoramaConversion, RunsTheChosenResampler) {
  FloatImage source;
  source.SetSize(16, 8);
  // Each pixel stores its own column and row, so a shifted, mirrored or swapped result cannot
  // match by chance.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) source.rows[y][x] = FloatPixel(float(x), float(y), 1.0f);
  PanoramaSettings s;
  s.sourceFormat = s.targetFormat = F::LatitudeLongitude;
  s.newImage = false;
  s.bilinear = false;
  FloatImage got, want;
  got.SetSize(16, 8);
  want.SetSize(16, 8);
  RunPanoramaConversion(ConversionFor(s), source, got);
  RemapNearest(source, want, F::LatitudeLongitude, F::LatitudeLongitude);
  // One comparison from rows[0] covers the whole picture, which relies on the rows lying one after
  // another in memory without gaps.
  EXPECT_EQ(std::memcmp(got.rows[0], want.rows[0], sizeof(FloatPixel) * 16 * 8), 0);
  // And the identity reproduces the picture.
  EXPECT_EQ(std::memcmp(got.rows[0], source.rows[0], sizeof(FloatPixel) * 16 * 8), 0);
}

}  // namespace
