/*
 * Tests the six panorama resamplers by building small synthetic source images, converting them
 * between layouts and comparing the result with values worked out from geometry, from a formula or
 * from another resampler. Most tests loop over the table from Kinds(), use its flags to skip
 * resamplers a check does not suit, and pass one argument list to whichever remains. Destinations
 * with pixels are filled with kSentinel before a run, so a pixel left unwritten stands out in the
 * value checks. Random inputs come from fixed seeds, with a new generator in each test that needs
 * one, so tests do not depend on the order they run in.
 */
#include "ops/panorama/PanoramaRemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ParallelRows.h"

namespace {

using F = PanoramaFormat;

// Includes F::None, so the tests that loop over this list also demand defined results for a layout
// that is not a real panorama.
const F kAllFormats[] = {F::None,           F::MirroredBall,      F::MirroredBallCloseup,
                         F::LightProbe,     F::LatitudeLongitude, F::VerticalCross,
                         F::HorizontalCross, F::HorizontalStrip,  F::PictureSequence,
                         F::Perspective};

std::string Name(F f) { return "format " + std::to_string(int(f)); }

// Seeded source of test data. Its state advances with each draw, so adding or reordering calls
// within a test changes the values that follow.
struct Random {
  std::mt19937 gen;
  explicit Random(unsigned seed) : gen(seed) {}
  // Keeps the top 27 of the generator's 32 bits and divides by 2^27, giving a double in [0, 1).
  // The largest value, 1 - 2^-27, rounds to 1.0f when cast to float, so callers that cast can see
  // exactly 1.
  double Uniform() { return (gen() >> 5) * (1.0 / 134217728.0); }
  // Draws an axis evenly spread over the unit sphere, then an angle in [0, 2π). A uniform z with a
  // uniform azimuth gives that even spread; z = 0, for example, makes s = 1 and puts the axis on
  // the equator. The z and azimuth draws are separate initializers, which fixes their order.
  Matrix3 Rotation() {
    const double z = 2.0 * Uniform() - 1.0, a = 6.283185307179586 * Uniform();
    const double s = std::sqrt(1.0 - z * z);
    return AxisAngleRotation(Vector3(float(s * std::cos(a)), float(s * std::sin(a)), float(z)),
                             float(6.283185307179586 * Uniform()));
  }
};

// Calls value once per pixel, row by row from the top, so a callback that draws random numbers
// meets the pixels in a fixed order. It writes through image.rows, which lets it fill a
// RowGuardedImage too.
void Fill(FloatImage& image, const std::function<FloatPixel(int column, int row)>& value) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.rows[y][x] = value(x, y);
}

FloatImage MakeImage(int width, int height, float value) {
  FloatImage image;
  image.SetSize(width, height);
  Fill(image, [value](int, int) { return FloatPixel(value, value, value); });
  return image;
}

