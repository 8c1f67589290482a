#pragma once
// libtiff's error and warning reports, routed to ImageMessage, and the checks the
// TIFF readers share. Every TIFF entry point calls InstallTiffHandlers() before
// its first libtiff call, so the handlers are in place before any file is opened.
#include <cstdarg>
#include <cstdint>

// Set to 1 by TiffErrorHandler; the float readers clear it before every scanline.
extern int TiffErrorFlag;

// Caption "<module> Error" (or "TIFFLIB Error"), then sets TiffErrorFlag.
void TiffErrorHandler(const char* module, const char* format, va_list args);
// Caption "<module> Warning" (or "TIFFLIB Warning"); leaves the flag alone.
void TiffWarningHandler(const char* module, const char* format, va_list args);
// Installs both handlers in libtiff (once; later calls do nothing).
void InstallTiffHandlers();

// Largest ratio of decoded bytes to file bytes the readers accept for compressed
// files. Deflate tops out near 1032:1 and LZW near 1400:1; 4096 leaves room for
// flat pictures in the rarer codecs while a 1 KB file can no longer ask for
// gigabytes. Uncompressed strips must all be in the file: ratio 1.
constexpr uint64_t kTiffMaxExpansion = 4096;

struct tiff;
// The size of the open file in bytes (0 when unknown).
uint64_t TiffFileBytes(tiff* file);
// True when scanlineBytes × rows decoded bytes are plausible for the open file,
// given its size and compression.
bool TiffDecodedSizePlausible(tiff* file, uint64_t scanlineBytes, uint64_t rows);

// Whether the readers can take the open file's scanlines as width pixels of
// interleaved samples of bits each: refuses separate planes, two samples per
// pixel (grey and alpha), 8/16-bit samples that are not unsigned integers and
// 32-bit samples that are not floats (unless floatData: the SGILOG codec delivers
// floats whatever the file says), and scanlines shorter than that (subsampled YCbCr).
bool TiffLayoutReadable(tiff* file, uint32_t width, uint16_t samples, uint16_t bits, bool floatData);

// The tags of the writers' files: width × height RGB pixels of bits-wide samples
// in sampleFormat, interleaved, uncompressed, all rows in one strip. False when
// libtiff refused one of them.
bool SetRgbStripTags(tiff* file, uint32_t width, uint32_t height, uint16_t sampleFormat, uint16_t bits);
