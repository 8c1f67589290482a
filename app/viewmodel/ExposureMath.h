#pragma once
// The arithmetic of the view's exposure and gamma commands and of the exposure
// and gamma dialogs: stops, multipliers, slider positions and edit texts.
#include <string>

// stops = log2(multiplier) as a 32-bit float (-inf for 0, NaN below).
float StopsOf(float multiplier);

// The exposure slider runs from -256 to 256 in 1/16 stops. A multiplier of 0,
// a negative one or a non-finite one gives no finite stops; the position then
// saturates (NaN gives 0) instead of reaching an undefined conversion.
constexpr int kExposureSliderMin = -256, kExposureSliderMax = 256;
int ExposureSliderPosition(double stops);
double StopsOfSliderPosition(int position);

// The exposure commands of the view and the dialog's buttons: the factor is
// formed in double precision, the product stored as a float.
float MultiplyExposure(float multiplier, double factor);
constexpr double kStopFactor = 2.0, kTenthStopUp = 1.0717734625362931,
                 kTenthStopDown = 0.9330329915368074, kThirdStopUp = 1.2599210498948732,
                 kThirdStopDown = 0.7937005259840997;
// ">>" and "<<" with Shift: to the next whole stop in that direction (one stop
// from a whole stop).
float NextWholeStopUp(float multiplier);
float NextWholeStopDown(float multiplier);

// A double as a float; beyond the float range, the infinity of its sign.
float NarrowToFloat(double v);

// The multiplier for stops typed or set by the slider.
float MultiplierOfStops(double stops);

// A number typed into an edit, read as the C library does (not a number: 0).
double ReadNumber(const std::string& text);
// "%1.3f" for the first fill of the dialog, "%2.3f" afterwards.
std::string FormatInitial(double v);
std::string FormatValue(double v);

// The gamma slider runs from 1 to 32768 in steps of 1/8192.
constexpr int kGammaSliderMin = 1, kGammaSliderMax = 32768;
int GammaSliderPosition(double gamma);
double GammaOfSliderPosition(int position);
// "%2.2f" of a gamma.
std::string FormatGamma(double gamma);
// Whether a gamma typed into the edit is taken (only values above 0).
inline bool AcceptsGamma(double v) { return v > 0.0; }
