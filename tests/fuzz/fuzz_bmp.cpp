// BMP files through both readers.
#include <cstdint>

#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

// Refusing a damaged file is a normal outcome, so neither result is checked; the run looks for
// crashes and exceeded limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("bmp", data, size);
  if (!path) return 0;
  FloatImage image;
  image.ReadBMP(path, 2.2f);
  ByteImage bytes;
  bytes.ReadBMP(path);
  return 0;
}
