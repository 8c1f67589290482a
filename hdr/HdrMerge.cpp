/*
 * Merges a bracket of 8-bit photographs into one floating-point image and measures the exposure
 * step between two of them. AssembleHDR checks its inputs, has ComputeExposureLimits and
 * MergeWeight fill a table per exposure and channel, then runs MergeJob over the rows, which
 * mostly looks up and adds table entries. The tables are finished before the row work starts and
 * are only read from then on, so concurrent row ranges write nothing in common.
 * MeasureExposureRatio stands apart and shares no state with the merge.
 */
#include "hdr/HdrMerge.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "image/ParallelRows.h"

namespace {

constexpr int kLevels = 256;
// Stored pixels are blue, green, red; the merge works in red, green, blue.
constexpr int kByteOffset[3] = {2, 1, 0};

// What one byte value of one channel of one exposure adds to a pixel. The
// weight depends only on the byte, so it is worked out once per merge.
struct ChannelTable {
  float contribution[kLevels];  // J × v / S
  float weight[kLevels];        // J
};

using SourceRows = const unsigned char* const*;

bool UsableScale(float s) { return std::isfinite(s) && s > 0; }

// Borrows everything it points to: the vectors, curves and output image must outlive every call of
// Rows.
struct MergeJob {
  const std::vector<SourceRows>* sourceRows;  // per exposure: its rows
  const std::vector<ChannelTable>* tables;                     // [exposure × 3 + channel]
  // The curves the tables were built from, kept for pixels where every weight is 0.
  const float* lastValues[3];                                  // the last exposure's curves
  int count;
  int width;
  int height;
  FloatImage* out;

  // row: scratch for one source row pointer per exposure.
  void Rows(int first, int end, const unsigned char** row) const {
    const int n = count;
    for (int y = first; y < end; ++y) {
      // Output row 0 is the top; a ByteImage stores its bottom row first.
      for (int k = 0; k < n; ++k) row[size_t(k)] = (*sourceRows)[size_t(k)][height - 1 - y];
      // The row is written as a flat run of floats, which relies on r, g and b lying packed in
      // that order.
      float* target = &out->rows[y][0].r;
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int offset = 3 * x + kByteOffset[c];
          float acc = 0;
          double weightSum = 0;
          for (int k = 0; k < n; ++k) {
            const ChannelTable& t = (*tables)[size_t(3 * k + c)];
            const unsigned char b = row[size_t(k)][offset];
            acc = acc + t.contribution[b];
            weightSum = weightSum + t.weight[b];
          }
          float value;
          if (weightSum > 0) {
            // The weighted mean of v / S: with scales 1 and 4 and linear values 0.1 and 0.4, both
            // exposures say 0.1, and so does the mean whatever their weights.
            value = float(acc * (1.0 / weightSum));
          } else {
            // No exposure saw this channel in its usable range: saturated if the
            // last (brightest) one is bright, else black.
            const float last = lastValues[c][row[size_t(n - 1)][offset]];
            value = double(last) > 0.6 ? 0.92f : 0.0f;
          }
          target[3 * x + c] = value;
        }
      }
    }
  }
};

}  // namespace

ExposureLimits ComputeExposureLimits(float brightestScale, float scale) {
  ExposureLimits limits;
  limits.lo = float((std::log(double(brightestScale)) - std::log(double(scale))) * (1.0 / 255));
  limits.w = float(0.92 - double(limits.lo));
  limits.p10 = float(double(limits.lo) + 0.1 * double(limits.w));
  limits.p90 = float(double(limits.lo) + 0.9 * double(limits.w));
  return limits;
}

float MergeWeight(float v, const ExposureLimits& limits) {
  const float lo = limits.lo, p10 = limits.p10, p90 = limits.p90;
  float j;
  if (v <= lo) {
    j = 0;
  } else if (v <= p10) {
    const float t = (v - lo) / (p10 - lo);
    j = t * t;
  } else if (v <= p90) {
    j = 1;
  } else if (double(v) >= 0.92) {
    j = 0;
  } else {
    const double t = (0.92 - double(v)) / (0.92 - double(p90));
    j = float(t * t);
  }
  // 0.9 × w is p90 − lo, so this factor reaches 1 at p90 and meets the falling branch without a
  // jump.
  if (v < p90) j = float(double(j * (v - lo)) / (0.9 * double(limits.w)));
  return j;
}

