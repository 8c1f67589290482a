#include "app/HDRImageView.h"

#include <cfloat>
#include <cmath>

#include "app/ExposureDlg.h"
#include "app/GammaDlg.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/Resource.h"
#include "app/SelectRangeDlg.h"
#include "app/ResponseCurveDlg.h"
#include "platform/App.h"
#include "platform/DC.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"
#include "app/viewmodel/DisplaySettings.h"
#include "app/viewmodel/ExposureMath.h"
#include "app/viewmodel/ViewKeys.h"
#include "app/viewmodel/ViewReadouts.h"

namespace {

// Negative-colour popup items by mode; the flashing mode (4) has no handler.
const UINT kNegativeModeItems[5] = {32823, 32833, 32822, 32832, 32821};
constexpr UINT kChannelItems[3] = {32884, 32885, 32886};
constexpr UINT ID_SELECT_ALL = 32799, ID_SELECT_NONE = 32800;
constexpr UINT ID_DRAW_DASHED = 32873, ID_DRAW_CIRCLE = 32874, ID_CROP_NONE = 32879,
               ID_CROP_INVERT = 32878, ID_CROP_BLACK = 32880, ID_RESTRICT = 32895;
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0;

CMenu* CurrentMenu() {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  return frame ? frame->GetMenu() : nullptr;
}

void Tick(UINT id, bool on) {
  if (CMenu* menu = CurrentMenu()) menu->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void SetPane(int pane, const std::string& text) {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  if (frame && frame->StatusBar()) frame->StatusBar()->SetPaneText(pane, text.c_str(), TRUE);
}

// The selection-range window, when it exists and takes input.
CSelectRangeDlg* RangeWindow() {
  CSelectRangeDlg* w = theApp.m_pSelectRangeDlg;
  return w && w->HasWindow() && w->IsWindowEnabled() ? w : nullptr;
}

CRect ToCRect(const ViewRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
ViewRect ToViewRect(const CRect& r) { return ViewRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

BEGIN_COMMAND_TABLE(CHDRImageView, CView)
ON_COMMAND(32781, OnZoomIn)
ON_COMMAND(32783, OnZoomOut)
ON_COMMAND(32815, OnViewCentre)
ON_COMMAND(32816, OnViewFitWindow)
ON_COMMAND(32784, OnStopUp)
ON_COMMAND(32904, OnTenthStopUp)
ON_COMMAND(32905, OnTenthStopDown)
ON_COMMAND(32785, OnStopDown)
ON_COMMAND(32786, OnResetExposure)
ON_COMMAND(32787, OnCustomExposure)
ON_COMMAND(32809, OnGamma22)
ON_COMMAND(32810, OnGamma175)
ON_COMMAND(32818, OnGamma10)
ON_COMMAND(32811, OnCustomGamma)
ON_COMMAND(32823, OnNegativeAbsolute)
ON_COMMAND(32833, OnNegativeColour)
ON_COMMAND(32822, OnNegativeOffsetGrey)
ON_COMMAND(32832, OnNegativeComplementary)
ON_COMMAND(32884, OnChannelRed)
ON_COMMAND(32885, OnChannelGreen)
ON_COMMAND(32886, OnChannelBlue)
ON_COMMAND(32887, OnChannelAll)
ON_COMMAND(ID_FILTER_IDENTITY, OnNothing)
ON_COMMAND(ID_WINDOW_INFO, OnNothing)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_SELECT_NONE, OnSelectNone)
ON_COMMAND(ID_DRAW_DASHED, OnDashedOutline)
ON_COMMAND(ID_DRAW_CIRCLE, OnCircle)
ON_COMMAND(ID_CROP_NONE, OnCropNone)
ON_COMMAND(ID_CROP_INVERT, OnCropInvert)
ON_COMMAND(ID_CROP_BLACK, OnCropBlack)
ON_COMMAND(ID_RESTRICT, OnRestrictToImage)
END_COMMAND_TABLE()

void (*CHDRImageView::DeleteRuleObserver)(CHDRImageView*) = nullptr;

CHDRImageView::CHDRImageView() {
  KeyState::StartTracking();
  SetKeyTranslator(&TranslateViewKey);
}

CHDRImageView::~CHDRImageView() { m_displayImage.Free(); }

CHDRDoc* CHDRImageView::GetDocument() const { return static_cast<CHDRDoc*>(CView::GetDocument()); }

const FloatImage& CHDRImageView::Image() const {
  static const FloatImage none;
  const CHDRDoc* doc = GetDocument();
  return doc && doc->m_image ? *doc->m_image : none;
}

CRect CHDRImageView::ClientRect() const {
  CRect r;
  GetClientRect(&r);
  return r;
}

void CHDRImageView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // An 8-bit image still waiting for its response curve first shows its bytes unchanged.
  if (GetDocument() && (GetDocument()->m_flags & kPendingResponseCurve)) m_displayGamma = 1.0f / m_displayGamma;
  RebuildDisplayImage();
  FitWindowToImage();
}

void CHDRImageView::OnUpdate(CView* sender, intptr_t hint, CCmdTarget* object) {
  m_displayDirty = true;
  CView::OnUpdate(sender, hint, object);
}

void CHDRImageView::RefreshDisplay(BOOL now) {
  OnUpdate(nullptr, 0, nullptr);
  if (now) UpdateWindow();
}

void CHDRImageView::RebuildDisplayImage() {
  const FloatImage& image = Image();
  if (!image.rows || !image.rows[0]) {
    m_displayImage.Free();
    m_displayDirty = false;
    return;
  }
  const FloatPixel* pixels = image.rows[0];
  switch (m_negativeMode) {
    case Colour:
      m_displayImage.FromFloatNegColourChannels(pixels, image.width, image.height,
                                                m_exposureMultiplier, m_displayGamma,
                                                m_negativeColour, ChannelMask);
      break;
    case OffsetGrey:
      m_displayImage.FromFloatOffsetChannels(pixels, image.width, image.height,
                                             m_exposureMultiplier, m_displayGamma, ChannelMask);
      break;
    case Negative:
      m_displayImage.FromFloatComplementaryChannels(pixels, image.width, image.height,
                                                    m_exposureMultiplier, m_displayGamma, ChannelMask);
      break;
    default:
      m_displayImage.FromFloatChannels(pixels, image.width, image.height, m_exposureMultiplier,
                                       m_displayGamma, ChannelMask);
      break;
  }
  if (ChannelMask == 1 || ChannelMask == 2 || ChannelMask == 4) m_displayImage.ShowChannelAsGrey(ChannelMask);
  m_displayDirty = false;
}

ByteImage* CHDRImageView::CurrentDisplayImage() {
  if (m_displayDirty) RebuildDisplayImage();
  return &m_displayImage;
}

void CHDRImageView::OnDraw(CDC* dc) {
  if (m_displayDirty) RebuildDisplayImage();
  // An 8-bit picture still waiting for its response curve: this paint shows it,
  // and the question follows once the paint is over.
  BeginFirstDrawOfPendingImage(this);
  const CRect client = ClientRect();
  PaintImage(dc, &client);
  if (m_selection.active) {
    const SelectionCorners& c = m_selection.corners;
    DrawSelection(c.x0, c.y0, c.x1, c.y1, dc);
  }
  ShowPixelInfo();
  ShowExposureZoom();
}

void CHDRImageView::PaintImage(CDC* dc, const CRect* area) {
  const PaintPlan plan = PlanPaint(m_displayImage.IsEmpty() ? 0 : m_displayImage.width,
                                   m_displayImage.IsEmpty() ? 0 : m_displayImage.height, m_zoom,
                                   Origin(), ToViewRect(*area));
  if (plan.blit)
    dc->StretchDIBits(plan.x, plan.y, plan.width, plan.height, plan.srcX, plan.srcYFromBottom,
                      plan.srcWidth, plan.srcHeight, m_displayImage.Bits(), &m_displayImage.header,
                      DIB_RGB_COLORS, SRCCOPY);
  for (int i = 0; i < plan.bandCount; ++i) dc->FillSolidRect(ToCRect(plan.bands[i]), DisplayBackgroundColour);
}

void CHDRImageView::SetOrigin(ViewPoint origin, bool scroll) {
  const int dx = origin.x - m_originX, dy = origin.y - m_originY;
  m_originX = origin.x;
  m_originY = origin.y;
  if (scroll) ScrollWindow(dx, dy);
}

void CHDRImageView::CentreImage(bool scroll) {
  const FloatImage& image = Image();
  SetOrigin(CentredOrigin(image.width, image.height, m_zoom, ToViewRect(ClientRect())), scroll);
}

void CHDRImageView::FitWindowToImage() {
  const FloatImage& image = Image();
  if (!image.rows) return;
  CFrameWnd* frame = GetParentFrame();
  // A frame not shown yet has no settled client area; fit once it is shown.
  if (frame && frame->HasWindow() && !frame->IsWindowVisible()) {
    m_fitPending = true;
    return;
  }
  m_fitPending = false;
  CRect client = ClientRect();
  CMDIFrameWnd* main = AfxGetMainFrame();
  if (frame && !frame->IsZoomed() && main) {
    CRect f, m;
    frame->GetWindowRect(&f);
    main->GetMDIClientRect(&m);
    const ViewRect fitted = FitFrameToImage(image.width, image.height, m_zoom, ToViewRect(client),
                                            ToViewRect(f), ToViewRect(m));
    frame->MoveWindow(fitted.left, fitted.top, fitted.Width(), fitted.Height());
    // The client follows the frame by the same change (the layout may apply it
    // later); the frame may have kept a minimum size larger than asked for.
    CRect now;
    frame->GetWindowRect(&now);
    client.right += now.Width() - f.Width();
    client.bottom += now.Height() - f.Height();
  }
  SetOrigin(CentredOrigin(image.width, image.height, m_zoom, ToViewRect(client)), false);
}

// Fitting from inside the resize that showed the frame would resize it again
// mid-event; a zero-delay timer runs the fit right after.
constexpr UINT kFitTimer = 0x4654;

void CHDRImageView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_fitPending) SetTimer(kFitTimer, 0);
}

