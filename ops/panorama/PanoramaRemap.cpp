#include "ops/panorama/PanoramaRemap.h"

#include <algorithm>
#include <vector>

#include "image/ParallelRows.h"

namespace {

struct RemapJob {
  const FloatImage* source;
  FloatImage* destination;
  PanoramaFormat sourceFormat;
  PanoramaFormat destinationFormat;
  int n;
  Matrix3 rotation;
};

FloatPixel NearestAt(const FloatImage& s, const Vector2d& p) {
  const int column = int(p.u * s.width);
  int row = int(p.v * s.height);
  // v reaches exactly 1 straight down and on the back face's y-z tie.
  if (row > s.height - 1) row = s.height - 1;
  return s.rows[row][column];
}

// Edge pixels are repeated; there is no wrap-around and no special treatment of
// cube-face seams.
inline __attribute__((always_inline)) FloatPixel BilinearAt(const FloatImage& s,
                                                           const Vector2d& p) {
  const double fx = p.u * s.width - 0.5, fy = p.v * s.height - 0.5;
  int x0 = int(fx), y0 = int(fy);
  const float tx = float(fx - x0), ty = float(fy - y0);
  int x1 = x0 + 1 >= s.width ? s.width - 1 : x0 + 1;
  int y1 = y0 + 1 >= s.height ? s.height - 1 : y0 + 1;
  if (tx < 0) x0 = x1 = 0;
  if (ty < 0) y0 = y1 = 0;
  const float d = tx * ty;
  const float w00 = 1.0f - tx - ty + d, w10 = tx - d, w01 = ty - d, w11 = d;
  const FloatPixel& p00 = s.rows[y0][x0];
  const FloatPixel& p10 = s.rows[y0][x1];
  const FloatPixel& p01 = s.rows[y1][x0];
  const FloatPixel& p11 = s.rows[y1][x1];
  return FloatPixel(w00 * p00.r + w10 * p10.r + w01 * p01.r + w11 * p11.r,
                    w00 * p00.g + w10 * p10.g + w01 * p01.g + w11 * p11.g,
                    w00 * p00.b + w10 * p10.b + w01 * p01.b + w11 * p11.b);
}

// A rotated unit direction can come out a rounding step past ±1, and an
// arccosine of that is not a number; a NaN component (from a matrix that is not
// finite) goes to -1, so no sample can index the source with a NaN.
float ClampUnit(float c) { return c > 1.0f ? 1.0f : (c >= -1.0f ? c : -1.0f); }

// One row of samples at a time: the destination's coordinates become
// directions and the directions source positions for the whole row in one call
// each, and only then is the source read.
class SampleRow {
 public:
  SampleRow(const RemapJob& job, int samplesPerPixel)
      : job_(job),
        count_(job.destination->width * samplesPerPixel),
        u_(size_t(count_)),
        directions_(size_t(count_)),
        points_(size_t(count_)),
        has_(size_t(count_)) {}

  // Sample k of the row is at u(k); the row at v.
  double* u() { return u_.data(); }

  template <bool kRotated>
  void Locate(double v) {
    ImageToDirections(job_.destinationFormat, u_.data(), v, count_, directions_.data());
    for (int k = 0; k < count_; ++k) {
      Vector3& d = directions_[size_t(k)];
      has_[size_t(k)] = !(d.x > 1.0f);
      if (!has_[size_t(k)]) {
        // Never read; forward costs the source map no domain errors.
        d = Vector3(0.0f, 0.0f, -1.0f);
      } else if (kRotated) {
        d = job_.rotation * d;
        d = Vector3(ClampUnit(d.x), ClampUnit(d.y), ClampUnit(d.z));
      }
    }
    DirectionsToImage(job_.sourceFormat, directions_.data(), count_, points_.data());
  }

  // Reads the source for sample k; false for a sample without a direction or
  // without a source pixel.
  template <bool kBilinear>
  inline __attribute__((always_inline)) bool At(int k, FloatPixel* value) const {
    if (!has_[size_t(k)]) return false;
    const Vector2d& p = points_[size_t(k)];
    if (!(p.u < 1.0)) return false;
    *value = kBilinear ? BilinearAt(*job_.source, p) : NearestAt(*job_.source, p);
    return true;
  }

