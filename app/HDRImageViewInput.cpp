// The image view's input: the key table's actions and the mouse (zoom,
// exposure pick, pan, selection drag).
#include <cfloat>
#include <cmath>

#include "app/HDRApp.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/Resource.h"
#include "app/viewmodel/DisplaySettings.h"
#include "app/viewmodel/ViewKeys.h"
#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"

using imageview::PointsShown;

// Modifiers are read once and handed to DecideViewKey with the key, so the switch merely carries
// out its decision. SystemKey is the one case that passes the message on to CView.
void CHDRImageView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const bool ctrl = IsKeyDown(VK_CONTROL), shift = IsKeyDown(VK_SHIFT), alt = IsKeyDown(VK_MENU);
  const ViewKeyDecision d = DecideViewKey(key, shift, ctrl, alt);
  const FloatImage& image = Image();
  switch (d.action) {
    case ViewKeyAction::Ignore:
      return;
    case ViewKeyAction::SystemKey:
      CView::OnKeyDown(key, repeat, flags);
      return;
    case ViewKeyAction::CentreScroll:
      CentreImage(true);
      return;
    case ViewKeyAction::FitWindow:
      OnViewFitWindow();
      return;
    case ViewKeyAction::NextWindow:
    case ViewKeyAction::PreviousWindow:
      if (CMDIFrameWnd* main = AfxGetMainFrame()) {
        if (d.action == ViewKeyAction::NextWindow)
          main->MDINext();
        else
          main->MDIPrev();
      }
      return;
    // The step is a fraction of the client area: with a width of 800, a divisor of 8 and dx of 1,
    // the origin moves 100 pixels to the right. The divisor must not be 0.
    case ViewKeyAction::Scroll: {
      const CRect c = ClientRect();
      SetOrigin(ViewPoint{m_originX + d.dx * (c.Width() / d.divisor),
                          m_originY + d.dy * (c.Height() / d.divisor)},
                true);
      return;
    }
    // The observer is told first, and also when no point editor is showing.
    case ViewKeyAction::DeletePoint:
      if (DeleteRuleObserver) DeleteRuleObserver(this);
      if (CPointsDlg* points = PointsShown()) points->DeleteCurrentPoint(this, GetDocument());
      return;
    // XOR flips the channels in the mask, so the same key pressed twice restores the earlier
    // setting: 7 ^ 1 is 6, and 6 ^ 1 is 7 again.
    case ViewKeyAction::ChannelXor:
      SetChannelMask(ChannelMask ^ d.mask);
      return;
    case ViewKeyAction::ChannelSet:
      SetChannelMask(d.mask);
      return;
    case ViewKeyAction::Command:
      AfxRunCommand(d.command);
      if (d.fitAfter) FitWindowToImage();
      return;
    case ViewKeyAction::ZoomInCentre:
    case ViewKeyAction::ZoomOutCentre:
      // The anchor must be set before the zoom call, as the mouse handlers do with the pointer
      // position.
      m_zoomAnchor = ImageCentreOnScreen(image.width, image.height, m_zoom, Origin());
      if (d.action == ViewKeyAction::ZoomInCentre)
        OnZoomIn();
      else
        OnZoomOut();
      if (d.fitAfter) FitWindowToImage();
      Invalidate(FALSE);
      return;
  }
}

// The first matching branch wins: middle button held, Shift, Space, the point editor, then the
// selection. Shift with Space therefore picks an exposure and does not pan. A new selection is not
// started here but by the first drag move in OnMouseMove.
void CHDRImageView::OnLButtonDown(UINT flags, CPoint point) {
  const ViewPoint p{point.x, point.y};
  if (flags & MK_MBUTTON) {
    m_zoomAnchor = p;
    OnZoomIn();
    return;
  }
  if (flags & MK_SHIFT) {
    const FloatImage& image = Image();
    const ViewPoint pixel = ImagePixelAt(p, m_zoom, Origin());
    // These tests must precede the indexing below: an empty image has no rows, and a click beside
    // the picture gives a pixel outside the ranges.
    if (!image.rows || pixel.x < 0 || pixel.y < 0 || pixel.x >= image.width || pixel.y >= image.height)
      return;
    const FloatPixel& px = image.rows[pixel.y][pixel.x];
    // The weights add up to 1, so a grey pixel of 2 has luminance 2 and gets the multiplier 0.25,
    // which shows it at 0.5. The absolute value lets a negative pixel give a positive exposure.
    // Black divides by zero and gives infinity, which the FLT_MAX test rejects.
    const double luminance = std::fabs(0.587 * px.g + 0.114 * px.b + 0.299 * px.r);
    const double multiplier = 0.5 / luminance;
    // A black or undefined pixel gives no usable exposure: keep the one shown.
    if (!(multiplier > 0.0) || multiplier > double(FLT_MAX)) return;
    m_exposureMultiplier = float(multiplier);
    OnUpdate(nullptr, 0, nullptr);
    Invalidate(FALSE);
    UpdateWindow();
    return;
  }
  if (IsKeyDown(VK_SPACE)) {
    m_panning = true;
    // Keeps the distance from pointer to origin, which OnMouseMove adds back: origin 100 pressed
    // at 30 stores 70, and a move to 50 puts the origin at 120. The capture keeps moves coming
    // when the pointer leaves the window.
    m_panOffsetX = m_originX - p.x;
    m_panOffsetY = m_originY - p.y;
    SetCapture();
    return;
  }
  if (CPointsDlg* points = PointsShown()) {
    double x, y;
    ScreenToPosition(p.x, p.y, m_zoom, m_originX, m_originY, &x, &y);
    points->OnImageLButtonDown(this, GetDocument(), x, y, (flags & MK_CONTROL) || IsKeyDown(VK_CONTROL));
    return;
  }
  if (!m_selection.active) return;
  // The press position decides, not the last move before it.
  const SelectionCorners before = m_selection.corners;
  // The press may change m_selection, so the outline to erase comes from the copy taken before it.
  if (PressOnSelection(&m_selection, p, m_zoom, Origin()) == PressOutcome::Dropped)
    RedrawSelection(&before, nullptr);
}

