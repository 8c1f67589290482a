// PPM files through both readers.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "ByteImage.h"
#include "FloatImage.h"

static const std::string& ScratchPath() {
  static const std::string path = "/tmp/lumivex-fuzz-ppm-" + std::to_string(getpid()) + ".ppm";
  return path;
}

// The scratch file goes when the run ends.
static struct ScratchRemover {
  ~ScratchRemover() { unlink(ScratchPath().c_str()); }
} scratchRemover;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  FloatImage image;
  image.ReadPPM(ScratchPath().c_str(), 2.2f);
  ByteImage bytes;
  bytes.ReadPPM(ScratchPath().c_str());
  return 0;
}
