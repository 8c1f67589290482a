#include "app/HDRImageView.h"

#include "app/HDRDoc.h"
#include "app/HDRImageViewParts.h"
#include "app/Resource.h"
#include "app/ResponseCurveDlg.h"
#include "app/viewmodel/DisplaySettings.h"
#include "app/viewmodel/ViewReadouts.h"
#include "platform/DC.h"
#include "platform/KeyInput.h"
#include "platform/Resources.h"

#include <utility>

using imageview::PointsShown;
using imageview::PointsWindow;
using imageview::RangeWindow;
using imageview::SetStatusPane;
using imageview::ToCRect;
using imageview::ToViewRect;

// The view's one command table. The handlers live next to this file by family:
// HDRImageViewDisplay.cpp (exposure, display gamma, negative modes, channels),
// HDRImageViewZoom.cpp (zoom, centre, fit), HDRImageViewSelection.cpp (the
// selection, its marks and options), HDRImageViewInput.cpp (keys and mouse) and
// HDRImageViewCommands.cpp (file commands and the image command sequence),
// HDRImageViewGeometry.cpp (turns, flips, sizes, crop, pan, byte order),
// HDRImageViewFilters.cpp (filters and blurs), HDRImageViewPixels.cpp
// (effects, pixel operations and readouts), HDRImageViewDct.cpp (block DCT)
// and HDRImageViewNewImages.cpp (arithmetic and duplicate).
BEGIN_COMMAND_TABLE(CHDRImageView, CView)
ON_COMMAND(ID_VIEW_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_VIEW_ZOOM_OUT, OnZoomOut)
ON_COMMAND(ID_VIEW_CENTRE, OnViewCentre)
ON_COMMAND(ID_VIEW_FIT_WINDOW, OnViewFitWindow)
ON_COMMAND(ID_EXPOSURE_STOP_UP, OnStopUp)
ON_COMMAND(ID_EXPOSURE_TENTH_STOP_UP, OnTenthStopUp)
ON_COMMAND(ID_EXPOSURE_TENTH_STOP_DOWN, OnTenthStopDown)
ON_COMMAND(ID_EXPOSURE_STOP_DOWN, OnStopDown)
ON_COMMAND(ID_EXPOSURE_RESET, OnResetExposure)
ON_COMMAND(ID_EXPOSURE_CUSTOM, OnCustomExposure)
ON_COMMAND(ID_GAMMA_22, OnGamma22)
ON_COMMAND(ID_GAMMA_175, OnGamma175)
ON_COMMAND(ID_GAMMA_10, OnGamma10)
ON_COMMAND(ID_GAMMA_CUSTOM, OnCustomGamma)
ON_COMMAND(ID_NEGATIVE_ABSOLUTE, OnNegativeAbsolute)
ON_COMMAND(ID_NEGATIVE_COLOUR, OnNegativeColour)
ON_COMMAND(ID_NEGATIVE_OFFSET_GREY, OnNegativeOffsetGrey)
ON_COMMAND(ID_NEGATIVE_COMPLEMENTARY, OnNegativeComplementary)
ON_COMMAND(ID_CHANNEL_RED, OnChannelRed)
ON_COMMAND(ID_CHANNEL_GREEN, OnChannelGreen)
ON_COMMAND(ID_CHANNEL_BLUE, OnChannelBlue)
ON_COMMAND(ID_CHANNEL_ALL, OnChannelAll)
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
ON_COMMAND(ID_SELECT_RESTRICT_TO_IMAGE, OnRestrictToImage)
// Image commands. Transform:
ON_COMMAND(ID_IMAGE_DCT, OnDCT)
ON_COMMAND(ID_IMAGE_IDCT, OnIDCT)
// Effects:
ON_COMMAND(ID_EFFECT_VIGNETTE, OnVignette)
ON_COMMAND(ID_EFFECT_RANDOM, OnRandom)
ON_COMMAND(ID_EFFECT_SEPIA, OnSepia)
ON_COMMAND(ID_EFFECT_QUANTISE, OnQuantize)
ON_COMMAND(ID_EFFECT_SIGNED_QUANTISE, OnSignedQuantize)
ON_COMMAND(ID_EFFECT_CAMERA_CURVE, OnDXC9000Curve)
// Pixel:
ON_COMMAND(ID_PIXEL_SCALE, OnScalePixels)
ON_COMMAND(ID_PIXEL_CLEAR, OnClearPixels)
ON_COMMAND(ID_PIXEL_EXPAND_TO_EXPOSURE, OnExtendToExposure)
ON_COMMAND(ID_PIXEL_CLAMP_TO_EXPOSURE, OnClampToExposure)
ON_COMMAND(ID_PIXEL_THRESHOLD, OnThreshold)
ON_COMMAND(ID_PIXEL_WHITE_BALANCE, OnWhiteBalance)
// Info, and the Image menu's own items:
ON_COMMAND(ID_INFO_SUM, OnSum)
ON_COMMAND(ID_INFO_AVERAGE, OnAverage)
ON_COMMAND(ID_IMAGE_CALCULATE, OnApplyImage)
ON_COMMAND(ID_IMAGE_DUPLICATE, OnDuplicate)
// Geometric commands and filters (HDRImageViewGeometry.cpp, HDRImageViewFilters.cpp).
ON_COMMAND(ID_IMAGE_ROTATE90, OnRotate90)
ON_COMMAND(ID_IMAGE_ROTATE180, OnRotate180)
ON_COMMAND(ID_IMAGE_ROTATE270, OnRotate270)
ON_COMMAND(ID_IMAGE_FLIP_HORIZONTAL, OnFlipHorizontal)
ON_COMMAND(ID_IMAGE_FLIP_VERTICAL, OnFlipVertical)
ON_COMMAND(ID_IMAGE_PAN_WRAP, OnPanWrap)
ON_COMMAND(ID_SIZE_HALF, OnHalfSize)
ON_COMMAND(ID_SIZE_DOUBLE, OnDoubleSize)
ON_COMMAND(ID_SIZE_HALF_X, OnHalfSizeX)
ON_COMMAND(ID_SIZE_HALF_Y, OnHalfSizeY)
ON_COMMAND(ID_SIZE_ARBITRARY, OnResize)
ON_COMMAND(ID_IMAGE_CROP, OnCrop)
ON_COMMAND(ID_PIXEL_SWAP_BYTE_ORDER, OnSwapByteOrder)
ON_COMMAND(ID_FILTER_GAUSSIAN_BLUR, OnGaussianBlur)
ON_COMMAND(ID_FILTER_X_DERIVATIVE, OnDerivativeX)
ON_COMMAND(ID_FILTER_Y_DERIVATIVE, OnDerivativeY)
ON_COMMAND(ID_FILTER_INTERLACE, OnDeinterlace)
ON_COMMAND(ID_FILTER_HORIZONTAL_MOTION_BLUR, OnMotionBlur)
ON_COMMAND(ID_FILTER_NEIGHBOUR_AVERAGE, OnNeighbourAverage)
ON_COMMAND(ID_FILTER_GRADIENT, OnGradient)
ON_COMMAND(ID_FILTER_CORNER_DETECT, OnCornerDetect)
ON_COMMAND(ID_FILTER_SMALL_CIRCLE_BLUR, OnSmallCircleBlur)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_FILE_EDIT_IN_IMAGE_EDITOR, OnEditInImageEditor)
ON_COMMAND(ID_PANORAMA_CONVERT, OnPanoramaConvert)
ON_COMMAND(ID_PANORAMA_DIFFUSE_CONVOLVE, OnDiffuseConvolution)
ON_COMMAND_RANGE(ID_PLUGIN_FIRST, ID_PLUGIN_LAST, OnPluginCommand)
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
  if (m_selection.active) RedrawSelection(nullptr, &m_selection.corners, dc);
  if (CPointsDlg* points = PointsShown()) points->DrawPointsOfDocument(this, GetDocument(), dc);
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

