#include "image/TiffHandlers.h"

#include <cstdio>
#include <sys/stat.h>

#include <tiffio.h>

#include "image/ImageMessages.h"

int TiffErrorFlag = 0;

namespace {

void ShowTiffMessage(const char* kind, const char* module, const char* format, va_list args) {
  char caption[256];
  char text[1024];
  std::snprintf(caption, sizeof caption, "%s %s", module ? module : "TIFFLIB", kind);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  ImageMessage(text, caption);
}

}  // namespace

void TiffErrorHandler(const char* module, const char* format, va_list args) {
  ShowTiffMessage("Error", module, format, args);
  TiffErrorFlag = 1;
}

void TiffWarningHandler(const char* module, const char* format, va_list args) {
  ShowTiffMessage("Warning", module, format, args);
}

void InstallTiffHandlers() {
  static bool installed = false;
  if (installed) return;
  TIFFSetErrorHandler(TiffErrorHandler);
  TIFFSetWarningHandler(TiffWarningHandler);
  installed = true;
}

uint64_t TiffFileBytes(TIFF* file) {
  struct stat info;
  if (!file || fstat(TIFFFileno(file), &info) != 0 || info.st_size < 0) return 0;
  return uint64_t(info.st_size);
}

bool TiffDecodedSizePlausible(TIFF* file, uint64_t scanlineBytes, uint64_t rows) {
  if (scanlineBytes == 0 || rows == 0) return false;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(file, TIFFTAG_COMPRESSION, &compression);
  const uint64_t expansion = compression == COMPRESSION_NONE ? 1 : kTiffMaxExpansion;
  const uint64_t limit = TiffFileBytes(file) * expansion;  // files beyond 2^52 bytes do not exist
  return scanlineBytes <= limit / rows;
}

bool TiffLayoutReadable(TIFF* file, uint32_t width, uint16_t samples, uint16_t bits, bool floatData) {
  uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(file, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(file, TIFFTAG_SAMPLEFORMAT, &format);
  if (planar != PLANARCONFIG_CONTIG || samples == 0 || samples == 2) return false;
  if (!floatData) {
    if (bits == 32 && format != SAMPLEFORMAT_IEEEFP) return false;
    if (bits != 32 && format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) return false;
  }
  const uint64_t needed = uint64_t(width) * samples * (bits / 8);
  return TIFFScanlineSize64(file) >= needed;
}

bool SetRgbStripTags(TIFF* tif, uint32_t width, uint32_t height, uint16_t sampleFormat, uint16_t bits) {
  return TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) &&
         TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
         TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, sampleFormat) &&
         TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits) &&
         TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
}
