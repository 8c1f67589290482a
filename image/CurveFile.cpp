#include "image/CurveFile.h"

#include <cmath>
#include <cstdio>

#include "image/SaveGuard.h"

namespace {

constexpr int kLevels = 256;

}  // namespace

int ReadCurveFile(const char* path, float* curves, int renormalise) {
  if (!path || !curves) return 0;
  const ReadGuard guard(path);
  FILE* file = std::fopen(path, "r");
  if (!file) return 0;

  // Parsed here first: a short or damaged file must not leave the caller's
  // curves half replaced.
  float parsed[3 * kLevels];
  int c;
  do {
    c = std::getc(file);
  } while (c != '\n' && c != EOF);
  bool complete = true;
  for (int i = 0; i < kLevels && complete; ++i) {
    float red, green, blue;
    if (std::fscanf(file, "%f %f %f", &red, &green, &blue) != 3) {
      complete = false;
      break;
    }
    // The line end; of a CR LF end this takes the CR, and the next number skips the LF.
    std::getc(file);
    parsed[i] = red;
    parsed[kLevels + i] = green;
    parsed[2 * kLevels + i] = blue;
  }
  std::fclose(file);
  if (!complete) return 0;

  for (float& v : parsed) v = float(std::exp(double(v)));
  if (renormalise) {
    float divisor = parsed[kLevels - 1];
    if (parsed[2 * kLevels - 1] < divisor) divisor = parsed[2 * kLevels - 1];
    if (parsed[3 * kLevels - 1] < divisor) divisor = parsed[3 * kLevels - 1];
    // A top entry that underflowed to 0 would turn every curve into infinities.
    if (!(divisor > 0) || !std::isfinite(divisor)) return 0;
    const float factor = 1.0f / divisor;
    for (float& v : parsed) v *= factor;
  }
  for (int i = 0; i < 3 * kLevels; ++i) curves[i] = parsed[i];
  return 1;
}
