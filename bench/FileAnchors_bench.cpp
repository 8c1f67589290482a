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
// Ours and the yardstick take turns, one call each per iteration, so that the
// machine's other work weighs on both alike; each side reports its median.
// Both sides time the second of two calls made back to back (OpenCV's first
// warms its process; ours warms the caches the Python process just used), so
// that neither pays for following the other. The JPEG write passes OpenCV the
// settings ours uses (quality 95, 4:2:0, baseline, no optimised tables; its
// defaults too), and "same_bytes" is 1 when both files are byte-identical,
// that is, when both did the same work.
// Every read is into a fresh image, as an open is. Files go to /dev/shm where
// it exists, for both sides, so that the figures are the codecs' rather than
// the disk's (our writers' fsync costs nothing there either).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchImages.h"
#include "image/FloatImage.h"

namespace {

constexpr int kWidth = 8192, kHeight = 4096;

struct AnchorFiles {
  FloatImage image;
  std::string hdr = BenchMemoryPath("in.hdr"), jpg = BenchMemoryPath("in.jpg"), tif = BenchMemoryPath("in.tif"),
              ppm = BenchMemoryPath("in.ppm"), out = BenchMemoryPath("out"), script = BenchMemoryPath("anchors.py"),
              tiffOut = BenchMemoryPath("copy.tif");
  bool ok = false;
  AnchorFiles() {
    MakeSmoothHdr(&image, kWidth, kHeight);
    ok = image.WriteRadiance(hdr.c_str()) == 1 && image.WriteJPEG(jpg.c_str(), 1.0f, 2.2f) == 1 &&
         image.WriteTIFF(tif.c_str()) == 1 && image.WritePPM(ppm.c_str(), 1.0f, 2.2f) == 1;
  }
  ~AnchorFiles() {
    for (const std::string* p : {&hdr, &jpg, &tif, &ppm, &out, &script, &tiffOut}) std::remove(p->c_str());
    for (const char* end : {".hdr", ".jpg", ".cv.hdr", ".cv.jpg"}) std::remove((out + end).c_str());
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

// One OpenCV call timed inside Python (after one untimed call, so that the
// file is cached and the library warm), in seconds.
const char kScript[] = R"(
import sys, time, cv2
which, hdr, jpg, ppm, out = sys.argv[1:6]
if which == '0': f = lambda: cv2.imread(hdr, cv2.IMREAD_UNCHANGED)
if which == '1':
    picture = cv2.imread(hdr, cv2.IMREAD_UNCHANGED)
    f = lambda: cv2.imwrite(out + '.cv.hdr', picture)
if which == '2': f = lambda: cv2.imread(jpg)
if which == '3':
    content = cv2.imread(ppm)
    settings = [cv2.IMWRITE_JPEG_QUALITY, 95, cv2.IMWRITE_JPEG_OPTIMIZE, 0, cv2.IMWRITE_JPEG_PROGRESSIVE, 0]
    if hasattr(cv2, 'IMWRITE_JPEG_SAMPLING_FACTOR'):  # 4.7 and later; 4:2:0 before, fixed
        settings += [cv2.IMWRITE_JPEG_SAMPLING_FACTOR, cv2.IMWRITE_JPEG_SAMPLING_FACTOR_420]
    f = lambda: cv2.imwrite(out + '.cv.jpg', content, settings)
f()
s = time.perf_counter(); f(); print(time.perf_counter() - s)
)";

enum Anchor { kHdrRead, kHdrWrite, kJpegRead, kJpegWrite };

// -1 when Python or cv2 did not run.
double OpenCvSeconds(Anchor which) {
  AnchorFiles& f = Files();
  static const bool scriptWritten = [&f] {
    FILE* script = f.ok ? std::fopen(f.script.c_str(), "w") : nullptr;
    if (!script) return false;
    const bool written = std::fputs(kScript, script) >= 0;
    return std::fclose(script) == 0 && written;
  }();
  if (!scriptWritten) return -1;
  const std::string command = "/usr/bin/python3 '" + f.script + "' " + std::to_string(int(which)) + " '" + f.hdr +
                              "' '" + f.jpg + "' '" + f.ppm + "' '" + f.out + "' 2>/dev/null";
  double seconds = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pclose(pipe) != 0) seconds = -1;
  }
  return seconds;
}

template <class Body>
void TimeAgainst(benchmark::State& state, Anchor anchor, const char* anchorName, const Body& body) {
  if (!Files().ok) return state.SkipWithError("could not write the test pictures");
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const double opencv = OpenCvSeconds(anchor);
    if (opencv > 0) theirs.push_back(opencv);
    if (!body()) return state.SkipWithError("our reader or writer failed");
    const auto start = std::chrono::steady_clock::now();
    if (!body()) return state.SkipWithError("our reader or writer failed");
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["ours_ms"] = Median(ours) * 1e3;
  if (theirs.empty()) {
    state.SetLabel(std::string(anchorName) + " did not run");
    return;
  }
  state.counters["anchor_ms"] = Median(theirs) * 1e3;
  state.counters["ratio"] = Median(ours) / Median(theirs);
  state.counters["ratio_of_minima"] = *std::min_element(ours.begin(), ours.end()) /
                                      *std::min_element(theirs.begin(), theirs.end());
  state.SetLabel(std::string("vs ") + anchorName);
}

bool SameBytes(const std::string& a, const std::string& b) {
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  while (same) {
    const int ca = std::fgetc(fa), cb = std::fgetc(fb);
    same = ca == cb;
    if (ca == EOF) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

void BM_RadianceReadVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, kHdrRead, "cv2.imread", [] {
    FloatImage image;
    return image.ReadRadiance(Files().hdr.c_str()) == 1;
  });
}

void BM_RadianceWriteVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, kHdrWrite, "cv2.imwrite",
              [] { return Files().image.WriteRadiance((Files().out + ".hdr").c_str()) == 1; });
}

void BM_JpegReadVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, kJpegRead, "cv2.imread", [] {
    FloatImage image;
    return image.ReadJPEG(Files().jpg.c_str(), 2.2f) == 1;
  });
}

void BM_JpegWriteVsOpenCv(benchmark::State& state) {
  TimeAgainst(state, kJpegWrite, "cv2.imwrite q95",
              [] { return Files().image.WriteJPEG((Files().out + ".jpg").c_str(), 1.0f, 2.2f) == 1; });
  state.counters["same_bytes"] = SameBytes(Files().out + ".jpg", Files().out + ".cv.jpg") ? 1 : 0;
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
    const ProcessRun copy = RunProcess({"tiffcp", f.tif, f.tiffOut});
    if (copy.seconds >= 0) theirs.push_back(copy.seconds);
    const ProcessRun open = RunProcess({LUMIVEX_OPEN_PROGRAM, f.tif});
    if (open.seconds < 0) return state.SkipWithError("lumivex_open failed");
    ours.push_back(open.seconds);
    peak = std::max(peak, open.peakKiB);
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
