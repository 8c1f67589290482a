// The time from an exposure change to a finished repaint of a large image in a
// 1600 × 1000 view, next to the display conversion alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "bench/BenchImages.h"
#include "bench/app/BenchApp.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "image/ByteImage.h"
#include "platform/App.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"

namespace {

constexpr int kWidth = 8192, kHeight = 4096;

const FloatImage& LargeImage() {
  static FloatImage image;
  // Filled on the first call only; the view's document gets a copy, while the conversion benchmark
  // reads this one directly.
  if (image.IsEmpty()) MakeSmoothHdr(&image, kWidth, kHeight);
  return image;
}

// The application on the offscreen platform with one document window.
CHDRImageView* LargeView() {
  static CHDRImageView* view = nullptr;
  // Only success is remembered here: after a failure view is still null and the next benchmark
  // tries again.
  if (view) return view;
  if (!StartBenchApp()) return nullptr;
  CDocument* doc = theApp.m_pDocTemplate->OpenDocumentFile(nullptr);
  if (!doc) return nullptr;
  auto* hdr = static_cast<CHDRDoc*>(doc);
  *hdr->m_image = LargeImage();
  view = static_cast<CHDRImageView*>(doc->Views().front());
  // The main frame is made larger than the 1600 × 1000 view, to leave room for the document window
  // and its borders.
  AfxGetMainFrame()->GetWidget()->resize(1800, 1200);
  CFrameWnd* frame = view->GetParentFrame();
  CRect client, outer;
  view->GetClientRect(&client);
  frame->GetWindowRect(&outer);
  // Outer minus client size is the border, which is added to the wanted client size. With an outer
  // size of 820 × 640 and a client of 800 × 600, the frame becomes 1620 × 1040.
  frame->MoveWindow(0, 0, 1600 + outer.Width() - client.Width(), 1000 + outer.Height() - client.Height());
  QApplication::processEvents();
  // Brings the display up to date with the new pixels and size before any timing, which the
  // repaint-only benchmark relies on.
  view->RefreshDisplay(TRUE);
  return view;
}

void BM_ViewRepaintAfterExposureChange(benchmark::State& state) {
  CHDRImageView* view = LargeView();
  if (!view) {
    state.SkipWithError("no view");
    return;
  }
  CRect client;
  view->GetClientRect(&client);
  bool up = true;
  for (auto _ : state) {
    // Switches between 2 and 1, so each pass after the first refreshes with an exposure that
    // differs from the last.
    view->m_exposureMultiplier = up ? 2.0f : 1.0f;
    up = !up;
    view->RefreshDisplay(TRUE);
  }
  // The client size actually reached is reported, so that a run with another view size can be told
  // apart.
  state.counters["client_w"] = client.Width();
  state.counters["client_h"] = client.Height();
  // Counts the whole image, 8192 × 4096 or about 33.55 Mpixel per pass, not the view's 1.6. A pass
  // of 100 ms therefore shows as about 335 Mpixel/s.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewRepaintAfterExposureChange)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DisplayConversionAlone(benchmark::State& state) {
  const FloatImage& image = LargeImage();
  ByteImage display;
  bool up = true;
  for (auto _ : state) {
    // The same ByteImage is the target of every pass, with the exposure switching as in the
    // repaint benchmark.
    display.FromFloatChannels(image.Pixels(), image.width, image.height, up ? 2.0f : 1.0f, 2.2f, 7);
    up = !up;
    benchmark::DoNotOptimize(display.Bits());
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DisplayConversionAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

namespace {

// The repaint alone, from the existing display image.
void BM_ViewRepaintOnly(benchmark::State& state) {
  CHDRImageView* view = LargeView();
  if (!view) {
    state.SkipWithError("no view");
    return;
  }
  for (auto _ : state) {
    // Invalidate marks the client area as needing paint and UpdateWindow paints it at once instead
    // of waiting for the event loop. Without the first call there would be nothing to paint.
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }
}
BENCHMARK(BM_ViewRepaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
