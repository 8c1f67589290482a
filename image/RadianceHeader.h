#pragma once
// Radiance picture headers: text lines up to the first empty line. Nothing in
// them is interpreted, so FORMAT and EXPOSURE lines are neither checked nor applied.
#include <cstdio>

// Reads up to and including the empty line (a newline alone; a line ending in
// CR LF is not empty). 0 when found, -1 at end of file.
int SkipPictureHeader(FILE* stream);
