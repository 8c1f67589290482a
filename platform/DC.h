#pragma once
// Device contexts over a window's retained surface (views and dialogs alike):
// every drawing operation acts on the client-sized image the window keeps as
// its screen, and the window's paint copies that image to the widget. A paint
// DC is clipped to the invalid region and validates it; a client DC draws
// anywhere in the client area.
#include <memory>
#include <string>

#include "platform/Raster.h"
#include "platform/Types.h"

class QImage;
class QRegion;
class CWnd;
class DrawSurface;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT SRCCOPY = 0x00CC0020;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int PS_SOLID = 0;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

// A small picture of the resources, loaded once for the run (CWinApp::LoadIcon).
using HICON = const raster::Picture*;

// A solid pen of a width and colour; a DC draws with the one selected into it.
class CPen {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  BOOL CreatePen(int style, int width, COLORREF colour);
  BOOL DeleteObject();
  int Width() const { return width_; }
  COLORREF Colour() const { return colour_; }

 private:
  int width_ = 1;
  COLORREF colour_ = 0;
};

class CDC {
 public:
  // The surface of window; a window without one gives a DC that draws nowhere.
  explicit CDC(CWnd* window);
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
  // Narrows the clip to its part inside rect; returns the kind of region left.
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const CRect& rect);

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
  int GetROP2() const { return rop2_; }
  // Only the full ellipse inscribed in (x1, y1)-(x2, y2) with the R2_NOT pen:
  // each pixel under its outline is inverted once.
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // Pens and lines. A DC starts with the stock black pen; the pen selected
  // must outlive its use here, as with the window system's objects.
  CPen* SelectObject(CPen* pen);
  CPen* SelectStockObject(int stockPen);
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  // From the current position to (x, y), which is left undrawn and becomes the
  // current position, in the drawing mode of SetROP2.
  BOOL LineTo(int x, int y);
  BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF colour);
  COLORREF GetPixel(int x, int y) const;

  // Text: opaque by default, a box of the background colour behind it.
  COLORREF SetTextColor(COLORREF colour);
  int SetBkMode(int mode);
  BOOL TextOut(int x, int y, const std::string& text);
  // The box a TextOut of text covers.
  CSize GetTextExtent(const std::string& text) const;
  BOOL GetTextExtentPoint32(const char* text, int length, CSize* size) const;
  BOOL DrawIcon(int x, int y, HICON icon);

  QImage* Surface() const;

 protected:
  // Marks pixels changed, so the window shows them on its next present.
  void Touched(const CRect& rect);
  DrawSurface* surface_;
  std::unique_ptr<QRegion> clip_;

 private:
  raster::Surface RasterSurface() const;
  raster::Clip RasterClip() const;
  void XorFrame(const CRect& rect, CSize size);
  CPoint brushOrg_;
  COLORREF bkColour_ = 0xFFFFFF;
  COLORREF textColour_ = 0;
  int bkMode_ = OPAQUE;
  int rop2_ = R2_COPYPEN;
  CPen* pen_;
  CPoint position_;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;
};
