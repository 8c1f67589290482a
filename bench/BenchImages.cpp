#include "bench/BenchImages.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

void MakeSmoothHdr(FloatImage* image, int width, int height) {
  image->SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const double v = double(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width;
      const double e = 10.0 * (0.5 - v) + 2.0 * std::sin(6.28318 * u * 3);
      const double base = std::exp2(e);
      image->rows[y][x] = FloatPixel(float(base * (0.8 + 0.2 * u)), float(base), float(base * (1.2 - 0.3 * v)));
    }
  }
}

std::string BenchScratchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/lumivex-bench-" + std::to_string(getpid()) +
         "-" + name;
}
