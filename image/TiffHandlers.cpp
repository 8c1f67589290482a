/*
 * Routes libtiff's reports to ImageMessage and judges from tags and file size whether a picture
 * can be read. A report made while a scanline is read comes back through TiffErrorFlag: the error
 * handler sets it, and TiffReadLine clears it before the read and tests it afterwards. The strip
 * check combines the real file length with a per-codec expansion limit, so it decodes nothing. The
 * remaining functions manage scanline buffers, check the sample layout and set the tags for
 * written files.
 */
#include "image/TiffHandlers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include <tiffio.h>

#include "image/ImageMessages.h"

int TiffErrorFlag = 0;

namespace {

// Longer messages are cut to fit the two buffers, and a null module or format is replaced before
// it reaches printf.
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
  // Later calls leave libtiff alone, so a handler that other code sets afterwards stays in place.
  static bool installed = false;
  if (installed) return;
  TIFFSetErrorHandler(TiffErrorHandler);
  TIFFSetWarningHandler(TiffWarningHandler);
  installed = true;
}

// An unknown size comes back as 0, which makes TiffStripsHoldTheirRows refuse the file, since
// every offset is then at or past the end.
uint64_t TiffFileBytes(TIFF* file) {
  struct stat info;
  if (!file || fstat(TIFFFileno(file), &info) != 0 || info.st_size < 0) return 0;
  return uint64_t(info.st_size);
}

// These are upper limits, not typical ratios: a value below what a codec can reach would refuse
// good files, while a larger one only lets more files through to the decoder.
uint64_t TiffMaxExpansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:  // two bytes repeat one up to 128 times
      return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:  // a 258-byte match in two bits at best: 1032
      return 1100;
    case COMPRESSION_LZW:  // a code of 9 bits or more stands for at most 4096 bytes
      return 4096;
    case COMPRESSION_LZMA:  // a 273-byte repeat in about 0.31 bits: near 7100, 6863 measured
      return 16384;
    case COMPRESSION_ZSTD:  // a 4-byte block repeats one byte 128 KiB times: 32768
      return 65536;
    case COMPRESSION_JPEG:  // an empty 8 × 8 block in two bits: 256 (512 for 12 bits)
    case COMPRESSION_SGILOG:  // runs of up to 129 per byte plane, as floats: under 200
    case COMPRESSION_SGILOG24:  // three bytes a pixel, as floats: 4
      return 1024;
    default:  // the rarer codecs: a million to one is beyond any of them
      return uint64_t(1) << 20;
  }
}

namespace {

// Reports straight to ImageMessage, so TiffErrorFlag keeps its value. The attribute lets the
// compiler check the arguments against the format.
__attribute__((format(printf, 2, 3))) void RefuseStrips(TIFF* file, const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  char text[1024];
  std::snprintf(text, sizeof text, "%s: %s", TIFFFileName(file), reason);
  ImageMessage(text, "TIFF Error");
}

}  // namespace

bool TiffStripsHoldTheirRows(TIFF* file, uint64_t scanlineBytes, uint32_t rows) {
  if (scanlineBytes == 0 || rows == 0) return false;
  if (TIFFIsTiled(file)) return true;
  uint16_t compression = COMPRESSION_NONE;
  uint32_t rowsPerStrip = rows;
  TIFFGetFieldDefaulted(file, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(file, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // The tag's default is the largest 32-bit number, meaning one strip for everything; clamping it
  // makes that strip count as exactly rows.
  if (rowsPerStrip == 0 || rowsPerStrip > rows) rowsPerStrip = rows;
  const uint64_t expansion = TiffMaxExpansion(compression);
  const uint64_t fileBytes = TiffFileBytes(file);
  const uint32_t strips = TIFFNumberOfStrips(file);
  // Strips beyond the last row are not examined. With 100 rows at 32 per strip, strips 0 to 3 are
  // checked and the last needs only 4 rows.
  for (uint32_t s = 0; s < strips && uint64_t(s) * rowsPerStrip < rows; ++s) {
    const uint64_t offset = TIFFGetStrileOffset(file, s);
    const uint64_t stored = TIFFGetStrileByteCount(file, s);
    if (stored == 0) {
      RefuseStrips(file, "strip %u holds no data", unsigned(s));
      return false;
    }
    if (offset >= fileBytes) {
      RefuseStrips(file, "strip %u starts past the end of the file", unsigned(s));
      return false;
    }
    // The offset test above keeps this subtraction from wrapping. A strip that claims to run past
    // the end counts only the bytes really there.
    const uint64_t held = std::min(stored, fileBytes - offset);
    const uint64_t stripRows = std::min<uint64_t>(rowsPerStrip, rows - uint64_t(s) * rowsPerStrip);
    const uint64_t needed = stripRows * scanlineBytes;
    // Rounds up: 300000 decoded bytes at a PackBits limit of 64 need at least 4688 stored bytes,
    // so 4687 are refused.
    if ((needed + expansion - 1) / expansion > held) {
      RefuseStrips(file, "strip %u holds %llu bytes, too few for its %llu rows of %llu bytes",
                   unsigned(s), (unsigned long long)held, (unsigned long long)stripRows,
                   (unsigned long long)scanlineBytes);
      return false;
    }
  }
  return true;
}

bool TiffReadLine(TIFF* file, void* line, uint32_t y) {
  // Clearing first keeps an earlier error from failing this line; an error reported during the
  // read fails it even if the return value is not negative.
  TiffErrorFlag = 0;
  return TIFFReadScanline(file, line, y, 0) >= 0 && !TiffErrorFlag;
}

void* TiffLineBuffer(uint64_t scanlineBytes) {
  // Zeroed without being touched: a scanline that never decodes costs nothing.
  return scanlineBytes == 0 || scanlineBytes > SIZE_MAX ? nullptr : std::calloc(1, size_t(scanlineBytes));
}

void TiffFreeLineBuffer(void* line) { std::free(line); }

bool TiffLayoutReadable(TIFF* file, uint32_t width, uint16_t samples, uint16_t bits, bool floatData) {
  uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(file, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(file, TIFFTAG_SAMPLEFORMAT, &format);
  if (planar != PLANARCONFIG_CONTIG || samples == 0 || samples == 2) return false;
  if (!floatData) {
    if (bits == 32 && format != SAMPLEFORMAT_IEEEFP) return false;
    if (bits != 32 && format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) return false;
  }
  // Widened to 64 bits before multiplying, so a huge width cannot wrap. For example, 100 pixels of
  // three 16-bit samples need 600 bytes.
  const uint64_t needed = uint64_t(width) * samples * (bits / 8);
  return TIFFScanlineSize64(file) >= needed;
}

bool SetRgbStripTags(TIFF* tif, uint32_t width, uint32_t height, uint16_t sampleFormat, uint16_t bits) {
  // TIFFSetField is variadic and converts nothing, so width and height must stay 32-bit. The chain
  // stops at the first tag refused.
  return TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) &&
         TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
         TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, sampleFormat) &&
         TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
         TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits) &&
         TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
         TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
}