HdrMergeResult AssembleHDR(const MergeExposure* exposures, int count, const float* red,
                           const float* green, const float* blue, FloatImage& out) {
  if (!exposures || count < 1 || !red || !green || !blue) return HdrMergeResult::NoImages;
  const ByteImage* first = exposures[0].image;
  if (!first || first->IsEmpty() || first->width <= 0 || first->height <= 0)
    return HdrMergeResult::NoImages;
  const int width = first->width, height = first->height;
  // Every exposure is checked before any work, because the pixel loop indexes all images with the
  // first one's size.
  for (int k = 0; k < count; ++k) {
    const MergeExposure& e = exposures[k];
    if (!e.image || e.image->IsEmpty() || e.image->width != width || e.image->height != height)
      return HdrMergeResult::SizeMismatch;
    // A scale of 0 (a failed measurement) or below has no logarithm and would
    // divide by zero.
    if (!UsableScale(e.scaleRed) || !UsableScale(e.scaleGreen) || !UsableScale(e.scaleBlue))
      return HdrMergeResult::BadScale;
  }

  try {
    int brightest = 0;
    for (int k = 1; k < count; ++k)
      if (exposures[k].scaleRed > exposures[brightest].scaleRed) brightest = k;

    const float* curves[3] = {red, green, blue};
    std::vector<ChannelTable> tables(size_t(count) * 3);
    std::vector<SourceRows> sourceRows(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
      const MergeExposure& e = exposures[k];
      sourceRows[size_t(k)] = e.image->rows;
      // The red scales alone set the limits for all three channels; the green and blue scales only
      // divide their own contributions.
      const ExposureLimits limits = ComputeExposureLimits(exposures[brightest].scaleRed, e.scaleRed);
      const float scales[3] = {e.scaleRed, e.scaleGreen, e.scaleBlue};
      for (int c = 0; c < 3; ++c) {
        ChannelTable& t = tables[size_t(3 * k + c)];
        for (int b = 0; b < kLevels; ++b) {
          const float v = curves[c][b];
          const float j = MergeWeight(v, limits);
          t.weight[b] = j;
          t.contribution[b] = j * v / scales[c];
        }
      }
    }

    // Built aside and swapped in last, so running out of memory midway cannot leave a half-written
    // result in out.
    FloatImage merged;
    merged.SetSize(width, height);
    if (merged.IsEmpty()) return HdrMergeResult::OutOfMemory;

    const MergeJob job{&sourceRows, &tables, {red, green, blue}, count, width, height, &merged};
    // Rows are independent, so any split over threads gives the same bits.
    ParallelRows(height, MinRowsForWork(int64_t(width) * count, task_grain::kMergedExposurePixels), [&job, count](int begin, int end) {
      // Each range has its own scratch, since ranges may run at the same time.
      std::vector<const unsigned char*> row(static_cast<size_t>(count));
      job.Rows(begin, end, row.data());
    });
    out.Swap(merged);
    return HdrMergeResult::Success;
  } catch (const std::bad_alloc&) {
    return HdrMergeResult::OutOfMemory;
  }
}

float MeasureExposureRatio(float lo, float hi, const ByteImage& previous, const ByteImage& current,
                           const float* red, const float* green, const float* blue,
                           SequenceChannel channel, float* overlap) {
  if (overlap) *overlap = 0;
  if (!red || !green || !blue || previous.IsEmpty() || current.IsEmpty()) return 0;
  if (previous.width != current.width || previous.height != current.height) return 0;
  if (channel < AllChannels || channel > BlueChannel) return 0;

  // AllChannels picks blue here, but linear returns the luminance before it would read single or
  // offset.
  const float* single = channel == RedChannel ? red : channel == GreenChannel ? green : blue;
  const int offset = channel == RedChannel ? 2 : channel == GreenChannel ? 1 : 0;
  auto linear = [&](const unsigned char* pixel) -> float {
    if (channel == AllChannels)
      return 0.299f * red[pixel[2]] + 0.587f * green[pixel[1]] + 0.114f * blue[pixel[0]];
    return single[pixel[offset]];
  };

  double sumPrevious = 0, sumCurrent = 0;
  int64_t counted = 0;
  for (int y = 0; y < previous.height; ++y) {
    const unsigned char* p = previous.rows[y];
    const unsigned char* q = current.rows[y];
    for (int x = 0; x < previous.width; ++x, p += 3, q += 3) {
      const float pv = linear(p);
      // Phrased so that a value that is not a number is rejected too.
      if (!(lo <= pv && pv <= hi)) continue;
      const float qv = linear(q);
      if (!(lo <= qv && qv <= hi)) continue;
      sumPrevious += pv;
      sumCurrent += qv;
      ++counted;
    }
  }
  if (overlap) *overlap = float(double(counted) / (double(previous.width) * previous.height));
  if (counted == 0 || sumPrevious == 0) return 0;
  // A ratio of sums, so brighter pixels count for more: the pairs 0.1 → 0.3 and 0.4 → 0.8 give 1.1
  // / 0.5 = 2.2, not the mean ratio 2.5.
  return float(sumCurrent / sumPrevious);
}
