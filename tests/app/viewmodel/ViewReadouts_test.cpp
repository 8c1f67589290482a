/*
 * Fixes the exact text of the exposure and zoom line and of the pixel readout, down to padding,
 * decimals and the dashes shown where there is no pixel.
 */
#include "app/viewmodel/ViewReadouts.h"

#include <gtest/gtest.h>

#include "image/FloatImage.h"

namespace {

TEST(ExposureZoomTextTest, Cases) {
  // Stops are the base-2 logarithm of the multiplier, so 0.5 gives -1.00 and 1.07177 gives +0.10.
  // A zoom below 1 is written as a fraction: 0.25 becomes 1/4.
  const struct {
    float multiplier, zoom;
    const char* text;
  } cases[] = {
      {1.0f, 1.0f, "+0.00 stops, 放大 1 x"},
      {0.5f, 0.25f, "-1.00 stops, 放大 1/4 x"},
      {4.0f, 1024.0f, "+2.00 stops, 放大 1024 x"},
      {1.0f, 1.0f / 256, "+0.00 stops, 放大 1/256 x"},
      {1.0717734625362931f, 2.0f, "+0.10 stops, 放大 2 x"},
      // A zero multiplier typed into the exposure dialog has no finite stops.
      {0.0f, 1.0f, "-inf stops, 放大 1 x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExposureZoomText(c.multiplier, c.zoom), c.text);
}

class PixelReadoutTest : public testing::Test {
 protected:
  void SetUp() override {
    image.SetSize(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) image.rows[y][x] = FloatPixel(x + 0.5f, -y - 0.25f, 1234.5678f);
  }
  FloatImage image;
};

TEST_F(PixelReadoutTest, OutsideTheImageShowsCoordinatesOnly) {
  const PixelReadout r = MakePixelReadout(image, {10, 10}, 1.0f, {20, 20});
  EXPECT_EQ(r.column, "-10");
  EXPECT_EQ(r.row, "-10");
  EXPECT_EQ(r.red, "-");
  EXPECT_EQ(r.green, "-");
  EXPECT_EQ(r.blue, "-");
  // Just past the right edge.
  EXPECT_EQ(MakePixelReadout(image, {3, 0}, 1.0f, {0, 0}).red, "-");
}

TEST_F(PixelReadoutTest, InsideShowsTheStoredValues) {
  // At zoom 4, position 7 falls in pixel 7 / 4 = 1, padded to three characters. That pixel holds 1
  // + 0.5 and -1 - 0.25.
  const PixelReadout r = MakePixelReadout(image, {7, 7}, 4.0f, {0, 0});
  EXPECT_EQ(r.column, "  1");
  EXPECT_EQ(r.row, "  1");
  EXPECT_EQ(r.red, "1.500");
  EXPECT_EQ(r.green, "-1.250");
  EXPECT_EQ(r.blue, "1234.568");
}

TEST(PixelReadoutEmptyTest, EmptyImageShowsDashes) {
  FloatImage empty;
  const PixelReadout r = MakePixelReadout(empty, {0, 0}, 1.0f, {0, 0});
  EXPECT_EQ(r.column, "  0");
  EXPECT_EQ(r.red, "-");
}

}  // namespace
