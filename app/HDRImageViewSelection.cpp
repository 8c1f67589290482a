// The image view's selection family: its marks on screen, Select All and
// None, and the drawing options.
#include <optional>
#include <vector>

#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/Resource.h"
#include "app/viewmodel/DisplaySettings.h"
#include "platform/DC.h"

using imageview::RangeWindow;
using imageview::TickMenuItem;
using imageview::ToCRect;

namespace {
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0;
}  // namespace

// Turns the marks on screen for shown into those for next. Null means no selection on that side,
// so a null shown draws, a null next erases and both together move. The outline and the CropInvert
// marks are inversions, and inverting the same pixels twice restores them. Erasing therefore needs
// the corners, zoom, origin and SelectionOptions the marks were drawn with.
void CHDRImageView::RedrawSelection(const SelectionCorners* shown, const SelectionCorners* next, CDC* dc) {
  // A view without the focus leaves the range window alone.
  if (CSelectRangeDlg* w = HasFocus() ? RangeWindow() : nullptr) {
    if (next)
      w->SetRange(next->x0, next->y0, next->x1, next->y1);
    else
      w->ClearRange();
  }
  std::optional<CClientDC> own;
  if (!dc) dc = &own.emplace(this);
  const ViewRect image = ImageClientRect(m_displayImage.width, m_displayImage.height, m_zoom, Origin());
  const ViewRect was = shown ? SelectionClientRect(*shown, m_zoom, Origin()) : ViewRect{};
  const ViewRect now = next ? SelectionClientRect(*next, m_zoom, Origin()) : ViewRect{};
  dc->SetBkColor(kWhite);
  dc->SetBrushOrg(m_originX & 1, m_originY & 1);
  dc->SetROP2(R2_NOT);
  auto outline = [dc](const ViewRect& s) {
    if (SelectionOptions.dashedOutline) dc->DrawDragRect(ToCRect(s), CSize(1, 1), nullptr, CSize(1, 1));
    if (SelectionOptions.circle) dc->Arc(s.left, s.top, s.right, s.bottom, s.left, s.top, s.left, s.top);
  };
  // The old outline goes before the crop area changes, and the new one comes after. With
  // CropBlack, inverting the old outline after the bands were painted would leave white traces on
  // the black.
  if (shown) outline(was);
  if (SelectionOptions.cropAreaMode == CropInvert) {
    // Only the band between the two selections changes when both are given.
    const std::vector<ViewRect> bands =
        shown && next ? InvertedMoveBands(image, now, was) : InvertedBands(image, next ? now : was);
    for (const ViewRect& band : bands) dc->InvertRect(ToCRect(band));
  } else if (SelectionOptions.cropAreaMode == CropBlack) {
    // Black is painted, not inverted: what it covered comes back from the display image.
    if (shown) {
      // With a next selection only its inside is repainted, as the area outside stays black;
      // without one the whole image comes back.
      const CRect uncovered = ToCRect(next ? now : image);
      PaintImage(dc, &uncovered);
    }
    if (next)
      for (const ViewRect& band : shown ? BlackMoveBands(image, now, was) : BlackBands(image, now))
        dc->FillSolidRect(ToCRect(band), kBlack);
  }
  if (next) outline(now);
}

void CHDRImageView::OnSelectNone() {
  // Without active marks an inverting erase would draw them instead.
  if (!m_selection.active) return;
  m_selection.active = false;
  RedrawSelection(&m_selection.corners, nullptr);
}

void CHDRImageView::OnSelectAll() {
  // The old marks are erased while m_selection.corners still holds the corners they were drawn
  // with.
  OnSelectNone();
  m_selection.corners = AllOf(m_displayImage.width, m_displayImage.height);
  m_selection.active = true;
  RedrawSelection(nullptr, &m_selection.corners);
}

void CHDRImageView::ChangeSelectionOption(void (*change)()) {
  const SelectionCorners c = m_selection.corners;
  // The erase runs under the old options. Going from CropInvert to CropNone first would skip
  // InvertRect here and leave the surroundings inverted.
  if (m_selection.active) RedrawSelection(&c, nullptr);
  change();
  if (m_selection.active) RedrawSelection(nullptr, &c);
  TickMenuItem(ID_DRAW_DASHED, SelectionOptions.dashedOutline);
  TickMenuItem(ID_DRAW_CIRCLE, SelectionOptions.circle);
  TickMenuItem(ID_CROP_NONE, SelectionOptions.cropAreaMode == CropNone);
  TickMenuItem(ID_CROP_INVERT, SelectionOptions.cropAreaMode == CropInvert);
  TickMenuItem(ID_CROP_BLACK, SelectionOptions.cropAreaMode == CropBlack);
}

void CHDRImageView::OnDashedOutline() {
  ChangeSelectionOption([] { SelectionOptions.dashedOutline = !SelectionOptions.dashedOutline; });
}
void CHDRImageView::OnCircle() {
  ChangeSelectionOption([] { SelectionOptions.circle = !SelectionOptions.circle; });
}
void CHDRImageView::OnCropNone() { ChangeSelectionOption([] { SelectionOptions.cropAreaMode = CropNone; }); }
void CHDRImageView::OnCropInvert() { ChangeSelectionOption([] { SelectionOptions.cropAreaMode = CropInvert; }); }
void CHDRImageView::OnCropBlack() { ChangeSelectionOption([] { SelectionOptions.cropAreaMode = CropBlack; }); }

// RedrawSelection does not read this option, so it is flipped without erasing and redrawing the
// marks.
void CHDRImageView::OnRestrictToImage() {
  SelectionOptions.restrictToImage = !SelectionOptions.restrictToImage;
  TickMenuItem(ID_SELECT_RESTRICT_TO_IMAGE, SelectionOptions.restrictToImage);
}
