// Benchmarks, run on demand: build/bench/lumivex_bench [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
