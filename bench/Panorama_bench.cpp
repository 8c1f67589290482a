// Latitude/longitude 8192 × 4096 to an angular map 2048 × 2048, bilinear, with
// one sample and with 3 × 3 samples per pixel. The argument is the thread limit
// (0: one per hardware thread).
#include <benchmark/benchmark.h>

#include "bench/BenchImages.h"
#include "image/ParallelRows.h"
#include "ops/panorama/PanoramaRemap.h"

namespace {

// Built on the first call and never deleted, so both benchmarks read the same picture and making
// it stays outside their timed loops.
const FloatImage& LatLongSource() {
  static const FloatImage* source = [] {
    FloatImage* image = new FloatImage;
    MakeSmoothHdr(image, 8192, 4096);
    return image;
  }();
  return *source;
}

void BM_LatLongToAngularBilinear(benchmark::State& state) {
  const FloatImage& source = LatLongSource();
  FloatImage destination;
  destination.SetSize(2048, 2048);
  // The limit is tied to this object's lifetime, so it must be declared before the loop and stay
  // in scope through it.
  const ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    RemapBilinear(source, destination, PanoramaFormat::LatitudeLongitude,
                  PanoramaFormat::LightProbe);
    // Nothing reads the result, so these two calls keep the compiler from treating the writes to
    // the destination as dead.
    benchmark::DoNotOptimize(destination.rows[1024]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}
// The rows may run on several threads, and the calling thread's CPU time would miss the others,
// hence real time.
BENCHMARK(BM_LatLongToAngularBilinear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LatLongToAngularBilinear3x3(benchmark::State& state) {
  const FloatImage& source = LatLongSource();
  FloatImage destination;
  destination.SetSize(2048, 2048);
  const ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    RemapSupersampledBilinear(source, destination, PanoramaFormat::LatitudeLongitude,
                              PanoramaFormat::LightProbe, 3);
    benchmark::DoNotOptimize(destination.rows[1024]);
    benchmark::ClobberMemory();
  }
  // Counts output pixels, not samples: 4,194,304 per pass although each takes 3 × 3 = 9 samples,
  // so the rate compares directly with the one-sample benchmark.
  state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}
BENCHMARK(BM_LatLongToAngularBilinear3x3)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
