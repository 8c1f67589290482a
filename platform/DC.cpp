/*
 * Carries out GDI-style drawing on the image a window retains. A drawing call hands raster:: a raw
 * pixel view and the clip as a list of rectangles, then passes the affected rectangle to Touched,
 * which presents it; text goes through QPainter onto the same image. The base class starts with an
 * empty clip, and the paint and client variants fill it from the invalid region or the whole
 * image. Pen, position, colours and modes stay in the DC between calls. Without a surface the clip
 * stays empty and Touched does nothing.
 */
#include "platform/DC.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

#include "platform/QtText.h"
#include "platform/Raster.h"
#include "platform/Surface.h"
#include "platform/Wnd.h"

namespace {
// The two pens are shared by all DCs and live until the program ends, so a DC can hold a plain
// pointer to one. Any value other than WHITE_PEN gives the black pen.
CPen& StockPen(int which) {
  static CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  static CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  return which == WHITE_PEN ? white : black;
}

// Modes other than the two inverting ones draw like a plain copy pen.
raster::PenMode PenModeOf(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return raster::PenMode::Xor;
    case R2_NOT: return raster::PenMode::Not;
    default: return raster::PenMode::Copy;
  }
}

// Measuring and drawing both take their font from here, which keeps the extent and the drawn text
// in agreement.
QFont TextFont(const DrawSurface* surface) {
  return surface && surface->Widget() ? surface->Widget()->font() : QApplication::font();
}
}  // namespace

BOOL CPen::CreatePen(int, int width, COLORREF colour) {
  // A width of 0 or less becomes 1, so a pen made here always has a visible width.
  width_ = std::max(width, 1);
  colour_ = colour;
  return TRUE;
}

BOOL CPen::DeleteObject() { return TRUE; }

CDC::CDC(CWnd* window)
    : surface_(window ? window->DrawingSurface() : nullptr), clip_(new QRegion), pen_(&StockPen(BLACK_PEN)) {}
CDC::~CDC() = default;

QImage* CDC::Surface() const { return surface_ ? &surface_->Image() : nullptr; }

void CDC::Touched(const CRect& rect) {
  if (surface_) surface_->Present(rect);
}

int CDC::GetClipBox(CRect* rect) const {
  // The edges are built from width and height because QRect::right() is one less than the
  // exclusive edge CRect uses: x 10 and width 30 give a right edge of 40.
  QRect b = clip_->boundingRect();
  *rect = CRect(b.x(), b.y(), b.x() + b.width(), b.y() + b.height());
  return clip_->isEmpty() ? NULLREGION : clip_->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  *clip_ &= QRegion(QRect(left, top, std::max(0, right - left), std::max(0, bottom - top)));
  // The clip can only shrink. Reversed edges count as width or height 0, so they leave it empty.
  // The box is needed just to let GetClipBox classify the result.
  CRect box;
  return GetClipBox(&box);
}

int CDC::IntersectClipRect(const CRect& rect) {
  return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
}

