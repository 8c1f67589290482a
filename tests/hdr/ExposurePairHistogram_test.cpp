/*
 * Builds histogram tables from photographs whose bytes are known pixel by pixel, then checks
 * entries by number. In darker and brighter the first index is a byte and the second its partner
 * at the same pixel in the other photograph; count holds the number of pairs and sum the total of
 * their exposure ratios. The helper Build expects success, so tests of refused input call the
 * method directly on tables it has already filled. Tests that need two whole tables to agree
 * compare the objects with memcmp.
 */
#include "hdr/ExposurePairHistogram.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "image/ParallelRows.h"
#include "tests/hdr/SyntheticBracket.h"

namespace {

using synthetic::MakePhoto;
using synthetic::Rgb;

// Two photographs one stop apart whose pixel i has green byte darkerGreen[i]
// and brighterGreen[i] (red and blue 0).
struct GreenPairs {
  // These own the images that photos points to, so the pointers are good only as long as their
  // owners live.
  std::unique_ptr<ByteImage> darker, brighter;
  const ByteImage* photos[2];
  float scales[2] = {1, 2};
  GreenPairs(const std::vector<int>& darkerGreen, const std::vector<int>& brighterGreen) {
    // The width comes from darkerGreen alone, so brighterGreen must have at least as many entries.
    const int n = int(darkerGreen.size());
    darker = MakePhoto(n, 1, [&](int x, int) { return Rgb{0, (unsigned char)darkerGreen[x], 0}; });
    brighter =
        MakePhoto(n, 1, [&](int x, int) { return Rgb{0, (unsigned char)brighterGreen[x], 0}; });
    photos[0] = darker.get();
    photos[1] = brighter.get();
  }
};

std::unique_ptr<ExposurePairHistogram> Build(const ByteImage* const* photos, const float* scales,
                                             int n, int component) {
  auto h = std::make_unique<ExposurePairHistogram>();
  EXPECT_EQ(h->Build(photos, scales, n, component), PairHistogramResult::Success);
  return h;
}

TEST(ExposurePairHistogramTest, PairsAndRatiosBothWays) {
  // Brighter bytes 100, 100, 100, 30; darker partners 40, 40, 100, 20.
  GreenPairs p({40, 40, 100, 20}, {100, 100, 100, 30});
  auto h = Build(p.photos, p.scales, 2, 1);
  EXPECT_EQ(h->darker.count[100][40], 2.0f);
  EXPECT_EQ(h->darker.sum[100][40], 1.0f);  // two ratios of 1/2
  EXPECT_EQ(h->darker.count[100][100], 0.0f) << "a partner that is not darker is pruned";
  EXPECT_EQ(h->darker.count[30][20], 1.0f);
  EXPECT_EQ(h->brighter.count[40][100], 2.0f);
  EXPECT_EQ(h->brighter.sum[40][100], 4.0f);  // two ratios of 2
  EXPECT_EQ(h->brighter.count[20][30], 1.0f);
  EXPECT_EQ(h->brighter.count[100][100], 0.0f);
  // Nothing else was recorded, and the other components saw only zeros.
  double total = 0;
  for (int d = 0; d < kCurveLevels; ++d)
    for (int m = 0; m < kCurveLevels; ++m) total += h->darker.count[d][m] + h->brighter.count[d][m];
  // Three pixels are usable, two of 40/100 and one of 20/30, and each is recorded once in either
  // direction: 2 + 1 + 2 + 1 = 6.
  EXPECT_EQ(total, 6.0);
  auto red = Build(p.photos, p.scales, 2, 2);
  for (int d = 0; d < kCurveLevels; ++d)
    for (int m = 0; m < kCurveLevels; ++m) ASSERT_EQ(red->darker.count[d][m] + red->brighter.count[d][m], 0.0f);
}

TEST(ExposurePairHistogramTest, ClippedEndsRecordNoPairs) {
  // 254 and 255 have no darker pairs, 0 and 1 no brighter ones.
  GreenPairs p({0, 1, 200, 250}, {254, 255, 254, 255});
  auto h = Build(p.photos, p.scales, 2, 1);
  for (int m = 0; m < kCurveLevels; ++m) {
    EXPECT_EQ(h->darker.count[254][m] + h->darker.count[255][m], 0.0f) << m;
    EXPECT_EQ(h->brighter.count[0][m] + h->brighter.count[1][m], 0.0f) << m;
  }
  // A clipped byte records no darker pairs of its own but still counts as a partner: 200 keeps its
  // pair with 254.
  EXPECT_EQ(h->brighter.count[200][254], 1.0f);
  EXPECT_EQ(h->brighter.count[250][255], 1.0f);
}

// Darker partners 10 and 12 in equal numbers: mean 11, variance 1, weight 10;
// 10 and 14: variance 4, weight 0.625. The bytes come in neighbouring pairs
// (100 and 101) so that neither is an isolated weight.
TEST(ExposurePairHistogramTest, WeightsFromTheScatterOfDarkerPartners) {
  struct Case {
    int partner;
    float weight;
  } cases[] = {{12, 10.0f}, {14, 0.625f}};
  for (const Case& c : cases) {
    // Bytes 100 and 101 each meet partners 10 and c.partner once, while 200 and 202 meet only 50.
    // Both expected weights fit 10 / variance²: 10 / 1 = 10 and 10 / 16 = 0.625.
    GreenPairs p({10, c.partner, 10, c.partner, 50, 50}, {100, 100, 101, 101, 200, 202});
    auto h = Build(p.photos, p.scales, 2, 1);
    EXPECT_FLOAT_EQ(h->weights.sum[100], c.weight);
    EXPECT_FLOAT_EQ(h->weights.sum[101], c.weight);
    // One partner only: no scatter, weight 0.
    EXPECT_EQ(h->weights.sum[200], 0.0f);
    // The scatter shows up in sum only; weight is 1 at each level after Build, even where sum is
    // 0.
    for (int d = 0; d < kCurveLevels; ++d) EXPECT_EQ(h->weights.weight[d], 1.0f);
  }
}

TEST(ExposurePairHistogramTest, IsolatedWeightsAreCleared) {
  // 100 scatters but both neighbours have weight 0; 150 and 151 keep each other.
  GreenPairs p({10, 12, 60, 62, 61, 63}, {100, 100, 150, 150, 151, 151});
  auto h = Build(p.photos, p.scales, 2, 1);
  EXPECT_EQ(h->weights.sum[100], 0.0f);
  EXPECT_FLOAT_EQ(h->weights.sum[150], 10.0f);
  EXPECT_FLOAT_EQ(h->weights.sum[151], 10.0f);

  // At the table's ends a lone weight survives: entry 0 with partners 0 and 2.
  GreenPairs ends({0, 2}, {0, 0});
  auto e = Build(ends.photos, ends.scales, 2, 1);
  // Mean 1 and variance 1 give 10. Neither partner is darker than byte 0, so the scatter is taken
  // before such pairs are pruned.
  EXPECT_FLOAT_EQ(e->weights.sum[0], 10.0f);
}

TEST(ExposurePairHistogramTest, OnePhotographRecordsNothing) {
  GreenPairs p({10, 20}, {30, 40});
  auto h = std::make_unique<ExposurePairHistogram>();
  std::memset(&h->darker, 0x7f, sizeof h->darker);  // what a previous sequence left
  // A single photograph is valid input without pairs. The 0x7f bytes are large non-zero floats, so
  // the zeros below show that Build clears old tables even when it has nothing to add.
  ASSERT_EQ(h->Build(p.photos, p.scales, 1, 1), PairHistogramResult::Success);
  for (int d = 0; d < kCurveLevels; ++d) {
    EXPECT_EQ(h->weights.sum[d], 0.0f);
    for (int m = 0; m < kCurveLevels; ++m) ASSERT_EQ(h->darker.count[d][m], 0.0f);
  }
}

TEST(ExposurePairHistogramTest, RejectedSequencesLeaveTheTables) {
  GreenPairs p({10, 20}, {30, 40});
  auto wide = MakePhoto(3, 1, [](int, int) { return Rgb{1, 2, 3}; });
  ByteImage empty;
  const ByteImage* mismatched[2] = {p.darker.get(), wide.get()};
  const ByteImage* withEmpty[2] = {p.darker.get(), &empty};
  const ByteImage* withNull[2] = {p.darker.get(), nullptr};
  const float zeroScale[2] = {0, 2};
  const float nanScale[2] = {1, NAN};
  struct Case {
    const ByteImage* const* photos;
    const float* scales;
    int component;
    PairHistogramResult result;
  } cases[] = {
      {mismatched, p.scales, 1, PairHistogramResult::SizeMismatch},
      {withEmpty, p.scales, 1, PairHistogramResult::NoImages},
      {withNull, p.scales, 1, PairHistogramResult::NoImages},
      {p.photos, zeroScale, 1, PairHistogramResult::BadScale},
      {p.photos, nanScale, 1, PairHistogramResult::BadScale},
      {p.photos, p.scales, 3, PairHistogramResult::BadComponent},
  };
  for (const Case& c : cases) {
    auto h = Build(p.photos, p.scales, 2, 1);
    // The snapshot is of filled tables: with empty ones, a Build that cleared them before checking
    // its arguments would go unnoticed.
    const auto before = std::make_unique<ExposurePairHistogram>(*h);
    EXPECT_EQ(h->Build(c.photos, c.scales, 2, c.component), c.result);
    EXPECT_EQ(std::memcmp(h.get(), before.get(), sizeof *h), 0) << int(c.result);
  }
}

// Counts are kept exactly: one bin with more pairs than single precision can
// count one by one (2^24).
TEST(ExposurePairHistogramTest, LargeCountsStayExact) {
  const int side = 4097;  // 16,785,409 pixels
  auto dark = MakePhoto(side, side, [](int, int) { return Rgb{0, 40, 0}; });
  auto bright = MakePhoto(side, side, [](int, int) { return Rgb{0, 90, 0}; });
  const ByteImage* photos[2] = {dark.get(), bright.get()};
  const float scales[2] = {1, 2};
  auto h = Build(photos, scales, 2, 1);
  // The exact total rounds once, to 16,785,408, whereas a float counter raised by one each time
  // would stick at 16,777,216.
  const float pairs = float(int64_t(side) * side);
  EXPECT_EQ(h->darker.count[90][40], pairs);
  EXPECT_EQ(h->darker.sum[90][40], float(double(pairs) * 0.5));
  EXPECT_EQ(h->brighter.count[40][90], pairs);
}

TEST(ExposurePairHistogramTest, SameTablesForEveryThreadCount) {
  synthetic::Response response[3];
  synthetic::PowerLaws(2.2, 1.8, 2.6, response);
  const synthetic::Bracket b = synthetic::MakeBracket(301, 203, 4, response, 1.0);
  std::unique_ptr<ExposurePairHistogram> reference;
  // One thread comes first and gives the reference. The others must match it byte for byte, so the
  // split of rows between threads may not alter even the rounding of a sum.
  for (int threads : {1, 2, 3, 8, 15}) {
    // The limit lasts for one pass of the loop, and the continue below ends it as well.
    const ScopedParallelThreadLimit limit(threads);
    auto h = Build(b.pointers.data(), b.scales.data(), 4, 0);
    if (!reference) {
      reference = std::move(h);
      continue;
    }
    EXPECT_EQ(std::memcmp(h.get(), reference.get(), sizeof *h), 0) << threads << " threads";
  }
}

}  // namespace
