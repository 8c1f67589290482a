#include "image/ImageLimits.h"

bool ImageByteCount(int64_t width, int64_t height, int64_t bytesPerPixel, uint64_t* bytes) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return false;
  if (width > kMaxImageDimension || height > kMaxImageDimension) return false;
  // Both factors are below 2^20, so the pixel count fits 2^40 and cannot overflow.
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  if (uint64_t(bytesPerPixel) > kMaxImageBytes / pixels) return false;
  if (bytes) *bytes = pixels * uint64_t(bytesPerPixel);
  return true;
}
