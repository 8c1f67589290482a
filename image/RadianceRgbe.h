#pragma once
// RGBE pixels and scanlines of Radiance pictures: four bytes per pixel (red,
// green and blue mantissas and a shared exponent biased by 128), each scanline
// flat, run-length coded per component, or in the older repeat-pixel form.
// The stream calls share one process-wide scratch buffer (user-interface thread
// only); the calls on memory use none and may run on any thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/FloatImage.h"

// Lines shorter or longer than this are never run-length coded.
constexpr int kMinRunLengthScanline = 8;
constexpr int kMaxRunLengthScanline = 32767;

// Negative components and NaN are stored as 0, values at or above the largest
// RGBE value as that value.
void FloatToRgbe(unsigned char rgbe[4], double red, double green, double blue);
void RgbeToFloat(FloatPixel* out, const unsigned char rgbe[4]);

// All return 0 on success and a negative value on failure.
int WriteFloatScanline(const FloatPixel* pixels, int length, FILE* stream);
// Nothing calls it: the Radiance reader decodes the mapped file with DecodeRgbeScanline.
int ReadFloatScanline(FloatPixel* pixels, int length, FILE* stream);
int WriteRgbeScanline(const unsigned char* pixels, int length, FILE* stream);
// Reads any of the three forms. A run, literal or repeat that would reach past
// the line, or a repeat code at the line's first pixel, fails the line; nothing
// is ever stored outside it.
int ReadRgbeScanline(unsigned char* pixels, int length, FILE* stream);
int ReadRgbeScanlineOld(unsigned char* pixels, int length, FILE* stream);

// The same three forms read from bytes in memory: the bytes the scanline takes
// from data (at most size), or -1 where ReadRgbeScanline would fail. With
// pixels null the scanline is only measured.
int64_t DecodeRgbeScanline(unsigned char* pixels, int length, const unsigned char* data, size_t size);
// The bytes WriteRgbeScanline writes, put in memory: out has room for
// MaxRgbeScanlineBytes(length); returns how many were put there.
size_t EncodeRgbeScanline(const unsigned char* pixels, int length, unsigned char* out);
size_t MaxRgbeScanlineBytes(int length);
// A line of pixels to RGBE (FloatToRgbe) and back (RgbeToFloat).
void FloatsToRgbe(const FloatPixel* pixels, int length, unsigned char* rgbe);
void RgbeToFloats(const unsigned char* rgbe, int length, FloatPixel* pixels);

// The shared buffer, grown to at least byteCount bytes, or null when it cannot
// be had (the old block is released then, so the next call tries afresh).
unsigned char* GetScratchBuffer(size_t byteCount);

// The fewest file bytes any valid scanline of this length can take (the old
// form's repeat codes make that a handful of bytes even for long lines).
int MinimumScanlineBytes(int length);
