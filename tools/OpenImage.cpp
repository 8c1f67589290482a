// lumivex_open FILE [WIDTH HEIGHT]: opens FILE with the reader its extension
// names, as the editor would, and says what came of it. For measuring what a
// file costs to open (time and peak memory under /usr/bin/time); raw files
// (".raw", ".float") are read as RGB floats of the size given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "image/FimFile.h"
#include "image/FloatImage.h"
#include "image/TimFile.h"

namespace {

int Open(FloatImage* image, const char* path, const char* ext, int width, int height) {
  if (!strcasecmp(ext, "hdr") || !strcasecmp(ext, "pic")) return image->ReadRadiance(path);
  if (!strcasecmp(ext, "pfm")) return image->ReadPFM(path);
  if (!strcasecmp(ext, "jpg")) return image->ReadJPEG(path, 2.2f);
  if (!strcasecmp(ext, "fim")) return ReadFimImage(image, path) == 0 ? 1 : 0;
  if (!strcasecmp(ext, "tim")) return ReadTim(path, image, 2.2f);
  if (!strcasecmp(ext, "tif") || !strcasecmp(ext, "tiff")) return image->ReadTIFF(path, 2.2f, nullptr);
  if (!strcasecmp(ext, "raw") || !strcasecmp(ext, "float"))
    return image->ReadRawFloat(path, width, height, 1, 0, 0);
  std::fprintf(stderr, "unknown extension: %s\n", ext);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s FILE [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  const char* dot = std::strrchr(argv[1], '.');
  FloatImage image;
  const int result =
      Open(&image, argv[1], dot ? dot + 1 : "", argc == 4 ? std::atoi(argv[2]) : 0, argc == 4 ? std::atoi(argv[3]) : 0);
  std::printf("%s: result %d, %d x %d\n", argv[1], result, image.width, image.height);
  return 0;
}