// Compares raw bytes, so 0.0 and -0.0 differ and two NaNs with equal bits match. The size check
// comes first because it makes the memcmp length valid for both images. Pixels are read in one run
// from rows[0], so the rows must be contiguous; an image from RowGuardedImage does not qualify.
bool SameBits(const FloatImage& a, const FloatImage& b) {
  return a.width == b.width && a.height == b.height &&
         std::memcmp(a.rows[0], b.rows[0], size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

// A source whose rows are separate heap blocks, so that the address sanitizer
// catches a column read past either end of a row, not only past the image.
class RowGuardedImage {
 public:
  // Lets the image allocate itself, remembers its row pointers, then points each row at a block of
  // its own. Nothing is copied into the new blocks, so fill the image before reading it.
  RowGuardedImage(int width, int height) {
    image_.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
      original_.push_back(image_.rows[y]);
      own_.emplace_back(new FloatPixel[size_t(width)]);
      image_.rows[y] = own_.back().get();
    }
  }
  // Gives the image its own row pointers back before the members are destroyed. own_ is declared
  // last and therefore freed first; without this step image_ would reach its destructor with rows
  // pointing at freed memory. It also runs when an ASSERT leaves the test early.
  ~RowGuardedImage() {
    for (size_t y = 0; y < original_.size(); ++y) image_.rows[y] = original_[y];
  }
  // The size must stay as constructed, because the destructor writes back one saved pointer for
  // each original row. The reference is good only while this object lives.
  FloatImage& image() { return image_; }

 private:
  FloatImage image_;
  std::vector<FloatPixel*> original_;
  std::vector<std::unique_ptr<FloatPixel[]>> own_;
};

// The six resamplers behind one signature; the unrotated ones ignore the matrix
// and the one-sample ones n.
struct Kind {
  const char* name;
  // Tests use these flags to choose which resamplers to run and what to expect: bilinear widens
  // the set of source pixels that may be read, and supersampled tells whether n has an effect.
  bool bilinear, supersampled, rotated;
  // Arguments are source, destination, source format, destination format, sub-samples per side and
  // rotation.
  std::function<void(const FloatImage&, FloatImage&, F, F, int, const Matrix3&)> run;
};

// The table is built on the first call and shared afterwards, so callers may hold the reference
// for the rest of the run.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"RemapNearest", false, false, false,
       [](const FloatImage& s, FloatImage& d, F sf, F df, int, const Matrix3&) {
         RemapNearest(s, d, sf, df);
       }},
      {"RemapBilinear", true, false, false,
       [](const FloatImage& s, FloatImage& d, F sf, F df, int, const Matrix3&) {
         RemapBilinear(s, d, sf, df);
       }},
      {"RemapSupersampledNearest", false, true, false,
       [](const FloatImage& s, FloatImage& d, F sf, F df, int n, const Matrix3&) {
         RemapSupersampledNearest(s, d, sf, df, n);
       }},
      {"RemapSupersampledBilinear", true, true, false,
       [](const FloatImage& s, FloatImage& d, F sf, F df, int n, const Matrix3&) {
         RemapSupersampledBilinear(s, d, sf, df, n);
       }},
      {"RemapSupersampledNearestRotated", false, true, true,
       [](const FloatImage& s, FloatImage& d, F sf, F df, int n, const Matrix3& m) {
         RemapSupersampledNearestRotated(s, d, sf, df, n, m);
       }},
      {"RemapSupersampledBilinearRotated", true, true, true,
       [](const FloatImage& s, FloatImage& d, F sf, F df, int n, const Matrix3& m) {
         RemapSupersampledBilinearRotated(s, d, sf, df, n, m);
       }},
  };
  return kinds;
}

const Matrix3 kIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1);
// Lies far outside the values the sources hold, and is negative so that it cannot pass for black
// or for a scene colour.
constexpr float kSentinel = -12345.0f;

// With equal sizes and one sample per pixel, each destination centre maps back to the same source
// centre. Rounding on the way through the direction is far smaller than the half pixel needed to
// pick a neighbour, so bit equality is a fair demand.
TEST(PanoramaRemapTest, LatitudeLongitudeToItselfWithNearestIsExact) {
  Random random(7);
  // 63 gives a 63 × 31 image whose middle pixel is centred exactly on u = v = 0.5 (31.5 / 63 and
  // 15.5 / 31); 64 × 32 has no such pixel.
  for (int size : {64, 63}) {
    FloatImage source;
    source.SetSize(size, size / 2);
    Fill(source, [&](int, int) {
      return FloatPixel(float(random.Uniform()), float(random.Uniform()), float(random.Uniform()));
    });
    for (const Kind& kind : Kinds()) {
      // Bilinear weights pick up the rounding of the round trip and mix in a trace of the
      // neighbours, so bit equality cannot be asked of them.
      if (kind.bilinear) continue;
      FloatImage destination = MakeImage(source.width, source.height, kSentinel);
      kind.run(source, destination, F::LatitudeLongitude, F::LatitudeLongitude, 1, kIdentity);
      EXPECT_TRUE(SameBits(source, destination)) << kind.name << " at width " << size;
    }
  }
}

// A smooth scene with some variation along every axis.
FloatPixel Scene(const Vector3& d) {
  // For a unit direction all three channels stay above zero (red runs from 0.5 to 2.5), so a black
  // pixel cannot be mistaken for scene content.
  return FloatPixel(1.5f + d.x, 1.5f + d.y + 0.5f * d.x * d.z, 1.5f + 0.7f * d.z - 0.3f * d.y * d.y);
}

