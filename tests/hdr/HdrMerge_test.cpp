/*
 * Checks the merging of bracketed photographs into one float image, and the measuring of the
 * exposure step between two photographs, on images computed from formulas so that expected values
 * can be worked out by hand. MakePhoto turns a per-pixel function into a ByteImage, which the
 * tests pass with curve tables to AssembleHDR, wrapped in exposures with scales, or to
 * MeasureExposureRatio. An exposure holds a raw pointer to its photo, so the owning unique_ptr
 * must outlive the call. Small images pin the arithmetic and the refusals, while Bracket supplies
 * a noisy sequence for the accuracy and threading tests.
 */
#include "hdr/HdrMerge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "image/GammaTable.h"
#include "image/ParallelRows.h"

namespace {

// Red comes first here, while a ByteImage row holds blue first; MakePhoto does the swap.
struct Rgb {
  unsigned char r, g, b;
};

// A photograph whose pixel (x, y), y counted from the top, is pixel(x, y).
std::unique_ptr<ByteImage> MakePhoto(int width, int height,
                                     const std::function<Rgb(int, int)>& pixel) {
  auto image = std::make_unique<ByteImage>();
  image->Allocate(width, height);
  // Pixels are requested top to bottom and left to right, once each. Bracket draws its noise
  // inside that request, so another loop order would give different photographs for the same seed.
  for (int y = 0; y < height; ++y) {
    unsigned char* row = image->rows[height - 1 - y];  // stored bottom row first
    for (int x = 0; x < width; ++x) {
      const Rgb p = pixel(x, y);
      row[3 * x] = p.b;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.r;
    }
  }
  return image;
}

std::unique_ptr<ByteImage> Grey(unsigned char value, int width = 2, int height = 2) {
  return MakePhoto(width, height, [value](int, int) { return Rgb{value, value, value}; });
}

// Byte b reads as b / 250 in every channel: byte 25 is 0.1, 230 is 0.92.
struct LinearCurves {
  float table[256];
  LinearCurves() {
    // Dividing by 250 puts the saturation limit 0.92 exactly on byte 230, so a test can hit the
    // limit itself.
    for (int b = 0; b < 256; ++b) table[b] = b / 250.0f;
  }
};

TEST(HdrMergeTest, LimitsAndWeightTable) {
  // The expected lo fits ln(first / second) / 255: equal arguments give ln 1 = 0, and (16, 1)
  // gives 2.7726 / 255 = 0.01087. p10 and p90 are 10 % and 90 % of w.
  const ExposureLimits brightest = ComputeExposureLimits(16, 16);
  EXPECT_EQ(brightest.lo, 0.0f);
  EXPECT_FLOAT_EQ(brightest.w, 0.92f);
  EXPECT_FLOAT_EQ(brightest.p10, 0.092f);
  EXPECT_FLOAT_EQ(brightest.p90, 0.828f);
  EXPECT_NEAR(ComputeExposureLimits(16, 1).lo, 0.01087, 1e-5);  // ln 16 / 255

  // The weights follow v / p90 between p10 and p90: 0.46 / 0.828 = 0.5556. Below p10 that ramp is
  // also multiplied by (v / p10)², so 0.046 gives 0.0556 · 0.25 = 0.01389. Above p90 the weight is
  // ((w − v) / (w − p90))², so 0.874 gives 0.5² = 0.25. At w and beyond, and below 0, it is 0.
  struct Case {
    float v, weight;
  } cases[] = {{0, 0},          {0.046f, 0.01389f}, {0.092f, 0.11111f}, {0.2f, 0.24155f},
               {0.46f, 0.55556f}, {0.8f, 0.96618f},  {0.828f, 1},         {0.874f, 0.25f},
               {0.9f, 0.04726f},  {0.92f, 0},        {0.95f, 0},          {-0.1f, 0}};
  for (const Case& c : cases) EXPECT_NEAR(MergeWeight(c.v, brightest), c.weight, 1e-5) << c.v;

  // A darker exposure's weight starts at its own lo.
  const ExposureLimits darker = ComputeExposureLimits(16, 1);
  EXPECT_EQ(MergeWeight(darker.lo, darker), 0.0f);
  EXPECT_GT(MergeWeight(darker.lo + 0.001f, darker), 0.0f);
}

// One row of the worked table. bytes and scales run in parallel and must have the same length,
// because the loop indexes both by the size of bytes.
struct MergeCase {
  const char* name;
  std::vector<unsigned char> bytes;  // one grey value per exposure
  std::vector<float> scales;
  float expected;
};

TEST(HdrMergeTest, WorkedValues) {
  // Each usable value is the byte's curve value over its scale: 100 / 250 / 2 = 0.2, and 25, 50
  // and 100 at scales 1, 2 and 4 all give 0.1. A saturated result stays at 0.92 whatever the
  // scale; dividing 230's value by 4 would give 0.23 instead.
  const MergeCase cases[] = {
      {"one exposure divides by its scale", {100}, {2}, 0.2f},
      {"one exposure, saturated: 0.92 undivided", {240}, {2}, 0.92f},
      {"one exposure at 0.92 exactly", {230}, {4}, 0.92f},
      {"one exposure, black", {0}, {3}, 0.0f},
      {"agreeing exposures", {25, 50, 100}, {1, 2, 4}, 0.1f},
      {"saturated everywhere", {235, 240, 250}, {1, 2, 4}, 0.92f},
      {"dark everywhere", {1, 0}, {1, 16}, 0.0f},  // 0.004 is below the darker one's lo
      {"dark and saturated", {1, 240}, {1, 16}, 0.92f},
      // The fallback reads the last exposure of the sequence, not the brightest.
      {"fallback reads the last", {240, 1}, {4, 1}, 0.0f},
  };
  const LinearCurves curve;
  for (const MergeCase& c : cases) {
    std::vector<std::unique_ptr<ByteImage>> photos;
    std::vector<MergeExposure> exposures;
    for (size_t k = 0; k < c.bytes.size(); ++k) {
      // When the vector grows it moves the unique_ptrs but not the images, so the raw pointers
      // already stored in exposures stay valid.
      photos.push_back(Grey(c.bytes[k]));
      exposures.push_back({photos.back().get(), c.scales[k], c.scales[k], c.scales[k]});
    }
    FloatImage out;
    ASSERT_EQ(AssembleHDR(exposures.data(), int(exposures.size()), curve.table, curve.table,
                          curve.table, out),
              HdrMergeResult::Success)
        << c.name;
    // A wrong size must end the test here, since the loop below reads four pixels.
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 2);
    for (int i = 0; i < 4; ++i) {
      const FloatPixel& p = out.Pixels()[i];
      EXPECT_NEAR(p.r, c.expected, 1e-6) << c.name;
      EXPECT_NEAR(p.g, c.expected, 1e-6) << c.name;
      EXPECT_NEAR(p.b, c.expected, 1e-6) << c.name;
    }
  }
}

