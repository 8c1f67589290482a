// TIFF into the float image. Reads interleaved 8- and 16-bit unsigned and 32-bit
// float samples (grey, RGB, RGB plus extra samples, which are skipped) in strips,
// and LogL/LogLuv pictures through libtiff's SGILOG codec. Refuses tiled files
// (libtiff reports it on the first scanline), separate planes, grey plus alpha,
// other sample formats and bit depths. Writes uncompressed 32-bit float RGB.

#include <algorithm>
#include <atomic>
#include <unistd.h>

#include <tiffio.h>

#include "image/AtomicFile.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/ParallelRows.h"
#include "image/TiffHandlers.h"
#include "image/ZeroFill.h"

namespace {

// LogL and LogLuv arrive as CIE XYZ; rows give red, green, blue.
const float kXyzToRgb[3][3] = {
    {2.5656195f, -1.1669891f, -0.39851087f},
    {-1.0220947f, 1.9782606f, 0.043820981f},
    {0.074697994f, -0.25185061f, 1.1767995f},
};

// 16-bit samples through a 256-entry curve: entry k sits at 256 k + 128, values
// in between interpolate, values below 128 extrapolate below entry 0 and values
// from 65408 up give the last entry.
float CurveValue16(const float* curve, unsigned value) {
  const int g = int(value) - 128;
  const int i = g / 256;
  const int f = g - 256 * i;
  if (i == 255) return curve[255];
  const float t = float(f) / 256.0f;
  return (1.0f - t) * curve[i] + t * curve[i + 1];
}

template <typename Sample, typename Convert>
void ConvertRow(const void* line, FloatPixel* out, uint32_t width, unsigned samples, Convert convert) {
  const Sample* in = static_cast<const Sample*>(line);
  if (samples == 1) {
    for (uint32_t x = 0; x < width; ++x)
      out[x] = FloatPixel(convert(0, in[x]), convert(1, in[x]), convert(2, in[x]));
  } else {
    for (uint32_t x = 0; x < width; ++x, in += samples)
      out[x] = FloatPixel(convert(0, in[0]), convert(1, in[1]), convert(2, in[2]));
  }
}

// Uncompressed interleaved RGB floats in the machine's byte order are stored
// exactly as the image holds its pixels: their rows are read from the file
// straight into the image on several threads, without libtiff's line copy. Only
// for files whose strips were checked to hold all their rows.
bool StoredAsImageRows(TIFF* tif, uint32_t width, uint16_t samples, uint16_t bits, uint16_t compression,
                       tmsize_t lineBytes) {
  uint16_t format = SAMPLEFORMAT_UINT, fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
  return !TIFFIsTiled(tif) && compression == COMPRESSION_NONE && bits == 32 && samples == 3 &&
         format == SAMPLEFORMAT_IEEEFP && fillOrder == FILLORDER_MSB2LSB && !TIFFIsByteSwapped(tif) &&
         uint64_t(lineBytes) == uint64_t(width) * sizeof(FloatPixel);
}

// False when a read failed or came short (the rows may then be partly read).
bool ReadStoredRows(TIFF* tif, FloatImage* image, size_t lineBytes) {
  uint32_t rowsPerStrip = uint32_t(image->height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (rowsPerStrip == 0 || rowsPerStrip > uint32_t(image->height)) rowsPerStrip = uint32_t(image->height);
  const int fd = TIFFFileno(tif);
  std::atomic<bool> ok{true};
  ParallelRows(image->height, MinRowsForWork(int64_t(lineBytes), task_grain::kReadFileBytes), [&](int begin, int end) {
    for (int y = begin; y < end && ok;) {
      // The rows of one strip lie one after the other in the file and in the image.
      const uint32_t strip = uint32_t(y) / rowsPerStrip;
      const int stripEnd = int(std::min<uint64_t>(uint64_t(strip + 1) * rowsPerStrip, uint64_t(end)));
      uint64_t offset = TIFFGetStrileOffset(tif, strip) + uint64_t(uint32_t(y) - strip * rowsPerStrip) * lineBytes;
      unsigned char* to = reinterpret_cast<unsigned char*>(image->rows[y]);
      size_t left = size_t(stripEnd - y) * lineBytes;
      while (left > 0) {
        const ssize_t got = pread(fd, to, left, off_t(offset));
        if (got <= 0) {
          ok = false;
          return;
        }
        to += got;
        offset += uint64_t(got);
        left -= size_t(got);
      }
      y = stripEnd;
    }
  });
  return ok;
}

// curves null: the gamma form (8 bits through GammaTable, 16 bits divided by
// 65536). Returns 1 when at least one row was read.
int ReadOpenTiff(TIFF* tif, FloatImage* image, const float* const* curves, float gamma, int* bitsOut) {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 0, compression = COMPRESSION_NONE, photometric = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);

  const bool logPicture = photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
  if (logPicture) {
    if (compression != COMPRESSION_SGILOG && compression != COMPRESSION_SGILOG24) return 0;
    // Must precede TIFFScanlineSize: the codec then reports float-sized scanlines.
    if (!TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT)) return 0;
    bits = 32;
  }
  if (bits != 8 && bits != 16 && bits != 32) return 0;
  if (!TiffLayoutReadable(tif, width, samples, bits, logPicture)) return 0;
  const tmsize_t lineBytes = TIFFScanlineSize(tif);
  // The strips are checked first: a file too short for its claim is damaged, not too large.
  if (lineBytes <= 0 || !ImageByteCount(width, height, 1)) return 0;
  if (!TiffStripsHoldTheirRows(tif, uint64_t(lineBytes), height)) return 0;
  if (!ImageByteCountToOpen(TIFFFileName(tif), width, height, sizeof(FloatPixel))) return 0;
  if (!curves && bits != 32) SetGammaTable(gamma);

