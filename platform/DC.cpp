#include "DC.h"

#include <QImage>
#include <QRegion>
#include <algorithm>

#include "View.h"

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
  const int bw = info->biWidth, bh = std::abs(info->biHeight);
  const int64_t stride = (int64_t(bw) * 3 + 3) & ~int64_t(3);
  const unsigned char* base = static_cast<const unsigned char*>(bits);
  QRect target = QRect(x, y, w, h).intersected(surface_->rect());
  for (const QRect& r : *clip_) {
    QRect area = r.intersected(target);
    if (area.isEmpty()) continue;
    for (int dy = area.top(); dy <= area.bottom(); ++dy) {
      // Source rows counted from the top of the source rectangle, then from the bitmap's bottom.
      int fromTop = int(int64_t(dy - y) * sh / h);
      int srcRow = ys + sh - 1 - fromTop;
      QRgb* out = reinterpret_cast<QRgb*>(surface_->scanLine(dy));
      if (srcRow < 0 || srcRow >= bh) {
        for (int dx = area.left(); dx <= area.right(); ++dx) out[dx] = qRgb(0, 0, 0);
        continue;
      }
      const unsigned char* row = base + int64_t(srcRow) * stride;
      for (int dx = area.left(); dx <= area.right(); ++dx) {
        int srcCol = xs + int(int64_t(dx - x) * sw / w);
        if (srcCol < 0 || srcCol >= bw) {
          out[dx] = qRgb(0, 0, 0);
          continue;
        }
        const unsigned char* p = row + int64_t(srcCol) * 3;
        out[dx] = qRgb(p[2], p[1], p[0]);
      }
    }
  }
  Touched(CRect(target.x(), target.y(), target.x() + target.width(), target.y() + target.height()));
  return h;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
  QRect target = QRect(rect.left, rect.top, rect.Width(), rect.Height()).intersected(surface_->rect());
  QRgb value = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  for (const QRect& r : *clip_) {
    QRect area = r.intersected(target);
    for (int yy = area.top(); yy <= area.bottom(); ++yy) {
      QRgb* out = reinterpret_cast<QRgb*>(surface_->scanLine(yy));
      std::fill(out + area.left(), out + area.right() + 1, value);
    }
  }
  Touched(CRect(target.x(), target.y(), target.x() + target.width(), target.y() + target.height()));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  FillSolidRect(CRect(x, y, x + cx, y + cy), colour);
}

CPaintDC::CPaintDC(CView* view) : CDC(view) {
  *clip_ = view->InvalidRegion().intersected(view->Surface().rect());
}

CClientDC::CClientDC(CView* view) : CDC(view) { *clip_ = QRegion(view->Surface().rect()); }
CClientDC::~CClientDC() = default;
