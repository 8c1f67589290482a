// TGA files through the reader.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "FloatImage.h"
#include "TgaFile.h"

static const std::string& ScratchPath() {
  static const std::string path = "/tmp/lumivex-fuzz-tga-" + std::to_string(getpid()) + ".tga";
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
  LoadTGA(ScratchPath().c_str(), &image, 2.2f);
  return 0;
}
