// Feeds arbitrary bytes to the Radiance reader through a scratch file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "FloatImage.h"
#include "ImageLimits.h"
#include "header.h"
#include "resolu.h"

namespace {

struct ScratchFile {
  std::string path = "/dev/shm/fuzz_radiance_" + std::to_string(getpid()) + ".hdr";
  ~ScratchFile() { unlink(path.c_str()); }
};

const std::string& ScratchPath() {
  static const ScratchFile file;
  return file.path;
}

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
  const std::string& path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;

  f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  const bool huge = DeclaresHugePicture(f);
  std::fclose(f);
  if (huge) return 0;

  FloatImage image;
  const int result = image.ReadRadiance(path.c_str());
  if (result != 0 && (image.IsEmpty() || image.width <= 0 || image.height <= 0)) __builtin_trap();
  if (result == 0 && !image.IsEmpty()) __builtin_trap();
  return 0;
}
