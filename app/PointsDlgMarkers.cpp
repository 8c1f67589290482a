// The point editor in the image views: markers drawn straight onto a view's
// surface (mostly exclusive-or, so a marker drawn twice goes), the paint hook,
// the hot row's colour in the point's other pictures, and the mouse editing.
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/PointsDlg.h"
#include "platform/DC.h"
#include "points/PointSnapping.h"

namespace {
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128),
               kHotGreen = RGB(0, 255, 0);

void DrawLines(CDC* dc, const std::vector<MarkerLine>& lines) {
  for (const MarkerLine& l : lines) {
    dc->MoveTo(l.x0, l.y0);
    dc->LineTo(l.x1, l.y1);
  }
}

const FloatImage* SnapImageOf(const CHDRDoc* doc, bool align) {
  return align && doc && doc->m_image && !doc->m_image->IsEmpty() ? doc->m_image : nullptr;
}
}  // namespace

MarkerMeasures CPointsDlg::Measures(const CHDRImageView* view) const {
  return MeasureMarker(m_pointSize, m_magnifyPoints, view->m_zoom);
}

ScreenPoint CPointsDlg::ScreenOf(const CHDRImageView* view, const PointEntry& entry) {
  return PositionToScreen(entry.x, entry.y, view->m_zoom, view->m_originX, view->m_originY);
}

namespace {
// One group of marker lines with a solid pen in the given mode.
void DrawLinesWith(CDC* dc, int mode, int width, COLORREF colour, const std::vector<MarkerLine>& lines) {
  CPen pen(PS_SOLID, width, colour);
  dc->SetROP2(mode);
  dc->SelectObject(&pen);
  DrawLines(dc, lines);
  dc->SelectStockObject(WHITE_PEN);
}

// The name beside the marker, white on a box of the background colour.
void DrawLabel(CDC* dc, ScreenPoint at, const MarkerMeasures& m, const std::string& name, COLORREF background) {
  dc->SetBkColor(background);
  dc->SetTextColor(kWhite);
  const ScreenPoint label = MarkerLabelOrigin(at, m);
  dc->TextOut(label.x, label.y, name);
}
}  // namespace

void CPointsDlg::DrawPoint(CHDRImageView* view, CDC* dc, const NamedPoint& point, ScreenPoint at) {
  const MarkerMeasures m = Measures(view);
  const int mode = dc->GetROP2();
  if (m_wideCrosshair) DrawLinesWith(dc, R2_COPYPEN, 5, kBlack, MarkerArms(at, m));
  DrawLinesWith(dc, R2_XORPEN, 1, kGrey, MarkerDiagonals(at, m.radius, m.gap));
  dc->SetROP2(mode);
  if (m_showNames) DrawLabel(dc, at, m, point.name, kBlack);
}

// Over a marker already drawn: its thin lines are taken off, the arms painted
// in colour, and the thin lines put back on top.
void CPointsDlg::DrawPointColored(CHDRImageView* view, CDC* dc, const NamedPoint& point, ScreenPoint at,
                                  COLORREF colour) {
  const MarkerMeasures m = Measures(view);
  const int mode = dc->GetROP2();
  const std::vector<MarkerLine> thin = MarkerDiagonals(at, m.radius, m.gap);
  DrawLinesWith(dc, R2_XORPEN, 1, kGrey, thin);
  if (m_wideCrosshair) DrawLinesWith(dc, R2_COPYPEN, 5, colour, MarkerArms(at, m));
  DrawLinesWith(dc, R2_XORPEN, 1, kGrey, thin);
  dc->SetROP2(mode);
  if (m_showNames) DrawLabel(dc, at, m, point.name, colour);
}

// Exclusive-or throughout, so the same call at the same place erases it.
void CPointsDlg::DrawDragMarker(CHDRImageView* view, CDC* dc, ScreenPoint at) {
  const MarkerMeasures m = Measures(view);
  const int mode = dc->GetROP2();
  if (m_wideCrosshair) DrawLinesWith(dc, R2_XORPEN, 5, kGrey, MarkerArms(at, m));
  DrawLinesWith(dc, R2_XORPEN, 1, kGrey, MarkerDiagonals(at, m.radius, m.dragGap));
  dc->SetROP2(mode);
}

void CPointsDlg::InvalidatePoint(CHDRImageView* view, CDC* dc, const NamedPoint& point, ScreenPoint at,
                                 bool repaint) {
  excluded_ = &point;
  int cx = 1, cy = 0;
  if (m_showNames) {
    const CSize size = dc->GetTextExtent(point.name);
    cx = size.cx;
    cy = size.cy;
  }
  const ScreenRect box = MarkerInvalidationBox(at, Measures(view), m_showNames, cx, cy);
  const CRect rect(box.left, box.top, box.right, box.bottom);
  view->InvalidateRect(&rect, FALSE);
  if (repaint) view->UpdateWindow();
}

