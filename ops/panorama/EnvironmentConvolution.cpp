#include "ops/panorama/EnvironmentConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "image/ParallelRows.h"
#include "ops/panorama/PanoramaProjection.h"

const char kConvolutionWarningCaption[] = "警告";
const char kConvolutionPromptTitle[] = "漫射模糊";
const char kConvolutionPromptLabel[] = "Phong 指数 (漫射=1)";

namespace {

// 3 / 2^21 seconds per pixel pair.
constexpr double kSecondsPerPair = 1.430511474609375e-6;
constexpr double kWarningSeconds = 5.0;

// cosine^exponent for a cosine from 0 to 1, by the kind of exponent: the
// diffuse case and whole exponents (the usual specular ones) are far cheaper
// without pow.
struct ZeroPower {
  double operator()(float) const { return 1.0; }
};
struct FirstPower {
  double operator()(float c) const { return c; }
};
struct WholePower {
  unsigned n;
  double operator()(float c) const {
    double result = 1.0, square = c;
    for (unsigned k = n; k != 0; k >>= 1) {
      if (k & 1u) result *= square;
      square *= square;
    }
    return result;
  }
};
struct RealPower {
  double exponent;
  double operator()(float c) const { return std::pow(double(c), exponent); }
};

constexpr float kLargestWholePower = 65536.0f;

template <class Power>
double Weight(const Power& power, float cosine, float solidAngle) {
  if (!(cosine >= 0.0f)) return 0.0;
  // The cosine of a pixel with itself can round to a step above 1, which a
  // huge exponent would make infinite.
  return power(cosine < 1.0f ? cosine : 1.0f) * solidAngle;
}

// Calls fn with the power for the exponent (which must pass the exponent check).
template <class Fn>
auto WithPower(float exponent, const Fn& fn) {
  if (exponent == 0.0f) return fn(ZeroPower{});
  if (exponent == 1.0f) return fn(FirstPower{});
  if (exponent <= kLargestWholePower && exponent == std::floor(exponent))
    return fn(WholePower{unsigned(exponent)});
  return fn(RealPower{exponent});
}

// Input directions and solid-angle factors, worked out once per run.
struct Directions {
  std::vector<float> x, y, z, solid;
};

struct Job {
  int width, height;
  const Directions* d;
  const FloatPixel* input;
  FloatPixel* output;
  const std::atomic<bool>* cancel;
  std::atomic<int>* rowsDone;
  std::atomic<bool>* stopped;
};

// The pixel centres of a lat/long row are evenly spaced in longitude, so the
// weight between output column x and input column x + delta (wrapping round)
// is the same for every x: it is worked out once per output row and input row
// (from column 0), and the input row is then added in, shifted by delta, to the
// whole output row. Every output value sums its terms in the same order
// whichever thread computes its row.
template <class Power>
void ConvolveRows(const Job& job, const Power& power, int rowBegin, int rowEnd) {
  const int width = job.width, values = 3 * width;
  const float* dx = job.d->x.data();
  const float* dy = job.d->y.data();
  const float* dz = job.d->z.data();
  const float* solid = job.d->solid.data();
  std::vector<double> sums(static_cast<size_t>(values)), line(static_cast<size_t>(values));
  std::vector<double> kernel(static_cast<size_t>(width));
  for (int row = rowBegin; row < rowEnd; ++row) {
    std::fill(sums.begin(), sums.end(), 0.0);
    double weights = 0.0;
    const int64_t first = int64_t(row) * width;
    const double nx = dx[first], ny = dy[first], nz = dz[first];
    for (int j = 0; j < job.height; ++j) {
      if (job.cancel && job.cancel->load(std::memory_order_relaxed)) {
        job.stopped->store(true);
        return;
      }
      const int64_t start = int64_t(j) * width;
      for (int delta = 0; delta < width; ++delta) {
        const int64_t k = start + delta;
        const float c = float(nx * dx[k] + ny * dy[k] + nz * dz[k]);
        kernel[size_t(delta)] = Weight(power, c, solid[k]);
        weights += kernel[size_t(delta)];
      }
      // Widened once, so that the shifted sums below are plain double loops.
      const float* channels = &job.input[start].r;
      for (int t = 0; t < values; ++t) line[size_t(t)] = channels[t];
      const double* in = line.data();
      double* out = sums.data();
      for (int delta = 0; delta < width; ++delta) {
        const double w = kernel[size_t(delta)];
        if (w == 0.0) continue;
        const int split = values - 3 * delta;
        const double* shifted = in + 3 * delta;
        for (int t = 0; t < split; ++t) out[t] += w * shifted[t];
        for (int t = split; t < values; ++t) out[t] += w * in[t - split];
      }
    }
    FloatPixel* result = job.output + first;
    const FloatPixel* input = job.input + first;
    for (int x = 0; x < width; ++x)
      result[x] = weights > 0.0 ? FloatPixel(float(sums[size_t(3 * x)] / weights),
                                             float(sums[size_t(3 * x + 1)] / weights),
                                             float(sums[size_t(3 * x + 2)] / weights))
                                : input[x];
    if (job.rowsDone) job.rowsDone->fetch_add(1);
  }
}

}  // namespace

