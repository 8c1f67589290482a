#pragma once
// libtiff's error and warning reports, routed to ImageMessage, and the checks the
// TIFF readers share. Every TIFF entry point calls InstallTiffHandlers() before
// its first libtiff call, so the handlers are in place before any file is opened.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "image/ImageLimits.h"
#include "image/ParallelRows.h"
#include "image/RowBands.h"

// Set to 1 by TiffErrorHandler; the float readers clear it before every scanline.
extern int TiffErrorFlag;

// Caption "<module> Error" (or "TIFFLIB Error"), then sets TiffErrorFlag.
void TiffErrorHandler(const char* module, const char* format, va_list args);
// Caption "<module> Warning" (or "TIFFLIB Warning"); leaves the flag alone.
void TiffWarningHandler(const char* module, const char* format, va_list args);
// Installs both handlers in libtiff (once; later calls do nothing).
void InstallTiffHandlers();

struct tiff;
// The size of the open file in bytes (0 when unknown).
uint64_t TiffFileBytes(tiff* file);

// Decoded bytes that one stored byte can become at most in the given codec, with
// room to spare.
uint64_t TiffMaxExpansion(uint16_t compression);

// Whether the stored strips can hold rows scanlines of scanlineBytes each: every
// strip has bytes in the file, and enough of them to decode to its rows. A file
// that cannot is damaged or hostile, and is refused with the reason under
// "TIFF Error" before any pixel memory is asked for. Tiled files pass: their
// first scanline read refuses them.
bool TiffStripsHoldTheirRows(tiff* file, uint64_t scanlineBytes, uint32_t rows);

// Reads the scanlines in order into a band buffer of a few MiB and hands each
// to row(line, y), for a band's rows at once on several threads (ParallelRows:
// row writes its own row only). The first is decoded before sized() is called,
// so that a file whose data does not decode costs no pixel memory; sized()
// returning false ends the read. Stops at the first failed scanline or libtiff
// error; the rows before it are all handed over, none after it. Returns the rows
// handed over: 0 means sized() was not called or refused.
template <typename Sized, typename Row>
uint32_t TiffReadRows(tiff* file, uint64_t scanlineBytes, uint32_t rows, Sized sized, Row row);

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

// One scanline; false when libtiff could not deliver it or reported an error.
bool TiffReadLine(tiff* file, void* line, uint32_t y);
// A zeroed scanline buffer of the given size, or null.
void* TiffLineBuffer(uint64_t scanlineBytes);
void TiffFreeLineBuffer(void* line);

template <typename Sized, typename Row>
uint32_t TiffReadRows(tiff* file, uint64_t scanlineBytes, uint32_t rows, Sized sized, Row row) {
  if (rows == 0 || scanlineBytes == 0 || scanlineBytes > SIZE_MAX / 2) return 0;
  // A claimed scanline is as untrusted as the picture's size: its buffer is
  // taken before any of it decodes (a few bytes of tags can claim gigabytes).
  if (scanlineBytes > ImageByteBudget()) return 0;
  const size_t lineBytes = size_t(scanlineBytes);
  const uint32_t band = uint32_t(row_bands_detail::BandRows(int(std::min<uint32_t>(rows, INT32_MAX)), lineBytes));
  unsigned char* lines = static_cast<unsigned char*>(TiffLineBuffer(uint64_t(band) * lineBytes));
  if (!lines) return 0;
  uint32_t done = 0;
  if (TiffReadLine(file, lines, 0) && sized()) {
    bool more = true;
    uint32_t read = 1;  // in this band
    while (more) {
      while (read < band && done + read < rows && TiffReadLine(file, lines + size_t(read) * lineBytes, done + read))
        ++read;
      more = read == band && done + read < rows;
      const uint32_t first = done;
      ParallelRows(int(read), row_bands_detail::MinRowsPerTask(lineBytes), [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
          row(static_cast<const void*>(lines + size_t(i) * lineBytes), first + uint32_t(i));
      });
      done += read;
      read = 0;
      if (more) {
        if (!TiffReadLine(file, lines, done)) break;
        read = 1;
      }
    }
  }
  TiffFreeLineBuffer(lines);
  return done;
}