void CHDRImageView::OnTimer(UINT id) {
  if (id != kFitTimer) return CView::OnTimer(id);
  KillTimer(kFitTimer);
  if (m_fitPending) {
    FitWindowToImage();
    Invalidate(FALSE);
  }
}

void CHDRImageView::ShowPixelInfo() {
  const PixelReadout r = MakePixelReadout(Image(), ViewPoint{m_mouseX, m_mouseY}, m_zoom, Origin());
  SetPane(2, r.column);
  SetPane(3, r.row);
  SetPane(5, r.red);
  SetPane(6, r.green);
  SetPane(7, r.blue);
}

void CHDRImageView::ShowExposureZoom() { SetPane(8, ExposureZoomText(m_exposureMultiplier, m_zoom)); }

void CHDRImageView::ChangeExposure(float multiplier) {
  m_exposureMultiplier = multiplier;
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
}

void CHDRImageView::OnResetExposure() { ChangeExposure(1.0f); }
void CHDRImageView::OnStopUp() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, kStopFactor)); }
void CHDRImageView::OnStopDown() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, 0.5)); }
void CHDRImageView::OnTenthStopUp() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, kTenthStopUp)); }
void CHDRImageView::OnTenthStopDown() { ChangeExposure(MultiplyExposure(m_exposureMultiplier, kTenthStopDown)); }

