#include "platform/DC.h"

#include <QImage>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <vector>

#include "image/ParallelRows.h"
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
  const int bw = info->biWidth, bh = std::abs(info->biHeight);
  const int64_t stride = (int64_t(bw) * 3 + 3) & ~int64_t(3);
  const unsigned char* base = static_cast<const unsigned char*>(bits);
  QRect target = QRect(x, y, w, h).intersected(surface_->rect());
  if (target.isEmpty()) return h;
  // The source column of each target column, worked out once per call: byte
  // offset in a row, or -1 outside the bitmap.
  std::vector<int64_t> columnOffset(size_t(target.width()));
  for (int dx = target.left(); dx <= target.right(); ++dx) {
    const int srcCol = xs + int(int64_t(dx - x) * sw / w);
    columnOffset[size_t(dx - target.left())] = srcCol < 0 || srcCol >= bw ? -1 : int64_t(srcCol) * 3;
  }
  // Rows are independent: a large blit is split into bands over a few threads.
  // The surface's bytes are fetched once here, so no thread can make Qt detach it.
  unsigned char* surfaceBits = surface_->bits();
  const int64_t surfaceStride = surface_->bytesPerLine();
  const int64_t* offsets = columnOffset.data() - target.left();
  auto blitRows = [&](const QRect& area, int rowBegin, int rowEnd) {
    for (int dy = rowBegin; dy < rowEnd; ++dy) {
      // Source rows counted from the top of the source rectangle, then from the bitmap's bottom.
      int fromTop = int(int64_t(dy - y) * sh / h);
      int srcRow = ys + sh - 1 - fromTop;
      QRgb* out = reinterpret_cast<QRgb*>(surfaceBits + int64_t(dy) * surfaceStride);
      if (srcRow < 0 || srcRow >= bh) {
        for (int dx = area.left(); dx <= area.right(); ++dx) out[dx] = qRgb(0, 0, 0);
        continue;
      }
      const unsigned char* row = base + int64_t(srcRow) * stride;
      for (int dx = area.left(); dx <= area.right(); ++dx) {
        const int64_t offset = offsets[dx];
        if (offset < 0) {
          out[dx] = qRgb(0, 0, 0);
          continue;
        }
        const unsigned char* p = row + offset;
        out[dx] = qRgb(p[2], p[1], p[0]);
      }
    }
  };
  for (const QRect& r : *clip_) {
    QRect area = r.intersected(target);
    if (area.isEmpty()) continue;
    // Below about a quarter of a million pixels a thread costs more than it saves.
    ParallelRows(area.height(), MinRowsForWork(area.width(), int64_t(1) << 18), [&](int begin, int end) {
      blitRows(area, area.top() + begin, area.top() + end);
    });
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

// ---- selection feedback: exclusive-or drawing on the surface ----

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFF;

QRgb QtRgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & kRgbMask; }

// Calls f(row pointer, x0, x1, y) for each clipped run of rect (x1 exclusive).
template <typename F>
void ForEachRun(QImage* surface, const QRegion& clip, const QRect& rect, F f) {
  const QRect target = rect.intersected(surface->rect());
  if (target.isEmpty()) return;
  for (const QRect& r : clip) {
    const QRect area = r.intersected(target);
    for (int y = area.top(); y <= area.bottom(); ++y)
      f(reinterpret_cast<QRgb*>(surface->scanLine(y)), area.left(), area.right() + 1, y);
  }
}

QRect QtRect(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

}  // namespace

void CDC::InvertRect(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  ForEachRun(surface_, *clip_, QtRect(rect.left, rect.top, rect.right, rect.bottom),
             [](QRgb* row, int x0, int x1, int) {
               for (int x = x0; x < x1; ++x) row[x] ^= kRgbMask;
             });
  Touched(rect);
}

void CDC::XorFrame(const CRect& rect, CSize size) {
  if (rect.IsRectEmpty()) return;
  const QRgb set = QtRgbOf(bkColour_), clear = 0;  // the pattern's two colours
  const int bx = brushOrg_.x, by = brushOrg_.y;
  auto xorBand = [&](int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    ForEachRun(surface_, *clip_, QtRect(l, t, r, b), [&](QRgb* row, int x0, int x1, int y) {
      for (int x = x0; x < x1; ++x) row[x] ^= (((x - bx) + (y - by)) & 1) ? set : clear;
    });
  };
  const int w = std::min(size.cx, rect.Width()), h = std::min(size.cy, rect.Height());
  // Top and bottom bands full width, then the sides between them.
  xorBand(rect.left, rect.top, rect.right, rect.top + h);
  if (rect.bottom - h > rect.top + h) {
    xorBand(rect.left, rect.bottom - h, rect.right, rect.bottom);
    xorBand(rect.left, rect.top + h, rect.left + w, rect.bottom - h);
    if (rect.right - w > rect.left + w)
      xorBand(rect.right - w, rect.top + h, rect.right, rect.bottom - h);
  } else if (rect.Height() > h) {
    xorBand(rect.left, rect.top + h, rect.right, rect.bottom);
  }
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
  const double cx = 0.5 * (double(left) + right), cy = 0.5 * (double(top) + bottom);
  const double a = 0.5 * (double(right) - left), b = 0.5 * (double(bottom) - top);
  // Row y's inside pixels are those whose centres lie in the ellipse: the span
  // [lo, hi], empty when lo > hi.
  auto span = [&](int64_t y, int64_t* lo, int64_t* hi) {
    const double t = (double(y) + 0.5 - cy) / b;
    if (y < top || y >= bottom || t * t > 1.0) {
      *lo = 1;
      *hi = 0;
      return;
    }
    const double dx = a * std::sqrt(1.0 - t * t);
    *lo = int64_t(std::ceil(cx - dx - 0.5));
    *hi = int64_t(std::floor(cx + dx - 0.5));
  };
  // The outline: inside pixels with a 4-neighbour outside, each inverted once.
  const QRect visible = surface_->rect();
  const int rowFirst = std::max(top, visible.top()), rowLast = std::min(bottom - 1, visible.bottom());
  CRect touched(right, bottom, left, top);
  for (int y = rowFirst; y <= rowLast; ++y) {
    int64_t lo, hi, upLo, upHi, downLo, downHi;
    span(y, &lo, &hi);
    if (lo > hi) continue;
    span(y - 1, &upLo, &upHi);
    span(y + 1, &downLo, &downHi);
    int64_t innerLo = std::max({lo + 1, upLo, downLo});
    int64_t innerHi = std::min({hi - 1, upHi, downHi});
    if (upLo > upHi || downLo > downHi) innerLo = hi + 1, innerHi = hi;  // top or bottom row
    auto invertRun = [&](int64_t from, int64_t to) {  // inclusive
      from = std::max<int64_t>(from, visible.left());
      to = std::min<int64_t>(to, visible.right());
      if (from > to) return;
      ForEachRun(surface_, *clip_, QRect(int(from), y, int(to - from + 1), 1),
                 [](QRgb* row, int a0, int a1, int) {
                   for (int x = a0; x < a1; ++x) row[x] ^= kRgbMask;
                 });
      touched.left = std::min<int>(touched.left, int(from));
      touched.right = std::max<int>(touched.right, int(to) + 1);
      touched.top = std::min(touched.top, y);
      touched.bottom = std::max(touched.bottom, y + 1);
    };
    if (innerLo > innerHi) {
      invertRun(lo, hi);
    } else {
      invertRun(lo, innerLo - 1);
      invertRun(innerHi + 1, hi);
    }
  }
  Touched(touched);
  return TRUE;
}
