#include "image/FloatImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <utility>

#include "image/ImageLimits.h"
#include "image/ParallelRows.h"

FloatImage::FloatImage(const FloatImage& source) { *this = source; }

FloatImage& FloatImage::operator=(const FloatImage& source) {
  if (this == &source) return *this;
  SetSize(source.width, source.height);
  if (source.rows && rows)
    std::memcpy(rows[0], source.rows[0], size_t(source.PixelCount()) * sizeof(FloatPixel));
  else
    Free();
  return *this;
}

FloatImage::~FloatImage() { Free(); }

namespace {

// A picture of hundreds of megabytes is thousands of page faults on first
// write, which the kernel serves one at a time however many threads fill the
// picture; 2 MiB pages cut them by 512. Only whole large pages inside the block
// are asked for, so a small picture is never rounded up.
void AdviseLargePages(void* block, size_t bytes) {
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  if (bytes < 4 * kLargePage) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void FloatImage::SetSize(int w, int h) {
  if (w == width && h == height) return;
  Free();
  if (w == 0 || h == 0) return;
  uint64_t bytes = 0;
  if (!ImageByteCount(w, h, sizeof(FloatPixel), &bytes)) return;
  FloatPixel** newRows = static_cast<FloatPixel**>(std::malloc(size_t(h) * sizeof(FloatPixel*)));
  if (!newRows) return;
  // calloc: a large block comes straight from the system as zero pages that are
  // only backed when first written, so rows a reader never reaches cost nothing
  // and are already black.
  FloatPixel* block = static_cast<FloatPixel*>(std::calloc(size_t(bytes), 1));
  if (!block) {
    std::free(newRows);
    return;
  }
  AdviseLargePages(block, size_t(bytes));
  for (int i = 0; i < h; ++i) newRows[i] = block + size_t(i) * size_t(w);
  rows = newRows;
  width = w;
  height = h;
}

void FloatImage::Free() {
  if (rows) {
    std::free(rows[0]);
    std::free(rows);
  }
  rows = nullptr;
  width = height = 0;
}

void FloatImage::Swap(FloatImage& other) {
  std::swap(rows, other.rows);
  std::swap(width, other.width);
  std::swap(height, other.height);
}

void FloatImage::SwapByteOrder() {
  if (!rows) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(rows[0]);
  const size_t floats = size_t(PixelCount()) * 3;
  for (size_t i = 0; i < floats; ++i, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

void FloatImage::ScaleChannels(float r, float g, float b) {
  if (!rows) return;
  FloatPixel* p = rows[0];
  for (int64_t i = 0, n = PixelCount(); i < n; ++i, ++p) {
    p->r = float(double(p->r) * r);
    p->g = float(double(p->g) * g);
    p->b = float(double(p->b) * b);
  }
}

void FloatImage::Scale(float s) { ScaleChannels(s, s, s); }

void FloatImage::Vignette(float inner, float outer) {
  if (!rows) return;
  const int cx = width / 2, cy = height / 2;
  for (int y = 0; y < height; ++y) {
    FloatPixel* p = rows[y];
    for (int x = 0; x < width; ++x, ++p) {
      const double dx = x - cx, dy = y - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d <= inner) continue;
      double factor = 0.0;
      if (d < outer) {
        const float t = (float(d) - inner) / (outer - inner);
        const float u = 2.0f * (1.0f - t) - 1.0f;
        // Share of a disc's area on one side of a chord at signed distance u.
        factor = 0.6366197723675814 *
                 (0.7853981633974483 + (u * std::sqrt(1.0 - double(u) * u) + std::asin(double(u))) * 0.5);
      }
      p->r = float(p->r * factor);
      p->g = float(p->g * factor);
      p->b = float(p->b * factor);
    }
  }
}

void FloatImage::SepiaTint(float r, float g, float b) {
  if (!rows) return;
  FloatPixel* p = rows[0];
  for (int64_t i = 0, n = PixelCount(); i < n; ++i, ++p) {
    const double y = 0.3f * double(p->r) + 0.1f * double(p->b) + 0.6f * double(p->g);
    p->r = float(r * y);
    p->g = float(g * y);
    p->b = float(b * y);
  }
}

void FloatImage::Rotate90() {
  if (!rows) return;
  const int w = width, h = height;
  FloatImage rotated;
  rotated.SetSize(h, w);
  if (!rotated.rows) return;
  // New pixel (column c, row j) is old pixel (column j, row h − 1 − c): the
  // transpose and the mirroring of every row in one copy, in tiles, so that
  // the old rows a tile reads stay in cache while it writes its new rows.
  constexpr int kTile = 64;
  ParallelRows(w, std::max(kTile, MinRowsForWork(h, task_grain::kMovedPixels)), [&](int begin, int end) {
    for (int c0 = 0; c0 < h; c0 += kTile) {
      const int c1 = std::min(h, c0 + kTile);
      for (int j0 = begin; j0 < end; j0 += kTile) {
        const int j1 = std::min(end, j0 + kTile);
        for (int j = j0; j < j1; ++j) {
          FloatPixel* out = rotated.rows[j];
          for (int c = c0; c < c1; ++c) out[c] = rows[h - 1 - c][j];
        }
      }
    }
  });
  Swap(rotated);
}

void FloatImage::CopyRectTo(FloatImage& dst, int dstX, int dstY, int srcX, int srcY, int w, int h) const {
  if (w < 0) w = width + 1 + w;
  if (h < 0) h = height + 1 + h;
  if (srcX < 0) { w += srcX; dstX -= srcX; srcX = 0; }
  if (srcY < 0) { h += srcY; dstY -= srcY; srcY = 0; }
  if (dstX < 0) { srcX -= dstX; w += dstX; dstX = 0; }
  if (dstY < 0) { srcY -= dstY; h += dstY; dstY = 0; }
  if (srcX + w > width) w = width - srcX;
  if (srcY + h > height) h = height - srcY;
  if (dstX + w > dst.width) w = dst.width - dstX;
  if (dstY + h > dst.height) h = dst.height - dstY;
  if (w <= 0 || h <= 0 || !rows || !dst.rows) return;
  for (int j = 0; j < h; ++j)
    std::memmove(dst.rows[dstY + j] + dstX, rows[srcY + j] + srcX, size_t(w) * sizeof(FloatPixel));
}