void CHDRImageView::OnCustomExposure() {
  CExposureDlg dialog(this, nullptr);
  dialog.DoModal();
}

void CHDRImageView::SetDisplayGamma(float gamma) {
  m_displayGamma = gamma;
  RefreshDisplay(TRUE);
}

void CHDRImageView::OnGamma22() { SetDisplayGamma(2.2f); }
void CHDRImageView::OnGamma175() { SetDisplayGamma(1.75f); }
void CHDRImageView::OnGamma10() { SetDisplayGamma(1.0f); }

void CHDRImageView::OnCustomGamma() {
  CGammaDlg dialog(this, "伽玛", nullptr);
  dialog.DoModal();
}

void CHDRImageView::TickNegativeMode() {
  for (int mode = 0; mode < 5; ++mode) Tick(kNegativeModeItems[mode], mode == m_negativeMode);
}

void CHDRImageView::SetNegativeMode(int mode) {
  m_negativeMode = mode;
  TickNegativeMode();
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
}

void CHDRImageView::OnNegativeAbsolute() { SetNegativeMode(Absolute); }
void CHDRImageView::OnNegativeOffsetGrey() { SetNegativeMode(OffsetGrey); }
void CHDRImageView::OnNegativeComplementary() { SetNegativeMode(Negative); }

void CHDRImageView::OnNegativeColour() {
  CColorDialog chooser(m_negativeColour, CC_FULLOPEN | CC_ANYCOLOR, this);
  chooser.SetCustomColours(NegativeCustomColours);
  if (chooser.DoModal() != IDOK) return;
  m_negativeColour = chooser.GetColor();
  SetNegativeMode(Colour);
}

