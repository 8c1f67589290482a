#pragma once
// Effects: random pixels, the fixed camera curve "DXC9000曲线", and the
// arguments that the sepia and vignette commands hand to FloatImage::SepiaTint
// and FloatImage::Vignette. All work in place; an empty image stays empty.
#include <cstdint>

#include "image/FloatImage.h"

// The linear congruential generator of the random effect: state × 214013 +
// 2531011 modulo 2³², starting from 1; each number is bits 16 to 30 of the new
// state (0 … 32767). Kept apart from the C library's rand, whose numbers
// differ between platforms.
class RandomEffectGenerator {
 public:
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return int((state_ >> 16) & 0x7fffu);
  }

 private:
  uint32_t state_ = 1;
};

// The one generator of the random effect: made on first use, never reseeded,
// so each press gives new numbers and each run of the program repeats the
// same sequence. User-interface thread only.
RandomEffectGenerator& ProcessRandomEffectGenerator();

// In memory order, three draws per pixel: blue, then green, then red, each
// scaled by 1/32767 into [0, 1].
void RandomPixels(FloatImage& image, RandomEffectGenerator& generator);

// The camera curve of one component. Finite for every finite input:
// components that are not ≥ 0 (NaN included) give 0, and the base of the power
// is kept at 0 or above, where rounding near 0 would make it negative (the
// exact curve passes through (0, 0) and rises monotonically). The red and
// green channels round the intermediate cube root to single precision, blue
// keeps it in double precision.
float Dxc9000Value(float c, bool singlePrecisionRoot);
void Dxc9000Curve(FloatImage& image);

// The tint of the sepia command from the chosen colour's bytes (each × 1/255).
void SepiaTintFromColour(FloatImage& image, int red, int green, int blue);

// The vignette prompt's defaults: inner ⌊min(width, height) / 2⌋ and outer
// ⌊⌊√(width² + height²)⌋ / 2⌋ (the diagonal truncated before halving).
struct VignetteRadii {
  int inner;
  int outer;
};
VignetteRadii DefaultVignetteRadii(int width, int height);
