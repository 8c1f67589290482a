#pragma once
// Per-component operations of the Pixel menu and the two quantisers. Each one
// works in place on every component of every pixel; an empty image is left
// as it is. None of them touches the document or the view.
#include "image/FloatImage.h"

// 257 levels k/256 in [0, 1]: negative and NaN give 0, above 1 gives 1.
float QuantizeValue(float v);
// 257 levels −1 + k/128 in [−1, 1]: below −1 and NaN give −1, above 1 gives 1.
float SignedQuantizeValue(float v);
void Quantize(FloatImage& image);
void SignedQuantize(FloatImage& image);

// Every pixel becomes (r, g, b).
void ClearPixels(FloatImage& image, float r, float g, float b);

// Bakes the view's exposure multiplier into the pixels; the caller then resets
// the view's exposure so that the picture on screen stays the same.
void ExtendToExposure(FloatImage& image, float exposureMultiplier);
// Whatever shows as white or brighter at this exposure becomes exactly white
// (1 / multiplier); negative and NaN components become 0.
void ClampAtExposure(FloatImage& image, float exposureMultiplier);

// Components that are not ≥ threshold (below it, or NaN) become 0.
void Threshold(FloatImage& image, float threshold);
