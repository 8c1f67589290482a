/*
 * Raises the 256 byte levels to a gamma power, remembering the last gamma so a repeated request
 * skips the work.
 */
#include "image/GammaTable.h"

#include <cmath>

GammaTableRecord GammaTable = {};

void BuildGammaTable(float gamma, float table[256]) {
  const double step = 1.0 / 255.0;
  for (int i = 0; i < 256; ++i) table[i] = float(std::pow(i * step, double(gamma)));
}

void SetGammaTable(float gamma) {
  if (gamma == GammaTable.gamma) return;
  BuildGammaTable(gamma, GammaTable.value);
  GammaTable.gamma = gamma;
}
