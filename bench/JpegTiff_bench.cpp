// JPEG (quality 95, exposure 1, gamma 2.2) and uncompressed float TIFF, read and
// written for the 8192 × 4096 image. Files go to /dev/shm where it exists, so
// the figures are the codecs' and ours rather than the disk's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchImages.h"
#include "image/FloatImage.h"

namespace {

const FloatImage& Scene() { return SharedSmoothHdr(8192, 4096); }

const int64_t kPixels = int64_t(8192) * 4096;

void BM_JpegWrite(benchmark::State& state) {
  const FloatImage& image = Scene();
  const std::string path = BenchMemoryPath("w.jpg");
  for (auto _ : state)
    if (!image.WriteJPEG(path.c_str(), 1.0f, 2.2f)) state.SkipWithError("write failed");
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_JpegRead(benchmark::State& state) {
  const std::string path = BenchMemoryPath("r.jpg");
  if (!Scene().WriteJPEG(path.c_str(), 1.0f, 2.2f)) state.SkipWithError("setup failed");
  // Into a fresh image each time, as an open is: a reused one has its pages already.
  for (auto _ : state) {
    FloatImage image;
    if (!image.ReadJPEG(path.c_str(), 2.2f)) state.SkipWithError("read failed");
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_FloatTiffWrite(benchmark::State& state) {
  const FloatImage& image = Scene();
  const std::string path = BenchMemoryPath("w.tif");
  for (auto _ : state)
    if (!image.WriteTIFF(path.c_str())) state.SkipWithError("write failed");
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * kPixels * 12);
}

void BM_FloatTiffRead(benchmark::State& state) {
  const std::string path = BenchMemoryPath("r.tif");
  if (!Scene().WriteTIFF(path.c_str())) state.SkipWithError("setup failed");
  for (auto _ : state) {
    FloatImage image;
    if (!image.ReadTIFF(path.c_str(), 2.2f, nullptr)) state.SkipWithError("read failed");
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * kPixels * 12);
}

}  // namespace

BENCHMARK(BM_JpegWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatTiffWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatTiffRead)->Unit(benchmark::kMillisecond);
