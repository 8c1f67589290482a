#pragma once
// FLX float image files: a big-endian IFF form "FPBM" holding an RGB float image
// as three layers, each stored column by column as four PackBits streams (most
// significant byte of the floats first).
#include "image/FloatImage.h"

// Width and height are 16-bit fields in the file.
constexpr int kFlxMaxDimension = 32767;

// 1 on success, 0 on failure. Damaged layer data does not fail the read: what it
// does not fill stays 0.
int ReadFLX(const char* path, FloatImage* image);
// 1 when the whole file was written; 0 for an empty image, a side above
// kFlxMaxDimension or a failed write (an existing file is then left alone).
int WriteFLX(const char* path, const FloatImage* image);
