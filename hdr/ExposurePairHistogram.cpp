#include "hdr/ExposurePairHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "image/ParallelRows.h"

namespace {

constexpr int kLevels = kCurveLevels;
constexpr int kBins = kLevels * kLevels;

// Local counts are 32 bits wide (a quarter megabyte, so they stay in cache);
// they are handed on before they could overflow.
constexpr int64_t kPixelsPerFlush = int64_t(1) << 31;

bool UsableScale(float s) { return std::isfinite(s) && s > 0; }

// joint[a × 256 + b] += pixels whose byte is a in `darker` and b in `brighter`.
// Integer counts add up the same whatever the split, so the result does not
// depend on the number of threads.
void CountJoint(const ByteImage& darker, const ByteImage& brighter, int component,
                uint64_t* joint) {
  const int width = darker.width;
  std::mutex mutex;
  const int minRows = MinRowsForWork(width, task_grain::kCountedPixels);
  ParallelRows(darker.height, minRows, [&](int rowBegin, int rowEnd) {
    std::vector<uint32_t> local(kBins, 0);
    const auto flush = [&] {
      const std::lock_guard<std::mutex> lock(mutex);
      for (int i = 0; i < kBins; ++i) joint[i] += local[size_t(i)];
      std::fill(local.begin(), local.end(), 0u);
    };
    int64_t pending = 0;
    for (int y = rowBegin; y < rowEnd; ++y) {
      if (pending + width > kPixelsPerFlush) {
        flush();
        pending = 0;
      }
      const unsigned char* a = darker.rows[y] + component;
      const unsigned char* b = brighter.rows[y] + component;
      for (int x = 0; x < width; ++x) ++local[size_t(a[3 * x]) * kLevels + b[3 * x]];
      pending += width;
    }
    flush();
  });
}

// Sums over every neighbouring pair of photographs, indexed [darker byte][brighter byte].
struct PairTotals {
  std::vector<uint64_t> count, joint;
  std::vector<double> towardDarker;    // Σ count × (darker scale / brighter scale)
  std::vector<double> towardBrighter;  // Σ count × (brighter scale / darker scale)
  PairTotals() : count(kBins, 0), joint(kBins, 0), towardDarker(kBins, 0), towardBrighter(kBins, 0) {}
};

void ClearTable(PairTable& t) {
  std::memset(t.sum, 0, sizeof t.sum);
  std::memset(t.count, 0, sizeof t.count);
}

}  // namespace

PairHistogramResult ExposurePairHistogram::Build(const ByteImage* const* photos,
                                                 const float* scales, int n, int component) {
  if (component < 0 || component > 2) return PairHistogramResult::BadComponent;
  if (n >= 2) {
    if (!photos || !scales) return PairHistogramResult::NoImages;
    for (int i = 0; i < n; ++i) {
      if (!photos[i] || photos[i]->IsEmpty() || photos[i]->width <= 0 || photos[i]->height <= 0)
        return PairHistogramResult::NoImages;
      if (photos[i]->width != photos[0]->width || photos[i]->height != photos[0]->height)
        return PairHistogramResult::SizeMismatch;
      if (!UsableScale(scales[i])) return PairHistogramResult::BadScale;
    }
  }

  std::unique_ptr<PairTotals> totals;
  try {
    if (n >= 2) {
      totals = std::make_unique<PairTotals>();
      for (int k = 1; k < n; ++k) {
        std::fill(totals->joint.begin(), totals->joint.end(), 0);
        CountJoint(*photos[k - 1], *photos[k], component, totals->joint.data());
        // The ratios as the single-precision quotients of the scales; each
        // photograph pair adds count × ratio at once, which keeps large counts
        // exact where adding the ratio pixel by pixel in single precision
        // would stop growing at 2^24.
        const float toDarker = scales[k - 1] / scales[k];
        const float toBrighter = scales[k] / scales[k - 1];
        for (int i = 0; i < kBins; ++i) {
          const uint64_t c = totals->joint[size_t(i)];
          if (!c) continue;
          totals->count[size_t(i)] += c;
          totals->towardDarker[size_t(i)] += double(c) * toDarker;
          totals->towardBrighter[size_t(i)] += double(c) * toBrighter;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return PairHistogramResult::OutOfMemory;
  }

  ClearTable(darker);
  ClearTable(brighter);
  if (totals) {
    for (int a = 0; a < kLevels; ++a) {    // byte in the darker photograph
      for (int b = 0; b < kLevels; ++b) {  // byte in the brighter photograph
        const size_t i = size_t(a) * kLevels + size_t(b);
        const uint64_t c = totals->count[i];
        if (!c) continue;
        // Seen from the brighter photograph's byte b, toward its darker partner a;
        // the top two bytes may be clipped and say nothing of their partners.
        if (b < 254) {
          darker.count[b][a] = float(c);
          darker.sum[b][a] = float(totals->towardDarker[i]);
        }
        // Seen from the darker photograph's byte a, toward its brighter partner b.
        if (a > 1) {
          brighter.count[a][b] = float(c);
          brighter.sum[a][b] = float(totals->towardBrighter[i]);
        }
      }
    }
  }

  // Reliability from how widely the darker partners of each byte scatter.
  for (int d = 0; d < kLevels; ++d) {
    double total = 0, moment = 0;
    for (int m = 0; m < kLevels; ++m) {
      total += darker.count[d][m];
      moment += double(m) * darker.count[d][m];
    }
    double var = 0;
    if (total > 0) {
      const float mean = float(moment / total);
      for (int m = 0; m < kLevels; ++m) {
        const double deviation = m - double(mean);
        var += deviation * deviation * darker.count[d][m];
      }
      var /= total;
    }
    weights.sum[d] = var > 0 ? float(10.0 / (var * var)) : 0.0f;
    weights.weight[d] = 1;
  }
  // A lone weight between two zeros is noise; a zero written here is seen by
  // the next entry.
  for (int d = 1; d < kLevels - 1; ++d)
    if (weights.sum[d - 1] == 0 && weights.sum[d + 1] == 0) weights.sum[d] = 0;

  // Keep only pairs that lead to a strictly smaller (darker) or larger
  // (brighter) byte.
  for (int d = 0; d < kLevels; ++d) {
    for (int m = d; m < kLevels; ++m) darker.sum[d][m] = darker.count[d][m] = 0;
    for (int m = 0; m <= d; ++m) brighter.sum[d][m] = brighter.count[d][m] = 0;
  }
  return PairHistogramResult::Success;
}
