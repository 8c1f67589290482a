#pragma once
// The only contact with libjpeg: decoding a file into RGB bytes and encoding such
// bytes. The exchange buffer holds width × height × 3 bytes, rows top first, each
// pixel red, green, blue, no row padding; it comes from malloc and the caller
// frees it with free().
//
// Reads baseline, progressive and grey files (grey expanded to R = G = B), the
// readers of both images decoding each row straight into place. Refuses CMYK/YCCK
// and any other layout that does not decode to 1 or 3 channels, Huffman-coded
// files claiming more than 512 pixels per byte of file (more than any such file
// can hold), and pictures beyond the image budget (with its message).
// Fatal library errors fail the call silently; warnings (corrupt or truncated
// data) are shown through ImageMessage under "JPEG Error". When the data of a
// single-scan file ends early the rows it never reached are black.

struct jpeg_common_struct;

// Null on failure, with *width and *height 0.
unsigned char* ReadJpegRgb(const char* path, int* width, int* height);
// colour is accepted for the callers' sake; the file is always RGB. 1 / 0.
int WriteJpegRgb(const char* path, const unsigned char* buffer, int width, int height, int colour,
                 int quality);
// The replaced error exit: jumps back to the recovery point of the current call.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* cinfo);

// A new buffer of height rows of 3 × width bytes copied from rows stride apart;
// null for a null source, a bad size or no memory.
unsigned char* PackRows(const unsigned char* rows, int width, int stride, int height);
// Reverses the row order in place; 0 for a null buffer or no memory.
int FlipRows(unsigned char* buffer, int rowBytes, int rowCount);
// Exchanges bytes 0 and 2 of every 3-byte pixel; 0 for a null buffer.
int SwapRedBlue(unsigned char* buffer, int width, int height);
