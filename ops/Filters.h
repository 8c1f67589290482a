#pragma once
// The filters: fixed kernels through FloatImage::Convolve, whose border rule
// divides by the weight that fell inside the image (so unit-sum kernels keep
// a constant image constant up to its corners, and the zero-sum kernels give
// 0 where nothing of the kernel is left to divide by), the gradient magnitude,
// the horizontal motion blur and the Gaussian blur by width. In place; an
// empty image stays empty.
#include "image/FloatImage.h"

// p(x − 1, y) − p(x, y).
void DerivativeX(FloatImage& image);
// p(x, y − 1) − p(x, y).
void DerivativeY(FloatImage& image);
// 0.25 p(x, y − 1) + 0.5 p(x, y) + 0.25 p(x, y + 1).
void Deinterlace(FloatImage& image);
// Mean of `length` pixels of the row, from x − ⌊length/2⌋ on. A length of 0 or
// less makes every pixel black. Lengths beyond twice the width already cover
// the whole row at every pixel and are taken as twice the width.
void MotionBlur(FloatImage& image, int length);
// Weighted mean of the eight neighbours, the diagonal ones weighted 1/√2.
void NeighbourAverage(FloatImage& image);
// √((p(x, y) − p(x − 1, y))² + (p(x, y) − p(x, y − 1))²) per component.
void GradientMagnitude(FloatImage& image);
// The 2 × 2 blocks above right and below left minus those above left and
// below right of the pixel (the top-left pixel of the block below right).
void CornerDetect(FloatImage& image);
// Weighted mean over a 5 × 5 window with cut corners.
void SmallCircleBlur(FloatImage& image);

// The blur units, width², for a typed blur width: a negative width acts as its
// absolute value, and widths whose square would not fit an int are capped at
// 46340 (46340² < 2^31).
int GaussianBlurUnits(int width);
// FloatImage::GaussianBlur(GaussianBlurUnits(width)).
void GaussianBlurWidth(FloatImage& image, int width);
