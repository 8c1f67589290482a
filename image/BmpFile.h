#pragma once
// Windows bitmap files: the 14-byte file header and the 40-byte info header.
// The image readers and writers themselves are members of FloatImage and
// ByteImage (BmpFile.cpp).
#include <cstdio>

#include "image/BitmapInfoHeader.h"

constexpr long kBmpFileHeaderSize = 14;

// Reads the file header and the first 40 bytes of the info header into info,
// then seeks to the pixel rows. 1, or 0 when a header cannot be read, the seek
// fails or an argument is null.
int ReadBmpHeaders(FILE* file, BITMAPINFOHEADER* info);

// Writes "BM", the file size (54 + stride × height of a 24-bit bitmap of info's
// width and height), two reserved zeros, the pixel offset 54, then info as it
// stands. 1, or 0 when a write fails or the size does not fit the 32-bit field.
int WriteBmpHeaders(const BITMAPINFOHEADER* info, FILE* file);
