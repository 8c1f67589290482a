/*
 * Converts between the forms an exposure takes (multiplier, stops, slider position) and between
 * gammas, slider positions and edit texts. Powers and products are formed as doubles and pass
 * through NarrowToFloat, so an overflow becomes an infinity. No function here keeps state.
 */
#include "app/viewmodel/ExposureMath.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/viewmodel/ViewGeometry.h"

float NarrowToFloat(double v) {
  // Beyond the float range the result is the infinity of that sign, as IEEE
  // arithmetic gives, without relying on an out-of-range conversion.
  if (v > double(FLT_MAX)) return INFINITY;
  if (v < -double(FLT_MAX)) return -INFINITY;
  // NaN fails both comparisons above and stays NaN.
  return float(v);
}

float StopsOf(float multiplier) { return std::log2(multiplier); }

int ExposureSliderPosition(double stops) { return TruncToInt(stops * 16.0); }

double StopsOfSliderPosition(int position) { return position * 0.0625; }

float MultiplyExposure(float multiplier, double factor) { return NarrowToFloat(multiplier * factor); }

// Floor plus one moves on even from a whole stop: 3 (about 1.58 stops) goes to 4, and 4 goes to 8.
// A multiplier of 0 stays 0, since its stops are minus infinity.
float NextWholeStopUp(float multiplier) {
  return NarrowToFloat(std::pow(2.0, std::floor(double(StopsOf(multiplier))) + 1.0));
}

float NextWholeStopDown(float multiplier) {
  return NarrowToFloat(std::pow(2.0, std::ceil(double(StopsOf(multiplier))) - 1.0));
}

float MultiplierOfStops(double stops) { return NarrowToFloat(std::pow(2.0, stops)); }

double ReadNumber(const std::string& text) { return std::atof(text.c_str()); }

namespace {
std::string Format(const char* format, double v) {
  char text[512];  // "%f" of the largest double is over 300 characters
  std::snprintf(text, sizeof text, format, v);
  return text;
}
}  // namespace

std::string FormatInitial(double v) { return Format("%1.3f", v); }
std::string FormatValue(double v) { return Format("%2.3f", v); }
std::string FormatGamma(double gamma) { return Format("%2.2f", gamma); }

// The fraction is dropped: 2.2 gives 18022.4, hence position 18022.
int GammaSliderPosition(double gamma) { return TruncToInt(gamma * 8192.0); }

double GammaOfSliderPosition(int position) { return position * 0.0001220703125; }