TEST(PanoramaRemapTest, AnalyticSceneSurvivesConversionFromLatitudeLongitude) {
  const int sw = 720, sh = 360;
  FloatImage source;
  source.SetSize(sw, sh);
  // Evaluates the scene at source pixel centres, the same half-pixel convention the comparison
  // below uses for the destination.
  Fill(source, [&](int x, int y) {
    return Scene(LatitudeLongitudeImageToDirection((x + 0.5) / sw, (y + 0.5) / sh));
  });
  struct Target {
    F format;
    int width, height;
  };
  const Target targets[] = {{F::MirroredBall, 200, 200},  {F::MirroredBallCloseup, 200, 200},
                            {F::LightProbe, 200, 200},    {F::VerticalCross, 150, 200},
                            {F::Perspective, 200, 200}};
  // Nearest is off by up to half a source pixel times the scene's slope; bilinear
  // by the curvature over one pixel.
  struct Sampling {
    const char* name;
    void (*run)(const FloatImage&, FloatImage&, F, F);
    double tolerance;
  };
  // A source pixel spans 2π / 720 = 0.0087 radians. Half its diagonal is about 0.006, which times
  // a slope near 1 stays under 0.01. Linear interpolation errs by about 0.0087² / 8 = 1e-5 per
  // axis for a curvature of 1, well under 1e-4.
  const Sampling samplings[] = {{"RemapNearest", RemapNearest, 0.01},
                                {"RemapBilinear", RemapBilinear, 1e-4}};
  for (const Target& t : targets) {
    for (const Sampling& s : samplings) {
      FloatImage destination = MakeImage(t.width, t.height, kSentinel);
      s.run(source, destination, F::LatitudeLongitude, t.format);
      double worst = 0.0;
      int compared = 0;
      for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
          // The table is indexed by the enum's numeric value, so the order of its entries has to
          // follow PanoramaFormat.
          const Vector3 d =
              ImageToDirectionMaps[int(t.format)]((x + 0.5) / t.width, (y + 0.5) / t.height);
          const FloatPixel got = destination.rows[y][x];
          // A unit vector cannot have a component above 1, so x > 1 serves as the mark for "no
          // direction here". Such pixels must be exactly black and have no scene value to compare
          // with.
          if (d.x > 1.0f) {
            EXPECT_EQ(got.r, 0.0f) << Name(t.format) << " " << x << "," << y;
            continue;
          }
          // Away from the source's left/right seam and its poles, where the lookup
          // repeats edge pixels instead of wrapping.
          const Vector2d p = LatitudeLongitudeDirectionToImage(d);
          // Positions are in source pixels with centres at .5, so a lookup at 0.3 would need
          // column -1 and gets column 0 again. A margin of 1.5 keeps both bilinear neighbours
          // inside the image.
          if (p.u * sw < 1.5 || p.u * sw > sw - 1.5 || p.v * sh < 1.5 || p.v * sh > sh - 1.5)
            continue;
          const FloatPixel want = Scene(d);
          worst = std::max({worst, std::fabs(double(got.r) - want.r),
                            std::fabs(double(got.g) - want.g), std::fabs(double(got.b) - want.b)});
          ++compared;
        }
      }
      // Guards against a pass with hardly anything compared. The vertical cross is the tightest
      // target, as its faces fill 6 of 12 cells, or half the image, against the quarter required.
      EXPECT_GT(compared, t.width * t.height / 4) << Name(t.format) << " " << s.name;
      EXPECT_LT(worst, s.tolerance) << Name(t.format) << " " << s.name;
    }
  }
}

