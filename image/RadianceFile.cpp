// Radiance RGBE pictures (".hdr", ".pic").
// Reads: any header (nothing in it is interpreted, no exposure applied), any of
// the eight orientations (stored as the scanlines come, without reorienting;
// the result tells the standard one from the others), flat, run-length coded
// and old repeat-pixel scanlines.
// Refuses: a header ending in CR LF, a missing or non-positive resolution,
// sizes the file cannot hold or beyond the image budget (with a message),
// scanlines that are short or reach past their end.
// Writes: the standard orientation, run-length coded for widths 8 to 32767,
// flat otherwise.
#include <cstdio>

#include "image/AtomicFile.h"
#include "image/FloatImage.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"
#include "image/RadianceRgbe.h"
#include "image/RadianceHeader.h"
#include "image/RadianceResolution.h"

namespace {

// Larger than stdio's default: fewer system calls on multi-megabyte pictures.
constexpr size_t kStreamBuffer = size_t(1) << 18;

constexpr char kHeader[] =
    "#?RADIANCE\n"
    "# Made with 100% pure Lumivex\n"
    "FORMAT=32-bit_rle_rgbe\n"
    "EXPOSURE=          1.0000000000000\n"  // "%25.13f" of 1.0, free of any locale
    "\n";

}  // namespace

int FloatImage::ReadRadiance(const char* path) {
  InputFile file(path);
  FILE* in = file.get();
  if (!in) return 0;
  std::setvbuf(in, nullptr, _IOFBF, kStreamBuffer);
  if (SkipPictureHeader(in) < 0) return 0;
  int length = 0, count = 0;
  const int flags = ReadResolutionLine(&length, &count, in);
  if (flags < 0) return 0;

  // A damaged or hostile resolution must not make us allocate what the file
  // cannot possibly fill. The old repeat codes let a few bytes fill a long line,
  // so the budget is what stops a small file from describing gigabytes; within
  // it, memory is only taken as scanlines decode.
  const int64_t remaining = file.BytesLeft();
  if (remaining >= 0 && int64_t(count) * MinimumScanlineBytes(length) > remaining) return 0;
  if (!ImageByteCountToOpen(path, length, count, sizeof(FloatPixel))) return 0;

  SetSize(length, count);
  if (IsEmpty()) return 0;
  for (int y = 0; y < height; ++y) {
    if (ReadFloatScanline(rows[y], width, in) < 0) {
      Free();
      return 0;
    }
  }
  return flags == kStandardOrientation ? 1 : 2;
}

int FloatImage::WriteRadiance(const char* path) const {
  AtomicFile file(path);
  if (!file.ok()) return 0;
  FILE* out = file.stream();
  std::setvbuf(out, nullptr, _IOFBF, kStreamBuffer);
  if (std::fputs(kHeader, out) < 0) return 0;
  if (std::fprintf(out, "-Y %d +X %d\n", height, width) < 0) return 0;
  for (int y = 0; y < height; ++y)
    if (WriteFloatScanline(rows[y], width, out) < 0) return 0;
  return file.commit() ? 1 : 0;
}
