// JPEG bytes through both readers.
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

// The byte reader runs only on input the float reader has accepted, so refused files exercise the
// float reader alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("jpeg", data, size);
  if (!path) return 0;
  FloatImage image;
  if (image.ReadJPEG(path, 2.2f)) {
    ByteImage bytes;
    bytes.ReadJPEG(path);
  }
  return 0;
}