// Fraction of a pixel's n × n sub-samples that have a direction, for the disc and
// cross layouts (worked out from the geometry, not from the maps under test);
// -1 when a sub-sample lies too near the edge of the area to call.
double CoveredShare(F format, int x, int y, int width, int height, int n) {
  // Sub-samples sit at the centres of an n × n grid within the pixel; n = 2 puts them at 0.25 and
  // 0.75. Formats other than VerticalCross are treated as a full disc, so pass only formats for
  // which that holds.
  int inside = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      const double u = (x + (b + 0.5) / n) / width, v = (y + (a + 0.5) / n) / height;
      if (format == F::VerticalCross) {
        // The faces are the middle column and the second row of the 3 × 4 grid.
        const int column = int(3 * u), row = int(4 * v);
        // Near a cell border, rounding may put the sample on either side. With the 30 × 40 target
        // a cell is 10 pixels wide and n is at most 3, so samples stay at least 1/60 of a cell
        // away and this does not trigger.
        if (std::fabs(3 * u - std::round(3 * u)) < 1e-4 || std::fabs(4 * v - std::round(4 * v)) < 1e-4)
          return -1;
        inside += column == 1 || row == 1;
      } else {
        // Radius scaled so that the disc's edge is 1. In a 33 × 33 image with n = 1, pixel (0, 0)
        // gives about 1.37 and is outside, while pixel (16, 16) gives 0.
        const double r = 2.0 * std::hypot(u - 0.5, v - 0.5);
        if (std::fabs(r - 1.0) < 1e-5) return -1;
        inside += r < 1.0;
      }
    }
  }
  return double(inside) / (n * n);
}

TEST(PanoramaRemapTest, OutsideTheDiscAndInEmptyCrossCellsIsBlack) {
  // A constant source: every sub-sample that has a direction reads 7, so a pixel
  // that is partly covered must still be 7 (only valid sub-samples averaged).
  const FloatImage source = MakeImage(64, 32, 7.0f);
  // CoveredShare knows nothing of this matrix: a rotation may change which source pixel is read,
  // but not which destination pixels have a direction.
  const Matrix3 turn = AxisAngleRotation(Vector3(1, 2, 3), 0.9f);
  struct Target {
    F format;
    int width, height;
  };
  const Target targets[] = {
      {F::MirroredBall, 33, 33}, {F::LightProbe, 40, 40}, {F::VerticalCross, 30, 40}};
  for (const Target& t : targets) {
    for (const Kind& kind : Kinds()) {
      for (int n : {1, 2, 3}) {
        // One-sample resamplers ignore n, so for n > 1 CoveredShare would count sub-samples they
        // do not take.
        if (!kind.supersampled && n > 1) continue;
        FloatImage destination = MakeImage(t.width, t.height, kSentinel);
        kind.run(source, destination, F::LatitudeLongitude, t.format, n, turn);
        for (int y = 0; y < t.height; ++y) {
          for (int x = 0; x < t.width; ++x) {
            const FloatPixel got = destination.rows[y][x];
            const double share = CoveredShare(t.format, x, y, t.width, t.height, n);
            // The edge case cannot be decided here, but the pixel must still be fully black or
            // fully 7, with nothing in between.
            if (share < 0) {
              EXPECT_TRUE(got.r == 0.0f || std::fabs(got.r - 7.0f) < 1e-5);
              continue;
            }
            // With n = 2 and a single valid sub-sample the share is 0.25 and the pixel must read 7
            // / 1 = 7, not 7 / 4 = 1.75.
            const float want = share == 0.0 ? 0.0f : 7.0f;
            ASSERT_NEAR(got.r, want, 1e-5) << Name(t.format) << " " << kind.name << " n=" << n
                                           << " at " << x << "," << y << " share " << share;
            ASSERT_EQ(got.r, got.b);
          }
        }
      }
    }
  }
}

