// The image view's filter commands: the fixed kernels, the gradient
// magnitude, the motion blur and the Gaussian blur of ops/Filters.h, each run
// through the image-command sequence with the wait cursor. Every one marks
// the document modified, also on an empty image and for a blur width of 0.
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewSequenceStub.h"
#include "app/NumberDlgs.h"
#include "ops/Filters.h"
#include "platform/Types.h"

namespace {

void Filter(CHDRImageView* view, void (*filter)(FloatImage&)) {
  RunImageCommandStub(view, true, [filter](FloatImage& image) {
    filter(image);
    return true;
  });
}

}  // namespace

void CHDRImageView::OnGaussianBlur() {
  CGetNumberDlg dlg("模糊", "模糊宽度", 4, this);
  if (dlg.DoModal() != IDOK) return;
  const int width = dlg.m_intValue;
  RunImageCommandStub(this, true, [width](FloatImage& image) {
    GaussianBlurWidth(image, width);
    return true;
  });
}

void CHDRImageView::OnMotionBlur() {
  CGetNumberDlg dlg("水平运动模糊", "模糊宽度（像素）", 40, this);
  if (dlg.DoModal() != IDOK) return;
  const int length = dlg.m_intValue;
  RunImageCommandStub(this, true, [length](FloatImage& image) {
    MotionBlur(image, length);
    return true;
  });
}

void CHDRImageView::OnDerivativeX() { Filter(this, &DerivativeX); }
void CHDRImageView::OnDerivativeY() { Filter(this, &DerivativeY); }
void CHDRImageView::OnDeinterlace() { Filter(this, &Deinterlace); }
void CHDRImageView::OnNeighbourAverage() { Filter(this, &NeighbourAverage); }
void CHDRImageView::OnGradient() { Filter(this, &GradientMagnitude); }
void CHDRImageView::OnCornerDetect() { Filter(this, &CornerDetect); }
void CHDRImageView::OnSmallCircleBlur() { Filter(this, &SmallCircleBlur); }
