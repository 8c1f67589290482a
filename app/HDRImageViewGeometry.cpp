// The image view's geometric commands: quarter turns, flips, halving and
// doubling, the free resize, crop to the selection, pan with wrap-around and
// the byte-order swap. Each only prompts and runs an operation of
// ops/Geometry.h (or a FloatImage member) through the image-command sequence.
// Every one that changes pixels marks the document modified, so closing the
// window never drops an edit without the save question.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewSequenceStub.h"
#include "app/NumberDlgs.h"
#include "ops/Geometry.h"
#include "platform/Types.h"

namespace {

// Halving and doubling change nothing on an empty image; a result that could
// not be allocated leaves the image as it was, and says so.
bool ResizeOrReport(CHDRImageView* view, FloatImage& image, bool (*resize)(FloatImage&)) {
  if (image.IsEmpty()) return false;
  if (resize(image)) return true;
  view->MessageBox(ResizeMessage(ResizeResult::OutOfMemory));
  return false;
}

// The origin moves by the crop's corner on screen; a corner typed far outside
// the image must not wrap the origin around.
int ShiftedOrigin(int origin, int shift) {
  const int64_t moved = int64_t(origin) + shift;
  return int(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

}  // namespace

void CHDRImageView::OnRotate90() {
  RunImageCommandStub(this, false, [](FloatImage& image) {
    image.Rotate90();
    return true;
  });
}

void CHDRImageView::OnRotate180() {
  RunImageCommandStub(this, false, [](FloatImage& image) {
    Rotate180(image);
    return true;
  });
}

void CHDRImageView::OnRotate270() {
  RunImageCommandStub(this, false, [](FloatImage& image) {
    Rotate270(image);
    return true;
  });
}

void CHDRImageView::OnFlipHorizontal() {
  RunImageCommandStub(this, false, [](FloatImage& image) {
    FlipHorizontal(image);
    return true;
  });
}

void CHDRImageView::OnFlipVertical() {
  RunImageCommandStub(this, false, [](FloatImage& image) {
    FlipVertical(image);
    return true;
  });
}

void CHDRImageView::OnPanWrap() {
  const FloatImage& image = Image();
  char description[96];
  std::snprintf(description, sizeof description, "Pan 像素\n宽度: %d  高度: %d", image.width, image.height);
  CGetTwoNumbersDlg dlg("平移与WRAP", description, "右", "下", 0, 0, this);
  if (dlg.DoModal() != IDOK) return;
  const int right = dlg.m_value1, down = dlg.m_value2;
  RunImageCommandStub(this, false, [=](FloatImage& im) { return PanWrap(im, right, down); });
}

void CHDRImageView::OnHalfSize() {
  RunImageCommandStub(this, false, [this](FloatImage& image) { return ResizeOrReport(this, image, &HalfSize); });
}

void CHDRImageView::OnDoubleSize() {
  RunImageCommandStub(this, false, [this](FloatImage& image) {
    return ResizeOrReport(this, image, [](FloatImage& im) { return im.DoubleSize(); });
  });
}

void CHDRImageView::OnHalfSizeX() {
  RunImageCommandStub(this, false, [this](FloatImage& image) { return ResizeOrReport(this, image, &HalfSizeX); });
}

void CHDRImageView::OnHalfSizeY() {
  RunImageCommandStub(this, false, [this](FloatImage& image) { return ResizeOrReport(this, image, &HalfSizeY); });
}

void CHDRImageView::OnResize() {
  const FloatImage& image = Image();
  CGetTwoNumbersDlg dlg("新建图像尺寸", "像素", "宽度", "高度", image.width, image.height, this);
  if (dlg.DoModal() != IDOK) return;
  const int width = dlg.m_value1, height = dlg.m_value2;
  // Refused before anything runs: no wait cursor, no change, no refresh.
  if (width <= 0 || height <= 0 || image.IsEmpty()) {
    MessageBox(ResizeMessage(ResizeResult::InvalidSize));
    return;
  }
  ResizeResult result = ResizeResult::Done;
  RunImageCommandStub(this, true, [&](FloatImage& im) {
    result = ResizeLogBicubic(im, width, height);
    return result == ResizeResult::Done;
  });
  if (result != ResizeResult::Done) MessageBox(ResizeMessage(result));
}

void CHDRImageView::OnCrop() {
  if (!m_selection.active) return;
  OnSelectNone();
  const SelectionCorners& c = m_selection.corners;
  const PixelRect rect{c.x0, c.y0, c.x1, c.y1};
  bool cropped = false;
  RunImageCommandStub(this, false, [&](FloatImage& image) {
    cropped = CropToRect(image, rect) == CropResult::Done;
    if (cropped) {
      // The kept pixels stay where they were drawn.
      const ClientOffset shift = CropOriginShift(rect, m_zoom);
      m_originX = ShiftedOrigin(m_originX, shift.x);
      m_originY = ShiftedOrigin(m_originY, shift.y);
    }
    return cropped;
  });
  if (!cropped) MessageBox(ResizeMessage(ResizeResult::OutOfMemory));
}

void CHDRImageView::OnSwapByteOrder() {
  RunImageCommandStub(this, false, [](FloatImage& image) {
    if (image.IsEmpty()) return false;
    image.SwapByteOrder();
    return true;
  });
}