TEST(HdrMergeTest, ChannelsOrientationAndPerChannelScales) {
  // Top row and bottom row differ; each channel has its own byte and scale.
  auto photo = MakePhoto(3, 2, [](int x, int y) {
    return y == 0 ? Rgb{100, 50, 25} : Rgb{(unsigned char)(10 * (x + 1)), 0, 0};
  });
  // Scales in the order red, green, blue. The top row gives 0.4 / 1, 0.2 / 2 and 0.2 / 4, so a
  // swapped channel or scale changes a result.
  const MergeExposure e{photo.get(), 1, 2, 4};
  const LinearCurves curve;
  // Blue gets a table of its own with doubled values: byte 25 reads 0.2 instead of 0.1, which
  // shows that the last table is the one applied to blue.
  float blueCurve[256];
  for (int b = 0; b < 256; ++b) blueCurve[b] = curve.table[b] * 2;
  FloatImage out;
  ASSERT_EQ(AssembleHDR(&e, 1, curve.table, curve.table, blueCurve, out), HdrMergeResult::Success);
  for (int x = 0; x < 3; ++x) {
    // The result is stored top row first, the reverse of the ByteImage it came from.
    EXPECT_NEAR(out.rows[0][x].r, 0.4f, 1e-6);
    EXPECT_NEAR(out.rows[0][x].g, 0.1f, 1e-6);
    EXPECT_NEAR(out.rows[0][x].b, 0.05f, 1e-6);  // 0.2 through its own curve, scale 4
    EXPECT_NEAR(out.rows[1][x].r, 0.04f * (x + 1), 1e-6);
  }
}

