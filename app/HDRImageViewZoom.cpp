// The image view's zoom family: zoom about the anchor, centre, fit the window.
#include "app/HDRImageView.h"
#include "app/viewmodel/ViewGeometry.h"

void CHDRImageView::ZoomAboutAnchor(bool (*step)(float* zoom, ViewPoint* origin, ViewPoint anchor)) {
  ViewPoint origin = Origin();
  if (!step(&m_zoom, &origin, m_zoomAnchor)) return;
  SetOrigin(origin, false);
  Invalidate(FALSE);
  // A pan in progress continues from the new origin.
  m_panOffsetX = m_originX - m_zoomAnchor.x;
  m_panOffsetY = m_originY - m_zoomAnchor.y;
}

void CHDRImageView::OnZoomIn() { ZoomAboutAnchor(ZoomInAbout); }
void CHDRImageView::OnZoomOut() { ZoomAboutAnchor(ZoomOutAbout); }

void CHDRImageView::OnViewCentre() {
  CentreImage(false);
  Invalidate(FALSE);
  UpdateWindow();
}

void CHDRImageView::OnViewFitWindow() {
  FitWindowToImage();
  Invalidate(FALSE);
}