void CPointsDlg::DrawPointsOfDocument(CHDRImageView* view, CHDRDoc* document, CDC* dc) {
  // Only the markers that reach the clip: a paint of one marker's box (each
  // point an import moves repaints one) would otherwise draw every marker.
  CRect box;
  if (dc->GetClipBox(&box) == NULLREGION) {
    excluded_ = nullptr;
    return;
  }
  const ScreenRect clip{box.left, box.top, box.right, box.bottom};
  const MarkerMeasures m = Measures(view);
  const int textHeight = m_showNames ? dc->GetTextExtent("").cy : 0;
  for (const PointHit& h : MarkersOfDocument(model_, document, excluded_)) {
    const ScreenPoint at = ScreenOf(view, h.point->data[h.entry]);
    if (MarkerMayReach(at, m, m_showNames, textHeight, clip,
                       [&] { return int(dc->GetTextExtent(h.point->name).cx); }))
      DrawPoint(view, dc, *h.point, at);
  }
  excluded_ = nullptr;
}

void CPointsDlg::ColourRow(int row, int skip, COLORREF colour) {
  const NamedPoint* p = model_.RowPoint(row);
  if (!p) return;
  for (int i = 0; i < p->count; ++i) {
    if (i == skip) continue;
    for (CHDRImageView* view : ViewsOf(p->data[i].document)) {
      CDC* dc = view->GetDC();
      DrawPointColored(view, dc, *p, ScreenOf(view, p->data[i]), colour);
      view->ReleaseDC(dc);
    }
  }
}

void CPointsDlg::SetHotPoint(int oldRow, int newRow, int skip) {
  if (oldRow >= 0) ColourRow(oldRow, skip, kBlack);
  if (newRow >= 0) ColourRow(newRow, skip, kHotGreen);
}

void CPointsDlg::OnImageLButtonDown(CHDRImageView* view, CHDRDoc* document, double x, double y, bool ctrl) {
  drag_.End();
  if (const FloatImage* image = SnapImageOf(document, m_alignToMinimum)) SnapToMinimum(*image, &x, &y);
  const PointHit hit = PressInView(model_, document, x, y, ctrl, list_.GetSelectionMark(), m_pointSize);
  if (!hit.point) return;
  drag_.Start(hit, x, y);
  const int row = hit.point->row;
  list_.EnsureVisible(row, FALSE);
  SetHotPoint(list_.SetHotItem(row), row, hit.entry);
  const PointEntry entry = hit.point->data[hit.entry];
  {
    CDC* dc = view->GetDC();
    InvalidatePoint(view, dc, *hit.point, ScreenOf(view, entry), true);
    DrawDragMarker(view, dc, ScreenOf(view, entry));
    view->ReleaseDC(dc);
  }
  // During the drag only the pressed view shows the point, as the drag marker.
  for (CHDRImageView* other : ViewsOf(document)) {
    if (other == view) continue;
    CDC* dc = other->GetDC();
    InvalidatePoint(other, dc, *hit.point, ScreenOf(other, entry), true);
    other->ReleaseDC(dc);
  }
}

void CPointsDlg::OnImageMouseMove(CHDRImageView* view, CHDRDoc* document, double x, double y) {
  if (!drag_.Active(model_)) return;
  CDC* dc = view->GetDC();
  DrawDragMarker(view, dc, ScreenOf(view, drag_.point->data[drag_.entry]));
  drag_.MoveTo(model_, x, y, SnapImageOf(document, m_alignToMinimum));
  DrawDragMarker(view, dc, ScreenOf(view, drag_.point->data[drag_.entry]));
  view->ReleaseDC(dc);
}

void CPointsDlg::OnImageLButtonUp(CHDRImageView* view, CHDRDoc* document, double, double) {
  if (!drag_.Active(model_)) return;
  // The dragged position shows the drag marker, not a marker to recolour.
  SetHotPoint(list_.SetHotItem(-1), -1, drag_.entry);
  const NamedPoint& point = *drag_.point;
  const PointEntry entry = point.data[drag_.entry];
  {
    CDC* dc = view->GetDC();
    DrawDragMarker(view, dc, ScreenOf(view, entry));
    DrawPoint(view, dc, point, ScreenOf(view, entry));
    view->ReleaseDC(dc);
  }
  for (CHDRImageView* other : ViewsOf(document)) {
    if (other == view) continue;
    CDC* dc = other->GetDC();
    DrawPoint(other, dc, point, ScreenOf(other, entry));
    other->ReleaseDC(dc);
  }
  drag_.End();
}

void CPointsDlg::DeleteCurrentPoint(CHDRImageView* view, CHDRDoc*) {
  if (!drag_.Active(model_)) return;
  CDC* dc = view->GetDC();
  DrawDragMarker(view, dc, ScreenOf(view, drag_.point->data[drag_.entry]));
  view->ReleaseDC(dc);
  NamedPoint* point = drag_.point;
  drag_.End();
  model_.DeletePoint(point, true);
}
