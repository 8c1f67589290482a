// Image operations next to OpenCV doing the same job in the same run: the
// Gaussian blur of a 4096 × 2048 image at widths 7 and 20 (cv2.GaussianBlur
// with the σ of the same variance, w²/2 per axis), the resize of 8192 × 4096
// to 6000 × 3000 (INTER_CUBIC) and the half size of 8192 × 4096 (INTER_AREA).
// OpenCV runs in /usr/bin/python3 and times its own calls, so the process
// start-up and the making of its test image are not counted; both sides use
// every hardware thread. Compare the same-named pairs' times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchImages.h"
#include "image/FloatImage.h"
#include "ops/Filters.h"
#include "ops/Geometry.h"

namespace {

constexpr int kIterations = 5;

const FloatImage& Source(int width, int height) {
  static FloatImage blurSource, bigSource;
  FloatImage& image = width == 4096 ? blurSource : bigSource;
  if (image.width != width) MakeSmoothHdr(&image, width, height);
  return image;
}

// Times `op` on a fresh copy of the source for every iteration.
template <class Op>
void TimeOurs(benchmark::State& state, int width, int height, const Op& op) {
  const FloatImage& source = Source(width, height);
  for (auto _ : state) {
    FloatImage image(source);
    const auto start = std::chrono::steady_clock::now();
    op(image);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image.rows);
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

// Runs one OpenCV call `repeats` times in python and returns the seconds of
// each call (empty when python or cv2 is missing).
std::vector<double> OpenCvTimes(const std::string& call, int width, int height, int repeats) {
  std::ostringstream script;
  script << "import time, numpy as np, cv2\n"
         << "img = np.random.default_rng(1).random((" << height << ", " << width << ", 3), dtype=np.float32)\n"
         << "out = " << call << "\n"
         << "for _ in range(" << repeats << "):\n"
         << "    t = time.perf_counter(); out = " << call << "; print(time.perf_counter() - t)\n";
  const std::string command = "/usr/bin/python3 -c '" + script.str() + "' 2>/dev/null";
  std::vector<double> times;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return times;
  double t = 0;
  while (std::fscanf(pipe.get(), "%lf", &t) == 1) times.push_back(t);
  return times;
}

void TimeOpenCv(benchmark::State& state, const std::string& call, int width, int height) {
  const std::vector<double> times = OpenCvTimes(call, width, height, kIterations);
  if (times.size() != size_t(kIterations)) return state.SkipWithError("/usr/bin/python3 with cv2 not available");
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(times[i++ % times.size()]);
}

std::string Sigma(int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", std::sqrt(width * width / 2.0));
  return text;
}

void BM_GaussianBlur(benchmark::State& state) {
  const int width = int(state.range(0));
  TimeOurs(state, 4096, 2048, [&](FloatImage& image) { GaussianBlurWidth(image, width); });
}
BENCHMARK(BM_GaussianBlur)->Arg(7)->Arg(20)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenCvGaussianBlur(benchmark::State& state) {
  TimeOpenCv(state, "cv2.GaussianBlur(img, (0, 0), " + Sigma(int(state.range(0))) + ")", 4096, 2048);
}
BENCHMARK(BM_OpenCvGaussianBlur)
    ->Arg(7)
    ->Arg(20)
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Resize(benchmark::State& state) {
  TimeOurs(state, 8192, 4096, [](FloatImage& image) { ResizeLogBicubic(image, 6000, 3000); });
}
BENCHMARK(BM_Resize)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenCvResizeCubic(benchmark::State& state) {
  TimeOpenCv(state, "cv2.resize(img, (6000, 3000), interpolation=cv2.INTER_CUBIC)", 8192, 4096);
}
BENCHMARK(BM_OpenCvResizeCubic)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HalfSize(benchmark::State& state) {
  TimeOurs(state, 8192, 4096, [](FloatImage& image) { HalfSize(image); });
}
BENCHMARK(BM_HalfSize)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenCvHalfSizeArea(benchmark::State& state) {
  TimeOpenCv(state, "cv2.resize(img, (4096, 2048), interpolation=cv2.INTER_AREA)", 8192, 4096);
}
BENCHMARK(BM_OpenCvHalfSizeArea)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
