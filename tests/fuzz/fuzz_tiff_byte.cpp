// TIFF bytes through the 8-bit reader.
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"
#include "image/ByteImage.h"

// Returns 0 whether the read succeeds or fails, since malformed input is expected and only crashes
// matter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("tiff-byte", data, size);
  if (!path) return 0;
  ByteImage image;
  image.ReadTIFF(path);
  return 0;
}