// Sources in which the pixels that no sample may ever reach hold a sentinel.
// Nearest only reads the pixel under a sample; bilinear also the neighbours up
// to one pixel away, which on the cross may lie in an empty cell.
FloatImage SentinelSource(F format, int width, int height, bool bilinear) {
  FloatImage image;
  image.SetSize(width, height);
  Fill(image, [&](int x, int y) {
    bool reachable;
    if (format == F::VerticalCross) {
      // Assumes square cells, so height must be width / 3 * 4; the 48 × 64 source has cells of 16.
      const int cell = width / 3;
      const int reach = bilinear ? 1 : 0;
      auto inFace = [&](int cx, int cy) {
        const int column = cx / cell, row = cy / cell;
        // The range checks are needed because integer division rounds toward zero: cx = -1 gives
        // column 0, and with row 1 it would otherwise count as part of a face.
        return cx >= 0 && cy >= 0 && cx < width && cy < height && (column == 1 || row == 1);
      };
      reachable = false;
      // A pixel counts as reachable if any pixel within reach belongs to a face. With cells of 16,
      // pixel (15, 5) is in an empty cell but touches (16, 5) in the top face, so bilinear may
      // read it and nearest may not.
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) reachable = reachable || inFace(x + dx, y + dy);
    } else {
      // The whole area the disc formats map to lies within radius 0.5.
      const double margin = bilinear ? 1.5 : 0.75;
      reachable = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0) <
                  width / 2.0 + margin;
    }
    // Reachable pixels hold 1.00 to 1.49. The sentinel is so large that even a weight of one in a
    // million adds about 1 to the result.
    const float value = reachable ? 1.0f + 0.01f * float((x * 7 + y * 3) % 50) : 1e6f;
    return FloatPixel(value, value, value);
  });
  return image;
}

TEST(PanoramaRemapTest, UnmappedSourcePixelsAreNeverRead) {
  Random random(11);
  std::vector<Matrix3> rotations = {kIdentity};
  for (int i = 0; i < 6; ++i) rotations.push_back(random.Rotation());
  const struct {
    F format;
    int width, height;
  } sources[] = {{F::MirroredBall, 48, 48},
                 {F::MirroredBallCloseup, 48, 48},
                 {F::LightProbe, 48, 48},
                 {F::VerticalCross, 48, 64}};
  for (const auto& s : sources) {
    for (const Kind& kind : Kinds()) {
      const FloatImage source = SentinelSource(s.format, s.width, s.height, kind.bilinear);
      for (const Matrix3& m : rotations) {
        FloatImage destination = MakeImage(96, 48, kSentinel);
        kind.run(source, destination, s.format, F::LatitudeLongitude, 2, m);
        // The bound of 1.5 admits black and every reachable value. Taking the absolute value makes
        // a destination pixel still at kSentinel fail as well.
        for (int y = 0; y < destination.height; ++y)
          for (int x = 0; x < destination.width; ++x)
            ASSERT_LE(std::fabs(destination.rows[y][x].g), 1.5f)
                << Name(s.format) << " " << kind.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(PanoramaRemapTest, CloseupSourceLeavesTheBackHalfBlack) {
  const FloatImage source = MakeImage(32, 32, 3.0f);
  FloatImage destination = MakeImage(64, 32, kSentinel);
  RemapSupersampledBilinear(source, destination, F::MirroredBallCloseup, F::LatitudeLongitude, 2);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Columns 16 to 47 face forward (|longitude| < 90 degrees).
      const bool forward = x >= 16 && x < 48;
      ASSERT_FLOAT_EQ(destination.rows[y][x].r, forward ? 3.0f : 0.0f) << x << "," << y;
    }
  }
}

TEST(PanoramaRemapTest, BilinearRepeatsEdgePixelsAndNeverWraps) {
  // Red is the source column and green the source row, so bilinear reads give the
  // clamped position back: nothing is extrapolated left of the first pixel centre
  // and nothing past the last column is read.
  const int sw = 8, sh = 4;
  FloatImage source;
  source.SetSize(sw, sh);
  Fill(source, [](int x, int y) { return FloatPixel(float(x), float(y), 0.0f); });
  const int w = 64, h = 40;
  for (const Kind& kind : Kinds()) {
    if (!kind.bilinear) continue;
    FloatImage destination = MakeImage(w, h, kSentinel);
    kind.run(source, destination, F::LatitudeLongitude, F::LatitudeLongitude, 1, kIdentity);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Maps the destination centre to source pixel coordinates, where whole numbers are pixel
        // centres. x = 0 gives -0.4375, clamped to 0, and x = 63 gives 7.4375, clamped to 7.
        // Wrapping would blend column 7 into x = 0 and read about 3.06.
        const double fx = (x + 0.5) / w * sw - 0.5, fy = (y + 0.5) / h * sh - 0.5;
        ASSERT_NEAR(destination.rows[y][x].r, std::clamp(fx, 0.0, sw - 1.0), 1e-4)
            << kind.name << " " << x << "," << y;
        ASSERT_NEAR(destination.rows[y][x].g, std::clamp(fy, 0.0, sh - 1.0), 1e-4)
            << kind.name << " " << x << "," << y;
      }
    }
  }
}

