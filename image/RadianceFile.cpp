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
#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

#include "image/AtomicFile.h"
#include "image/FloatImage.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"
#include "image/MappedFile.h"
#include "image/ParallelRows.h"
#include "image/RadianceRgbe.h"
#include "image/RadianceHeader.h"
#include "image/RadianceResolution.h"
#include "image/RowBands.h"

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

  // The scanlines' starts in one pass, then the scanlines decoded on several
  // threads straight into the image. A damaged scanline fails the read before
  // any pixel memory is taken.
  const MappedFile data(in, size_t(ImageByteBudget()));
  if (!data.ok()) return 0;
  std::vector<size_t> starts;
  try {
    starts.resize(size_t(count) + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int y = 0; y < count; ++y) {
    const int64_t used = DecodeRgbeScanline(nullptr, length, data.data() + starts[size_t(y)],
                                            data.size() - starts[size_t(y)]);
    if (used < 0) {
      Free();
      return 0;
    }
    starts[size_t(y) + 1] = starts[size_t(y)] + size_t(used);
  }

  SetSize(length, count);
  if (IsEmpty()) return 0;
  std::atomic<bool> failed{false};
  try {
    ParallelRows(height, MinRowsForWork(width, task_grain::kDecodedPixels), [&](int begin, int end) {
      std::vector<unsigned char> rgbe(size_t(width) * 4);
      for (int y = begin; y < end; ++y) {
        const size_t at = starts[size_t(y)];
        if (DecodeRgbeScanline(rgbe.data(), width, data.data() + at, starts[size_t(y) + 1] - at) < 0) {
          failed = true;
          return;
        }
        RgbeToFloats(rgbe.data(), width, rows[y]);
      }
    });
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) {
    Free();
    return 0;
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
  // Rows coded on several threads, written in order.
  const auto encode = [this](int y, unsigned char* coded, unsigned char* rgbe) {
    FloatsToRgbe(rows[y], width, rgbe);
    return EncodeRgbeScanline(rgbe, width, coded);
  };
  if (!EncodeRowsInOrder(rows ? height : 0, MaxRgbeScanlineBytes(width), size_t(width) * 4, encode,
                         WriteToStream{out}))
    return 0;
  return file.commit() ? 1 : 0;
}
