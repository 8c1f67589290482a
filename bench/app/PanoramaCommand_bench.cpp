// The panorama conversion as the user runs it: Image/Panorama/Convert with a
// latitude/longitude 4096 × 2048 picture into a new 2048 × 2048 angular map,
// bilinear, no rotation, the dialog answered through the seam. The new window
// is closed outside the timing. Run it with BM_ConvertLatLong4096ToAngular2048
// (the resampler alone) and the OpenCV and pfspanoramic yardsticks of
// PanoramaConversion_bench.cpp.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/Resource.h"
#include "bench/BenchImages.h"
#include "bench/app/BenchApp.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"

namespace {

CHDRDoc* SourceDocument() {
  static CHDRDoc* doc = nullptr;
  if (doc) return doc;
  if (!StartBenchApp()) return nullptr;
  CMDIChildWnd* frame = nullptr;
  doc = NewDocumentWindow(&frame);
  if (!doc) return nullptr;
  MakeSmoothHdr(doc->m_image, 4096, 2048);
  doc->SetTitle("latlong.hdr");
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  QApplication::processEvents();
  return doc;
}

void BM_PanoramaCommandLatLong4096ToAngular2048(benchmark::State& state) {
  CHDRDoc* source = SourceDocument();
  if (!source) {
    state.SkipWithError("no editor");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    modal::Reset();
    modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
      d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 3);  // Latitude/Longitude
      d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 2);  // Light Probe (Angular Map)
      d.Type(IDC_PANORAMA_TARGET_WIDTH, "2048");
      d.Click(IDOK);
    });
    const std::vector<CDocument*> before = theApp.m_pDocTemplate->Documents();
    state.ResumeTiming();
    AfxRunCommand(ID_PANORAMA_CONVERT);
    state.PauseTiming();
    for (CDocument* d : theApp.m_pDocTemplate->Documents()) {
      bool old = false;
      for (CDocument* b : before) old = old || b == d;
      if (!old) d->OnCloseDocument();
    }
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(2048.0 * 2048.0 * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PanoramaCommandLatLong4096ToAngular2048)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
