#pragma once
// Device contexts over a view's retained surface: every drawing operation acts
// on the client-sized image that the view keeps as its screen, and the view's
// paint copies that image to the widget. A paint DC is clipped to the invalid
// region; a client DC draws anywhere in the client area.
#include <memory>

#include "platform/Raster.h"
#include "platform/Types.h"

class QImage;
class QRegion;
class CView;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT SRCCOPY = 0x00CC0020;
constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;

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

  // Drawing the selection feedback: every one of these undoes itself when
  // drawn again with the same arguments.
  // Inverts every pixel of rect.
  void InvertRect(const CRect& rect);
  // The frame of size thickness just inside rect, exclusive-ored with a 50 %
  // halftone pattern (bit set: the background colour, else black) whose phase
  // follows the brush origin; with last, that frame is removed in the same call.
  void DrawDragRect(const CRect& rect, CSize size, const CRect* last, CSize lastSize);
  CPoint SetBrushOrg(int x, int y);
  COLORREF SetBkColor(COLORREF colour);
  int SetROP2(int mode);
  // Only the full ellipse inscribed in (x1, y1)-(x2, y2) with the R2_NOT pen:
  // each pixel under its outline is inverted once.
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  QImage* Surface() const { return surface_; }
  CView* View() const { return view_; }

 protected:
  // Marks pixels changed, so the view shows them on its next present.
  void Touched(const CRect& rect);
  CView* view_;
  QImage* surface_;
  std::unique_ptr<QRegion> clip_;

 private:
  raster::Surface RasterSurface() const;
  raster::Clip RasterClip() const;
  void XorFrame(const CRect& rect, CSize size);
  CPoint brushOrg_;
  COLORREF bkColour_ = 0xFFFFFF;
  int rop2_ = R2_COPYPEN;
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
