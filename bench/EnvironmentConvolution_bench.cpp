// The diffuse (exponent 1) and a specular (exponent 50) convolution of a
// 256 × 128 latitude/longitude picture: 32,768 pixels, about 1.07e9 pixel
// pairs. The argument is the thread limit (0: one per hardware thread); items
// are pixel pairs.
#include <benchmark/benchmark.h>

#include "bench/BenchImages.h"
#include "image/ParallelRows.h"
#include "ops/panorama/EnvironmentConvolution.h"

namespace {

void BM_Convolution256x128(benchmark::State& state, float exponent) {
  FloatImage image;
  MakeSmoothHdr(&image, 256, 128);
  ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    FloatImage result;
    if (ConvolveLatitudeLongitude(image, exponent, &result) != ConvolutionOutcome::Done)
      return state.SkipWithError("convolution failed");
    benchmark::DoNotOptimize(result.rows);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * image.PixelCount() * image.PixelCount());
}
BENCHMARK_CAPTURE(BM_Convolution256x128, Diffuse, 1.0f)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Convolution256x128, Exponent50, 50.0f)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
