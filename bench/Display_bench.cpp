// The display conversion of an 8192 × 4096 image, to be read next to
// BM_MemcpyDisplayBytes (the same number of display bytes copied): the goal is a
// conversion within 3 × that copy.
#include <benchmark/benchmark.h>

#include "bench/BenchImages.h"
#include "image/ByteImage.h"

namespace {

const FloatImage& LargeScene() {
  static FloatImage image;
  if (image.IsEmpty()) MakeSmoothHdr(&image, 8192, 4096);
  return image;
}

void BM_DisplayAbsoluteAllChannels(benchmark::State& state) {
  const FloatImage& source = LargeScene();
  ByteImage display;
  for (auto _ : state) {
    display.FromFloat(source.Pixels(), source.width, source.height, 1.0f, 2.2f);
    benchmark::DoNotOptimize(display.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * source.width * source.height * 3);
}
BENCHMARK(BM_DisplayAbsoluteAllChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayNegativeMasked(benchmark::State& state) {
  const FloatImage& source = LargeScene();
  ByteImage display;
  for (auto _ : state) {
    display.FromFloatComplementaryChannels(source.Pixels(), source.width, source.height, 1.0f, 2.2f, 5);
    benchmark::DoNotOptimize(display.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * source.width * source.height * 3);
}
BENCHMARK(BM_DisplayNegativeMasked)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a negative green channel in every other pixel, so that mode 3
// takes its full formulas instead of the shortcut for non-negative pixels.
void BM_DisplayNegativeMaskedHalfNegative(benchmark::State& state) {
  static FloatImage source;
  if (source.IsEmpty()) {
    source = LargeScene();
    for (int y = 0; y < source.height; ++y)
      for (int x = 1; x < source.width; x += 2) source.rows[y][x].g = -source.rows[y][x].g;
  }
  ByteImage display;
  for (auto _ : state) {
    display.FromFloatComplementaryChannels(source.Pixels(), source.width, source.height, 1.0f, 2.2f, 3);
    benchmark::DoNotOptimize(display.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * source.width * source.height * 3);
}
BENCHMARK(BM_DisplayNegativeMaskedHalfNegative)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
