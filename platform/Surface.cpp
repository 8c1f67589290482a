/*
 * Keeps a window's pixels in an image and copies them to the widget when it paints. Rectangles
 * arrive in client coordinates and are shifted by the client area's origin just before they reach
 * the widget. The Invalidate calls and Scroll both grow the invalid region and ask for a widget
 * update, while Present asks for the update alone, so pixels already drawn are shown without being
 * painted again.
 */
#include "platform/Surface.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace {
QColor ColourOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

DrawSurface::DrawSurface(COLORREF background)
    : image_(new QImage(1, 1, QImage::Format_RGB32)), invalid_(new QRegion), background_(background) {
  image_->fill(ColourOf(background_));
}

DrawSurface::~DrawSurface() = default;

void DrawSurface::SetWidget(QWidget* widget, std::function<QRect()> clientArea) {
  widget_ = widget;
  clientArea_ = std::move(clientArea);
}

QRect DrawSurface::ClientArea() const {
  if (!widget_) return QRect();
  return clientArea_ ? clientArea_() : widget_->rect();
}

void DrawSurface::UpdateWidget(const CRect& rect) {
  if (!widget_ || rect.IsRectEmpty()) return;
  widget_->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()).translated(ClientArea().topLeft()));
}

QImage& DrawSurface::Image() {
  // A hidden widget hears of its size only when shown; the surface asks.
  if (widget_) {
    // Resizing here replaces the invalid region with the whole image.
    const QRect area = ClientArea();
    const int w = std::max(1, area.width()), h = std::max(1, area.height());
    if (w != image_->width() || h != image_->height()) Resize(w, h);
  }
  return *image_;
}

QRegion& DrawSurface::Invalid() { return *invalid_; }

void DrawSurface::Resize(int width, int height) {
  QImage resized(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  resized.fill(ColourOf(background_));
  {
    // The inner block ends the painter before its image is assigned.
    QPainter p(&resized);
    p.drawImage(0, 0, *image_);
  }
  *image_ = resized;
  // Like a window class that redraws on any size change.
  *invalid_ = QRegion(image_->rect());
}

void DrawSurface::InvalidateAll() {
  *invalid_ = QRegion(Image().rect());
  if (widget_) widget_->update();
}

void DrawSurface::InvalidateRect(const CRect& rect) {
  *invalid_ += QRect(rect.left, rect.top, rect.Width(), rect.Height());
  UpdateWidget(rect);
}

void DrawSurface::Present(const CRect& rect) { UpdateWidget(rect); }

void DrawSurface::PresentAll() {
  if (widget_) widget_->update();
}

void DrawSurface::Scroll(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  QImage& s = Image();
  // A deep copy, because the fill below wipes the pixels that are to be moved.
  const QImage old = s.copy();
  s.fill(ColourOf(background_));
  {
    QPainter p(&s);
    p.drawImage(dx, dy, old);
  }
  // With dx = 10 and dy = 0, columns 0 to 9 are uncovered. Areas already invalid move along with
  // their pixels, and what leaves the image is clipped away.
  QRegion uncovered(s.rect());
  uncovered -= QRegion(s.rect().translated(dx, dy));
  invalid_->translate(dx, dy);
  *invalid_ += uncovered;
  *invalid_ &= QRegion(s.rect());
  PresentAll();
}

void DrawSurface::PaintOn(QPainter& painter, const QRegion& region) {
  const QImage& s = Image();
  const QPoint origin = ClientArea().topLeft();
  // The target is in widget coordinates, the source in image ones: with the origin at (0, 20),
  // widget row 20 shows image row 0.
  for (const QRect& r : region.intersected(QRect(origin, s.size()))) painter.drawImage(r, s, r.translated(-origin));
}
