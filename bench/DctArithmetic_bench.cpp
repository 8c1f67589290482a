// Block DCT and inverse DCT of a 4096 × 2048 image, and "A + B" of two
// 8192 × 4096 images into a new one. The argument is the thread limit (0: one
// per hardware thread); items are pixels, so the time per pixel is 1 / items
// per second.
#include <benchmark/benchmark.h>

#include "bench/BenchImages.h"
#include "image/ParallelRows.h"
#include "ops/Arithmetic.h"
#include "ops/Dct.h"

namespace {

const FloatImage& Scene(int width, int height) {
  // One image per size for the whole run (made lazily, never freed).
  static FloatImage* dct = nullptr;
  static FloatImage* large = nullptr;
  FloatImage*& slot = width == 4096 ? dct : large;
  if (!slot) {
    slot = new FloatImage;
    MakeSmoothHdr(slot, width, height);
  }
  return *slot;
}

void BM_BlockDct4096x2048(benchmark::State& state, void (*transform)(FloatImage&)) {
  FloatImage image = Scene(4096, 2048);
  ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    transform(image);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * image.PixelCount());
}
BENCHMARK_CAPTURE(BM_BlockDct4096x2048, Forward, ForwardDct)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BlockDct4096x2048, Inverse, InverseDct)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AddImages8192x4096(benchmark::State& state) {
  const FloatImage& a = Scene(8192, 4096);
  const FloatImage b = a;
  FloatImage target;
  ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    ApplyImage(ApplyImageOp::Add, a, b, b, b, target);
    benchmark::DoNotOptimize(target.rows[2048]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * a.PixelCount());
}
BENCHMARK(BM_AddImages8192x4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
