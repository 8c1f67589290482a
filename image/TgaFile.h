#pragma once
// Targa files: uncompressed true-colour and colour-mapped pictures in, 24-bit
// true colour out.
#include "image/FloatImage.h"

// Reads path into image, each byte through the red, green and blue curves (256
// entries each). 1, or 0 on failure.
int LoadTGAWithCurves(const char* path, FloatImage* image, const float* red, const float* green,
                      const float* blue);
// SetGammaTable(gamma), then LoadTGAWithCurves with the GammaTable for all three channels.
int LoadTGA(const char* path, FloatImage* image, float gamma);
// Writes image through FloatToByteTable for scale and gamma, with a comment that
// records the path, the scale and the gamma. 1, or 0 on failure.
int SaveTGA(const char* path, const FloatImage* image, float scale, float gamma);
