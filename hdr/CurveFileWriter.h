#pragma once
// Writes a camera's response curves as the curve file that the response-curve
// dialog reads back (format in image/CurveFile.h).

// red, green and blue hold 256 linear values each (entry i for byte value i).
// Each line holds their natural logarithms; a value whose logarithm is below
// −15 or not a number (0, negative, tiny) is written as −15. The file goes
// through a temporary beside path, so a failed save leaves an existing file as
// it was. Returns 1 on success, 0 on any failure.
int WriteCurveFile(const char* path, const float* red, const float* green, const float* blue);
