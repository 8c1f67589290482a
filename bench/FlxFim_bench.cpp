// FLX and FIM reads of one 8000 × 8000 HDR picture, side by side: the two
// lossless float formats the editor writes itself should open about as fast.
// The files go to $TMPDIR (or /tmp), so the figures include the page cache,
// not the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchImages.h"
#include "image/FimFile.h"
#include "image/FlxFile.h"
#include "image/FloatImage.h"

namespace {

constexpr int kSide = 8000;

const FloatImage& Picture() { return SharedSmoothHdr(kSide, kSide); }

void SetPictureBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * int64_t(sizeof(FloatPixel)));
}

// Into a fresh image each time, as an open is.
template <typename Write, typename Read>
void TimeRead(benchmark::State& state, const char* name, Write write, Read read) {
  const std::string path = BenchScratchPath(name);
  if (!write(path.c_str())) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    FloatImage image;
    if (!read(&image, path.c_str())) state.SkipWithError("read failed");
  }
  SetPictureBytes(state);
  std::remove(path.c_str());
}

void BM_ReadFIM_8000(benchmark::State& state) {
  TimeRead(state, "side.fim", [](const char* p) { return WriteFimImage(&Picture(), p) == 0; },
           [](FloatImage* image, const char* p) { return ReadFimImage(image, p) == 0; });
}

void BM_ReadFLX_8000(benchmark::State& state) {
  TimeRead(state, "side.flx", [](const char* p) { return WriteFLX(p, &Picture()) != 0; },
           [](FloatImage* image, const char* p) { return ReadFLX(p, image) != 0; });
}

}  // namespace

BENCHMARK(BM_ReadFIM_8000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadFLX_8000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
