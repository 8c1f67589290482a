// TIFF bytes through the float reader, in its gamma form and its curve form.
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"
#include "image/FloatImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("tiff-float", data, size);
  if (!path) return 0;
  FloatImage image;
  int bits = 0;
  if (image.ReadTIFF(path, 2.2f, &bits)) {
    static float curve[256];
    for (int i = 0; i < 256; ++i) curve[i] = float(i);
    image.ReadTIFFWithCurves(path, curve, curve, curve);
  }
  return 0;
}
