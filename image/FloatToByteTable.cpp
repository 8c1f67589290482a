#include <cmath>

#include "ByteImage.h"

void BuildFloatToByteTable(unsigned char* table, float scale, float gamma) {
  const double inverseGamma = 1.0 / double(gamma);
  for (uint32_t k = 0; k < 65536; ++k) {
    uint32_t bits = k << 15;
    float f;
    __builtin_memcpy(&f, &bits, 4);
    const double p = std::pow(double(f) * scale, inverseGamma);
    const double d = 256.0 * p;
    // Negative and NaN products (a zero or negative multiplier) show black.
    if (std::isnan(d) || d <= 0.0)
      table[k] = 0;
    else if (d > 255.0)
      table[k] = 255;
    else
      table[k] = static_cast<unsigned char>(d);
  }
}
