#pragma once
// The response-curve text file ("curve.m"): a matrix assignment of a numerical
// tool. One line the reader skips ("C = ["), 256 lines of three numbers (the
// natural logarithms of the red, green and blue response of byte values 0 to
// 255), and a closing line ("];") that is not read.

// Reads path into curves, a block of 768 floats: red[256], green[256], blue[256],
// each entry e^(the file's number). With renormalise, everything is divided by the
// smallest of the three entries for 255, so that one becomes 1. Returns 1 when the
// whole file parsed; 0 when it cannot be opened, holds fewer than 256 lines of
// three numbers, or the divisor is 0 or not finite, and then curves is untouched.
int ReadCurveFile(const char* path, float* curves, int renormalise);
