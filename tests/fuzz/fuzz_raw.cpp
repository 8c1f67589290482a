// The first 8 bytes choose the reader and its parameters; the rest is the file.
#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int reader = data[0] % 6, rgb = data[1] & 1, swap = (data[1] >> 1) & 1;
  // Any size up to 65535 × 65535: a short file still gives an image of the
  // stated size, and the reader must make that cost only the rows it holds.
  const int width = GetLE16(data + 2), height = GetLE16(data + 4);
  const int header = int16_t(GetLE16(data + 6));
  const char* path = WriteFuzzInput("raw", data + 8, size - 8);
  if (!path) return 0;
  FloatImage image;
  switch (reader) {
    case 0: image.ReadRaw8(path, width, height, rgb, 2.2f, header); break;
    case 1: image.ReadRawS16(path, width, height, rgb, swap, header); break;
    case 2: image.ReadRawU16(path, width, height, rgb, swap, header); break;
    case 3: image.ReadRawS32(path, width, height, rgb, swap, header); break;
    case 4: image.ReadRawU32(path, width, height, rgb, swap, header); break;
    default: image.ReadRawFloat(path, width, height, rgb, swap, header); break;
  }
  return 0;
}
