// The merge of a seven-photograph bracket of 4000 × 3000 pixels, one stop apart,
// through a gamma-2.2 curve; the argument is the thread limit (0: one per hardware thread).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchImages.h"
#include "hdr/HdrMerge.h"
#include "image/GammaTable.h"
#include "image/ParallelRows.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kExposures = 7;

struct BenchBracket {
  std::vector<std::unique_ptr<ByteImage>> photos;
  std::vector<MergeExposure> exposures;
  float curve[256];

  BenchBracket() : photos(MakeGammaBracket(kWidth, kHeight, kExposures)) {
    BuildGammaTable(2.2f, curve);
    for (int k = 0; k < kExposures; ++k) {
      const float s = float(std::exp2(k));
      exposures.push_back({photos[size_t(k)].get(), s, s, s});
    }
  }
};

const BenchBracket& Bracket() {
  static const BenchBracket bracket;
  return bracket;
}

void BM_AssembleHDR_Seven4000x3000(benchmark::State& state) {
  const BenchBracket& b = Bracket();
  FloatImage out;
  const ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    const HdrMergeResult result = AssembleHDR(b.exposures.data(), kExposures, b.curve, b.curve,
                                              b.curve, out);
    if (result != HdrMergeResult::Success) state.SkipWithError("merge failed");
    benchmark::DoNotOptimize(out.Pixels());
    out.Free();  // each merge allocates its output, as the assembly dialog's does
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AssembleHDR_Seven4000x3000)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