TEST(PanoramaRemapTest, SupersamplingAveragesQuarterPixelOffsets) {
  // At half the size, a 2 × 2 grid of sub-samples hits the centres of the four
  // source pixels under each destination pixel.
  FloatImage source;
  source.SetSize(8, 4);
  // Red numbers the pixels from 0 to 31, so a wrong pixel shows. Green is quadratic, so that
  // averaging differs from sampling the middle: columns 2 and 3 average to 6.5, while 2.5² is
  // 6.25.
  Fill(source, [](int x, int y) { return FloatPixel(float(x + 8 * y), float(x * x), 1.0f); });
  for (const Kind& kind : Kinds()) {
    if (kind.bilinear || !kind.supersampled) continue;
    FloatImage destination = MakeImage(4, 2, kSentinel);
    kind.run(source, destination, F::LatitudeLongitude, F::LatitudeLongitude, 2, kIdentity);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        float r = 0, g = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            r += source.rows[2 * y + dy][2 * x + dx].r;
            g += source.rows[2 * y + dy][2 * x + dx].g;
          }
        }
        // Exact comparison works because the sums are small whole numbers and dividing by 4 is
        // exact in float. Pixel (0, 0) covers 0, 1, 8 and 9, so its red is 18 / 4 = 4.5.
        EXPECT_EQ(destination.rows[y][x].r, r / 4) << kind.name << " " << x << "," << y;
        EXPECT_EQ(destination.rows[y][x].g, g / 4) << kind.name << " " << x << "," << y;
      }
    }
  }
}

TEST(PanoramaRemapTest, KindsAgreeWhereTheyShould) {
  Random random(3);
  FloatImage source;
  source.SetSize(37, 23);
  Fill(source, [&](int, int) {
    return FloatPixel(float(random.Uniform()) + 0.5f, float(random.Uniform()), 2.0f);
  });
  const F pairs[][2] = {{F::LatitudeLongitude, F::LightProbe},
                        {F::VerticalCross, F::MirroredBall},
                        {F::MirroredBallCloseup, F::VerticalCross},
                        {F::LightProbe, F::LatitudeLongitude},
                        {F::LatitudeLongitude, F::Perspective}};
  for (const auto& p : pairs) {
    for (bool bilinear : {false, true}) {
      auto one = bilinear ? RemapBilinear : RemapNearest;
      auto many = bilinear ? RemapSupersampledBilinear : RemapSupersampledNearest;
      auto rotated = bilinear ? RemapSupersampledBilinearRotated : RemapSupersampledNearestRotated;
      for (int n : {1, 2, 3}) {
        // b and c start as copies of a and must have pixels of their own, or the comparisons below
        // would compare an image with itself.
        FloatImage a = MakeImage(29, 31, kSentinel), b = a, c = a;
        many(source, a, p[0], p[1], n);
        // Multiplying by the identity reproduces each component exactly, so the rotated path has
        // no rounding excuse for a differing bit.
        rotated(source, b, p[0], p[1], n, kIdentity);
        EXPECT_TRUE(SameBits(a, b)) << "identity rotation, " << Name(p[0]) << " to " << Name(p[1])
                                    << " n=" << n << (bilinear ? " bilinear" : " nearest");
        // Only n = 1 places its single sub-sample at the pixel centre, where the one-sample
        // functions read.
        if (n != 1) continue;
        one(source, c, p[0], p[1]);
        EXPECT_TRUE(SameBits(a, c)) << "n = 1 against one sample, " << Name(p[0]) << " to "
                                    << Name(p[1]) << (bilinear ? " bilinear" : " nearest");
      }
    }
  }
}

