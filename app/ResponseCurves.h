#pragma once
// The process-wide response curves: byte value -> linear light, one table per
// channel, for the 8-bit readers' curve forms. The last choice of how they were
// made is in ResponseChoice.h.
#include "app/ResponseChoice.h"

// Red, green and blue, one block in the order the curve file reader fills it.
// All zero until the response-curve dialog first fills them.
extern float ResponseCurves[3][256];

inline float* ResponseCurvesBlock() { return &ResponseCurves[0][0]; }

// All three tables become (i/255)^gamma.
void BuildResponseCurves(float gamma);
