// The image view's filter commands: the fixed kernels, the gradient
// magnitude, the motion blur and the Gaussian blur of ops/Filters.h, each run
// through the image command sequence with the wait cursor. Every one marks
// the document modified, also on an empty image and for a blur width of 0.
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/NumberDlgs.h"
#include "ops/Filters.h"

using imageview::Asking;

void CHDRImageView::RunFilter(void (*filter)(FloatImage& image)) {
  RunImageCommand(WaitCursor::Yes, Modified::Always, nullptr, filter);
}

void CHDRImageView::OnGaussianBlur() {
  CGetNumberDlg prompt("模糊", "模糊宽度", 4);
  RunImageCommand(WaitCursor::Yes, Modified::Always, Asking(prompt),
                  [&](FloatImage& image) { GaussianBlurWidth(image, prompt.m_intValue); });
}

void CHDRImageView::OnMotionBlur() {
  CGetNumberDlg prompt("水平运动模糊", "模糊宽度（像素）", 40);
  RunImageCommand(WaitCursor::Yes, Modified::Always, Asking(prompt),
                  [&](FloatImage& image) { MotionBlur(image, prompt.m_intValue); });
}

void CHDRImageView::OnDerivativeX() { RunFilter(&DerivativeX); }
void CHDRImageView::OnDerivativeY() { RunFilter(&DerivativeY); }
void CHDRImageView::OnDeinterlace() { RunFilter(&Deinterlace); }
void CHDRImageView::OnNeighbourAverage() { RunFilter(&NeighbourAverage); }
void CHDRImageView::OnGradient() { RunFilter(&GradientMagnitude); }
void CHDRImageView::OnCornerDetect() { RunFilter(&CornerDetect); }
void CHDRImageView::OnSmallCircleBlur() { RunFilter(&SmallCircleBlur); }
