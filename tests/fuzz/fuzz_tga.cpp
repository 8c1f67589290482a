// TGA files through the reader.
#include <cstdint>

#include "image/FloatImage.h"
#include "image/TgaFile.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

// The result of the load is ignored: refused bytes are an ordinary run, and only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("tga", data, size);
  if (!path) return 0;
  FloatImage image;
  LoadTGA(path, &image, 2.2f);
  return 0;
}
