#pragma once
// Test content shared by the benchmarks: smooth HDR scenes of a given size.
#include <string>

#include "image/FloatImage.h"

// A smooth sky-like image with values from about 1e-3 to 1e3 (deterministic).
void MakeSmoothHdr(FloatImage* image, int width, int height);

// A scratch file name of this run, under $TMPDIR or /tmp; the caller removes it.
std::string BenchScratchPath(const char* name);
