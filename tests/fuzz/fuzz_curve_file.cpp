// Feeds arbitrary bytes to the response-curve reader, with and without
// renormalising; a failed read must leave the curves exactly as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "image/CurveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/lumivex-fuzz-curve-" + std::to_string(getpid()) + ".m";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  for (int renormalise = 0; renormalise < 2; ++renormalise) {
    float curves[768], before[768];
    for (int i = 0; i < 768; ++i) curves[i] = before[i] = float(i) - 300.5f;
    if (!ReadCurveFile(path.c_str(), curves, renormalise) &&
        std::memcmp(curves, before, sizeof curves) != 0)
      std::abort();
  }
  return 0;
}
