// What opening and saving an 8192 × 4096 picture costs a user, each next to a
// yardstick measured in the same run, with the ratio ours / yardstick as the
// counter "ratio" (below 1: ours is faster):
// - Radiance read and write, JPEG read and write (quality 95): OpenCV's
//   cv2.imread / cv2.imwrite through /usr/bin/python3 (Debian package
//   python3-opencv), timed inside Python for the call alone; the JPEG write
//   encodes the same 8-bit content ours does (our float-to-byte conversion,
//   handed over as a PPM).
// - float TIFF read as a whole process: tools' lumivex_open against tiffcp of
//   the same file; "peak_vs_image" is lumivex_open's peak memory over the
//   image's 384 MiB.
// Every read is into a fresh image, as an open is. Files go to /dev/shm where
// it exists, for both sides, so that the figures are the codecs' rather than
// the disk's (our writers' fsync costs nothing there either). Each benchmark
// reports the median of its iterations; the yardsticks are taken once per run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchImages.h"
#include "image/FloatImage.h"

namespace {

constexpr int kWidth = 8192, kHeight = 4096;

std::string ShmPath(const char* name) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/lumivex-anchor-" + std::to_string(getpid()) + "-" + name;
}

struct AnchorFiles {
  FloatImage image;
  std::string hdr = ShmPath("in.hdr"), jpg = ShmPath("in.jpg"), tif = ShmPath("in.tif"),
              ppm = ShmPath("in.ppm"), out = ShmPath("out"), script = ShmPath("anchors.py"),
              tiffOut = ShmPath("copy.tif");
  bool ok = false;
  AnchorFiles() {
    MakeSmoothHdr(&image, kWidth, kHeight);
    ok = image.WriteRadiance(hdr.c_str()) == 1 && image.WriteJPEG(jpg.c_str(), 1.0f, 2.2f) == 1 &&
         image.WriteTIFF(tif.c_str()) == 1 && image.WritePPM(ppm.c_str(), 1.0f, 2.2f) == 1;
  }
  ~AnchorFiles() {
    for (const std::string* p : {&hdr, &jpg, &tif, &ppm, &out, &script, &tiffOut}) std::remove(p->c_str());
    std::remove((out + ".hdr").c_str());
    std::remove((out + ".jpg").c_str());
  }
};

AnchorFiles& Files() {
  static AnchorFiles files;
  return files;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// The four OpenCV timings in seconds (median of seven calls each), or -1 each
// when Python or cv2 did not run.
const char kScript[] = R"(
import sys, time, cv2
hdr, jpg, ppm, out = sys.argv[1:5]
def median(f):
    f()
    t = []
    for _ in range(7):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return sorted(t)[3]
picture = cv2.imread(hdr, cv2.IMREAD_UNCHANGED)
content = cv2.imread(ppm)
print(median(lambda: cv2.imread(hdr, cv2.IMREAD_UNCHANGED)),
      median(lambda: cv2.imwrite(out + '.hdr', picture)),
      median(lambda: cv2.imread(jpg)),
      median(lambda: cv2.imwrite(out + '.jpg', content, [cv2.IMWRITE_JPEG_QUALITY, 95])))
)";

enum Anchor { kHdrRead, kHdrWrite, kJpegRead, kJpegWrite };

double OpenCvSeconds(Anchor which) {
  static std::vector<double> times = [] {
    std::vector<double> t(4, -1.0);
    AnchorFiles& f = Files();
    FILE* script = f.ok ? std::fopen(f.script.c_str(), "w") : nullptr;
    if (!script) return t;
    const bool written = std::fputs(kScript, script) >= 0;
    if (std::fclose(script) != 0 || !written) return t;
    const std::string command = "/usr/bin/python3 '" + f.script + "' '" + f.hdr + "' '" + f.jpg + "' '" + f.ppm +
                                "' '" + f.out + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      double a, b, c, d;
      const bool read = std::fscanf(pipe, "%lf %lf %lf %lf", &a, &b, &c, &d) == 4;
      if (pclose(pipe) == 0 && read) t = {a, b, c, d};
    }
    return t;
  }();
  return times[size_t(which)];
}

template <class Body>
void TimeAgainst(benchmark::State& state, double anchorSeconds, const char* anchorName, const Body& body) {
  if (!Files().ok) return state.SkipWithError("could not write the test pictures");
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!body()) return state.SkipWithError("our reader or writer failed");
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const double ours = Median(seconds);
  state.counters["ours_ms"] = ours * 1e3;
  if (anchorSeconds <= 0) {
    state.SetLabel(std::string(anchorName) + " did not run");
    return;
  }
  state.counters["anchor_ms"] = anchorSeconds * 1e3;
  state.counters["ratio"] = ours / anchorSeconds;
  state.SetLabel(std::string("vs ") + anchorName);
}

void BM_RadianceReadVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, OpenCvSeconds(kHdrRead), "cv2.imread", [] {
    FloatImage image;
    return image.ReadRadiance(Files().hdr.c_str()) == 1;
  });
}

void BM_RadianceWriteVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, OpenCvSeconds(kHdrWrite), "cv2.imwrite",
              [] { return Files().image.WriteRadiance((Files().out + ".hdr").c_str()) == 1; });
}

void BM_JpegReadVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, OpenCvSeconds(kJpegRead), "cv2.imread", [] {
    FloatImage image;
    return image.ReadJPEG(Files().jpg.c_str(), 2.2f) == 1;
  });
}

void BM_JpegWriteVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, OpenCvSeconds(kJpegWrite), "cv2.imwrite q95",
              [] { return Files().image.WriteJPEG((Files().out + ".jpg").c_str(), 1.0f, 2.2f) == 1; });
}

// A whole process: seconds and peak resident KiB, or -1 when it did not run.
struct ProcessRun {
  double seconds = -1;
  long peakKiB = -1;
};

ProcessRun RunProcess(const std::vector<std::string>& argv) {
  ProcessRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  return run;
}

void BM_FloatTiffOpenVsTiffcp(benchmark::State& state) {
#ifdef LUMIVEX_OPEN_PROGRAM
  AnchorFiles& f = Files();
  if (!f.ok) return state.SkipWithError("could not write the test pictures");
  std::vector<double> ours, theirs;
  long peak = 0;
  for (auto _ : state) {
    const ProcessRun open = RunProcess({LUMIVEX_OPEN_PROGRAM, f.tif});
    if (open.seconds < 0) return state.SkipWithError("lumivex_open failed");
    ours.push_back(open.seconds);
    peak = std::max(peak, open.peakKiB);
    const ProcessRun copy = RunProcess({"tiffcp", f.tif, f.tiffOut});
    if (copy.seconds >= 0) theirs.push_back(copy.seconds);
  }
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["peak_vs_image"] = double(peak) * 1024.0 / (double(kWidth) * kHeight * 12.0);
  if (theirs.empty()) {
    state.SetLabel("tiffcp did not run");
    return;
  }
  state.counters["anchor_ms"] = Median(theirs) * 1e3;
  state.counters["ratio"] = Median(ours) / Median(theirs);
  state.SetLabel("vs tiffcp, whole processes");
#else
  state.SkipWithError("built without tools/lumivex_open");
#endif
}

}  // namespace

BENCHMARK(BM_RadianceReadVsOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RadianceWriteVsOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JpegReadVsOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JpegWriteVsOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FloatTiffOpenVsTiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
