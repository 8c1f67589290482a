// JPEG bytes through both readers.
#include "tests/fuzz/FuzzScratch.h"
#include "image/ImageMessages.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

static void IgnoreMessage(const char*, const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libjpeg and libtiff have much to say about damaged files.
  static const bool quiet = (SetImageMessageHandler(IgnoreMessage), true);
  (void)quiet;
  const char* path = WriteFuzzInput("jpeg", data, size);
  if (!path) return 0;
  FloatImage image;
  if (image.ReadJPEG(path, 2.2f)) {
    ByteImage bytes;
    bytes.ReadJPEG(path);
  }
  return 0;
}
