#pragma once
// Byte value → linear light for 8-bit pictures: table[i] = (i/255)^gamma.

struct GammaTableRecord {
  float value[256];
  float gamma;
};

// The process-wide table of the gamma-form readers; all zeros until first set.
extern GammaTableRecord GammaTable;

void BuildGammaTable(float gamma, float table[256]);
// Rebuilds GammaTable only when gamma differs from the one it was built for.
void SetGammaTable(float gamma);
