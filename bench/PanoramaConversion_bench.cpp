// A latitude/longitude 4096 × 2048 picture to an angular map 2048 × 2048,
// bilinear, as the conversion into a new image runs it (the rotated kind with
// n = 1 and no turn), next to two yardsticks in the same run:
// - OpenCV's cv2.remap with its maps built beforehand, timed inside Python for
//   the remap call alone (/usr/bin/python3, which has cv2 and numpy);
// - pfstools' pfspanoramic, as a whole pipeline pfsin | pfspanoramic | pfsout
//   (its reading and writing of the PFM files included; BM_PfsReadWrite is that
//   part alone).
// The argument is the thread limit (0: one per hardware thread; OpenCV's own
// default uses every core as well).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchImages.h"
#include "image/ParallelRows.h"
#include "ops/panorama/PanoramaRemap.h"

namespace {

constexpr int kSourceWidth = 4096, kSourceHeight = 2048, kSize = 2048;

struct Files {
  FloatImage source;
  std::string raw = BenchScratchPath("latlong.raw");
  std::string pfm = BenchScratchPath("latlong.pfm");
  std::string out = BenchScratchPath("angular.pfm");
  std::string script = BenchScratchPath("remap.py");
  bool ok = false;
  Files() {
    MakeSmoothHdr(&source, kSourceWidth, kSourceHeight);
    ok = source.WriteRawFloat(raw.c_str()) == 1 && source.WritePFM(pfm.c_str()) == 1;
  }
  ~Files() {
    for (const std::string* path : {&raw, &pfm, &out, &script}) std::remove(path->c_str());
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

// The maps are the same geometry as ours: angular-map pixel centres turned into
// directions, then into latitude/longitude positions; OpenCV's integer
// coordinates are pixel centres, hence the half pixel. Outside the disc maps
// far off the picture, which the constant border makes black.
const char kRemapScript[] = R"(
import sys, time
import numpy as np, cv2
raw, sw, sh, size, threads, repeats = sys.argv[1], *map(int, sys.argv[2:7])
cv2.setNumThreads(threads)
src = np.fromfile(raw, dtype='<f4').reshape(sh, sw, 3)
start = time.perf_counter()
c = (np.arange(size, dtype=np.float64) + 0.5) / size
u, v = np.meshgrid(c, c)
x, y = 2 * (u - 0.5), -2 * (v - 0.5)
r = np.sqrt(x * x + y * y)
phi, theta = np.arctan2(y, x), r * np.pi
dx, dy, dz = np.sin(theta) * np.cos(phi), np.sin(theta) * np.sin(phi), -np.cos(theta)
su = np.arctan2(dx, -dz) / (2 * np.pi) + 0.5
sv = np.arccos(np.clip(dy, -1, 1)) / np.pi
inside = r <= 1
mx = np.where(inside, su * sw - 0.5, -10).astype(np.float32)
my = np.where(inside, sv * sh - 0.5, -10).astype(np.float32)
maps = time.perf_counter() - start
out = cv2.remap(src, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_CONSTANT)
times = []
for _ in range(repeats):
    t = time.perf_counter()
    out = cv2.remap(src, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_CONSTANT)
    times.append(time.perf_counter() - t)
print(sorted(times)[len(times) // 2], maps)
)";

struct OpenCvTimes {
  double remap = -1;  // the median of one cv2.remap call
  double maps = -1;   // building the two maps with numpy, once
};

// Measured with the given thread count (0: OpenCV's default); negative times
// when Python or OpenCV could not run.
OpenCvTimes OpenCvRemapSeconds(int threads) {
  static std::map<int, OpenCvTimes> cache;
  auto found = cache.find(threads);
  if (found != cache.end()) return found->second;
  OpenCvTimes times;
  Files& files = TheFiles();
  FILE* script = files.ok ? std::fopen(files.script.c_str(), "w") : nullptr;
  if (script && std::fputs(kRemapScript, script) >= 0 && std::fclose(script) == 0) {
    const std::string command = "/usr/bin/python3 '" + files.script + "' '" + files.raw + "' " +
                                std::to_string(kSourceWidth) + " " + std::to_string(kSourceHeight) +
                                " " + std::to_string(kSize) + " " +
                                std::to_string(threads == 0 ? -1 : threads) + " 21 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      if (std::fscanf(pipe, "%lf %lf", &times.remap, &times.maps) != 2) times = OpenCvTimes();
      if (pclose(pipe) != 0) times = OpenCvTimes();
    }
  }
  cache[threads] = times;
  return times;
}

void BM_ConvertLatLong4096ToAngular2048(benchmark::State& state) {
  Files& files = TheFiles();
  FloatImage destination;
  destination.SetSize(kSize, kSize);
  const ScopedParallelThreadLimit limit(int(state.range(0)));
  const Matrix3 identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
  for (auto _ : state) {
    RemapSupersampledBilinearRotated(files.source, destination, PanoramaFormat::LatitudeLongitude,
                                     PanoramaFormat::LightProbe, 1, identity);
    benchmark::DoNotOptimize(destination.rows[kSize / 2]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_ConvertLatLong4096ToAngular2048)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// RemapAlone reports the median of 21 remap calls measured in one Python run,
// without the Python start-up and the building of the maps; WithMaps adds the
// building of the maps in numpy, the whole conversion as ours does it.
void BM_OpenCv4096ToAngular2048(benchmark::State& state, bool withMaps) {
  const OpenCvTimes times = OpenCvRemapSeconds(int(state.range(0)));
  if (times.remap < 0) return state.SkipWithError("/usr/bin/python3 with cv2 and numpy did not run");
  for (auto _ : state) state.SetIterationTime(times.remap + (withMaps ? times.maps : 0.0));
  state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK_CAPTURE(BM_OpenCv4096ToAngular2048, RemapAlone, false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenCv4096ToAngular2048, WithMaps, true)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

bool HavePfstools() {
  return std::system("command -v pfsin >/dev/null 2>&1 && command -v pfspanoramic >/dev/null 2>&1"
                     " && command -v pfsout >/dev/null 2>&1") == 0;
}

void RunPfsPipeline(benchmark::State& state, const std::string& middle) {
  Files& files = TheFiles();
  if (!files.ok) return state.SkipWithError("could not write the test picture");
  if (!HavePfstools()) return state.SkipWithError("pfstools not installed");
  const std::string command =
      "pfsin '" + files.pfm + "' | " + middle + "pfsout '" + files.out + "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("pfstools failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

void BM_Pfspanoramic4096ToAngular2048(benchmark::State& state) {
  RunPfsPipeline(state, "pfspanoramic polar+angular -i -w 2048 -h 2048 | ");
}
BENCHMARK(BM_Pfspanoramic4096ToAngular2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PfsReadWrite4096(benchmark::State& state) { RunPfsPipeline(state, ""); }
BENCHMARK(BM_PfsReadWrite4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
