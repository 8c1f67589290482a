/*
 * Writes three 256-entry curves as lines of logarithms between "C = [" and "];", and replaces the
 * target only once every write has succeeded.
 */
#include "hdr/CurveFileWriter.h"

#include <cmath>
#include <cstdio>

#include "image/AtomicFile.h"

namespace {

double LogOrFloor(float value) {
  const double logarithm = std::log(double(value));
  // NaN compares false, so it ends at −15 just as the minus infinity of log(0) does.
  return logarithm >= -15.0 ? logarithm : -15.0;
}

}  // namespace

int WriteCurveFile(const char* path, const float* red, const float* green, const float* blue) {
  if (!path || !red || !green || !blue) return 0;
  AtomicFile file(path);
  if (!file.ok()) return 0;
  FILE* out = file.stream();
  bool written = std::fputs("C = [\n", out) >= 0;
  for (int i = 0; i < 256 && written; ++i)
    written = std::fprintf(out, "%1.6f %1.6f %1.6f\n", LogOrFloor(red[i]), LogOrFloor(green[i]),
                           LogOrFloor(blue[i])) > 0;
  written = written && std::fputs("];\n", out) >= 0;
  if (!written) return 0;
  return file.commit() ? 1 : 0;
}