double ConvolutionEstimateSeconds(int64_t pixelCount) {
  const double n = double(pixelCount);
  return n * n * kSecondsPerPair;
}

bool ConvolutionNeedsWarning(int64_t pixelCount) {
  return ConvolutionEstimateSeconds(pixelCount) > kWarningSeconds;
}

std::string ConvolutionWarningText(int64_t pixelCount) {
  char number[64];
  std::snprintf(number, sizeof number, "%.0f", std::trunc(ConvolutionEstimateSeconds(pixelCount)));
  return std::string("此操作将在 ") + number + " 秒的顺序对当前图像.";
}

const char* ConvolutionExponentProblem(float exponent) {
  if (exponent >= 0.0f) return nullptr;
  return "Phong 指数必须是大于或等于 0 的数。";
}

double ConvolutionWeight(float cosine, float exponent, float solidAngle) {
  return WithPower(exponent, [&](const auto& power) { return Weight(power, cosine, solidAngle); });
}

ConvolutionOutcome ConvolveLatitudeLongitude(const FloatImage& image, float exponent,
                                             FloatImage* result, const std::atomic<bool>* cancel,
                                             std::atomic<int>* rowsDone) {
  if (ConvolutionExponentProblem(exponent)) return ConvolutionOutcome::RefusedExponent;
  if (image.IsEmpty() || image.width <= 0 || image.height <= 0) {
    result->Free();
    return ConvolutionOutcome::Done;
  }
  const int width = image.width, height = image.height;
  const int64_t count = image.PixelCount();
  Directions d;
  try {
    d.x.resize(size_t(count));
    d.y.resize(size_t(count));
    d.z.resize(size_t(count));
    d.solid.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return ConvolutionOutcome::OutOfMemory;
  }
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const Vector3 v = LatitudeLongitudeImageToDirection((i + 0.5) / width, (j + 0.5) / height);
      const int64_t k = int64_t(j) * width + i;
      d.x[k] = v.x;
      d.y[k] = v.y;
      d.z[k] = v.z;
      // The sine of the angle from the vertical: a lat/long pixel's solid angle.
      d.solid[k] = float(std::sqrt(double(v.x) * v.x + double(v.z) * v.z));
    }
  // Computed apart from *result, which may even be image itself.
  FloatImage out;
  out.SetSize(width, height);
  if (out.IsEmpty()) return ConvolutionOutcome::OutOfMemory;

  std::atomic<bool> stopped{false};
  const Job job{width, height, &d, image.Pixels(), out.Pixels(), cancel, rowsDone, &stopped};
  try {
    WithPower(exponent, [&](const auto& power) {
      ParallelRows(height, MinRowsForWork(int64_t(width) * count, task_grain::kSphereTerms),
                   [&](int rowBegin, int rowEnd) { ConvolveRows(job, power, rowBegin, rowEnd); });
      return 0;
    });
  } catch (const std::bad_alloc&) {
    return ConvolutionOutcome::OutOfMemory;
  }
  if (stopped.load()) return ConvolutionOutcome::Cancelled;
  result->Swap(out);
  return ConvolutionOutcome::Done;
}
