/*
 * Passes the input to ReadFLX as a file and aborts if a nonzero result comes with an empty image.
 */
#include <cstdlib>

#include "image/FlxFile.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("flx", data, size);
  if (!path) return 0;
  FloatImage image;
  if (ReadFLX(path, &image) != 0 && image.IsEmpty()) std::abort();
  return 0;
}