 private:
  const RemapJob& job_;
  const int count_;
  std::vector<double> u_;
  std::vector<Vector3> directions_;
  std::vector<Vector2d> points_;
  std::vector<unsigned char> has_;
};

// Also the n = 1 case of the supersampled kinds: one sample summed and divided
// by a count of one is the sample itself, bit for bit.
template <bool kBilinear, bool kRotated = false>
void OneSampleRows(const RemapJob& job, int begin, int end) {
  FloatImage& dst = *job.destination;
  SampleRow row(job, 1);
  for (int j = 0; j < dst.width; ++j) row.u()[j] = (j + 0.5) / dst.width;
  for (int i = begin; i < end; ++i) {
    row.Locate<kRotated>((i + 0.5) / dst.height);
    FloatPixel* out = dst.rows[i];
    for (int j = 0; j < dst.width; ++j) {
      FloatPixel value;
      if (!row.At<kBilinear>(j, &value)) value = FloatPixel(0.0f, 0.0f, 0.0f);
      out[j] = value;
    }
  }
}

// Each pixel's samples are summed in the order a (down), then c (across), as
// one pixel at a time would.
template <bool kBilinear, bool kRotated>
void SupersampledRows(const RemapJob& job, int begin, int end) {
  FloatImage& dst = *job.destination;
  const int n = job.n;
  if (n == 1) return OneSampleRows<kBilinear, kRotated>(job, begin, end);
  if (n <= 0) {
    for (int i = begin; i < end; ++i)
      for (int j = 0; j < dst.width; ++j) dst.rows[i][j] = FloatPixel(0.0f, 0.0f, 0.0f);
    return;
  }
  SampleRow row(job, n);
  for (int j = 0; j < dst.width; ++j)
    for (int c = 0; c < n; ++c) row.u()[j * n + c] = (j + (c + 0.5) / n) / dst.width;
  std::vector<FloatPixel> sums(size_t(dst.width));
  std::vector<int> counts(size_t(dst.width));
  for (int i = begin; i < end; ++i) {
    std::fill(sums.begin(), sums.end(), FloatPixel(0.0f, 0.0f, 0.0f));
    std::fill(counts.begin(), counts.end(), 0);
    for (int a = 0; a < n; ++a) {
      row.Locate<kRotated>((i + (a + 0.5) / n) / dst.height);
      for (int j = 0; j < dst.width; ++j) {
        FloatPixel& sum = sums[size_t(j)];
        for (int c = 0; c < n; ++c) {
          FloatPixel value;
          if (!row.At<kBilinear>(j * n + c, &value)) continue;
          sum.r += value.r;
          sum.g += value.g;
          sum.b += value.b;
          ++counts[size_t(j)];
        }
      }
    }
    FloatPixel* out = dst.rows[i];
    for (int j = 0; j < dst.width; ++j) {
      if (counts[size_t(j)] == 0) {
        out[j] = FloatPixel(0.0f, 0.0f, 0.0f);
      } else {
        const float reciprocal = 1.0f / float(counts[size_t(j)]);
        const FloatPixel& sum = sums[size_t(j)];
        out[j] = FloatPixel(sum.r * reciprocal, sum.g * reciprocal, sum.b * reciprocal);
      }
    }
  }
}

using RowsFn = void (*)(const RemapJob&, int, int);

// Rows are independent, so sharing them out over threads gives the same bits
// as one thread.
void ForEachRow(const RemapJob& job, RowsFn rowsFn) {
  FloatImage& dst = *job.destination;
  if (dst.IsEmpty() || dst.width <= 0 || dst.height <= 0) return;
  if (job.source->IsEmpty()) {
    // Nothing to read: every sample lacks a source pixel, which shows black.
    for (int i = 0; i < dst.height; ++i)
      for (int j = 0; j < dst.width; ++j) dst.rows[i][j] = FloatPixel(0.0f, 0.0f, 0.0f);
    return;
  }
  const int64_t samplesPerRow = int64_t(dst.width) * std::max(1, job.n) * std::max(1, job.n);
  ParallelRows(dst.height, MinRowsForWork(samplesPerRow, task_grain::kResampledSamples),
               [&job, rowsFn](int begin, int end) { rowsFn(job, begin, end); });
}

RemapJob MakeJob(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                 PanoramaFormat destinationFormat, int n, const Matrix3& rotation) {
  return RemapJob{&source, &destination, sourceFormat, destinationFormat, n, rotation};
}

const Matrix3 kIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1);

}  // namespace

void RemapNearest(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                  PanoramaFormat destinationFormat) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, 1, kIdentity),
             OneSampleRows<false>);
}

void RemapBilinear(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                   PanoramaFormat destinationFormat) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, 1, kIdentity),
             OneSampleRows<true>);
}

void RemapSupersampledNearest(const FloatImage& source, FloatImage& destination,
                              PanoramaFormat sourceFormat, PanoramaFormat destinationFormat, int n) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, kIdentity),
             SupersampledRows<false, false>);
}

void RemapSupersampledBilinear(const FloatImage& source, FloatImage& destination,
                               PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                               int n) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, kIdentity),
             SupersampledRows<true, false>);
}

void RemapSupersampledNearestRotated(const FloatImage& source, FloatImage& destination,
                                     PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                                     int n, const Matrix3& rotation) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, rotation),
             SupersampledRows<false, true>);
}

void RemapSupersampledBilinearRotated(const FloatImage& source, FloatImage& destination,
                                      PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                                      int n, const Matrix3& rotation) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, rotation),
             SupersampledRows<true, true>);
}