TEST(HdrMergeTest, RefusalsLeaveTheOutputAlone) {
  auto a = Grey(100, 4, 3), b = Grey(120, 4, 3), narrow = Grey(120, 3, 3), short_ = Grey(120, 4, 2);
  // A scale has to be finite and above 0 in each channel, so the bad values are spread over red,
  // green and blue and over the first and second exposure.
  struct Case {
    const char* name;
    std::vector<MergeExposure> exposures;
    HdrMergeResult expected;
  } cases[] = {
      {"width differs", {{a.get(), 1, 1, 1}, {narrow.get(), 2, 2, 2}}, HdrMergeResult::SizeMismatch},
      {"height differs", {{a.get(), 1, 1, 1}, {short_.get(), 2, 2, 2}}, HdrMergeResult::SizeMismatch},
      {"scale 0 from a failed measurement", {{a.get(), 1, 1, 1}, {b.get(), 0, 0, 0}},
       HdrMergeResult::BadScale},
      {"negative green scale", {{a.get(), 1, -2, 1}}, HdrMergeResult::BadScale},
      {"scale not a number", {{a.get(), 1, 1, 1}, {b.get(), NAN, 2, 2}}, HdrMergeResult::BadScale},
      {"infinite blue scale", {{a.get(), 1, 1, INFINITY}}, HdrMergeResult::BadScale},
      {"no image", {{nullptr, 1, 1, 1}}, HdrMergeResult::NoImages},
      {"no exposures", {}, HdrMergeResult::NoImages},
  };
  const LinearCurves curve;
  for (const Case& c : cases) {
    FloatImage out;
    // A 1 × 1 image with known values stands in the output before the call. A refusal that resized
    // or cleared it before checking its input would show up below.
    out.SetSize(1, 1);
    out.rows[0][0] = FloatPixel(7, 8, 9);
    EXPECT_EQ(AssembleHDR(c.exposures.data(), int(c.exposures.size()), curve.table, curve.table,
                          curve.table, out),
              c.expected)
        << c.name;
    ASSERT_EQ(out.width, 1) << c.name;
    EXPECT_EQ(out.rows[0][0].r, 7) << c.name;
    EXPECT_EQ(out.rows[0][0].b, 9) << c.name;
  }
}

// Scene radiance over ten stops, photographed by a gamma-2.2 camera at seven
// exposures one stop apart, with byte noise of σ = 1.
struct Bracket {
  static constexpr int kWidth = 1024, kHeight = 24, kExposures = 7;
  std::vector<float> radiance;  // per pixel, top row first; the darkest exposure's linear value
  std::vector<std::unique_ptr<ByteImage>> photos;
  std::vector<MergeExposure> exposures;

  explicit Bracket(unsigned seed) {
    std::mt19937 rng(seed);
    auto gaussian = [&rng] {
      // Box–Muller on the fully specified engine, so the noise is the same everywhere.
      const double u1 = (rng() + 1.0) / 4294967297.0, u2 = rng() / 4294967296.0;
      // u1 lies strictly between 0 and 1 because of the added 1 in both parts of its fraction, so
      // the logarithm is finite and the root is real.
      return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    };
    // Radiance falls from 0.8 at the left edge to 0.8 / 1024 = 0.00078 at the right. The longest
    // exposure, 64 times the first, lifts that to 0.05, about byte 65, so the darkest column is
    // still well above the noise there.
    radiance.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        radiance[size_t(y) * kWidth + x] = float(0.8 * std::exp2(-10.0 * x / (kWidth - 1)));
    for (int k = 0; k < kExposures; ++k) {
      const double exposure = std::exp2(k);
      photos.push_back(MakePhoto(kWidth, kHeight, [&](int x, int y) {
        // Light beyond full scale clips to 1, as on a sensor, so the long exposures are saturated
        // on the left side.
        const double v = std::min(1.0, radiance[size_t(y) * kWidth + x] * exposure);
        unsigned char c[3];
        for (unsigned char& byte : c) {
          // The noise is added after the gamma encoding, so its σ counts in bytes, and each
          // channel draws its own. Clamping comes before the cast, which could not hold a value
          // outside 0 … 255.
          const double noisy = 255 * std::pow(v, 1 / 2.2) + gaussian();
          byte = (unsigned char)std::lround(std::clamp(noisy, 0.0, 255.0));
        }
        return Rgb{c[0], c[1], c[2]};
      }));
      const float s = float(exposure);
      exposures.push_back({photos.back().get(), s, s, s});
    }
  }
};

