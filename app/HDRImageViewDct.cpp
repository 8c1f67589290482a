// The image view's block DCT and inverse DCT (Image/Transform).
#include "app/HDRImageView.h"
#include "ops/Dct.h"

void CHDRImageView::OnDCT() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr, [](FloatImage& image) { ForwardDct(image); });
}

void CHDRImageView::OnIDCT() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr, [](FloatImage& image) { InverseDct(image); });
}
