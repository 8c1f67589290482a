// Image operations next to OpenCV doing the same job, in the same run and in
// interleaved rounds: each round times one call of ours on a fresh copy of the
// source, then one OpenCV call on the same pixels in a Python process that
// stays up for the whole run (/usr/bin/python3 with the Debian package
// python3-opencv), which times the call alone. The machine's other work so
// weighs on both sides alike. Counters: ours and the anchor's fastest and
// median call, and ratio_of_minima / ratio_of_medians, ours / anchor (below 1:
// ours is faster).
//
// The argument is the thread limit of both sides: 1, or 0 for every hardware
// thread (ours) and OpenCV's default. The workloads, on a 4096 × 2048 smooth
// HDR picture unless named otherwise:
// - the fixed-kernel filters against cv2.filter2D with the same kernel (the
//   gradient magnitude against two filter2D calls and cv2.magnitude);
// - the clockwise quarter turn against cv2.rotate;
// - the Gaussian blur by width against cv2.GaussianBlur with the σ of the same
//   variance (w²/2 per axis);
// - the half size against cv2.resize with INTER_AREA, at 4096 × 2048 and at
//   8192 × 4096, and the resize of 8192 × 4096 to 6000 × 3000 against
//   INTER_CUBIC.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/BenchImages.h"
#include "image/FloatImage.h"
#include "image/ParallelRows.h"
#include "ops/Filters.h"
#include "ops/Geometry.h"

