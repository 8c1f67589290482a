#include "platform/DC.h"

#include <QImage>
#include <QRegion>
#include <algorithm>

#include "platform/Raster.h"
#include "platform/View.h"

CDC::CDC(CView* view) : view_(view), surface_(&view->Surface()), clip_(new QRegion) {}
CDC::~CDC() = default;

void CDC::Touched(const CRect& rect) {
  if (view_ && !rect.IsRectEmpty()) view_->Present(rect);
}

int CDC::GetClipBox(CRect* rect) const {
  QRect b = clip_->boundingRect();
  *rect = CRect(b.x(), b.y(), b.x() + b.width(), b.y() + b.height());
  return clip_->isEmpty() ? 1 : 2;
}

int CDC::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int sw, int sh, const void* bits,
                       const BITMAPINFOHEADER* info, UINT, UINT) {
  if (!bits || !info || info->biBitCount != 24 || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  const raster::BottomUpBitmap bitmap{static_cast<const unsigned char*>(bits), info->biWidth, info->biHeight};
  Touched(raster::StretchBottomUp(RasterSurface(), RasterClip(), CRect(x, y, x + w, y + h), bitmap,
                                  CRect(xs, ys, xs + sw, ys + sh)));
  return h;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
  Touched(raster::FillRect(RasterSurface(), RasterClip(), rect, colour));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  FillSolidRect(CRect(x, y, x + cx, y + cy), colour);
}

CPaintDC::CPaintDC(CView* view) : CDC(view) {
  *clip_ = view->InvalidRegion().intersected(view->Surface().rect());
}

CClientDC::CClientDC(CView* view) : CDC(view) { *clip_ = QRegion(view->Surface().rect()); }
CClientDC::~CClientDC() = default;

// ---- the pixel routines of raster::, on the retained surface

raster::Surface CDC::RasterSurface() const {
  // The bytes are fetched once here, so no thread of a split blit can make Qt detach them.
  raster::Surface s;
  s.pixels = reinterpret_cast<uint32_t*>(surface_->bits());
  s.width = surface_->width();
  s.height = surface_->height();
  s.stride = surface_->bytesPerLine() / int64_t(sizeof(uint32_t));
  return s;
}

raster::Clip CDC::RasterClip() const {
  raster::Clip clip;
  for (const QRect& r : *clip_) clip.push_back(CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()));
  return clip;
}

void CDC::InvertRect(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  raster::InvertRect(RasterSurface(), RasterClip(), rect);
  Touched(rect);
}

void CDC::XorFrame(const CRect& rect, CSize size) {
  if (rect.IsRectEmpty()) return;
  raster::XorFrame(RasterSurface(), RasterClip(), rect, size, brushOrg_, bkColour_);
  Touched(rect);
}

void CDC::DrawDragRect(const CRect& rect, CSize size, const CRect* last, CSize lastSize) {
  // A pixel in both frames is exclusive-ored twice and stays as it was, just as
  // when the two frames are combined into one region first.
  if (last) XorFrame(*last, lastSize);
  XorFrame(rect, size);
}

CPoint CDC::SetBrushOrg(int x, int y) {
  const CPoint old = brushOrg_;
  brushOrg_ = CPoint(x, y);
  return old;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
  const COLORREF old = bkColour_;
  bkColour_ = colour;
  return old;
}

int CDC::SetROP2(int mode) {
  const int old = rop2_;
  rop2_ = mode;
  return old;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int, int, int, int) {
  // The program draws only full ellipses with the inverting pen.
  if (rop2_ != R2_NOT) return FALSE;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (right - left < 1 || bottom - top < 1) return FALSE;
  Touched(raster::InvertEllipseOutline(RasterSurface(), RasterClip(), left, top, right, bottom));
  return TRUE;
}
