#include <cstdlib>
#include <vector>

#include "image/FimFile.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("fim", data, size);
  if (!path) return 0;
  FloatImage image;
  // A failed read leaves the image empty; a good one fills it.
  if ((ReadFimImage(&image, path) == 0) == image.IsEmpty()) std::abort();
  // The codec on its own, with any channel count, into a block of fixed size.
  std::vector<float> block(4096);
  ReadFimFile(path, block.data(), block.size());
  return 0;
}
