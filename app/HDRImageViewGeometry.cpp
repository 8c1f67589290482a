// The image view's geometric commands: quarter turns, flips, halving and
// doubling, the free resize, crop to the selection, pan with wrap-around and
// the byte-order swap, each an operation of ops/Geometry.h (or a FloatImage
// member) run through the image command sequence. Every one that changes
// pixels marks the document modified, the halvings, the doubling and the byte
// swap too, so closing the window never drops an edit without the question.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/NumberDlgs.h"
#include "ops/Geometry.h"

using imageview::Asking;

namespace {

// The origin moves by the crop's corner on screen; a corner typed far outside
// the image must not wrap it around.
int ShiftedOrigin(int origin, int shift) {
  return int(std::clamp<int64_t>(int64_t(origin) + shift, INT32_MIN, INT32_MAX));
}

}  // namespace

void CHDRImageView::OnRotate90() {
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [](FloatImage& image) { image.Rotate90(); });
}

void CHDRImageView::OnRotate180() {
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [](FloatImage& image) { Rotate180(image); });
}

void CHDRImageView::OnRotate270() {
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [](FloatImage& image) { Rotate270(image); });
}

void CHDRImageView::OnFlipHorizontal() {
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [](FloatImage& image) { FlipHorizontal(image); });
}

void CHDRImageView::OnFlipVertical() {
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [](FloatImage& image) { FlipVertical(image); });
}

void CHDRImageView::OnPanWrap() {
  char description[96];
  std::snprintf(description, sizeof description, "Pan 像素\n宽度: %d  高度: %d", Image().width, Image().height);
  CGetTwoNumbersDlg prompt("平移与WRAP", description, "右", "下", 0, 0);
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, Asking(prompt),
                  [&](FloatImage& image) { PanWrap(image, prompt.m_value1, prompt.m_value2); });
}

// Halving, doubling and the resize: a result that cannot be allocated is
// refused, which leaves the image and its modified flag as they were.
void CHDRImageView::RunResize(WaitCursor wait, const ImagePrompt& prompt,
                              const std::function<ResizeResult(FloatImage&)>& resize) {
  RunImageCommand(wait, Modified::UnlessEmpty, prompt, [&](FloatImage& image) {
    const ResizeResult result = image.IsEmpty() ? ResizeResult::Done : resize(image);
    return ImageOutcome{result == ResizeResult::Done ? nullptr : ResizeMessage(result)};
  });
}

namespace {
ResizeResult Halved(bool done) { return done ? ResizeResult::Done : ResizeResult::OutOfMemory; }
}  // namespace

void CHDRImageView::OnHalfSize() {
  RunResize(WaitCursor::No, nullptr, [](FloatImage& image) { return Halved(HalfSize(image)); });
}

void CHDRImageView::OnDoubleSize() {
  RunResize(WaitCursor::No, nullptr, [](FloatImage& image) { return Halved(image.DoubleSize()); });
}

void CHDRImageView::OnHalfSizeX() {
  RunResize(WaitCursor::No, nullptr, [](FloatImage& image) { return Halved(HalfSizeX(image)); });
}

void CHDRImageView::OnHalfSizeY() {
  RunResize(WaitCursor::No, nullptr, [](FloatImage& image) { return Halved(HalfSizeY(image)); });
}

void CHDRImageView::OnResize() {
  CGetTwoNumbersDlg prompt("新建图像尺寸", "像素", "宽度", "高度", Image().width, Image().height);
  // Sizes of 0 or less, and an empty source, are refused before anything runs.
  const auto ask = [&] {
    if (prompt.DoModal() != IDOK) return false;
    if (prompt.m_value1 > 0 && prompt.m_value2 > 0 && !Image().IsEmpty()) return true;
    MessageBox(ResizeMessage(ResizeResult::InvalidSize));
    return false;
  };
  RunResize(WaitCursor::Yes, ask,
            [&](FloatImage& image) { return ResizeLogBicubic(image, prompt.m_value1, prompt.m_value2); });
}

void CHDRImageView::OnCrop() {
  if (!m_selection.active) return;
  OnSelectNone();
  // Corners typed in any order into the selection-range window are one rectangle.
  const SelectionCorners rect = m_selection.corners;
  RunImageCommand(WaitCursor::No, Modified::Always, nullptr, [&](FloatImage& image) {
    // An empty image stays empty: its selection (from Select All, say) has
    // corners like (0, 0, -1, -1), which the normalising must not turn into pixels.
    if (image.IsEmpty()) return ImageOutcome{};
    if (CropToRect(image, rect) != CropResult::Done) return ImageOutcome{ResizeMessage(ResizeResult::OutOfMemory)};
    // The kept pixels stay where they were drawn.
    const ClientOffset shift = CropOriginShift(rect, m_zoom);
    m_originX = ShiftedOrigin(m_originX, shift.x);
    m_originY = ShiftedOrigin(m_originY, shift.y);
    return ImageOutcome{};
  });
}

void CHDRImageView::OnSwapByteOrder() {
  RunImageCommand(WaitCursor::No, Modified::UnlessEmpty, nullptr, [](FloatImage& image) { image.SwapByteOrder(); });
}