  auto sized = [&] {
    image->SetSize(int(width), int(height));
    return image->rows != nullptr;
  };
  auto row = [&](const void* line, uint32_t y) {
    FloatPixel* out = image->rows[y];
    if (bits == 32) {
      ConvertRow<float>(line, out, width, samples, [](int, float v) { return v; });
    } else if (bits == 16) {
      if (curves)
        ConvertRow<uint16_t>(line, out, width, samples,
                             [curves](int c, uint16_t v) { return CurveValue16(curves[c], v); });
      else
        ConvertRow<uint16_t>(line, out, width, samples,
                             [](int, uint16_t v) { return float(v) / 65536.0f; });
    } else {
      if (curves)
        ConvertRow<uint8_t>(line, out, width, samples, [curves](int c, uint8_t v) { return curves[c][v]; });
      else
        ConvertRow<uint8_t>(line, out, width, samples, [](int, uint8_t v) { return GammaTable.value[v]; });
    }
  };
  if (StoredAsImageRows(tif, width, samples, bits, compression, lineBytes)) {
    if (!sized()) return 0;
    if (bitsOut) *bitsOut = bits;
    // A read error leaves it to libtiff below to report and to stop where the data does.
    if (ReadStoredRows(tif, image, size_t(lineBytes))) return 1;
  }
  // A file whose first scanline fails (a tiled file, a damaged strip) is not a
  // black picture, and was refused before the image was sized.
  const uint32_t rowsRead = TiffReadRows(tif, uint64_t(lineBytes), height, sized, row);
  if (rowsRead == 0) return 0;
  if (bitsOut) *bitsOut = bits;
  // Rows after a failed scanline are black rather than stale memory.
  if (rowsRead < height)
    ZeroFill(image->rows[rowsRead], size_t(height - rowsRead) * size_t(width) * sizeof(FloatPixel));

  if (logPicture) {
    FloatPixel* p = image->Pixels();
    for (int64_t i = 0, n = int64_t(rowsRead) * int64_t(width); i < n; ++i, ++p) {
      const float x = p->r, yy = p->g, z = p->b;
      p->r = kXyzToRgb[0][0] * x + kXyzToRgb[0][1] * yy + kXyzToRgb[0][2] * z;
      p->g = kXyzToRgb[1][0] * x + kXyzToRgb[1][1] * yy + kXyzToRgb[1][2] * z;
      p->b = kXyzToRgb[2][0] * x + kXyzToRgb[2][1] * yy + kXyzToRgb[2][2] * z;
    }
  }
  return 1;
}

int ReadTiffFile(FloatImage* image, const char* path, const float* const* curves, float gamma,
                 int* bitsOut) {
  InstallTiffHandlers();
  if (!path) return 0;
  TIFF* tif = TIFFOpen(path, "ru");
  if (!tif) return 0;
  const int result = ReadOpenTiff(tif, image, curves, gamma, bitsOut);
  TIFFClose(tif);
  return result;
}

}  // namespace

int FloatImage::ReadTIFF(const char* path, float gamma, int* bits) {
  return ReadTiffFile(this, path, nullptr, gamma, bits);
}

int FloatImage::ReadTIFFWithCurves(const char* path, const float* red, const float* green,
                                   const float* blue) {
  const float* curves[3] = {red, green, blue};
  return ReadTiffFile(this, path, curves, 0.0f, nullptr);
}

int FloatImage::WriteTIFF(const char* path) const {
  if (!rows) return 0;
  InstallTiffHandlers();
  AtomicFile out(path);
  if (!out.ok() || !out.releaseStream()) return 0;
  TIFF* tif = TIFFOpen(out.tempPath(), "w");
  if (!tif) return 0;
  bool ok = SetRgbStripTags(tif, uint32_t(width), uint32_t(height), SAMPLEFORMAT_IEEEFP, 32);
  // Each raw write appends to strip 0, so the file holds one strip of all rows.
  const tmsize_t rowBytes = tmsize_t(width) * tmsize_t(sizeof(FloatPixel));
  for (int y = 0; ok && y < height; ++y) ok = TIFFWriteRawStrip(tif, 0, rows[y], rowBytes) == rowBytes;
  // TIFFClose reports nothing; the flush writes the directory and says whether it could.
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok && out.commit() ? 1 : 0;
}
