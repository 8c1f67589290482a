#pragma once
// The resolution line of a Radiance picture, such as "-Y 512 +X 768".
#include <cstdio>

constexpr int kResolutionXDecreasing = 1;  // '-' right before the X
constexpr int kResolutionYDecreasing = 2;  // '-' right before the Y
constexpr int kResolutionYMajor = 4;       // Y comes before X
// Top row first, left to right: what this program writes.
constexpr int kStandardOrientation = kResolutionYMajor | kResolutionYDecreasing;

struct ResolutionRecord {
  int flags;
  int xResolution;
  int yResolution;
};

// 1 when text holds an X and a Y each followed by a positive number, else 0.
int ParseResolutionString(ResolutionRecord* record, const char* text);
// Reads one line of at most 31 characters. Returns the flags and fills the
// scanline length and count (x and y for Y-major pictures, else y and x), or -1.
int ReadResolutionLine(int* scanlineLength, int* scanlineCount, FILE* stream);
