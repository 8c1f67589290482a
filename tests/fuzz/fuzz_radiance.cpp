#include <cstdint>
#include <cstdio>

#include "image/FloatImage.h"
#include "tests/fuzz/FuzzScratch.h"
#include "image/ImageLimits.h"
#include "image/RadianceHeader.h"
#include "image/RadianceResolution.h"

namespace {

// The old repeat form lets a few bytes describe any picture the size limits
// allow, so a tiny valid file may rightly ask for gigabytes; such sizes are
// left to the unit tests rather than run into the fuzzer's malloc limit.
bool DeclaresHugePicture(FILE* f) {
  int length = 0, count = 0;
  if (SkipPictureHeader(f) < 0 || ReadResolutionLine(&length, &count, f) < 0) return false;
  uint64_t bytes = 0;
  return ImageByteCount(length, count, sizeof(FloatPixel), &bytes) && bytes > (uint64_t(1) << 28);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("radiance", data, size);
  if (!path) return 0;
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  const bool huge = DeclaresHugePicture(f);
  std::fclose(f);
  if (huge) return 0;

  FloatImage image;
  const int result = image.ReadRadiance(path);
  if (result != 0 && (image.IsEmpty() || image.width <= 0 || image.height <= 0)) __builtin_trap();
  if (result == 0 && !image.IsEmpty()) __builtin_trap();
  return 0;
}
