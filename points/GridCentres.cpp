/*
 * Replaces named grid corners by the centres of their squares. FindGridCentres first copies the
 * document's corners into a grid indexed by row and column, then empties the model, and finally
 * adds a centre for each square that has four corners and a valid map. The copy has to come first,
 * since the deletion takes the points it reads from.
 */
#include "points/GridCentres.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "image/Array2D.h"
#include "image/LinearAlgebra.h"
#include "points/GridFinder.h"
#include "points/PointTexts.h"

namespace {

// An integer as %d reads it (white space, sign, digits) at text; end past it.
bool ReadInteger(const char* text, const char** end, long* value) {
  char* stop = nullptr;
  errno = 0;
  const long v = std::strtol(text, &stop, 10);
  // strtol returns a clamped value on overflow and reports it only through errno, which it does
  // not reset itself; hence the zero above.
  if (stop == text || errno == ERANGE) return false;
  *value = v;
  *end = stop;
  return true;
}

}  // namespace

bool ParseGridCornerName(const std::string& name, int* column, int* row) {
  const char* text = name.c_str();
  if (text[0] != 'P' || text[1] != '_') return false;
  long a, b;
  const char* at = text + 2;
  if (!ReadInteger(at, &at, &a) || *at != '_') return false;
  if (!ReadInteger(at + 1, &at, &b)) return false;
  // Checked while still long, before narrowing and before the values index the grid. Text after
  // the second integer is ignored.
  if (a < 0 || a >= kGridSize || b < 0 || b >= kGridSize) return false;
  *column = int(a);
  *row = int(b);
  return true;
}

const char* FindGridCentres(PointModel& model, PointDocument document) {
  if (!document) return pointtexts::kNoActiveDocument;
  Array2D<PointEntry> grid(kGridSize, kGridSize);
  if (grid.IsEmpty()) return nullptr;
  grid.Fill(PointEntry());
  for (const NamedPoint* point : model.Rows()) {
    const int entry = point->EntryIndexOf(document);
    int column, row;
    // "P_5_7" and "P_05_07" name the same cell; the later row wins.
    if (entry >= 0 && ParseGridCornerName(point->name, &column, &row))
      grid(row, column) = point->data[entry];
  }
  model.DeleteAllPoints();
  for (int i = 0; i + 1 < kGridSize; ++i) {
    for (int j = 0; j + 1 < kGridSize; ++j) {
      // The order must match square below, where u is the column and v the row: (i + 1, j) is one
      // row down and so pairs with (0, 1).
      const PointEntry* corners[4] = {&grid(i, j), &grid(i + 1, j), &grid(i + 1, j + 1),
                                      &grid(i, j + 1)};
      if (!corners[0]->document || !corners[1]->document || !corners[2]->document ||
          !corners[3]->document)
        continue;
      const Vector2d square[4] = {Vector2d(0, 0), Vector2d(0, 1), Vector2d(1, 1), Vector2d(1, 0)};
      Vector2d to[4];
      for (int k = 0; k < 4; ++k) to[k] = Vector2d(corners[k]->x, corners[k]->y);
      Array2D<double> map;
      if (!FitHomography(map, square, to, 4)) continue;
      Vector2d centre;
      // Under perspective the centre is not the mean of the four corners, so it is taken through
      // the map.
      ApplyHomography(centre, map, 0.5, 0.5);
      char name[32];
      std::snprintf(name, sizeof name, "C_%02d_%02d", j, i);
      model.AddPoint(nullptr, document, name, float(centre.u), float(centre.v), nullptr, nullptr,
                     false, false, false);
    }
  }
  // The deletion above has already repainted the views without the corners;
  // the centres were added undrawn, so they are drawn here, once each.
  model.DrawPointsOfDocument(document);
  return nullptr;
}
