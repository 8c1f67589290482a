// Radiance pictures of any claimed size: the old repeat form lets a few bytes
// describe any picture, so the reader's budget is what keeps them cheap.
#include <cstdint>

#include "image/FloatImage.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("radiance", data, size);
  if (!path) return 0;
  FloatImage image;
  const int result = image.ReadRadiance(path);
  if (result != 0 && (image.IsEmpty() || image.width <= 0 || image.height <= 0)) __builtin_trap();
  if (result == 0 && !image.IsEmpty()) __builtin_trap();
  return 0;
}
