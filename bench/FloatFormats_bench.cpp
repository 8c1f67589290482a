// PFM and FIM read and write of an 8192 × 4096 HDR image; FIM also reports its
// compressed size. Files go to $TMPDIR (or /tmp), so the figures include the
// page cache, not the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/BenchImages.h"
#include "image/FimFile.h"
#include "image/FloatImage.h"

namespace {

constexpr int kWidth = 8192, kHeight = 4096;

const FloatImage& HdrImage() { return SharedSmoothHdr(kWidth, kHeight); }

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

void SetImageBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * int64_t(sizeof(FloatPixel)));
}

void BM_WritePFM(benchmark::State& state) {
  const FloatImage& image = HdrImage();
  const std::string path = BenchScratchPath("image.pfm");
  for (auto _ : state)
    if (!image.WritePFM(path.c_str())) state.SkipWithError("write failed");
  SetImageBytes(state);
  std::remove(path.c_str());
}

void BM_ReadPFM(benchmark::State& state) {
  const std::string path = BenchScratchPath("image.pfm");
  if (!HdrImage().WritePFM(path.c_str())) state.SkipWithError("write failed");
  // Into a fresh image each time, as an open is: a reused one has its pages already.
  for (auto _ : state) {
    FloatImage image;
    if (!image.ReadPFM(path.c_str())) state.SkipWithError("read failed");
  }
  SetImageBytes(state);
  std::remove(path.c_str());
}

void BM_WriteFIM(benchmark::State& state) {
  const FloatImage& image = HdrImage();
  const std::string path = BenchScratchPath("image.fim");
  for (auto _ : state)
    if (WriteFimImage(&image, path.c_str()) != 0) state.SkipWithError("write failed");
  SetImageBytes(state);
  const int64_t size = FileSize(path);
  state.counters["compressed_bytes"] = double(size);
  state.counters["bits_per_pixel"] = 8.0 * double(size) / (double(kWidth) * kHeight);
  std::remove(path.c_str());
}

void BM_ReadFIM(benchmark::State& state) {
  const std::string path = BenchScratchPath("image.fim");
  if (WriteFimImage(&HdrImage(), path.c_str()) != 0) state.SkipWithError("write failed");
  for (auto _ : state) {
    FloatImage image;
    if (ReadFimImage(&image, path.c_str()) != 0) state.SkipWithError("read failed");
  }
  SetImageBytes(state);
  state.counters["compressed_bytes"] = double(FileSize(path));
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_WritePFM)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPFM)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFIM)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFIM)->Unit(benchmark::kMillisecond)->UseRealTime();