int CDC::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int sw, int sh, const void* bits,
                       const BITMAPINFOHEADER* info, UINT, UINT) {
  // Only 24-bit bitmaps with positive sizes are drawn; a negative width or height is refused with
  // 0 and does not mirror the picture.
  if (!bits || !info || info->biBitCount != 24 || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  const raster::BottomUpBitmap bitmap{static_cast<const unsigned char*>(bits), info->biWidth, info->biHeight};
  Touched(raster::StretchBottomUp(RasterSurface(), RasterClip(), CRect(x, y, x + w, y + h), bitmap,
                                  CRect(xs, ys, xs + sw, ys + sh)));
  // The result is the requested height, even when the clip hides part or all of the picture.
  return h;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
  Touched(raster::FillRect(RasterSurface(), RasterClip(), rect, colour));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  FillSolidRect(CRect(x, y, x + cx, y + cy), colour);
}

CPaintDC::CPaintDC(CWnd* window) : CDC(window) {
  if (!surface_) return;
  // Like the window system's paint: the DC draws where the window was invalid,
  // and the window counts as valid from now on.
  *clip_ = surface_->Invalid().intersected(surface_->Image().rect());
  // The clip must be taken before this reset. A second paint DC opened with no new invalid area
  // gets an empty clip and draws nothing.
  surface_->Invalid() = QRegion();
}

CClientDC::CClientDC(CWnd* window) : CDC(window) {
  // The whole image is open to drawing, and the invalid region stays as it is, so a later paint
  // still covers it.
  if (surface_) *clip_ = QRegion(surface_->Image().rect());
}
CClientDC::~CClientDC() = default;

// ---- the pixel routines of raster::, on the retained surface

raster::Surface CDC::RasterSurface() const {
  raster::Surface s;
  if (!surface_) return s;
  // The bytes are fetched once here, so no thread of a split blit can make Qt detach them.
  QImage& image = surface_->Image();
  // bits() detaches an image whose data is shared, so the pointer is fetched anew for a drawing
  // call and not kept in the DC. The cast relies on 32-bit pixels.
  s.pixels = reinterpret_cast<uint32_t*>(image.bits());
  s.width = image.width();
  s.height = image.height();
  // The stride counts pixels, not bytes: 2560 bytes per line become 640.
  s.stride = image.bytesPerLine() / int64_t(sizeof(uint32_t));
  return s;
}

raster::Clip CDC::RasterClip() const {
  raster::Clip clip;
  // The rectangles of a QRegion do not overlap. Inverting depends on that, since a pixel visited
  // twice would return to its old value.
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
  // Drawing a frame again removes it only with the same arguments. Those include the brush origin
  // and background colour held in the DC, so neither may change between the two calls.
  raster::XorFrame(RasterSurface(), RasterClip(), rect, size, brushOrg_, bkColour_);
  Touched(rect);
}

void CDC::DrawDragRect(const CRect& rect, CSize size, const CRect* last, CSize lastSize) {
  // A pixel in both frames is exclusive-ored twice and stays as it was, just as
  // when the two frames are combined into one region first.
  if (last) XorFrame(*last, lastSize);
  // With last null, as for the first frame of a drag, nothing is erased and only the new frame
  // appears.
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
  // The corners may come in any order; the box is sorted first, and one without width or height is
  // refused.
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (right - left < 1 || bottom - top < 1) return FALSE;
  Touched(raster::InvertEllipseOutline(RasterSurface(), RasterClip(), left, top, right, bottom));
  return TRUE;
}

// ---- pens, lines and pixels

CPen* CDC::SelectObject(CPen* pen) {
  // The DC keeps only the pointer, so the pen must outlive its selection. Null leaves the current
  // pen in place, which means LineTo always has one.
  CPen* old = pen_;
  if (pen) pen_ = pen;
  return old;
}

CPen* CDC::SelectStockObject(int stockPen) { return SelectObject(&StockPen(stockPen)); }

CPoint CDC::MoveTo(int x, int y) {
  const CPoint old = position_;
  position_ = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  Touched(raster::DrawLine(RasterSurface(), RasterClip(), position_, CPoint(x, y), pen_->Width(),
                           PenModeOf(rop2_), pen_->Colour()));
  // The end point becomes the next start, even where the clip hid the line: after MoveTo(0, 0) and
  // LineTo(10, 0), LineTo(10, 5) starts at (10, 0).
  position_ = CPoint(x, y);
  return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  raster::SetPixel(RasterSurface(), RasterClip(), CPoint(x, y), colour);
  Touched(CRect(x, y, x + 1, y + 1));
  return colour;
}

COLORREF CDC::GetPixel(int x, int y) const {
  // Reading obeys the clip as well, so a paint DC can read only inside the area it was opened for.
  if (!clip_->contains(QPoint(x, y))) return raster::CLR_INVALID;
  return raster::GetPixel(RasterSurface(), CPoint(x, y));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  if (!icon) return FALSE;
  Touched(raster::DrawPicture(RasterSurface(), RasterClip(), CPoint(x, y), *icon));
  return TRUE;
}

// ---- text, through Qt onto the same surface

COLORREF CDC::SetTextColor(COLORREF colour) {
  const COLORREF old = textColour_;
  textColour_ = colour;
  return old;
}

int CDC::SetBkMode(int mode) {
  const int old = bkMode_;
  bkMode_ = mode;
  return old;
}

// The height is that of a text line in the font and not of the glyphs used, so an empty text has
// width 0 but still a height.
CSize CDC::GetTextExtent(const std::string& text) const {
  const QFontMetrics metrics(TextFont(surface_));
  return CSize(metrics.horizontalAdvance(QtText(text)), metrics.height());
}

BOOL CDC::GetTextExtentPoint32(const char* text, int length, CSize* size) const {
  // The length counts bytes, and exactly that many are read, so the buffer must hold them; a
  // terminating zero is not needed.
  if (!text || length < 0 || !size) return FALSE;
  *size = GetTextExtent(std::string(text, size_t(length)));
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  if (!surface_) return FALSE;
  const CSize extent = GetTextExtent(text);
  const CRect box(x, y, x + extent.cx, y + extent.cy);
  if (bkMode_ == OPAQUE) raster::FillRect(RasterSurface(), RasterClip(), box, bkColour_);
  {
    // The painter has its own scope so that it has finished with the image before Touched presents
    // it.
    QPainter painter(&surface_->Image());
    // Glyphs stay inside the box the extent promises, and inside the clip.
    painter.setClipRegion(clip_->intersected(QRect(box.left, box.top, box.Width(), box.Height())));
    painter.setFont(TextFont(surface_));
    painter.setPen(QColor(GetRValue(textColour_), GetGValue(textColour_), GetBValue(textColour_)));
    // drawText places the baseline while y is the top of the box, so the ascent is added: y 10
    // with an ascent of 12 puts the baseline at 22.
    painter.drawText(QPoint(x, y + QFontMetrics(painter.font()).ascent()), QtText(text));
  }
  Touched(box);
  return TRUE;
}
