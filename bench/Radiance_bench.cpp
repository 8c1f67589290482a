// Reading and writing an 8192 × 4096 Radiance picture of smooth HDR content,
// and OpenImageIO's oiiotool reading the same file, as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchImages.h"
#include "image/FloatImage.h"

namespace {

constexpr int kWidth = 8192, kHeight = 4096;

struct BenchFiles {
  FloatImage image;
  std::string picture = BenchScratchPath("smooth.hdr");
  std::string tiny = BenchScratchPath("tiny.hdr");
  std::string written = BenchScratchPath("written.hdr");
  bool ok = false;
  BenchFiles() {
    MakeSmoothHdr(&image, kWidth, kHeight);
    FloatImage one;
    MakeSmoothHdr(&one, 8, 1);
    ok = image.WriteRadiance(picture.c_str()) == 1 && one.WriteRadiance(tiny.c_str()) == 1;
  }
  ~BenchFiles() {
    std::remove(picture.c_str());
    std::remove(tiny.c_str());
    std::remove(written.c_str());
  }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

void SetPixelsProcessed(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

bool HaveOiiotool() { return std::system("command -v oiiotool >/dev/null 2>&1") == 0; }

// "-i:now=1" makes oiiotool read the whole picture into memory at once instead
// of leaving it to its image cache, so the run is a complete read and no more.
void RunOiiotoolRead(benchmark::State& state, const std::string& path) {
  if (!Files().ok) return state.SkipWithError("could not write the test picture");
  if (!HaveOiiotool()) return state.SkipWithError("oiiotool not installed");
  const std::string command = "oiiotool -i:now=1 '" + path + "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("oiiotool failed");
}

}  // namespace

static void BM_RadianceRead(benchmark::State& state) {
  if (!Files().ok) return state.SkipWithError("could not write the test picture");
  for (auto _ : state) {
    FloatImage image;
    if (image.ReadRadiance(Files().picture.c_str()) != 1) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(image.rows);
  }
  SetPixelsProcessed(state);
}
BENCHMARK(BM_RadianceRead)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RadianceWrite(benchmark::State& state) {
  if (!Files().ok) return state.SkipWithError("could not write the test picture");
  for (auto _ : state)
    if (Files().image.WriteRadiance(Files().written.c_str()) != 1)
      return state.SkipWithError("write failed");
  SetPixelsProcessed(state);
}
BENCHMARK(BM_RadianceWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same picture read by oiiotool, as a whole process run.
static void BM_OiiotoolRadianceRead(benchmark::State& state) {
  RunOiiotoolRead(state, Files().picture);
  SetPixelsProcessed(state);
}
BENCHMARK(BM_OiiotoolRadianceRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// oiiotool on an 8 × 1 picture: its start-up cost, to subtract from the above.
static void BM_OiiotoolStartup(benchmark::State& state) { RunOiiotoolRead(state, Files().tiny); }
BENCHMARK(BM_OiiotoolStartup)->Unit(benchmark::kMillisecond)->UseRealTime();
