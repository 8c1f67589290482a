// TIFF into the 8-bit image. Reads interleaved 8- and 16-bit unsigned samples in
// strips: one sample per pixel as grey (palette indexes included), three or more
// as red, green, blue with the rest skipped; 16-bit samples keep their high byte.
// Refuses what the float reader refuses, and 32-bit files. Writes uncompressed
// 8-bit RGB in one strip.
#include <cstdlib>

#include <tiffio.h>

#include "image/AtomicFile.h"
#include "image/ByteImage.h"
#include "image/ImageLimits.h"
#include "image/TiffHandlers.h"
#include "image/ZeroFill.h"

namespace {

template <typename Sample>
void FillStoredRow(const void* line, unsigned char* out, uint32_t width, unsigned samples) {
  const Sample* in = static_cast<const Sample*>(line);
  const int shift = sizeof(Sample) == 2 ? 8 : 0;
  if (samples == 1) {
    for (uint32_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = (unsigned char)(in[x] >> shift);
  } else {
    for (uint32_t x = 0; x < width; ++x, in += samples, out += 3) {
      out[0] = (unsigned char)(in[2] >> shift);
      out[1] = (unsigned char)(in[1] >> shift);
      out[2] = (unsigned char)(in[0] >> shift);
    }
  }
}

int ReadOpenTiff(TIFF* tif, ByteImage* image) {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (bits != 8 && bits != 16) return 0;
  if (!TiffLayoutReadable(tif, width, samples, bits, false)) return 0;
  const tmsize_t lineBytes = TIFFScanlineSize(tif);
  // The strips are checked first: a file too short for its claim is damaged, not too large.
  if (lineBytes <= 0 || !ImageByteCount(width, height, 1)) return 0;
  if (!TiffStripsHoldTheirRows(tif, uint64_t(lineBytes), height)) return 0;
  if (!ImageByteCountToOpen(TIFFFileName(tif), width, height, 3)) return 0;
  auto sized = [&] {
    image->Allocate(int(width), int(height));
    return image->rows && image->width == int(width) && image->height == int(height);
  };
  auto row = [&](const void* line, uint32_t y) {
    unsigned char* out = image->rows[height - 1 - y];
    if (bits == 16)
      FillStoredRow<uint16_t>(line, out, width, samples);
    else
      FillStoredRow<uint8_t>(line, out, width, samples);
  };
  const uint32_t rowsRead = TiffReadRows(tif, uint64_t(lineBytes), height, sized, row);
  if (rowsRead == 0) return 0;
  // Stored rows run bottom up, so the unread ones (after a failed scanline) lead
  // the block; the allocation already zeroed the row padding.
  if (rowsRead < height)
    ZeroFill(image->rows[0], size_t(image->stride) * size_t(height - rowsRead));
  return 1;
}

}  // namespace

int ByteImage::ReadTIFF(const char* path) {
  InstallTiffHandlers();
  if (!path) return 0;
  TIFF* tif = TIFFOpen(path, "ru");
  if (!tif) return 0;
  const int result = ReadOpenTiff(tif, this);
  TIFFClose(tif);
  return result;
}

int ByteImage::WriteTIFF(const char* path) const {
  if (!rows) return 0;
  InstallTiffHandlers();
  AtomicFile out(path);
  if (!out.ok() || !out.releaseStream()) return 0;
  const size_t rowBytes = size_t(width) * 3;
  unsigned char* line = static_cast<unsigned char*>(std::malloc(rowBytes));
  if (!line) return 0;
  TIFF* tif = TIFFOpen(out.tempPath(), "w");
  if (!tif) {
    std::free(line);
    return 0;
  }
  bool ok = SetRgbStripTags(tif, uint32_t(width), uint32_t(height), SAMPLEFORMAT_UINT, 8);
  // Stored rows run bottom up and blue first; the file's run top down, red first.
  for (int y = height - 1; ok && y >= 0; --y) {
    const unsigned char* in = rows[y];
    for (size_t i = 0; i < rowBytes; i += 3) {
      line[i] = in[i + 2];
      line[i + 1] = in[i + 1];
      line[i + 2] = in[i];
    }
    ok = TIFFWriteRawStrip(tif, 0, line, tmsize_t(rowBytes)) == tmsize_t(rowBytes);
  }
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  std::free(line);
  return ok && out.commit() ? 1 : 0;
}
