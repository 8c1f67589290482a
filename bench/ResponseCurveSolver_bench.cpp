// The camera calibration on a seven-photograph bracket of 3000 × 2000 pixels,
// one stop apart: building the three pair histograms (the argument is the
// number of threads, 0: one per hardware thread), and one relaxation sweep
// over the three curves, with and without smoothing (slider at 10).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchImages.h"
#include "hdr/ResponseCurveSolver.h"
#include "image/ParallelRows.h"

namespace {

constexpr int kWidth = 3000, kHeight = 2000, kExposures = 7;

struct CalibrationBracket {
  std::vector<std::unique_ptr<ByteImage>> photos;
  std::vector<const ByteImage*> pointers;
  std::vector<float> scales;
  std::unique_ptr<ExposurePairHistogram[]> histograms{new ExposurePairHistogram[3]};

  CalibrationBracket() : photos(MakeGammaBracket(kWidth, kHeight, kExposures)) {
    for (int k = 0; k < kExposures; ++k) {
      pointers.push_back(photos[size_t(k)].get());
      scales.push_back(float(std::exp2(k)));
    }
    for (int p = 0; p < 3; ++p) histograms[p].Build(pointers.data(), scales.data(), kExposures, p);
  }
};

CalibrationBracket& Bracket() {
  static CalibrationBracket bracket;
  return bracket;
}

void BM_PairHistograms_Seven3000x2000(benchmark::State& state) {
  CalibrationBracket& b = Bracket();
  const ScopedParallelThreadLimit limit(int(state.range(0)));
  for (auto _ : state) {
    for (int p = 0; p < 3; ++p) {
      if (b.histograms[p].Build(b.pointers.data(), b.scales.data(), kExposures, p) !=
          PairHistogramResult::Success)
        state.SkipWithError("build failed");
    }
    benchmark::DoNotOptimize(b.histograms[0].weights.sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight * kExposures);
}
BENCHMARK(BM_PairHistograms_Seven3000x2000)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RelaxSweep(benchmark::State& state) {
  CalibrationBracket& b = Bracket();
  const bool smoothing = state.range(0) != 0;
  WeightedCurve curves[3];
  for (WeightedCurve& c : curves) c.SetStartCurve();
  float weights[3][kCurveLevels];
  CutOffWeights(b.histograms.get(), 0, 255, weights);
  for (auto _ : state) {
    RelaxSweep(curves, b.histograms.get(), weights, smoothing, SmoothingSigma(10));
    benchmark::DoNotOptimize(curves[0].sum);
  }
}
BENCHMARK(BM_RelaxSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
