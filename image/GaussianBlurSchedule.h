#pragma once
// The cascade FloatImage::GaussianBlur runs for a blur of `units` (twice the
// variance per axis): box blurs of the listed radii in order, then `passes`
// (1, 2, 1) passes over rows and columns. Kept apart from the pixels so the
// schedule itself can be checked and shown.
#include <cstdint>
#include <vector>

struct GaussianBlurSchedule {
  std::vector<int> boxRadii;
  int64_t passes = 0;
};

// Twice the variance of a box of 2n + 1 taps, in single precision.
float BoxBlurUnits(int n);

GaussianBlurSchedule ScheduleGaussianBlur(int units);
