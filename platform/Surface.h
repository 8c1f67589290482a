#pragma once
// The retained client image of a window, for views and dialogs alike: device
// contexts draw on it, never on the widget, since Qt draws on a widget only in
// its paint event and exclusive-or drawing needs the pixels already shown. It
// keeps the region that asks to be painted, and its widget's paint shows it.
#include <functional>
#include <memory>

#include "platform/Types.h"

class QImage;
class QPainter;
class QRect;
class QRegion;
class QWidget;

class DrawSurface {
 public:
  // New pixels (at start and where the window grows) are background.
  explicit DrawSurface(COLORREF background = 0);
  ~DrawSurface();
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;

  // The widget that shows the surface; the image follows the size of its
  // client area, which is the whole widget unless clientArea says otherwise
  // (a dialog's menu bar and scroll bar are not part of it).
  void SetWidget(QWidget* widget, std::function<QRect()> clientArea = {});
  QWidget* Widget() const { return widget_; }
  void SetBackground(COLORREF background) { background_ = background; }

  // The image, first brought to the widget's size.
  QImage& Image();
  QRegion& Invalid();
  // Keeps the pixels at their place, fills what is new and asks for a full paint.
  void Resize(int width, int height);
  void InvalidateAll();
  void InvalidateRect(const CRect& rect);
  // Shows the pixels of rect on the widget's next paint.
  void Present(const CRect& rect);
  void PresentAll();
  // Moves the pixels by (dx, dy) and asks to paint what was uncovered.
  void Scroll(int dx, int dy);
  // The widget's paint: copies the pixels of region (in the widget's coordinates).
  void PaintOn(QPainter& painter, const QRegion& region);

 private:
  std::unique_ptr<QImage> image_;
  std::unique_ptr<QRegion> invalid_;
  QRect ClientArea() const;
  void UpdateWidget(const CRect& rect);
  QWidget* widget_ = nullptr;
  std::function<QRect()> clientArea_;
  COLORREF background_;
};
