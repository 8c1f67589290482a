#pragma once
// Image arithmetic: up to four images A, B, C and D combined pixel by pixel,
// component by component in single precision, into an image of A's size.
#include "image/FloatImage.h"

// The operations by their index in the operation list.
enum class ApplyImageOp {
  Add = 0,            // A + B
  Subtract = 1,       // A − B
  Multiply = 2,       // A × B
  Divide = 3,         // A / B; FLT_MAX where B is 0, −0 or NaN
  Absolute = 4,       // |A|
  Mix = 5,            // C × A + (1 − C) × B
  SumOfFour = 6,      // ((B + A) + C) + D
  PanoramaBlend = 7,  // see PanoramaBlend
  Maximum = 8,        // the larger of A and B, of that and C, of that and D
  Minimum = 9,        // the smaller likewise
};
// Where a pair does not compare (NaN), Maximum keeps the next image's red and
// the value so far in green and blue; Minimum keeps the value so far in red and
// the next image's green and blue.
constexpr int kApplyImageOpCount = 10;
// The operation list's texts, by index.
extern const char* const kApplyImageOpTexts[kApplyImageOpCount];

// The target list's texts: "New Image", then "Image A" to "Image D".
constexpr int kApplyImageTargetCount = 5;
extern const char* const kApplyImageTargetTexts[kApplyImageTargetCount];
// Title of a new target document.
extern const char kApplyImageNewTitle[];
// Caption of the check messages.
extern const char kApplyImageErrorCaption[];

// The checks made on OK, in order: A not empty, then the sizes of the images
// the operation reads, against A's (D, then C, then B). Null when they pass,
// else the message to show (the dialog stays open).
const char* ApplyImageCheck(ApplyImageOp op, const FloatImage& a, const FloatImage& b,
                            const FloatImage& c, const FloatImage& d);

// Computes the operation from the images as they are at the call and installs
// the result as target's image, so target may be any of a … d (or none). False,
// changing nothing, when the checks fail or the result cannot be allocated.
bool ApplyImage(ApplyImageOp op, const FloatImage& a, const FloatImage& b, const FloatImage& c,
                const FloatImage& d, FloatImage& target);

// result (sized to A; distinct from the inputs) gets per pixel the mean of
// those of A, B, C and D whose red component is > 0, or −FLT_MAX in every
// component where none is. The inputs must have A's size.
void PanoramaBlend(FloatImage& result, const FloatImage& a, const FloatImage& b,
                   const FloatImage& c, const FloatImage& d);