void CHDRImageView::SetChannelMask(int mask) {
  for (int i = 0; i < 3; ++i) Tick(kChannelItems[i], (mask >> i) & 1);
  ChannelMask = mask;
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
}

void CHDRImageView::OnChannelRed() { SetChannelMask(ChannelMask ^ 1); }
void CHDRImageView::OnChannelGreen() { SetChannelMask(ChannelMask ^ 2); }
void CHDRImageView::OnChannelBlue() { SetChannelMask(ChannelMask ^ 4); }
void CHDRImageView::OnChannelAll() { SetChannelMask(7); }
void CHDRImageView::OnNothing() {}

void CHDRImageView::OnFileSaveAs() {
  CHDRDoc* doc = GetDocument();
  if (!doc) return;
  // A change that has not been painted yet must reach the saved bytes too.
  doc->m_lentDisplayImage = CurrentDisplayImage();
  doc->SaveAs();
  doc->m_lentDisplayImage = nullptr;
}

void CHDRImageView::OnZoomIn() {
  ViewPoint origin = Origin();
  if (!ZoomInAbout(&m_zoom, &origin, m_zoomAnchor)) return;
  SetOrigin(origin, false);
  Invalidate(FALSE);
  m_panOffsetX = m_originX - m_zoomAnchor.x;
  m_panOffsetY = m_originY - m_zoomAnchor.y;
}

void CHDRImageView::OnZoomOut() {
  ViewPoint origin = Origin();
  if (!ZoomOutAbout(&m_zoom, &origin, m_zoomAnchor)) return;
  SetOrigin(origin, false);
  Invalidate(FALSE);
  m_panOffsetX = m_originX - m_zoomAnchor.x;
  m_panOffsetY = m_originY - m_zoomAnchor.y;
}

void CHDRImageView::OnViewCentre() {
  CentreImage(false);
  Invalidate(FALSE);
  UpdateWindow();
}

void CHDRImageView::OnViewFitWindow() {
  FitWindowToImage();
  Invalidate(FALSE);
}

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
    case ViewKeyAction::Scroll: {
      const CRect c = ClientRect();
      SetOrigin(ViewPoint{m_originX + d.dx * (c.Width() / d.divisor),
                          m_originY + d.dy * (c.Height() / d.divisor)},
                true);
      return;
    }
    case ViewKeyAction::DeletePoint:
      // The point editor's, once it exists and shows its points.
      if (DeleteRuleObserver) DeleteRuleObserver(this);
      return;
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

// ---- mouse and selection ----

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
    if (!image.rows || pixel.x < 0 || pixel.y < 0 || pixel.x >= image.width || pixel.y >= image.height)
      return;
    const FloatPixel& px = image.rows[pixel.y][pixel.x];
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
    m_panOffsetX = m_originX - p.x;
    m_panOffsetY = m_originY - p.y;
    SetCapture();
    return;
  }
  if (!m_selection.active) return;
  // The press position decides, not the last move before it.
  const SelectionCorners before = m_selection.corners;
  if (PressOnSelection(&m_selection, p, m_zoom, Origin()) == PressOutcome::Dropped)
    EraseSelection(before.x0, before.y0, before.x1, before.y1);
}

void CHDRImageView::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CHDRImageView::OnMouseMove(UINT flags, CPoint point) {
  const ViewPoint p{point.x, point.y};
  m_mouseX = p.x;
  m_mouseY = p.y;
  if (m_panning && ((flags & MK_MBUTTON) || ((flags & MK_LBUTTON) && !(flags & MK_SHIFT)))) {
    SetOrigin(ViewPoint{p.x + m_panOffsetX, p.y + m_panOffsetY}, true);
  } else if (m_selection.active) {
    const ViewRect s = SelectionClientRect(m_selection.corners, m_zoom, Origin());
    const SelectionCorners old = m_selection.corners;
    if ((flags & MK_LBUTTON) &&
        DragSelection(&m_selection, p, m_zoom, Origin(), IsKeyDown(VK_SPACE),
                      SelectionOptions.restrictToImage, m_displayImage.width, m_displayImage.height))
      MoveSelection(m_selection.corners, old);
    switch (SizingCursorAt(s, p)) {
      case SizingCursor::Horizontal: SetCursor(g_cursorSizeWE); break;
      case SizingCursor::Vertical: SetCursor(g_cursorSizeNS); break;
      case SizingCursor::DiagonalNwSe: SetCursor(g_cursorSizeNWSE); break;
      case SizingCursor::DiagonalNeSw: SetCursor(g_cursorSizeNESW); break;
      case SizingCursor::None: SetCursor(LoadStockCursor(IDC_ARROW)); break;
    }
  } else if (flags & MK_LBUTTON) {
    StartSelection(&m_selection, p, m_zoom, Origin(), SelectionOptions.restrictToImage,
                   m_displayImage.width, m_displayImage.height);
    const SelectionCorners& c = m_selection.corners;
    DrawSelection(c.x0, c.y0, c.x1, c.y1, nullptr);
  }
  ShowPixelInfo();
}

