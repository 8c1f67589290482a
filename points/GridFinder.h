#pragma once
// The checkerboard grid finder: from four points placed around one square it
// names that square's corners (63, 63), (63, 64), (64, 64), (64, 63) and grows
// the grid breadth-first. Every square whose four corners are known predicts its
// neighbouring corners through its own projective map; each prediction is looked
// for in the corner response, tested for distance and strength, and accepted as
// a point named "P_%02d_%02d" with its grid column and row.
#include <vector>

#include "image/Array2D.h"
#include "image/FloatImage.h"
#include "points/PointModel.h"

constexpr int kGridSize = 127;       // grid columns and rows: 0 … 126
constexpr int kGridSeedCorner = 63;  // the first selected point's column and row

// One queued prediction.
struct GridCandidate {
  int column = 0, row = 0;               // the grid corner to find
  int squareColumn = 0, squareRow = 0;   // the square (by its first corner) that predicted it
  double x = 0, y = 0;                   // the predicted position plus 0.5 in each axis
  float tolerance = 0;                   // bound of the found corner's squared distance
  float reference = -1;                  // response at the square's first corner; -1 outside
};

// The candidate for corner (column, row) predicted by map (grid → image) of the
// square (squareColumn, squareRow), on the corner response.
GridCandidate MakeGridCandidate(int column, int row, int squareColumn, int squareRow,
                                const Array2D<double>& map, const FloatImage& response);

// Luminance of the response interpolated bilinearly at (x, y); the right and
// bottom neighbours wrap to column 0 and row 0 at the edges.
double InterpolatedLuminance(const FloatImage& image, double x, double y);

struct GridSearchResult {
  const char* message = nullptr;  // for the user when the search could not run; else null
  int cornersAdded = 0;           // corners accepted beyond the four seeds
};

// Runs the search in document (whose image is image) from the selected rows in
// list order. Messages: no document; not exactly four rows; a seed without a
// position in the document (the seeds before it keep their new positions and
// names); four seeds that fix no projective map, or of which one lies less
// than a pixel from the line through two others or from another seed.
GridSearchResult FindGrid(PointModel& model, PointDocument document, const FloatImage* image,
                          const std::vector<NamedPoint*>& selected);
