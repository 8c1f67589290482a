#include "ops/Effects.h"

#include <algorithm>
#include <cmath>

#include "image/ParallelRows.h"

RandomEffectGenerator& ProcessRandomEffectGenerator() {
  static RandomEffectGenerator generator;
  return generator;
}

void RandomPixels(FloatImage& image, RandomEffectGenerator& generator) {
  if (image.IsEmpty()) return;
  const float scale = 1.0f / 32767.0f;
  FloatPixel* p = image.Pixels();
  for (int64_t i = 0, n = image.PixelCount(); i < n; ++i, ++p) {
    p->b = float(generator.Next() * double(scale));
    p->g = float(generator.Next() * double(scale));
    p->r = float(generator.Next() * double(scale));
  }
}

float Dxc9000Value(float c, bool singlePrecisionRoot) {
  // Below 0 the base is negative and its power NaN, which would poison every
  // later operation; the curve starts at (0, 0), so such components give 0.
  if (!(c >= 0.0f)) return 0.0f;
  const double x = c;
  double d = std::pow(10.0 * std::sqrt((625.0 * x + 145.0) * x + 77.0) + 250.0 * x + 29.0,
                      1.0 / 3.0);
  if (singlePrecisionRoot) d = float(d);
  // In exact arithmetic the base is 0 at c = 0 and positive above; rounding
  // can take it a hair below 0 there.
  const double base = std::max(0.0, (d - 19.0 / d - 1.0) * 0.2);
  return float(std::pow(base, double(2.2f)));
}

void Dxc9000Curve(FloatImage& image) {
  if (image.IsEmpty()) return;
  // Three roots and three powers per pixel.
  ParallelRows(image.height, MinRowsForWork(image.width, task_grain::kTranscendentalPixels), [&image](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      FloatPixel* p = image.rows[y];
      for (int x = 0; x < image.width; ++x, ++p) {
        p->r = Dxc9000Value(p->r, true);
        p->g = Dxc9000Value(p->g, true);
        p->b = Dxc9000Value(p->b, false);
      }
    }
  });
}

void SepiaTintFromColour(FloatImage& image, int red, int green, int blue) {
  const float byteScale = 1.0f / 255.0f;
  image.SepiaTint(red * byteScale, green * byteScale, blue * byteScale);
}

VignetteRadii DefaultVignetteRadii(int width, int height) {
  const double diagonal = std::sqrt(double(width) * width + double(height) * height);
  return {std::min(width, height) / 2, int(int64_t(diagonal) / 2)};
}
