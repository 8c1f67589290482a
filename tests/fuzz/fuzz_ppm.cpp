// PPM files through both readers.
#include <cstdint>

#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

// Both readers open the same scratch file, and the byte reader runs even when the float reader has
// refused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("ppm", data, size);
  if (!path) return 0;
  FloatImage image;
  image.ReadPPM(path, 2.2f);
  ByteImage bytes;
  bytes.ReadPPM(path);
  return 0;
}
