/*
 * Computes repeatable test scenes, simulated photographs of them and scratch file names for the
 * benchmarks. MakeSmoothHdr is the source of all image content: SharedSmoothHdr caches its result
 * by size, and MakeGammaBracket exposes a scene of its own.
 */
#include "bench/BenchImages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <unistd.h>

void MakeSmoothHdr(FloatImage* image, int width, int height) {
  image->SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const double v = double(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width;
      // The exponent stays within -7 to 7, so base lies between 1/128 and 128.
      const double e = 10.0 * (0.5 - v) + 2.0 * std::sin(6.28318 * u * 3);
      const double base = std::exp2(e);
      image->rows[y][x] = FloatPixel(float(base * (0.8 + 0.2 * u)), float(base), float(base * (1.2 - 0.3 * v)));
    }
  }
}

const FloatImage& SharedSmoothHdr(int width, int height) {
  static std::map<std::pair<int, int>, FloatImage> images;
  // Inserting into a std::map leaves references to its elements valid, so images handed out
  // earlier survive requests for other sizes.
  FloatImage& image = images[{width, height}];
  if (image.IsEmpty()) MakeSmoothHdr(&image, width, height);
  return image;
}

std::string BenchMemoryPath(const char* name) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // The process id keeps simultaneous runs apart; the file itself is not created here.
  return std::string(dir) + "/lumivex-bench-" + std::to_string(getpid()) + "-" + name;
}

std::string BenchScratchPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/lumivex-bench-" + std::to_string(getpid()) +
         "-" + name;
}

std::vector<std::unique_ptr<ByteImage>> MakeGammaBracket(int width, int height, int count) {
  FloatImage scene;
  MakeSmoothHdr(&scene, width, height);
  std::vector<std::unique_ptr<ByteImage>> photos;
  for (int k = 0; k < count; ++k) {
    // The last photograph gets scale 4 and each earlier one half the next: a count of 5 gives 1/4,
    // 1/2, 1, 2, 4.
    const double exposure = std::exp2(k - (count - 1)) * 4;
    auto photo = std::make_unique<ByteImage>();
    photo->Allocate(width, height);
    for (int y = 0; y < height; ++y) {
      // The photograph's rows are filled bottom-up, so scene row 0 goes into the last one.
      unsigned char* row = photo->rows[height - 1 - y];
      for (int x = 0; x < width; ++x) {
        const FloatPixel& p = scene.rows[y][x];
        const float channels[3] = {p.b, p.g, p.r};
        for (int c = 0; c < 3; ++c) {
          // Values above 1 clip to 255 like an overexposed photograph; 0.5 becomes 186.
          const double v = std::min(1.0, channels[c] * exposure);
          row[3 * x + c] = (unsigned char)std::lround(255 * std::pow(v, 1 / 2.2));
        }
      }
    }
    photos.push_back(std::move(photo));
  }
  return photos;
}
