// The image view's zoom family: zoom about the anchor, centre, fit the window.
#include "app/HDRImageView.h"
#include "app/viewmodel/ViewGeometry.h"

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