// The panes describe the active view only: a paint or a mouse move in another
// window leaves them to it.
bool CHDRImageView::IsActiveView() const { return theApp.m_pActiveView == this; }

void CHDRImageView::ShowPixelInfo() {
  if (!IsActiveView()) return;
  const PixelReadout r = MakePixelReadout(Image(), ViewPoint{m_mouseX, m_mouseY}, m_zoom, Origin());
  SetStatusPane(kPaneColumn, r.column);
  SetStatusPane(kPaneRow, r.row);
  SetStatusPane(kPaneRed, r.red);
  SetStatusPane(kPaneGreen, r.green);
  SetStatusPane(kPaneBlue, r.blue);
}

void CHDRImageView::ShowExposureZoom() {
  if (IsActiveView()) SetStatusPane(kPaneExposureZoom, ExposureZoomText(m_exposureMultiplier, m_zoom));
}

// A window uncovered shows its kept surface without a paint; its readouts may
// have been overwritten meanwhile.
void CHDRImageView::OnExposed() {
  ShowPixelInfo();
  ShowExposureZoom();
}

void CHDRImageView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  // The menu is shared and the mode is this view's.
  TickNegativeMode();
  if (activate) {
    ShowPluginMenu();
    if (CSelectRangeDlg* w = RangeWindow()) {
      const SelectionCorners& c = m_selection.corners;
      if (m_selection.active)
        w->SetRange(c.x0, c.y0, c.x1, c.y1);
      else
        w->ClearRange();
    }
    if (CPointsDlg* points = PointsWindow()) points->SetCurrentDocument(GetDocument());
    theApp.m_pActiveView = this;
    // The panes still show the view that was active before.
    ShowPixelInfo();
    ShowExposureZoom();
  }
  CView::OnActivateView(activate, activateView, deactiveView);
}

void CHDRImageView::OnDestroy() {
  CView::OnDestroy();
  if (CSelectRangeDlg* w = RangeWindow()) w->ClearRange();
  if (theApp.m_pActiveView == this) {
    theApp.m_pActiveView = nullptr;
    // Until another view is activated the panes describe no picture.
    for (const auto& [pane, id] : {std::pair{kPaneColumn, ID_INDICATOR_X}, {kPaneRow, ID_INDICATOR_Y},
                                  {kPaneRed, ID_INDICATOR_R}, {kPaneGreen, ID_INDICATOR_G},
                                  {kPaneBlue, ID_INDICATOR_B}, {kPaneExposureZoom, ID_INDICATOR_STOPS}})
      if (const std::string* text = res::String(id)) SetStatusPane(pane, *text);
  }
}

