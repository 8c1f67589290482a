/*
 * Fills all three channel tables with the same gamma curve.
 */
#include "app/ResponseCurves.h"

#include "image/GammaTable.h"

float ResponseCurves[3][256];

void BuildResponseCurves(float gamma) {
  for (auto& table : ResponseCurves) BuildGammaTable(gamma, table);
}
