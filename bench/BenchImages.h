#pragma once
// Test content shared by the benchmarks: smooth HDR scenes of a given size.
#include "image/FloatImage.h"

// A smooth sky-like image with values from about 1e-3 to 1e3 (deterministic).
void MakeSmoothHdr(FloatImage* image, int width, int height);
