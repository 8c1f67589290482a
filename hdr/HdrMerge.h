#pragma once
// The computing core of HDR assembly: the merge of differently exposed 8-bit
// photographs of one scene into one floating-point image, and the measurement
// of the exposure step between two neighbours of such a sequence. Pure
// computation: the assembly dialog owns the inputs and reports the failures.
#include "hdr/SequenceChannel.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

// One photograph of a sequence with the scales the merge applies to its red,
// green and blue channels: how much more light it recorded than the reference
// exposure (scale 1). The caller resolves them from the selected channel.
struct MergeExposure {
  const ByteImage* image = nullptr;
  float scaleRed = 1, scaleGreen = 1, scaleBlue = 1;
};

// Where an exposure's weight rises, plateaus and falls, on the linear scale.
// The brightest exposure uses the whole range; a darker one starts higher, by
// the logarithm of how much darker it is.
struct ExposureLimits {
  float lo = 0, w = 0, p10 = 0, p90 = 0;
};

// Limits of an exposure whose red (or common) scale is scale, in a sequence
// whose largest red scale is brightestScale.
ExposureLimits ComputeExposureLimits(float brightestScale, float scale);

// The merge weight of linear value v: 0 at and below lo, rising as the cube of
// (v − lo) to 1/9 at p10, linearly to 1 at p90, then falling as a square to 0
// at 0.92.
float MergeWeight(float v, const ExposureLimits& limits);

enum class HdrMergeResult {
  Success,
  NoImages,      // no exposures, no curves, or an empty first image
  SizeMismatch,  // an image's width or height differs from the first image's
  BadScale,      // a scale that is 0, negative or not finite
  OutOfMemory,
};

// Merges count exposures (darkest first) read through the red, green and blue
// curves (256 linear values each) into out, sized like the first image, row 0
// at the top. Any failure leaves out as it was. Rows are shared out over
// threads by ParallelRows; the result is the same for every thread limit.
HdrMergeResult AssembleHDR(const MergeExposure* exposures, int count, const float* red,
                           const float* green, const float* blue, FloatImage& out);

// The ratio of the light current recorded to the light previous recorded, over
// the pixels whose linear values (of channel, or luminance for AllChannels) lie
// in [lo, hi] in both images. *overlap (when given) gets the fraction of pixels
// that counted. 0 and overlap 0 when no pixel qualified or the images differ in
// size.
float MeasureExposureRatio(float lo, float hi, const ByteImage& previous, const ByteImage& current,
                           const float* red, const float* green, const float* blue,
                           SequenceChannel channel, float* overlap = nullptr);
