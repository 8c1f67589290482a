#include "app/viewmodel/ExposureMath.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(ExposureMathTest, OpeningAtMultiplierOne) {
  EXPECT_EQ(FormatInitial(StopsOf(1.0f)), "0.000");
  EXPECT_EQ(FormatInitial(1.0f), "1.000");
  EXPECT_EQ(ExposureSliderPosition(StopsOf(1.0f)), 0);
}

TEST(ExposureMathTest, TypedStopsAndMultipliers) {
  // 2 stops typed: multiplier 4, slider 32.
  const double s = ReadNumber("2");
  EXPECT_EQ(MultiplierOfStops(s), 4.0f);
  EXPECT_EQ(FormatValue(MultiplierOfStops(s)), "4.000");
  EXPECT_EQ(ExposureSliderPosition(s), 32);
  // Multiplier 0.5 typed: -1 stops, slider -16.
  const float m = float(ReadNumber("0.5"));
  EXPECT_EQ(FormatValue(StopsOf(m)), "-1.000");
  EXPECT_EQ(ExposureSliderPosition(StopsOf(m)), -16);
  // Text that is no number reads 0: 0 stops, multiplier 1.
  EXPECT_EQ(MultiplierOfStops(ReadNumber("abc")), 1.0f);
  // Slider positions truncate toward zero.
  EXPECT_EQ(ExposureSliderPosition(-0.99 / 16), 0);
  EXPECT_EQ(ExposureSliderPosition(StopsOf(3.0f)), 25);
}

TEST(ExposureMathTest, SliderEnds) {
  EXPECT_EQ(StopsOfSliderPosition(kExposureSliderMax), 16.0);
  EXPECT_EQ(MultiplierOfStops(StopsOfSliderPosition(kExposureSliderMax)), 65536.0f);
  EXPECT_EQ(MultiplierOfStops(StopsOfSliderPosition(kExposureSliderMin)), 1.0f / 65536);
  EXPECT_EQ(FormatValue(StopsOfSliderPosition(-8)), "-0.500");
}

// A multiplier typed as 0, negative or not finite has no finite stops; the
// slider position must still be a defined integer.
TEST(ExposureMathTest, UnusableMultipliersSaturateTheSlider) {
  const struct {
    float multiplier;
    int position;
    const char* stops;
  } cases[] = {
      {0.0f, INT32_MIN, "-inf"},
      {-2.0f, 0, "nan"},
      {INFINITY, INT32_MAX, "inf"},
      {NAN, 0, "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.multiplier);
    EXPECT_EQ(ExposureSliderPosition(StopsOf(c.multiplier)), c.position);
    std::string text = FormatValue(StopsOf(c.multiplier));
    if (text[0] == '-' && c.stops[0] == 'n') text.erase(0, 1);  // glibc prints the sign of NaN
    EXPECT_EQ(text, c.stops);
  }
  // Typed as "1e40": beyond the float range, the multiplier is infinite.
  EXPECT_EQ(NarrowToFloat(ReadNumber("1e40")), INFINITY);
  EXPECT_EQ(MultiplierOfStops(1000.0), INFINITY);
  EXPECT_EQ(MultiplierOfStops(-1000.0), 0.0f);
}

TEST(ExposureMathTest, ButtonSteps) {
  const struct {
    const char* name;
    float from, to;
    float (*step)(float);
  } cases[] = {
      {"Shift >> from 3", 3.0f, 4.0f, NextWholeStopUp},
      {"Shift >> from 4", 4.0f, 8.0f, NextWholeStopUp},
      {"Shift << from 3", 3.0f, 2.0f, NextWholeStopDown},
      {"Shift << from 4", 4.0f, 2.0f, NextWholeStopDown},
      {"Shift << from 0.3", 0.3f, 0.25f, NextWholeStopDown},
      {"Shift >> from 0.3", 0.3f, 0.5f, NextWholeStopUp},
      {"Shift >> from 0", 0.0f, 0.0f, NextWholeStopUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.step(c.from), c.to);
  }
  EXPECT_TRUE(std::isnan(NextWholeStopUp(-1.0f)));
  // Three third-stop steps make one stop within float rounding.
  float m = 1.0f;
  for (int i = 0; i < 3; ++i) m = MultiplyExposure(m, kThirdStopUp);
  EXPECT_FLOAT_EQ(m, 2.0f);
  EXPECT_EQ(MultiplyExposure(1.0f, kTenthStopUp), float(1.0717734625362931));
  EXPECT_EQ(MultiplyExposure(3.0f, kStopFactor), 6.0f);
}

TEST(GammaMathTest, SliderAndPresets) {
  EXPECT_EQ(FormatGamma(2.2f), "2.20");
  EXPECT_EQ(GammaSliderPosition(2.2f), 18022);
  EXPECT_EQ(GammaSliderPosition(ReadNumber(FormatGamma(2.2))), 18022);
  EXPECT_EQ(GammaSliderPosition(1.75f), 14336);
  EXPECT_EQ(GammaSliderPosition(1.0f), 8192);
  EXPECT_EQ(GammaOfSliderPosition(kGammaSliderMax), 4.0);
  EXPECT_EQ(GammaOfSliderPosition(kGammaSliderMin), 1.0 / 8192);
  EXPECT_EQ(FormatGamma(GammaOfSliderPosition(12288)), "1.50");
  EXPECT_FALSE(AcceptsGamma(ReadNumber("0")));
  EXPECT_FALSE(AcceptsGamma(ReadNumber("-1.5")));
  EXPECT_FALSE(AcceptsGamma(ReadNumber("nan")));
  EXPECT_TRUE(AcceptsGamma(ReadNumber("5")));
  // A typed infinity is a gamma above 0; its slider position saturates.
  EXPECT_EQ(GammaSliderPosition(ReadNumber("inf")), INT32_MAX);
}

}  // namespace
