// lumivex_find_grid IMAGE X1 Y1 X2 Y2 X3 Y3 X4 Y4: runs the checkerboard grid
// finder on a picture from four seed points (a square's first corner, the one
// across its rows, the diagonal one, the one across its columns) and prints one
// line per named corner: "NAME X Y". For comparing the finder with other tools.
#include <cstdio>
#include <cstdlib>

#include "image/FloatImage.h"
#include "points/GridFinder.h"

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(stderr, "usage: %s IMAGE X1 Y1 X2 Y2 X3 Y3 X4 Y4\n", argv[0]);
    return 2;
  }
  FloatImage image;
  if (!image.ReadPFM(argv[1])) {
    std::fprintf(stderr, "%s: cannot read %s as PFM\n", argv[0], argv[1]);
    return 1;
  }
  static const int kDocument = 1;
  PointModel model;
  std::vector<NamedPoint*> seeds;
  for (int k = 0; k < 4; ++k) {
    NamedPoint* seed = nullptr;
    model.AddPoint(nullptr, &kDocument, nullptr, std::strtof(argv[2 + 2 * k], nullptr),
                   std::strtof(argv[3 + 2 * k], nullptr), &seed, nullptr, false, false, false);
    seeds.push_back(seed);
  }
  const GridSearchResult result = FindGrid(model, &kDocument, &image, seeds);
  if (result.message) {
    std::fprintf(stderr, "%s\n", result.message);
    return 1;
  }
  for (const NamedPoint* p : model.Rows())
    if (p->count > 0) std::printf("%s %.6f %.6f\n", p->name.c_str(), p->data[0].x, p->data[0].y);
  return 0;
}
