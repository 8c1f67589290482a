// The HDR assembly dialog on seven 6000 × 4000 JPEG photographs one stop apart:
// loading them through the load button next to decoding them alone, and
// Generate end to end (merge, new document, its first paint) next to OpenCV's
// MergeDebevec on the same files in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchImages.h"
#include "bench/app/BenchApp.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/Resource.h"
#include "app/SequenceDlg.h"
#include "platform/App.h"
#include "platform/DialogDriver.h"
#include "platform/Document.h"
#include "platform/ModalSeam.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kExposures = 7;
using Clock = std::chrono::steady_clock;

// Written once per run, removed at exit.
struct JpegSequence {
  // Holds either all seven paths or none; the benchmarks take an empty list as the sign to skip.
  std::vector<std::string> paths;
  JpegSequence() {
    std::vector<std::unique_ptr<ByteImage>> photos = MakeGammaBracket(kWidth, kHeight, kExposures);
    for (int k = 0; k < kExposures; ++k) {
      paths.push_back(BenchScratchPath(("assembly" + std::to_string(k) + ".jpg").c_str()));
      if (!photos[size_t(k)]->WriteJPEG(paths.back().c_str())) paths.clear();
      // Each photograph is released once its file is written, so memory shrinks along the way
      // instead of holding all seven to the end.
      photos[size_t(k)].reset();
      if (paths.empty()) break;
    }
  }
  ~JpegSequence() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

const std::vector<std::string>& Paths() {
  // The first call pays for rendering and encoding the photographs, so every benchmark calls this
  // before its loop starts.
  static const JpegSequence sequence;
  return sequence.paths;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Deepest wait cursor nesting seen since the load benchmark last set it to 0; a reported 0 means
// that no wait cursor was up whenever the observer ran.
int g_deepestWaitCursor = 0;
void NoteWaitCursor(const std::string&) {
  g_deepestWaitCursor = std::max(g_deepestWaitCursor, theApp.WaitCursorDepth());
}

void BM_DecodeSevenJpegs(benchmark::State& state) {
  if (Paths().empty()) return state.SkipWithError("no photographs");
  for (auto _ : state) {
    // A new vector for each pass, so no image can reuse the storage of the pass before, and all
    // seven decoded pictures are held at once. Freeing them falls inside the timing too.
    std::vector<ByteImage> images(kExposures);
    for (int k = 0; k < kExposures; ++k)
      if (!images[size_t(k)].ReadJPEG(Paths()[size_t(k)].c_str())) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(images.back().Bits());
  }
}
BENCHMARK(BM_DecodeSevenJpegs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From the click on "载入图片" to the sorted table.
void BM_LoadSevenJpegsThroughTheDialog(benchmark::State& state) {
  // The paths are tested first, so the application is not started when there is nothing to load.
  if (Paths().empty() || !StartBenchApp()) return state.SkipWithError("no photographs or no app");
  // The observer is a static member shared by all dialogs, so it is taken down again after the
  // loop; otherwise later benchmarks would go on calling it.
  CSequenceDlg::AddImageFileObserver = &NoteWaitCursor;
  g_deepestWaitCursor = 0;
  for (auto _ : state) {
    CAssembleHDRDlg dlg;
    double seconds = 0;
    // The handler has to be registered before DoModal, which blocks until the dialog closes. It
    // captures by reference, so dlg and seconds must outlive the call.
    modal::ExpectDialog(IDD_ASSEMBLE_HDR, [&](DialogDriver& d) {
      // Queued before the click, because the load button opens the file dialog and the answer must
      // already be waiting.
      modal::ExpectFileDialog(Paths());
      const Clock::time_point start = Clock::now();
      d.Click(IDC_ASSEMBLE_HDR_LOAD);
      // The clock stops as soon as the click returns, so the row check and the closing of the
      // dialog are not counted.
      seconds = Seconds(start, Clock::now());
      if (dlg.Sequence().RowCount() != kExposures) state.SkipWithError("rows missing");
      d.Escape();
    });
    dlg.DoModal();
    state.SetIterationTime(seconds);
  }
  CSequenceDlg::AddImageFileObserver = nullptr;
  state.counters["wait_cursor"] = g_deepestWaitCursor;
  modal::Reset();
}
// Manual time takes only the seconds passed to SetIterationTime, leaving out building and closing
// the dialog.
BENCHMARK(BM_LoadSevenJpegsThroughTheDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// From the click on Generate to the new document's first paint.
void BM_GenerateSevenJpegsThroughTheDialog(benchmark::State& state) {
  if (Paths().empty() || !StartBenchApp()) return state.SkipWithError("no photographs or no app");
  for (auto _ : state) {
    CAssembleHDRDlg dlg;
    double seconds = 0;
    modal::ExpectDialog(IDD_ASSEMBLE_HDR, [&](DialogDriver& d) {
      modal::ExpectFileDialog(Paths());
      // Loading and the step button are preparation and come before the clock starts; the timing
      // covers the OK click and the events after it.
      d.Click(IDC_ASSEMBLE_HDR_LOAD);
      d.Click(IDC_ASSEMBLE_HDR_STEP1);
      const Clock::time_point start = Clock::now();
      d.Click(IDOK);
      // Painting is delivered through the event queue, so the queue is run before the clock stops;
      // without this the first paint would be missing from the time.
      QApplication::processEvents();
      seconds = Seconds(start, Clock::now());
    });
    dlg.DoModal();
    state.SetIterationTime(seconds);
    // Loops over a copy of the list, since closing a document may take it out of the template's
    // own list. Closing them here, after the time is recorded, keeps merged pictures from piling
    // up over the passes.
    for (CDocument* doc : std::vector<CDocument*>(theApp.m_pDocTemplate->Documents())) doc->OnCloseDocument();
    QApplication::processEvents();
  }
  modal::Reset();
}
BENCHMARK(BM_GenerateSevenJpegsThroughTheDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// OpenCV's merge of the same files, timed by the script itself (its reading apart).
void BM_OpenCvMergeDebevecSameFiles(benchmark::State& state) {
  if (Paths().empty()) return state.SkipWithError("no photographs");
  std::string command = "/usr/bin/python3 " LUMIVEX_SOURCE_DIR "/bench/debevec_time.py";
  for (const std::string& p : Paths()) command += " '" + p + "'";
  double read = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double merge = -1;
    // Output such as "read 1.8 merge 2.4" fills both values and gives 2. Any other count, or a
    // pipe that did not open, leaves merge at -1, which ends the benchmark with an error below.
    if (!pipe || std::fscanf(pipe, "read %lf merge %lf", &read, &merge) != 2) merge = -1;
    if (pipe) pclose(pipe);
    if (merge < 0) return state.SkipWithError("the OpenCV script failed");
    state.SetIterationTime(merge);
  }
  // The reading time of the last pass only, reported beside the merge time and not added to it.
  state.counters["read_s"] = read;
}
BENCHMARK(BM_OpenCvMergeDebevecSameFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