TEST(HdrMergeTest, SyntheticBracketRecoversTheRadiance) {
  const Bracket bracket(20240601);
  float gamma[256];
  BuildGammaTable(2.2f, gamma);
  FloatImage out;
  ASSERT_EQ(AssembleHDR(bracket.exposures.data(), Bracket::kExposures, gamma, gamma, gamma, out),
            HdrMergeResult::Success);
  // Errors are in stops, so bright and dark pixels count alike: 0.02 is about 1.4 % and 0.07 about
  // 5 %. The check that v is above 0 keeps the logarithm defined.
  std::vector<double> errors;
  for (int i = 0; i < Bracket::kWidth * Bracket::kHeight; ++i) {
    const FloatPixel& p = out.Pixels()[i];
    for (float v : {p.r, p.g, p.b}) {
      ASSERT_GT(v, 0) << i;
      errors.push_back(std::fabs(std::log2(v / bracket.radiance[size_t(i)])));
    }
  }
  std::sort(errors.begin(), errors.end());
  const double median = errors[errors.size() / 2];
  // There are 1024 · 24 · 3 = 73728 errors, so this is the sorted entry 70041.
  const double p95 = errors[errors.size() * 95 / 100];
  EXPECT_LT(median, 0.02);
  EXPECT_LT(p95, 0.07);
  RecordProperty("median_log2_error", std::to_string(median));
  RecordProperty("p95_log2_error", std::to_string(p95));
}

TEST(HdrMergeTest, ThreadsGiveTheSameBits) {
  const Bracket bracket(99);
  float gamma[256];
  BuildGammaTable(2.2f, gamma);
  FloatImage single, split;
  {
    // The limit lives only in this block, so it has ended before the loop sets others.
    const ScopedParallelThreadLimit limit(1);
    ASSERT_EQ(AssembleHDR(bracket.exposures.data(), Bracket::kExposures, gamma, gamma, gamma, single),
              HdrMergeResult::Success);
  }
  // 24 rows do not divide evenly among 7 threads, which covers shares of unequal size. split is
  // reused, so later rounds also write into an output that already has its size.
  for (int threads : {2, 7, 0}) {
    const ScopedParallelThreadLimit limit(threads);
    ASSERT_EQ(AssembleHDR(bracket.exposures.data(), Bracket::kExposures, gamma, gamma, gamma, split),
              HdrMergeResult::Success);
    ASSERT_EQ(split.PixelCount(), single.PixelCount());
    // Compares raw bytes, 12 for the three floats of a pixel, so even a difference in the last bit
    // fails.
    EXPECT_EQ(std::memcmp(split.Pixels(), single.Pixels(), size_t(single.PixelCount()) * 12), 0)
        << threads;
  }
}

