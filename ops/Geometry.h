#pragma once
// Geometric operations on a whole image: quarter turns, flips, halving and
// doubling with their scaling, the logarithmic bicubic resize, crop to a
// rectangle and pan with wrap-around. All work in place on the image given;
// an empty image stays empty unless said otherwise. None shows anything: the
// caller reports the results that say something failed.
#include <cstdint>

#include "image/FloatImage.h"
#include "image/SelectionCorners.h"

// Greatest common divisor by Euclid's remainders, never negative; Gcd(0, b) = |b|.
// The result is 64 bits wide because Gcd(INT_MIN, 0) = 2^31.
int64_t Gcd(int a, int b);

// Rotate 90° clockwise is FloatImage::Rotate90.
void Rotate180(FloatImage& image);
// Clockwise. Leaves the image as it was when the turned copy cannot be had.
void Rotate270(FloatImage& image);
void FlipHorizontal(FloatImage& image);
void FlipVertical(FloatImage& image);

// FloatImage::HalfSizeSum, HalfSizeXSum and HalfSizeYSum followed by the
// scaling to means (0.25, 0.5, 0.5), in one pass; false when the result could not be
// allocated, the image then being unchanged. Doubling is FloatImage::DoubleSize.
bool HalfSize(FloatImage& image);
bool HalfSizeX(FloatImage& image);
bool HalfSizeY(FloatImage& image);

enum class ResizeResult { Done, InvalidSize, OutOfMemory };

// Bicubic resampling of the logarithms (ln(c + 0.0001)) of the components to
// width × height: a weighted geometric mean of up to 4 × 4 taps, renormalised
// over the taps inside the source, so a constant stays constant at the
// borders. Components below 0 count as 0 and taps of zero weight are skipped,
// so one negative or infinite component spoils no neighbour. A size of 0 or
// less, or an empty source, is InvalidSize; a result too large to allocate is
// OutOfMemory. The image is unchanged unless the result is Done. Rows are
// split over threads; the result does not depend on the thread count.
ResizeResult ResizeLogBicubic(FloatImage& image, int64_t width, int64_t height);

// The box text of a resize that did not happen ("" for Done).
const char* ResizeMessage(ResizeResult result);

// The same rectangle with x0 ≤ x1 and y0 ≤ y1.
SelectionCorners NormalisedRect(const SelectionCorners& rect);

enum class CropResult { Done, OutOfMemory };

// Replaces the image by the (normalised) rectangle, black where the rectangle
// lies outside the image. OutOfMemory leaves the image as it was.
CropResult CropToRect(FloatImage& image, const SelectionCorners& rect);

struct ClientOffset {
  int x, y;
};

// How far the view's origin moves after a crop of rect at zoom, so that the
// kept pixels are drawn where they were: the truncated zoom × corner.
ClientOffset CropOriginShift(const SelectionCorners& rect, float zoom);

// Moves the picture right by `right` and down by `down` pixels with
// wrap-around (either may be negative or larger than the image), in place
// through Gcd cycles. False when the image is empty (nothing to change).
bool PanWrap(FloatImage& image, int right, int down);