void CHDRImageView::OnLButtonUp(UINT flags, CPoint) {
  if (m_panning && !(flags & MK_MBUTTON)) {
    m_panning = false;
    ReleaseCapture();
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
  m_zoomAnchor = ViewPoint{point.x, point.y};
  if (flags & MK_MBUTTON) {
    OnZoomOut();
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 32781, "放大");
  menu.AppendMenu(MF_STRING, 32783, "缩小");
  const CPoint screen = ClientToScreen(point);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CHDRImageView::DrawSelection(int x0, int y0, int x1, int y1, CDC* dc) {
  if (CSelectRangeDlg* w = HasFocus() ? RangeWindow() : nullptr) w->SetRange(x0, y0, x1, y1);
  CClientDC* own = dc ? nullptr : new CClientDC(this);
  CDC* d = dc ? dc : own;
  const ViewRect s = SelectionClientRect(SelectionCorners{x0, y0, x1, y1}, m_zoom, Origin());
  const ViewRect image = ImageClientRect(m_displayImage.width, m_displayImage.height, m_zoom, Origin());
  if (SelectionOptions.dashedOutline) {
    d->SetBkColor(kWhite);
    d->SetBrushOrg(m_originX & 1, m_originY & 1);
    d->DrawDragRect(ToCRect(s), CSize(1, 1), nullptr, CSize(1, 1));
  }
  if (SelectionOptions.circle) {
    d->SetROP2(R2_NOT);
    d->Arc(s.left, s.top, s.right, s.bottom, s.left, s.top, s.left, s.top);
  }
  if (SelectionOptions.cropAreaMode == CropInvert)
    for (const ViewRect& band : InvertedBands(image, s)) d->InvertRect(ToCRect(band));
  else if (SelectionOptions.cropAreaMode == CropBlack)
    for (const ViewRect& band : BlackBands(image, s)) d->FillSolidRect(ToCRect(band), kBlack);
  delete own;
}

void CHDRImageView::EraseSelection(int x0, int y0, int x1, int y1) {
  if (CSelectRangeDlg* w = HasFocus() ? RangeWindow() : nullptr) w->ClearRange();
  CClientDC dc(this);
  const ViewRect s = SelectionClientRect(SelectionCorners{x0, y0, x1, y1}, m_zoom, Origin());
  const ViewRect image = ImageClientRect(m_displayImage.width, m_displayImage.height, m_zoom, Origin());
  if (SelectionOptions.dashedOutline) {
    dc.SetBkColor(kWhite);
    dc.SetBrushOrg(m_originX & 1, m_originY & 1);
    dc.DrawDragRect(ToCRect(s), CSize(1, 1), nullptr, CSize(1, 1));
  }
  if (SelectionOptions.circle) {
    dc.SetROP2(R2_NOT);
    dc.Arc(s.left, s.top, s.right, s.bottom, s.left, s.top, s.left, s.top);
  }
  if (SelectionOptions.cropAreaMode == CropInvert) {
    for (const ViewRect& band : InvertedBands(image, s)) dc.InvertRect(ToCRect(band));
  } else if (SelectionOptions.cropAreaMode == CropBlack) {
    const CRect area = ToCRect(image);
    PaintImage(&dc, &area);
  }
}

void CHDRImageView::MoveSelection(const SelectionCorners& next, const SelectionCorners& old) {
  if (CSelectRangeDlg* w = HasFocus() ? RangeWindow() : nullptr) w->SetRange(next.x0, next.y0, next.x1, next.y1);
  CClientDC dc(this);
  const ViewRect sn = SelectionClientRect(next, m_zoom, Origin());
  const ViewRect so = SelectionClientRect(old, m_zoom, Origin());
  const ViewRect image = ImageClientRect(m_displayImage.width, m_displayImage.height, m_zoom, Origin());
  dc.SetBkColor(kWhite);
  dc.SetBrushOrg(m_originX & 1, m_originY & 1);
  dc.SetROP2(R2_NOT);
  const bool dashed = SelectionOptions.dashedOutline, circle = SelectionOptions.circle;
  if (SelectionOptions.cropAreaMode == CropBlack) {
    if (dashed) dc.DrawDragRect(ToCRect(so), CSize(1, 1), nullptr, CSize(1, 1));
    if (circle) dc.Arc(so.left, so.top, so.right, so.bottom, so.left, so.top, so.left, so.top);
    const CRect area = ToCRect(sn);
    PaintImage(&dc, &area);
    for (const ViewRect& band : BlackMoveBands(image, sn, so)) dc.FillSolidRect(ToCRect(band), kBlack);
    if (dashed) dc.DrawDragRect(ToCRect(sn), CSize(1, 1), nullptr, CSize(1, 1));
    if (circle) dc.Arc(sn.left, sn.top, sn.right, sn.bottom, sn.left, sn.top, sn.left, sn.top);
    return;
  }
  if (dashed) {
    const CRect last = ToCRect(so);
    dc.DrawDragRect(ToCRect(sn), CSize(1, 1), &last, CSize(1, 1));
  }
  if (circle) {
    dc.Arc(so.left, so.top, so.right, so.bottom, so.left, so.top, so.left, so.top);
    dc.Arc(sn.left, sn.top, sn.right, sn.bottom, sn.left, sn.top, sn.left, sn.top);
  }
  if (SelectionOptions.cropAreaMode == CropInvert)
    for (const ViewRect& band : InvertedMoveBands(image, sn, so)) dc.InvertRect(ToCRect(band));
}

void CHDRImageView::OnSelectNone() {
  if (!m_selection.active) return;
  m_selection.active = false;
  const SelectionCorners& c = m_selection.corners;
  EraseSelection(c.x0, c.y0, c.x1, c.y1);
}

void CHDRImageView::OnSelectAll() {
  OnSelectNone();
  m_selection.corners = AllOf(m_displayImage.width, m_displayImage.height);
  m_selection.active = true;
  const SelectionCorners& c = m_selection.corners;
  DrawSelection(c.x0, c.y0, c.x1, c.y1, nullptr);
}

void CHDRImageView::ChangeSelectionOption(void (*change)()) {
  const SelectionCorners c = m_selection.corners;
  if (m_selection.active) EraseSelection(c.x0, c.y0, c.x1, c.y1);
  change();
  if (m_selection.active) DrawSelection(c.x0, c.y0, c.x1, c.y1, nullptr);
  Tick(ID_DRAW_DASHED, SelectionOptions.dashedOutline);
  Tick(ID_DRAW_CIRCLE, SelectionOptions.circle);
  Tick(ID_CROP_NONE, SelectionOptions.cropAreaMode == CropNone);
  Tick(ID_CROP_INVERT, SelectionOptions.cropAreaMode == CropInvert);
  Tick(ID_CROP_BLACK, SelectionOptions.cropAreaMode == CropBlack);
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

void CHDRImageView::OnRestrictToImage() {
  SelectionOptions.restrictToImage = !SelectionOptions.restrictToImage;
  Tick(ID_RESTRICT, SelectionOptions.restrictToImage);
}

void CHDRImageView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  // The menu is shared and the mode is this view's.
  TickNegativeMode();
  if (activate) {
    if (CSelectRangeDlg* w = RangeWindow()) {
      const SelectionCorners& c = m_selection.corners;
      if (m_selection.active)
        w->SetRange(c.x0, c.y0, c.x1, c.y1);
      else
        w->ClearRange();
    }
    theApp.m_pActiveView = this;
  }
  CView::OnActivateView(activate, activateView, deactiveView);
}

void CHDRImageView::OnDestroy() {
  CView::OnDestroy();
  if (CSelectRangeDlg* w = RangeWindow()) w->ClearRange();
  if (theApp.m_pActiveView == this) theApp.m_pActiveView = nullptr;
}
