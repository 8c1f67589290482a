// Writes the bundled sample: a synthetic sky over a ground plane with a sun far
// brighter than 1.0, as a Radiance picture. Usage: lumivex_make_sample OUT.hdr
#include <cmath>
#include <cstdio>

#include "image/FloatImage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.hdr\n", argv[0]);
    return 2;
  }
  const int w = 256, h = 128;
  FloatImage img;
  img.SetSize(w, h);
  if (img.IsEmpty()) return 1;
  const float sunX = 0.7f * w, sunY = 0.3f * h, sunRadius = 6.0f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float t = float(y) / float(h);
      FloatPixel p;
      if (t < 0.6f) {
        float up = 1.0f - t / 0.6f;  // 1 at the zenith, 0 at the horizon
        p = FloatPixel(0.25f + 0.5f * (1 - up), 0.45f + 0.4f * (1 - up), 0.9f + 0.2f * up);
        float dx = x - sunX, dy = y - sunY;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < sunRadius) {
          p = FloatPixel(60.0f, 55.0f, 45.0f);
        } else {
          float glow = 3.0f * std::exp(-(d - sunRadius) / 12.0f);
          p.r += glow;
          p.g += 0.9f * glow;
          p.b += 0.7f * glow;
        }
      } else {
        float checker = ((x / 16 + y / 8) % 2) ? 0.18f : 0.09f;
        p = FloatPixel(checker * 1.1f, checker, checker * 0.7f);
      }
      img.rows[y][x] = p;
    }
  }
  return img.WriteRadiance(argv[1]) ? 0 : 1;
}