TEST(PanoramaRemapTest, RotationTurnsTheReadDirection) {
  // 90 degrees about y carries forward to -x: the destination's centre shows the
  // source a quarter turn to the left, so the content moves a quarter width right.
  const int w = 32, h = 16;
  FloatImage source;
  source.SetSize(w, h);
  Fill(source, [](int x, int y) { return FloatPixel(float(x), float(y), 0.0f); });
  const Matrix3 m = AxisAngleRotation(Vector3(0, 1, 0), 1.5707964f);
  FloatImage destination = MakeImage(w, h, kSentinel);
  RemapSupersampledNearestRotated(source, destination, F::LatitudeLongitude, F::LatitudeLongitude,
                                  1, m);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Adding w keeps the left operand of % from going negative. Column 16, the centre, reads
      // source column 8, and column 0 reads column 24 across the seam. Rows stay put because the
      // turn is about the vertical axis.
      EXPECT_EQ(destination.rows[y][x].r, float((x - w / 4 + w) % w)) << x << "," << y;
      EXPECT_EQ(destination.rows[y][x].g, float(y)) << x << "," << y;
    }
  }
}

TEST(PanoramaRemapTest, OvershootingRotationIsClampedNotNaN) {
  // A matrix that pushes components past ±1, as rounding in a real rotation does
  // by a hair near the poles. Without the clamp the arccosine gives NaN rows.
  const int w = 16, h = 16;
  FloatImage source;
  source.SetSize(w, h);
  Fill(source, [](int x, int y) { return FloatPixel(float(x), float(y), 1.0f); });
  const Matrix3 overshoot(1.1f, 0, 0, 0, 1.1f, 0, 0, 0, 1.1f);
  for (const Kind& kind : Kinds()) {
    if (!kind.rotated) continue;
    FloatImage destination = MakeImage(w, h, kSentinel);
    kind.run(source, destination, F::LatitudeLongitude, F::LatitudeLongitude, 1, overshoot);
    for (int y = 0; y < h; ++y) {
      // The vertical component after scaling. Row 0 gives 1.095 and row 1 gives 1.053, both past
      // 1, while row 2 gives 0.970; so the two outermost rows at each end must land on a pole, and
      // the others are just checked for being finite.
      const double up = std::cos((y + 0.5) / h * 3.141592653589793) * 1.1;
      for (int x = 0; x < w; ++x) {
        const FloatPixel p = destination.rows[y][x];
        ASSERT_TRUE(std::isfinite(p.r) && std::isfinite(p.g)) << kind.name << " " << x << "," << y;
        if (up > 1.0) {
          EXPECT_EQ(p.g, 0.0f) << kind.name << " row " << y;
        } else if (up < -1.0) {
          // At the lower pole v is 1, which points to row 16, one past the end, and must be held
          // at row 15. The small tolerance allows for rounding in the bilinear weights.
          EXPECT_NEAR(p.g, float(h - 1), 1e-5) << kind.name << " row " << y;
        }
      }
    }
  }
  // A matrix that is not finite reads some pixel of the source, never a NaN index.
  const Matrix3 broken(NAN, 0, 0, 0, NAN, 0, 0, 0, NAN);
  for (F format : kAllFormats) {
    FloatImage destination = MakeImage(8, 8, kSentinel);
    RemapSupersampledBilinearRotated(source, destination, format, F::LatitudeLongitude, 2, broken);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_TRUE(std::isfinite(destination.rows[y][x].r));
  }
}

