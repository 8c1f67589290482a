#pragma once
// Device contexts over a view's retained surface: every drawing operation acts
// on the client-sized image that the view keeps as its screen, and the view's
// paint copies that image to the widget. A paint DC is clipped to the invalid
// region; a client DC draws anywhere in the client area.
#include <memory>

#include "Types.h"

class QImage;
class QRegion;
class CView;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT SRCCOPY = 0x00CC0020;

class CDC {
 public:
  explicit CDC(CView* view);
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Draws the source rectangle (xs, ys, sw, sh) of a bottom-up 24-bit bitmap (ys
  // counts rows from the bottom) into (x, y, w, h), nearest neighbour.
  int StretchDIBits(int x, int y, int w, int h, int xs, int ys, int sw, int sh, const void* bits,
                    const BITMAPINFOHEADER* info, UINT usage = DIB_RGB_COLORS, UINT rop = SRCCOPY);
  void FillSolidRect(const CRect& rect, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  int GetClipBox(CRect* rect) const;

  QImage* Surface() const { return surface_; }
  const QRegion& Clip() const { return *clip_; }
  CView* View() const { return view_; }

 protected:
  // Marks pixels changed, so the view shows them on its next present.
  void Touched(const CRect& rect);
  CView* view_;
  QImage* surface_;
  std::unique_ptr<QRegion> clip_;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CView* view);
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CView* view);
  ~CClientDC() override;
};
