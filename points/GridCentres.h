#pragma once
// Replacing the grid finder's corners ("P_%d_%d", columns and rows 0 … 126) by
// the centres of the squares they bound: each centre is the image of (0.5, 0.5)
// under the projective map from the unit square to the square's four corners,
// named "C_%02d_%02d" with the square's first corner, in row-major order.
#include "points/PointModel.h"

// The grid column and row a corner's name carries ("P_", an integer, "_", an
// integer, as C's "P_%d_%d" reads it; both within 0 … 126), or false.
bool ParseGridCornerName(const std::string& name, int* column, int* row);

// Every point goes (corners in other documents and unnamed points included);
// then one point per complete square of corners in document, whose markers are
// then drawn in every view of the document. Returns the message for the user when there is no document,
// else null. Squares whose corners fix no projective map get no centre.
const char* FindGridCentres(PointModel& model, PointDocument document);
