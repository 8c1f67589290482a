#pragma once
// Diffuse and specular convolution of a latitude/longitude environment map:
// every output pixel is the mean of all input pixels weighted by
// max(0, cos angle)^exponent and by the input pixel's solid angle. Exponent 1
// gives the diffuse lighting map, larger exponents narrower specular lobes.
//
// The work grows with the square of the pixel count, so the user is warned
// before a long run, the run is split over threads and can be cancelled.
#include <atomic>
#include <cstdint>
#include <string>

#include "image/FloatImage.h"

// Texts of the command's warning and prompt.
extern const char kConvolutionWarningCaption[];  // "警告"
extern const char kConvolutionPromptTitle[];     // "漫射模糊"
extern const char kConvolutionPromptLabel[];     // "Phong 指数 (漫射=1)"
constexpr float kConvolutionDefaultExponent = 1.0f;

// The estimated running time in seconds for a picture of pixelCount pixels: one
// unit of time per pixel pair.
double ConvolutionEstimateSeconds(int64_t pixelCount);
// True when the estimate is above 5 seconds: from 1,870 pixels on.
bool ConvolutionNeedsWarning(int64_t pixelCount);
// "此操作将在 N 秒的顺序对当前图像." with N the estimate truncated to whole
// seconds, written out in full however large it is.
std::string ConvolutionWarningText(int64_t pixelCount);

// nullptr for an exponent the convolution takes (0 or more, +infinity
// included), otherwise the message for the prompt: below 0 the weight of a
// pixel at exactly 90 degrees is infinite, and a NaN has no meaning.
const char* ConvolutionExponentProblem(float exponent);

// The weight of one input pixel whose direction makes the given cosine with the
// output pixel's: 0 behind (cosine below 0), else cosine^exponent × solidAngle
// with the cosine limited to 1; 0^0 is 1, so a pixel at exactly 90 degrees
// counts when the exponent is 0.
double ConvolutionWeight(float cosine, float exponent, float solidAngle);

enum class ConvolutionOutcome {
  Done,             // *result holds the convolved picture
  Cancelled,        // *cancel was set during the run
  RefusedExponent,  // ConvolutionExponentProblem(exponent) is not nullptr
  OutOfMemory,
};

// Convolves image (taken as latitude/longitude, whatever its size) into
// *result, which the caller swaps into the document on Done. The work is done
// apart from both: image is never changed, and *result is replaced on Done only
// (it stays as it was on any other outcome). An empty image gives an empty
// result. Where every weight underflows to 0 (huge exponents) the output pixel
// is the input pixel, the limit of the narrowing lobe.
//
// Runs on worker threads (image/ParallelRows.h); the result has the same bits
// for every thread count. cancel (may be null) is polled for every pair of an
// output row and an input row (width² pixel pairs); rowsDone (may be null) is
// raised by one as each output row is finished, up to the image's height, for a
// progress display polling it from another thread.
ConvolutionOutcome ConvolveLatitudeLongitude(const FloatImage& image, float exponent,
                                             FloatImage* result,
                                             const std::atomic<bool>* cancel = nullptr,
                                             std::atomic<int>* rowsDone = nullptr);
