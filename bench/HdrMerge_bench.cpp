// The merge of a seven-photograph bracket of 4000 × 3000 pixels, one stop apart,
// through a gamma-2.2 curve; the argument is the thread limit (0: one per hardware thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchImages.h"
#include "hdr/HdrMerge.h"
#include "image/GammaTable.h"
#include "image/ParallelRows.h"

namespace {

// Synthesises a bracket of 8-bit photographs from one smooth HDR scene, then times merging them
// back into a float image. The bracket is built on first use, outside the timed loop, and shared
// by the runs at both thread limits. The same curve serves all three channels.
constexpr int kWidth = 4000, kHeight = 3000, kExposures = 7;

struct BenchBracket {
  std::vector<std::unique_ptr<ByteImage>> photos;
  std::vector<MergeExposure> exposures;
  float curve[256];

  BenchBracket() {
    BuildGammaTable(2.2f, curve);
    FloatImage scene;
    MakeSmoothHdr(&scene, kWidth, kHeight);
    for (int k = 0; k < kExposures; ++k) {
      // The factors run from 1/16 at k = 0 to 4 at k = 6, where scene values above 0.25 clip to
      // 255.
      const double exposure = std::exp2(k - 6) * 4;  // the middle photograph sees the scene's 1
      auto photo = std::make_unique<ByteImage>();
      photo->Allocate(kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y) {
        // Rows are stored in the opposite vertical order to the scene's, and channels as b, g, r.
        unsigned char* row = photo->rows[kHeight - 1 - y];
        for (int x = 0; x < kWidth; ++x) {
          const FloatPixel& p = scene.rows[y][x];
          const float channels[3] = {p.b, p.g, p.r};
          for (int c = 0; c < 3; ++c) {
            const double v = std::min(1.0, channels[c] * exposure);
            // Gamma-encodes the clipped value: 0.5 becomes 186.
            row[3 * x + c] = (unsigned char)std::lround(255 * std::pow(v, 1 / 2.2));
          }
        }
      }
      // Relative exposure, 1 to 64: 16 times the factor applied above, so the ratios between
      // photographs agree.
      const float s = float(std::exp2(k));
      // Taken before the move below; the pointer stays valid because photos owns the heap object
      // even when the vector grows.
      exposures.push_back({photo.get(), s, s, s});
      photos.push_back(std::move(photo));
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
  // Counts output pixels, 12 million per merge, not multiplied by the seven inputs.
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AssembleHDR_Seven4000x3000)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
