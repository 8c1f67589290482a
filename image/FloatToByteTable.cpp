/*
 * Turns float pixels into display bytes by lookup. The table has to be built first for one scale
 * and gamma; the two row functions, which differ only in channel order, then index it per channel
 * instead of calling pow.
 */
#include <cmath>

#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/ParallelRows.h"

unsigned char FloatToDisplayByte(float value, float scale, double inverseGamma) {
  const double p = std::pow(double(value) * scale, inverseGamma);
  const double d = 256.0 * p;
  // Negative and NaN products (a zero or negative multiplier) show black.
  if (std::isnan(d) || d <= 0.0) return 0;
  // Clamping comes before the cast because converting an out-of-range double to unsigned char is
  // undefined: a power of 1.0 gives 256 and becomes 255, 0.5 gives 128.
  if (d > 255.0) return 255;
  return static_cast<unsigned char>(d);
}

void BuildFloatToByteTable(unsigned char* table, float scale, float gamma) {
  const double inverseGamma = 1.0 / double(gamma);
  // 65536 powers: a few milliseconds on one thread, which a writer would spend
  // before its first row.
  ParallelRows(65536, 4096, [&](int begin, int end) {
    // k supplies the upper bits of a float with a clear sign: k = 32512 gives 0x3F800000, which is
    // 1.0.
    for (uint32_t k = uint32_t(begin); k < uint32_t(end); ++k)
      table[k] = FloatToDisplayByte(BitsToFloat(k << 15), scale, inverseGamma);
  });
}

void FloatRowToBgrBytes(const unsigned char* table, const FloatPixel* row, int width, unsigned char* out) {
  for (const FloatPixel *p = row, *end = row + width; p < end; ++p, out += 3) {
    out[0] = table[FloatToByteIndex(p->b)];
    out[1] = table[FloatToByteIndex(p->g)];
    out[2] = table[FloatToByteIndex(p->r)];
  }
}

void FloatRowToRgbBytes(const unsigned char* table, const FloatPixel* row, int width, unsigned char* out) {
  for (const FloatPixel *p = row, *end = row + width; p < end; ++p, out += 3) {
    out[0] = table[FloatToByteIndex(p->r)];
    out[1] = table[FloatToByteIndex(p->g)];
    out[2] = table[FloatToByteIndex(p->b)];
  }
}
