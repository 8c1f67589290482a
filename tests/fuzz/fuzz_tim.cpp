/*
 * Feeds fuzz bytes to the TIM reader and aborts unless success and a filled image go together.
 */
#include <cstdlib>

#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"
#include "image/TimFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("tim", data, size);
  if (!path) return 0;
  FloatImage image;
  if ((ReadTim(path, &image, 2.2f) != 0) == image.IsEmpty()) std::abort();
  return 0;
}
