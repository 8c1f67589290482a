// TIFF bytes through the 8-bit reader.
#include "tests/fuzz/FuzzScratch.h"
#include "image/ImageMessages.h"
#include "image/ByteImage.h"

static void IgnoreMessage(const char*, const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libjpeg and libtiff have much to say about damaged files.
  static const bool quiet = (SetImageMessageHandler(IgnoreMessage), true);
  (void)quiet;
  const char* path = WriteFuzzInput("tiff-byte", data, size);
  if (!path) return 0;
  ByteImage image;
  image.ReadTIFF(path);
  return 0;
}