// Windows sends a double-click message in place of the second press; forwarding it keeps quick
// repeated clicks working.
void CHDRImageView::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CHDRImageView::OnMouseMove(UINT flags, CPoint point) {
  const ViewPoint p{point.x, point.y};
  m_mouseX = p.x;
  m_mouseY = p.y;
  if (m_panning && ((flags & MK_MBUTTON) || ((flags & MK_LBUTTON) && !(flags & MK_SHIFT)))) {
    SetOrigin(ViewPoint{p.x + m_panOffsetX, p.y + m_panOffsetY}, true);
  } else if (CPointsDlg* points = (flags & MK_LBUTTON) ? PointsShown() : nullptr) {
    double x, y;
    ScreenToPosition(p.x, p.y, m_zoom, m_originX, m_originY, &x, &y);
    points->OnImageMouseMove(this, GetDocument(), x, y);
  } else if (m_selection.active) {
    const ViewRect s = SelectionClientRect(m_selection.corners, m_zoom, Origin());
    // DragSelection changes the corners in place; the old ones are needed to redraw the outline
    // they leave.
    const SelectionCorners old = m_selection.corners;
    if ((flags & MK_LBUTTON) &&
        DragSelection(&m_selection, p, m_zoom, Origin(), IsKeyDown(VK_SPACE),
                      SelectionOptions.restrictToImage, m_displayImage.width, m_displayImage.height))
      RedrawSelection(&old, &m_selection.corners);
    switch (SizingCursorAt(s, p)) {
      case SizingCursor::Horizontal: SetCursor(g_cursorSizeWE); break;
      case SizingCursor::Vertical: SetCursor(g_cursorSizeNS); break;
      case SizingCursor::DiagonalNwSe: SetCursor(g_cursorSizeNWSE); break;
      case SizingCursor::DiagonalNeSw: SetCursor(g_cursorSizeNESW); break;
      case SizingCursor::None: SetCursor(LoadStockCursor(IDC_ARROW)); break;
    }
  } else if (flags & MK_LBUTTON) {
    // Reached on a left drag with no selection, pan or point editor, so a click without movement
    // creates no selection. There is no old outline to erase, hence the null.
    StartSelection(&m_selection, p, m_zoom, Origin(), SelectionOptions.restrictToImage,
                   m_displayImage.width, m_displayImage.height);
    RedrawSelection(nullptr, &m_selection.corners);
  }
  ShowPixelInfo();
}

// A pan goes on while the middle button is still down; OnMButtonUp applies the same rule to the
// left one, so the last release ends it. EndDrag runs in each case.
void CHDRImageView::OnLButtonUp(UINT flags, CPoint point) {
  if (m_panning && !(flags & MK_MBUTTON)) {
    m_panning = false;
    ReleaseCapture();
  } else if (CPointsDlg* points = PointsShown()) {
    double x, y;
    ScreenToPosition(point.x, point.y, m_zoom, m_originX, m_originY, &x, &y);
    points->OnImageLButtonUp(this, GetDocument(), x, y);
  }
  EndDrag(&m_selection);
}

void CHDRImageView::OnMButtonDown(UINT, CPoint point) {
  m_panning = true;
  m_panOffsetX = m_originX - point.x;
  m_panOffsetY = m_originY - point.y;
  SetCapture();
}

void CHDRImageView::OnMButtonUp(UINT flags, CPoint) {
  if (m_panning && !(flags & MK_LBUTTON)) {
    m_panning = false;
    ReleaseCapture();
  }
}

void CHDRImageView::OnRButtonDown(UINT flags, CPoint point) {
  // Set before either path, so a zoom chosen from the menu has the clicked point as its anchor.
  m_zoomAnchor = ViewPoint{point.x, point.y};
  if (flags & MK_MBUTTON) {
    OnZoomOut();
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_VIEW_ZOOM_IN, "放大");
  menu.AppendMenu(MF_STRING, ID_VIEW_ZOOM_OUT, "缩小");
  // The mouse message gives client coordinates, while the popup menu is placed in screen
  // coordinates.
  const CPoint screen = ClientToScreen(point);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}
