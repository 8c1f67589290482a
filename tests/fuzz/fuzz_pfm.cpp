/*
 * Hands the bytes to ReadPFM through a scratch file; a nonzero result must come with a non-empty
 * image.
 */
#include <cstdlib>

#include "image/FloatImage.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("pfm", data, size);
  if (!path) return 0;
  FloatImage image;
  if (image.ReadPFM(path) != 0 && image.IsEmpty()) std::abort();
  return 0;
}
