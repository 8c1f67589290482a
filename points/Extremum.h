#pragma once
// Snapping a position to the darkest or brightest pixel nearby, or to the
// strongest checkerboard corner nearby, on luminance.
#include "image/FloatImage.h"
#include "image/Vector.h"

enum class ExtremumKind { Minimum, Maximum };

struct ExtremumPixel {
  int column = 0;
  int row = 0;
};

// The extremal pixel of the window from (x − lowerReach, y − lowerReach) to
// (x + upperReach, y + upperReach) (bounds truncated toward zero), then of the
// ±2 pixel window around that one, each scanned row by row with the first pixel
// met kept on ties. Both windows are clamped into the image, so a position far
// outside still reads only pixels of it (its nearest border pixels). Pixels
// whose luminance is not a number never win. An empty image gives (0, 0).
ExtremumPixel FindLocalExtremum(const FloatImage& image, double x, double y, double lowerReach,
                                double upperReach, ExtremumKind kind);

// FindLocalExtremum refined by FloatImage::RefineExtremumSubpixel on the same
// image: the pixel's centre plus the parabola offsets inside the image, the
// integer pixel on its outermost rows and columns. Single-precision values.
Vector2d RefinedExtremum(const FloatImage& image, double x, double y, double lowerReach,
                         double upperReach, ExtremumKind kind);

// |convolution with the 4 × 4 checkerboard kernel| per channel (ops'
// CornerDetect): large where four squares meet, peaking at the pixel to the
// lower right of the corner point. Where the kernel's border rule has nothing to
// divide by, and wherever the result is not finite (NaN or ±Inf, which would
// otherwise win every snap within reach), the response is 0.
FloatImage ComputeCornerResponse(const FloatImage& source);
