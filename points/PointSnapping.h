#pragma once
// The Calc commands that snap the selected points in the current document, and
// the snap of a click or drag with align to minimum. Positions move through
// PointModel::MovePointEntry; rows without a position in the document stay.
#include <vector>

#include "image/FloatImage.h"
#include "points/Extremum.h"
#include "points/PointModel.h"

// The darkest pixel within reach 4 of (x, y), refined: where a press or a drag
// lands while align to minimum is on. An empty image leaves (x, y) alone.
void SnapToMinimum(const FloatImage& image, double* x, double* y);

// Find local minimum or maximum: each selected row's position in document goes
// to the refined extremum within reach 4. Null image or document: nothing.
void SnapSelectionToExtremum(PointModel& model, PointDocument document, const FloatImage* image,
                             const std::vector<NamedPoint*>& selected, ExtremumKind kind);

// Find local grid: each selected row's position goes to the nearest strong
// checkerboard corner (the corner response's refined maximum within reach
// (3.5, 4.5), minus half a pixel). Returns the message for the user when there
// is no document, else null.
const char* SnapSelectionToCorner(PointModel& model, PointDocument document,
                                  const FloatImage* image, const std::vector<NamedPoint*>& selected);
