// The image view's panorama commands: the conversion between panoramic
// formats (into a new window or an open document) and the diffuse/specular
// convolution of a latitude/longitude picture, which runs on worker threads
// under a progress display with Cancel.
#include <atomic>
#include <thread>

#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/NumberDlgs.h"
#include "app/PanoramaDlg.h"
#include "ops/panorama/EnvironmentConvolution.h"
#include "platform/ModalSeam.h"
#include "platform/ProgressDialog.h"

namespace {
const char kConvolutionProgressLabel[] = "正在计算漫射/反射回旋...";
}  // namespace

void CHDRImageView::OnPanoramaConvert() {
  CPanoramaDlg dialog(GetDocument(), nullptr);
  if (dialog.DoModal() != IDOK) return;
  imageview::WaitCursorScope cursor(true);
  ConvertPanorama(dialog);
}

bool CHDRImageView::ConvolveUnderProgress(float exponent, FloatImage* result) {
  const FloatImage& image = Image();
  if (image.IsEmpty()) return true;  // the result stays empty
  std::atomic<bool> cancel{false}, finished{false};
  std::atomic<int> rowsDone{0};
  ConvolutionOutcome outcome = ConvolutionOutcome::Cancelled;
  // The display is modal: nothing changes the document while the worker reads it.
  std::thread worker([&] {
    outcome = ConvolveLatitudeLongitude(image, exponent, result, &cancel, &rowsDone);
    finished.store(true);
  });
  ProgressWork work;
  work.maximum = image.height;
  work.position = [&] { return rowsDone.load(); };
  work.finished = [&] { return finished.load(); };
  work.cancel = [&] { cancel.store(true); };
  RunProgressDialog(kConvolutionPromptTitle, kConvolutionProgressLabel, work, this);
  worker.join();
  return outcome == ConvolutionOutcome::Done;
}

void CHDRImageView::OnDiffuseConvolution() {
  FloatImage result;
  // The run belongs to the prompt: a cancel, like a cancelled prompt, ends the
  // command with the image, its flag and its views as they were.
  const auto prompt = [&] {
    const int64_t pixels = int64_t(Image().width) * Image().height;
    if (ConvolutionNeedsWarning(pixels) &&
        MessageBox(ConvolutionWarningText(pixels).c_str(), kConvolutionWarningCaption, MB_OKCANCEL) != IDOK)
      return false;
    CGetNumberDlg exponent(kConvolutionPromptTitle, kConvolutionPromptLabel, kConvolutionDefaultExponent);
    exponent.m_refusal = [](float e) { return ConvolutionExponentProblem(e); };
    if (exponent.DoModal() != IDOK) return false;
    return ConvolveUnderProgress(exponent.m_floatValue, &result);
  };
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, prompt,
                  [&](FloatImage& image) { image.Swap(result); });
}