namespace {

constexpr int kRounds = 9;

// Reads commands "name threads width height" and answers with the seconds of
// one call. The kernels are ours, weight for weight; filter2D's anchor is the
// kernel's pixel (kw / 2, kh / 2), as ours.
const char kServerScript[] = R"(
import sys, time, numpy as np, cv2
prefix = sys.argv[1]
default_threads = cv2.getNumThreads()
images = {}
f32 = np.float32
def k(rows): return np.array(rows, dtype=f32)
a, b = f32(0.14644661), f32(0.10355339)
z, s, m, o = f32(0), f32(0.2 / 12.6), f32(0.5 / 12.6), f32(1.0 / 12.6)
kernels = {
    'SmallCircleBlur': k([[z, s, m, s, z], [s, o, o, o, s], [m, o, o, o, m], [s, o, o, o, s], [z, s, m, s, z]]),
    'NeighbourAverage': k([[b, a, b], [a, 0, a], [b, a, b]]),
    'MotionBlur20': np.full((1, 20), f32(1) / f32(20), dtype=f32),
    'DerivativeX': k([[1, -1]]),
    'DerivativeY': k([[1], [-1]]),
    'Deinterlace': k([[0.25], [0.5], [0.25]]),
    'CornerDetect': k([[-1, -1, 1, 1], [-1, -1, 1, 1], [1, 1, -1, -1], [1, 1, -1, -1]]),
}
def anchored(kernel):
    return lambda img: cv2.filter2D(img, -1, kernel, anchor=(kernel.shape[1] // 2, kernel.shape[0] // 2))
calls = {name: anchored(kernel) for name, kernel in kernels.items()}
gx, gy = k([[-1, 1]]), k([[-1], [1]])
calls['GradientMagnitude'] = lambda img: cv2.magnitude(anchored(gx)(img), anchored(gy)(img))
calls['Rotate90'] = lambda img: cv2.rotate(img, cv2.ROTATE_90_CLOCKWISE)
for w in (3, 7, 20):
    calls['GaussianBlur%d' % w] = (lambda sigma: lambda img: cv2.GaussianBlur(img, (0, 0), sigma))((w * w / 2.0) ** 0.5)
calls['HalfSize'] = lambda img: cv2.resize(img, (img.shape[1] // 2, img.shape[0] // 2), interpolation=cv2.INTER_AREA)
calls['Resize6000'] = lambda img: cv2.resize(img, (6000, 3000), interpolation=cv2.INTER_CUBIC)
for line in sys.stdin:
    name, threads, width, height = line.split()
    key = (int(width), int(height))
    if key not in images:
        images[key] = np.fromfile('%s-%sx%s.raw' % (prefix, width, height), dtype='<f4').reshape(key[1], key[0], 3)
    cv2.setNumThreads(default_threads if threads == '0' else int(threads))
    img, call = images[key], calls[name]
    start = time.perf_counter()
    out = call(img)
    print(time.perf_counter() - start, flush=True)
    del out
)";

// The Python process and the pictures it reads, for the whole run.
class Anchor {
 public:
  Anchor() : prefix_(BenchScratchPath("ops")), script_(prefix_ + ".py") {
    FILE* script = std::fopen(script_.c_str(), "w");
    if (!script) return;
    const bool written = std::fputs(kServerScript, script) >= 0;
    if (std::fclose(script) != 0 || !written) return;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return;
    if (pipe(fromChild) != 0) {
      close(toChild[0]), close(toChild[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]), close(fromChild[0]);
      if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
      execl("/usr/bin/python3", "python3", script_.c_str(), prefix_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]), close(fromChild[1]);
    if (pid_ < 0) {
      close(toChild[1]), close(fromChild[0]);
      return;
    }
    signal(SIGPIPE, SIG_IGN);
    commands_ = fdopen(toChild[1], "w");
    answers_ = fdopen(fromChild[0], "r");
  }

  ~Anchor() {
    if (commands_) std::fclose(commands_);
    if (answers_) std::fclose(answers_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    std::remove(script_.c_str());
    for (const std::string& path : rawFiles_) std::remove(path.c_str());
  }

  // The picture ours works on, written once for the Python side too.
  const FloatImage& Source(int width, int height) {
    FloatImage& image = sources_[{width, height}];
    if (image.IsEmpty()) {
      MakeSmoothHdr(&image, width, height);
      const std::string raw = prefix_ + "-" + std::to_string(width) + "x" + std::to_string(height) + ".raw";
      rawFiles_.push_back(raw);
      if (image.WriteRawFloat(raw.c_str()) != 1) failed_ = true;
    }
    return image;
  }

  // One OpenCV call's seconds, or −1 when Python or OpenCV did not answer.
  double Seconds(const std::string& name, int threads, int width, int height) {
    if (failed_ || !commands_ || !answers_) return -1;
    std::fprintf(commands_, "%s %d %d %d\n", name.c_str(), threads, width, height);
    double seconds = -1;
    if (std::fflush(commands_) != 0 || std::fscanf(answers_, "%lf", &seconds) != 1) {
      failed_ = true;
      return -1;
    }
    return seconds;
  }

 private:
  std::string prefix_, script_;
  std::vector<std::string> rawFiles_;
  std::map<std::pair<int, int>, FloatImage> sources_;
  pid_t pid_ = -1;
  FILE* commands_ = nullptr;
  FILE* answers_ = nullptr;
  bool failed_ = false;
};

Anchor& TheAnchor() {
  static Anchor anchor;
  return anchor;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Workload {
  const char* name;  // the Python side's name of the anchor call
  int width, height;
  std::function<void(FloatImage&)> run;
};

void TimeAgainstOpenCv(benchmark::State& state, const Workload& work) {
  const int threads = int(state.range(0));
  Anchor& anchor = TheAnchor();
  const FloatImage& source = anchor.Source(work.width, work.height);
  const ScopedParallelThreadLimit limit(threads);
  auto ours = [&] {
    FloatImage image(source);
    const auto start = std::chrono::steady_clock::now();
    work.run(image);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(image.rows);
    return seconds;
  };
  // One untimed call each, so that neither side pays for a cold start.
  ours();
  if (anchor.Seconds(work.name, threads, work.width, work.height) < 0)
    return state.SkipWithError("/usr/bin/python3 with cv2 did not answer");
  std::vector<double> oursTimes, theirTimes;
  for (auto _ : state) {
    const double mine = ours();
    oursTimes.push_back(mine);
    state.SetIterationTime(mine);
    const double theirs = anchor.Seconds(work.name, threads, work.width, work.height);
    if (theirs < 0) return state.SkipWithError("/usr/bin/python3 with cv2 stopped answering");
    theirTimes.push_back(theirs);
  }
  state.counters["ours_min_ms"] = Min(oursTimes) * 1e3;
  state.counters["ours_median_ms"] = Median(oursTimes) * 1e3;
  state.counters["anchor_min_ms"] = Min(theirTimes) * 1e3;
  state.counters["anchor_median_ms"] = Median(theirTimes) * 1e3;
  state.counters["ratio_of_minima"] = Min(oursTimes) / Min(theirTimes);
  state.counters["ratio_of_medians"] = Median(oursTimes) / Median(theirTimes);
}

void Register(const char* name, const Workload& work) {
  benchmark::RegisterBenchmark(name, [work](benchmark::State& state) { TimeAgainstOpenCv(state, work); })
      ->ArgName("threads")
      ->Arg(0)
      ->Arg(1)
      ->Iterations(kRounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool registered = [] {
  constexpr int w = 4096, h = 2048;
  Register("BM_SmallCircleBlurVsOpenCv", {"SmallCircleBlur", w, h, SmallCircleBlur});
  Register("BM_NeighbourAverageVsOpenCv", {"NeighbourAverage", w, h, NeighbourAverage});
  Register("BM_MotionBlur20VsOpenCv", {"MotionBlur20", w, h, [](FloatImage& i) { MotionBlur(i, 20); }});
  Register("BM_DerivativeXVsOpenCv", {"DerivativeX", w, h, DerivativeX});
  Register("BM_DerivativeYVsOpenCv", {"DerivativeY", w, h, DerivativeY});
  Register("BM_DeinterlaceVsOpenCv", {"Deinterlace", w, h, Deinterlace});
  Register("BM_CornerDetectVsOpenCv", {"CornerDetect", w, h, CornerDetect});
  Register("BM_GradientMagnitudeVsOpenCv", {"GradientMagnitude", w, h, GradientMagnitude});
  Register("BM_Rotate90VsOpenCv", {"Rotate90", w, h, [](FloatImage& i) { i.Rotate90(); }});
  Register("BM_GaussianBlur3VsOpenCv", {"GaussianBlur3", w, h, [](FloatImage& i) { GaussianBlurWidth(i, 3); }});
  Register("BM_GaussianBlur7VsOpenCv", {"GaussianBlur7", w, h, [](FloatImage& i) { GaussianBlurWidth(i, 7); }});
  Register("BM_GaussianBlur20VsOpenCv", {"GaussianBlur20", w, h, [](FloatImage& i) { GaussianBlurWidth(i, 20); }});
  Register("BM_HalfSizeVsOpenCv", {"HalfSize", w, h, [](FloatImage& i) { HalfSize(i); }});
  Register("BM_HalfSize8192VsOpenCv", {"HalfSize", 8192, 4096, [](FloatImage& i) { HalfSize(i); }});
  Register("BM_Resize6000VsOpenCv",
           {"Resize6000", 8192, 4096, [](FloatImage& i) { ResizeLogBicubic(i, 6000, 3000); }});
  return true;
}();

}  // namespace