TEST(PanoramaRemapTest, RandomRotationsStayInsideTheSource) {
  // Every source and destination format, odd sizes that fit no aspect ratio, and
  // random rotations; rows are separate blocks so that the sanitizer sees any
  // read outside a row. Values are 1 to 2, so every result is 0 or in [1, 2].
  Random random(5);
  RowGuardedImage guarded(21, 17);
  FloatImage& source = guarded.image();
  // Filling comes after the rows have been swapped, so the values land in the separate blocks that
  // the resamplers read.
  Fill(source, [&](int, int) {
    const float v = 1.0f + float(random.Uniform());
    return FloatPixel(v, v, v);
  });
  // Besides the identity, a quarter turn about x swings the poles to the horizon and a half turn
  // about z flips the picture upside down, which random rotations would hardly hit exactly.
  std::vector<Matrix3> rotations = {kIdentity, AxisAngleRotation(Vector3(1, 0, 0), 1.5707964f),
                                    AxisAngleRotation(Vector3(0, 0, 1), 3.1415927f)};
  for (int i = 0; i < 12; ++i) rotations.push_back(random.Rotation());
  for (F sf : kAllFormats) {
    for (F df : kAllFormats) {
      for (const Matrix3& m : rotations) {
        for (bool bilinear : {false, true}) {
          FloatImage destination = MakeImage(13, 11, kSentinel);
          (bilinear ? RemapSupersampledBilinearRotated : RemapSupersampledNearestRotated)(
              source, destination, sf, df, 2, m);
          for (int y = 0; y < destination.height; ++y) {
            for (int x = 0; x < destination.width; ++x) {
              const float v = destination.rows[y][x].r;
              // This also checks the averaging: counting an invalid sub-sample as zero would give
              // values between 0 and 1, such as 0.25 to 0.5 for one valid sub-sample out of four.
              // The 1e-5 covers rounding in weights and averages.
              ASSERT_TRUE(v == 0.0f || (v >= 1.0f - 1e-5f && v <= 2.0f + 1e-5f))
                  << Name(sf) << " to " << Name(df) << " at " << x << "," << y << ": " << v;
            }
          }
        }
      }
    }
  }
}

TEST(PanoramaRemapTest, ZeroSubSamplesAndEmptyDestinations) {
  const FloatImage source = MakeImage(16, 8, 5.0f);
  for (const Kind& kind : Kinds()) {
    if (!kind.supersampled) continue;
    // With no sub-samples there is nothing to average; the result must be black and not the
    // outcome of dividing by zero.
    for (int n : {0, -3}) {
      FloatImage destination = MakeImage(6, 4, kSentinel);
      kind.run(source, destination, F::LatitudeLongitude, F::LatitudeLongitude, n, kIdentity);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(destination.rows[y][x].g, 0.0f) << kind.name;
    }
  }
  for (const Kind& kind : Kinds()) {
    // A default-constructed destination has no pixels, and the call must leave it that way.
    FloatImage empty;
    kind.run(source, empty, F::LatitudeLongitude, F::LightProbe, 2, kIdentity);
    EXPECT_TRUE(empty.IsEmpty());
  }
}

TEST(PanoramaRemapTest, EmptySourceGivesBlack) {
  // With no pixels, clamping an index to the last column would give -1, so an empty source must be
  // handled before any lookup.
  const FloatImage empty;
  for (const Kind& kind : Kinds()) {
    FloatImage destination = MakeImage(6, 4, kSentinel);
    kind.run(empty, destination, F::LatitudeLongitude, F::LightProbe, 2, kIdentity);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(destination.rows[y][x].r, 0.0f) << kind.name;
  }
}

TEST(PanoramaRemapTest, ThreadsChangeNoBit) {
  Random random(9);
  FloatImage source;
  source.SetSize(200, 100);
  Fill(source, [&](int, int) {
    return FloatPixel(float(random.Uniform()), float(random.Uniform()), float(random.Uniform()));
  });
  const Matrix3 m = random.Rotation();
  for (const Kind& kind : Kinds()) {
    FloatImage one = MakeImage(320, 320, kSentinel);
    {
      // The inner block ends this limit before the loop sets its own, so the limits do not
      // overlap.
      const ScopedParallelThreadLimit limit(1);
      kind.run(source, one, F::LatitudeLongitude, F::LightProbe, 3, m);
    }
    // 7 does not divide the 320 rows evenly, so the shares of work cannot all be equal. The noise
    // source makes a pixel computed from the wrong place show up in the bit comparison.
    for (int threads : {2, 7, 0}) {
      const ScopedParallelThreadLimit limit(threads);
      FloatImage many = MakeImage(320, 320, kSentinel);
      kind.run(source, many, F::LatitudeLongitude, F::LightProbe, 3, m);
      EXPECT_TRUE(SameBits(one, many)) << kind.name << ", threads " << threads;
    }
  }
}

}  // namespace
