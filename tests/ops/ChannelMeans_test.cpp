// Means over the image and the clamped selection, white balance and the exact
// texts of the readouts.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ops/ChannelMeans.h"
#include "tests/common/TestImages.h"

namespace {

using testsupport::FilledImage;

TEST(WhiteBalanceFactors, TurnTheMeansIntoGreyOfTheirLuminance) {
  float r = 0, g = 0, b = 0;
  // The fourth value is the pixel count, which belongs to the means but is not part of the
  // luminance.
  ASSERT_TRUE(WhiteBalanceFactors({0.2f, 0.4f, 0.1f, 1}, &r, &g, &b));
  // m = 0.299 × 0.2 + 0.587 × 0.4 + 0.114 × 0.1 = 0.306
  EXPECT_NEAR(r, 1.53f, 1e-6);
  // Each factor is m divided by the channel's own mean: 0.306 / 0.2, 0.306 / 0.4 and 0.306 / 0.1.
  EXPECT_NEAR(g, 0.765f, 1e-6);
  EXPECT_NEAR(b, 3.06f, 1e-6);
}

TEST(WhiteBalanceFactors, RefuseMeansThatWouldWipeOrPoisonAChannel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // With factors of the form m / mean, a zero mean divides by zero, a NaN spreads through m into
  // every factor, and an infinite red mean makes m infinite and red's factor NaN.
  const ChannelMeans refused[] = {{0.0f, 0.4f, 0.1f, 1}, {0.2f, -0.0f, 0.1f, 1},
                                  {0.2f, 0.4f, nan, 0},  {inf, 0.4f, 0.1f, 1}};
  for (const ChannelMeans& means : refused) {
    // The 7 is a marker: after a refusal the output for red must still hold it.
    float r = 7, g = 7, b = 7;
    EXPECT_FALSE(WhiteBalanceFactors(means, &r, &g, &b)) << means.r << " " << means.g << " " << means.b;
    EXPECT_EQ(r, 7.0f);
  }
}

TEST(WhiteBalanceFromSelection, ScalesTheWholeImageByTheSelectionsFactors) {
  // Pixels of 1 outside the selection show the factors themselves after scaling.
  FloatImage image = FilledImage(4, 3, FloatPixel(1.0f, 1.0f, 1.0f));
  image.rows[1][1] = FloatPixel(0.1f, 0.5f, 0.2f);
  image.rows[1][2] = FloatPixel(0.3f, 0.3f, 0.0f);  // means (0.2, 0.4, 0.1)
  // Corners are x0, y0, x1, y1 and both ends are included, so this selects the two pixels set
  // above.
  ASSERT_TRUE(WhiteBalanceFromSelection(image, {1, 1, 2, 1}));
  EXPECT_NEAR(image.rows[0][0].r, 1.53f, 1e-6);
  EXPECT_NEAR(image.rows[0][0].g, 0.765f, 1e-6);
  EXPECT_NEAR(image.rows[2][3].b, 3.06f, 1e-6);
  const ChannelMeans after = MeansOfSelection(image, {1, 1, 2, 1});
  EXPECT_NEAR(after.r, 0.306f, 1e-6);
  EXPECT_NEAR(after.g, 0.306f, 1e-6);
  EXPECT_NEAR(after.b, 0.306f, 1e-6);
}

TEST(WhiteBalanceFromSelection, ChangesNothingWhenTheClampedSelectionIsEmptyOrBlack) {
  const FloatImage original = FilledImage(4, 3, FloatPixel(0.5f, 0.25f, 0.0f));
  // Beyond the right and bottom edges, left of the image, corners in reverse order, which are not
  // swapped but count as empty, and the whole image, whose blue mean is 0.
  const SelectionCorners cases[] = {{10, 10, 12, 12}, {-5, 0, -1, 2}, {3, 2, 1, 0}, {0, 0, 3, 2}};
  for (const SelectionCorners& s : cases) {
    FloatImage image = original;
    EXPECT_FALSE(WhiteBalanceFromSelection(image, s)) << s.x0 << "," << s.y0;
    EXPECT_EQ(image.rows[2][3].r, 0.5f);
    EXPECT_EQ(image.rows[2][3].g, 0.25f);
  }
}

TEST(MeansOfSelection, ClampsTheCornersToTheImage) {
  FloatImage image = FilledImage(3, 2, FloatPixel(0, 0, 0));
  image.rows[0][0] = FloatPixel(4, 8, 12);
  // Clamping leaves only column 0 and row 0, the one pixel that is not black.
  const ChannelMeans corner = MeansOfSelection(image, {-9, -9, 0, 0});
  EXPECT_EQ(corner.pixels, 1);
  EXPECT_EQ(corner.b, 12.0f);
  const ChannelMeans all = MeansOfSelection(image, {-1, -1, 100, 100});
  EXPECT_EQ(all.pixels, 6);
  // One pixel of 4 and five of 0 give 4/6.
  EXPECT_EQ(all.r, 4.0f / 6);
  // Columns 5 to 9 lie beyond a width of 3, so no pixel is left and the mean is 0/0.
  EXPECT_TRUE(std::isnan(MeansOfSelection(image, {5, 0, 9, 1}).r));
}

TEST(Readouts, ShowTheSumsAndMeansWithEightDecimals) {
  const FloatImage ones = FilledImage(2, 2, FloatPixel(1, 1, 1));
  struct Case {
    bool sum;
    bool withSelection;
    const char* caption;
    const char* text;
  } cases[] = {
      {true, false, "像素总和", "红:\t4.00000000\n绿:\t4.00000000\n蓝:\t4.00000000"},
      {false, false, "像素平均值", "红:\t1.00000000\n绿:\t1.00000000\n蓝:\t1.00000000"},
      {true, true, "像素值总和",
       "\t整个图像\t选择\n红:\t4.00000000\t1.00000000\n绿:\t4.00000000\t1.00000000\n"
       "蓝:\t4.00000000\t1.00000000"},
      {false, true, "像素平均值",
       "\t整个图像\t选择\n红:\t1.00000000\t1.00000000\n绿:\t1.00000000\t1.00000000\n"
       "蓝:\t1.00000000\t1.00000000"},
  };
  // Equal corners still select one pixel, so the selection's sum is 1 beside the image's 4.
  const SelectionCorners oneByOne{1, 0, 1, 0};
  for (const Case& c : cases) {
    // A null selection gives the layout with a single column and no heading line.
    const SelectionCorners* selection = c.withSelection ? &oneByOne : nullptr;
    const Readout readout = c.sum ? SumReadout(ones, selection) : AverageReadout(ones, selection);
    EXPECT_EQ(readout.caption, c.caption);
    EXPECT_EQ(readout.text, c.text);
  }
}

TEST(Readouts, KeepChannelsApartAndCountTheClampedSelection) {
  FloatImage image = FilledImage(3, 2, FloatPixel(0.5f, 0.25f, -2.0f));
  // Columns 1 and 2 of row 1 remain: red sums to 2 × 0.5 = 1 and blue to 2 × −2 = −4, against 6 ×
  // 0.5 = 3 and 6 × −2 = −12 for the image.
  const SelectionCorners beyond{1, 1, 7, 9};  // clamps to two pixels
  EXPECT_EQ(SumReadout(image, &beyond).text,
            "\t整个图像\t选择\n红:\t3.00000000\t1.00000000\n绿:\t1.50000000\t0.50000000\n"
            "蓝:\t-12.00000000\t-4.00000000");
  const SelectionCorners outside{5, 5, 6, 6};
  const std::string text = AverageReadout(image, &outside).text;
  // No pixels: 0/0, shown as the C library prints NaN.
  EXPECT_NE(text.find("红:\t0.50000000\t"), std::string::npos) << text;
  // Searching for the bare letters also accepts "-nan", which some C libraries print when the sign
  // bit is set.
  EXPECT_NE(text.find("nan"), std::string::npos) << text;
}

}  // namespace
