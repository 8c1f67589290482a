// Packed bitmaps (the clipboard's) from raw bytes; the input buffer is exactly
// the bytes given, so any read past its length is caught.
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/FloatImage.h"
#include "tests/fuzz/FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> packed(data, data + size);
  FloatImage image;
  image.FromDIB(packed.data(), packed.size(), 2.2f);
  return 0;
}
