// A plain copy of an 8192 × 4096 display image's bytes: the yardstick the
// display conversion is measured against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void BM_MemcpyDisplayBytes(benchmark::State& state) {
  const size_t bytes = size_t(8192) * 4096 * 3;
  std::vector<unsigned char> src(bytes, 7), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyDisplayBytes)->Unit(benchmark::kMillisecond);
