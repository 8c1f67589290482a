#pragma once
// Channel means over the image or over a selection, and what the commands
// built on them do: white balance from the selection and the sum and average
// readouts (which only report).
#include <cstdint>
#include <string>

#include "image/FloatImage.h"
#include "image/SelectionCorners.h"

// Per-channel sums in double precision, divided by the pixel count and rounded
// to single precision; an area without pixels gives NaN (0/0).
struct ChannelMeans {
  float r, g, b;
  int64_t pixels;
};
ChannelMeans MeansOfImage(const FloatImage& image);
// Over the selection clamped to the image: x0, y0 at least 0, x1 at most
// width − 1, y1 at most height − 1.
ChannelMeans MeansOfSelection(const FloatImage& image, SelectionCorners selection);

// The factors m/R, m/G, m/B with m the luminance of the means, which turn an
// area of those means grey of the same luminance. False, leaving the factors
// alone, when a mean is 0, NaN or infinite: the factors would wipe a channel
// or fill it with NaN.
bool WhiteBalanceFactors(const ChannelMeans& means, float* r, float* g, float* b);

// White balance from the selection: the whole image is scaled by the factors
// of the clamped selection's means. False, changing nothing, when they cannot
// be formed (the caller shows kWhiteBalanceZeroChannelText).
bool WhiteBalanceFromSelection(FloatImage& image, SelectionCorners selection);

extern const char kWhiteBalanceNoSelectionText[];
extern const char kWhiteBalanceNoSelectionCaption[];
extern const char kWhiteBalanceZeroChannelText[];

// The text and caption of a readout's message box. selection is null when the
// view has none.
struct Readout {
  std::string caption;
  std::string text;
};
// The sums, rebuilt as each single-precision mean × its pixel count.
Readout SumReadout(const FloatImage& image, const SelectionCorners* selection);
Readout AverageReadout(const FloatImage& image, const SelectionCorners* selection);