TEST(ExposureRatioTest, MeasuresTheStepOverTheUsableRange) {
  const LinearCurves curve;
  // Bytes 0 … 119 across the image; the brighter photo holds twice each byte.
  auto previous = MakePhoto(120, 2, [](int x, int) {
    const auto b = (unsigned char)x;
    return Rgb{b, b, b};
  });
  auto current = MakePhoto(120, 2, [](int x, int) {
    const auto b = (unsigned char)(2 * x);
    return Rgb{b, b, b};
  });
  float overlap = -1;
  // [0.05, 0.8] on b / 250: previous bytes 13 … 200, current bytes 13 … 200, so x in 13 … 100.
  EXPECT_FLOAT_EQ(MeasureExposureRatio(0.05f, 0.8f, *previous, *current, curve.table, curve.table,
                                       curve.table, GreenChannel, &overlap),
                  2.0f);
  EXPECT_FLOAT_EQ(overlap, 88.0f / 120.0f);

  // A photo against itself has ratio 1. Only the lower limit cuts here, as the largest byte, 119,
  // reads 0.476.
  EXPECT_FLOAT_EQ(MeasureExposureRatio(0.05f, 0.8f, *previous, *previous, curve.table, curve.table,
                                       curve.table, AllChannels, &overlap),
                  1.0f);
  EXPECT_FLOAT_EQ(overlap, (119 - 13 + 1) / 120.0f);

  // A range whose ends are swapped holds no value, so both the ratio and the overlap come back as
  // 0.
  EXPECT_EQ(MeasureExposureRatio(0.8f, 0.05f, *previous, *current, curve.table, curve.table,
                                 curve.table, AllChannels, &overlap),
            0.0f);
  EXPECT_EQ(overlap, 0.0f);

  auto smaller = MakePhoto(119, 2, [](int, int) { return Rgb{50, 50, 50}; });
  // Reset to −1 because the previous call left 0, which would hide a missing write. The range 0 …
  // 1 admits every pixel of both photos, so the 0 can only come from the differing widths.
  overlap = -1;
  EXPECT_EQ(MeasureExposureRatio(0.0f, 1.0f, *previous, *smaller, curve.table, curve.table,
                                 curve.table, AllChannels, &overlap),
            0.0f);
  EXPECT_EQ(overlap, 0.0f);
  EXPECT_EQ(MeasureExposureRatio(0.0f, 1.0f, *smaller, *previous, curve.table, curve.table,
                                 curve.table, AllChannels, &overlap),
            0.0f);
}

TEST(ExposureRatioTest, ChannelChoiceAndLuminance) {
  const LinearCurves curve;
  // Red doubles, green triples, blue stays.
  auto previous = MakePhoto(4, 1, [](int, int) { return Rgb{40, 30, 80}; });
  auto current = MakePhoto(4, 1, [](int, int) { return Rgb{80, 90, 80}; });
  // The photos are uniform, so each ratio is that of two bytes: 80 / 40, 90 / 30 and 80 / 80.
  struct Case {
    SequenceChannel channel;
    float ratio;
  } cases[] = {{RedChannel, 2.0f}, {GreenChannel, 3.0f}, {BlueChannel, 1.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MeasureExposureRatio(0.01f, 0.9f, *previous, *current, curve.table, curve.table,
                                         curve.table, c.channel),
                    c.ratio)
        << c.channel;

  // AllChannels compares luminances: 0.15476 before and 0.34348 after, a ratio of about 2.219 that
  // matches none of the single channels.
  const float lumPrevious = 0.299f * curve.table[40] + 0.587f * curve.table[30] +
                            0.114f * curve.table[80];
  const float lumCurrent = 0.299f * curve.table[80] + 0.587f * curve.table[90] +
                           0.114f * curve.table[80];
  float overlap;
  EXPECT_FLOAT_EQ(MeasureExposureRatio(0.01f, 0.9f, *previous, *current, curve.table, curve.table,
                                       curve.table, AllChannels, &overlap),
                  lumCurrent / lumPrevious);
  EXPECT_EQ(overlap, 1.0f);
  // Both luminances must lie in the range: a range that holds only the previous one.
  EXPECT_EQ(MeasureExposureRatio(lumPrevious, lumPrevious, *previous, *current, curve.table,
                                 curve.table, curve.table, AllChannels, &overlap),
            0.0f);
  EXPECT_EQ(overlap, 0.0f);
  // Both ends of the range belong to it, so a range of one value still accepts all pixels. That
  // needs lumPrevious to equal the measured luminance to the last bit, so the sum above must keep
  // its form.
  EXPECT_FLOAT_EQ(MeasureExposureRatio(lumPrevious, lumPrevious, *previous, *previous, curve.table,
                                       curve.table, curve.table, AllChannels, &overlap),
                  1.0f);
  EXPECT_EQ(overlap, 1.0f);
}

}  // namespace
