// Feeds arbitrary bytes to the response-curve reader, with and without
// renormalising; a failed read must leave the curves exactly as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/FuzzLimits.h"
#include "tests/fuzz/FuzzScratch.h"
#include "image/CurveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput("curve", data, size);
  if (!path) return 0;
  for (int renormalise = 0; renormalise < 2; ++renormalise) {
    float curves[768], before[768];
    for (int i = 0; i < 768; ++i) curves[i] = before[i] = float(i) - 300.5f;
    if (!ReadCurveFile(path, curves, renormalise) &&
        std::memcmp(curves, before, sizeof curves) != 0)
      std::abort();
  }
  return 0;
}
