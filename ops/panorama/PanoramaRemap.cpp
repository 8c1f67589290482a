#include "ops/panorama/PanoramaRemap.h"

#include <algorithm>

#include "image/ParallelRows.h"

namespace {

struct RemapJob {
  const FloatImage* source;
  FloatImage* destination;
  DirectionToImageFn toImage;
  ImageToDirectionFn toDirection;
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
FloatPixel BilinearAt(const FloatImage& s, const Vector2d& p) {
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

// Reads the source for destination coordinates (u, v); false for a sample
// without a direction or without a source pixel.
template <bool kBilinear, bool kRotated>
bool Sample(const RemapJob& job, double u, double v, FloatPixel* value) {
  Vector3 d = job.toDirection(u, v);
  if (d.x > 1.0f) return false;
  if (kRotated) {
    d = job.rotation * d;
    d = Vector3(ClampUnit(d.x), ClampUnit(d.y), ClampUnit(d.z));
  }
  const Vector2d p = job.toImage(d);
  if (!(p.u < 1.0)) return false;
  *value = kBilinear ? BilinearAt(*job.source, p) : NearestAt(*job.source, p);
  return true;
}

template <bool kBilinear>
void OneSampleRow(const RemapJob& job, int i) {
  FloatImage& dst = *job.destination;
  const double v = (i + 0.5) / dst.height;
  FloatPixel* out = dst.rows[i];
  for (int j = 0; j < dst.width; ++j) {
    FloatPixel value;
    if (!Sample<kBilinear, false>(job, (j + 0.5) / dst.width, v, &value))
      value = FloatPixel(0.0f, 0.0f, 0.0f);
    out[j] = value;
  }
}

template <bool kBilinear, bool kRotated>
void SupersampledRow(const RemapJob& job, int i) {
  FloatImage& dst = *job.destination;
  const int n = job.n;
  FloatPixel* out = dst.rows[i];
  for (int j = 0; j < dst.width; ++j) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    int count = 0;
    for (int a = 0; a < n; ++a) {
      const double v = (i + (a + 0.5) / n) / dst.height;
      for (int c = 0; c < n; ++c) {
        FloatPixel value;
        if (!Sample<kBilinear, kRotated>(job, (j + (c + 0.5) / n) / dst.width, v, &value))
          continue;
        r += value.r;
        g += value.g;
        b += value.b;
        ++count;
      }
    }
    if (count == 0) {
      out[j] = FloatPixel(0.0f, 0.0f, 0.0f);
    } else {
      const float reciprocal = 1.0f / float(count);
      out[j] = FloatPixel(r * reciprocal, g * reciprocal, b * reciprocal);
    }
  }
}

using RowFn = void (*)(const RemapJob&, int);

// Rows are independent, so sharing them out over threads gives the same bits
// as one thread.
void ForEachRow(const RemapJob& job, RowFn rowFn) {
  FloatImage& dst = *job.destination;
  if (dst.IsEmpty() || dst.width <= 0 || dst.height <= 0) return;
  if (job.source->IsEmpty()) {
    // Nothing to read: every sample lacks a source pixel, which shows black.
    for (int i = 0; i < dst.height; ++i)
      for (int j = 0; j < dst.width; ++j) dst.rows[i][j] = FloatPixel(0.0f, 0.0f, 0.0f);
    return;
  }
  const int64_t samplesPerRow = int64_t(dst.width) * std::max(1, job.n) * std::max(1, job.n);
  // Below about a tenth of a millisecond of work a thread costs more than it saves.
  ParallelRows(dst.height, MinRowsForWork(samplesPerRow, 16384), [&job, rowFn](int begin, int end) {
    for (int i = begin; i < end; ++i) rowFn(job, i);
  });
}

RemapJob MakeJob(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                 PanoramaFormat destinationFormat, int n, const Matrix3& rotation) {
  return RemapJob{&source,
                  &destination,
                  DirectionToImageMaps[int(sourceFormat)],
                  ImageToDirectionMaps[int(destinationFormat)],
                  n,
                  rotation};
}

const Matrix3 kIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1);

}  // namespace

void RemapNearest(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                  PanoramaFormat destinationFormat) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, 1, kIdentity),
             OneSampleRow<false>);
}

void RemapBilinear(const FloatImage& source, FloatImage& destination, PanoramaFormat sourceFormat,
                   PanoramaFormat destinationFormat) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, 1, kIdentity),
             OneSampleRow<true>);
}

void RemapSupersampledNearest(const FloatImage& source, FloatImage& destination,
                              PanoramaFormat sourceFormat, PanoramaFormat destinationFormat, int n) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, kIdentity),
             SupersampledRow<false, false>);
}

void RemapSupersampledBilinear(const FloatImage& source, FloatImage& destination,
                               PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                               int n) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, kIdentity),
             SupersampledRow<true, false>);
}

void RemapSupersampledNearestRotated(const FloatImage& source, FloatImage& destination,
                                     PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                                     int n, const Matrix3& rotation) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, rotation),
             SupersampledRow<false, true>);
}

void RemapSupersampledBilinearRotated(const FloatImage& source, FloatImage& destination,
                                      PanoramaFormat sourceFormat, PanoramaFormat destinationFormat,
                                      int n, const Matrix3& rotation) {
  ForEachRow(MakeJob(source, destination, sourceFormat, destinationFormat, n, rotation),
             SupersampledRow<true, true>);
}
