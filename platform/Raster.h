#pragma once
// The device context's pixel routines, free of Qt so they build and test
// without it: they draw on a 32-bit surface in memory (0xAARRGGBB words, as a
// QImage of format RGB32 holds them) through a clip of rectangles that do not
// overlap. Rectangles have exclusive right and bottom edges.
#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace raster {

struct Surface {
  uint32_t* pixels = nullptr;  // the top row first
  int width = 0, height = 0;
  int64_t stride = 0;  // pixels from one row to the next
  uint32_t* Row(int y) const { return pixels + int64_t(y) * stride; }
  CRect Bounds() const { return CRect(0, 0, width, height); }
};
using Clip = std::vector<CRect>;

// The opaque pixel of a colour, as the surface holds it.
constexpr uint32_t OpaquePixel(unsigned r, unsigned g, unsigned b) {
  return 0xFF000000u | (r & 255u) << 16 | (g & 255u) << 8 | (b & 255u);
}
// The colour bits of a pixel; exclusive-or drawing leaves the rest alone.
constexpr uint32_t kColourBits = 0x00FFFFFF;

// Fills rect with colour; returns the part of rect on the surface.
CRect FillRect(const Surface& surface, const Clip& clip, const CRect& rect, COLORREF colour);

// Inverts the colour of every pixel of rect.
void InvertRect(const Surface& surface, const Clip& clip, const CRect& rect);

// Exclusive-ors the frame of size thickness just inside rect with a 50 %
// halftone pattern: where ((x - origin.x) + (y - origin.y)) is odd, the
// background colour, else black (no change). Drawn twice, it undoes itself.
void XorFrame(const Surface& surface, const Clip& clip, const CRect& rect, CSize thickness,
              CPoint patternOrigin, COLORREF background);

// Inverts once each pixel on the outline of the ellipse inscribed in
// [left, right) x [top, bottom): the pixels whose centres lie inside it and
// that have a 4-neighbour outside. Returns the rectangle of pixels inverted
// (empty when none, as for an ellipse less than a pixel wide or high).
CRect InvertEllipseOutline(const Surface& surface, const Clip& clip, int left, int top, int right,
                           int bottom);

// A 24-bit bitmap (BGR, rows padded to 4 bytes, the bottom row first).
struct BottomUpBitmap {
  const unsigned char* bits = nullptr;
  int width = 0, height = 0;
};
// Draws the source rectangle source (rows counted from the bitmap's bottom)
// stretched onto target, nearest neighbour; target pixels whose source lies
// outside the bitmap turn black. Large blits split their rows over threads
// with the same result. Returns the part of target on the surface.
CRect StretchBottomUp(const Surface& surface, const Clip& clip, const CRect& target,
                      const BottomUpBitmap& bitmap, const CRect& source);

// What a pen does to the pixels it covers.
enum class PenMode { Copy, Xor, Not };
// The pixel that pixel becomes under a pen of colour in mode (alpha kept).
uint32_t PenPixel(uint32_t pixel, PenMode mode, COLORREF colour);

// The pixels of the line from `from` to `to`, `to` itself left out, one per
// step along the major axis, each the nearest to the ideal line (ties toward
// `from`): a polyline drawn segment by segment covers each vertex once.
std::vector<CPoint> LinePixels(CPoint from, CPoint to);

// Draws the line with a round pen width pixels wide: each pixel covered is
// changed exactly once, however many steps of the line cover it, so an
// exclusive-or line drawn twice undoes itself. Returns the rectangle of the
// pixels changed (empty when none).
CRect DrawLine(const Surface& surface, const Clip& clip, CPoint from, CPoint to, int width, PenMode mode,
               COLORREF colour);

// One pixel, when it lies on the surface and in the clip.
void SetPixel(const Surface& surface, const Clip& clip, CPoint p, COLORREF colour);
// The colour of a pixel, or CLR_INVALID when it lies off the surface.
COLORREF GetPixel(const Surface& surface, CPoint p);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A picture with transparency: 0xAARRGGBB words, top row first; a pixel
// whose alpha is 0 leaves the surface as it was.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
// Copies picture's opaque pixels with its top-left corner at `at`; returns the
// rectangle of the picture on the surface.
CRect DrawPicture(const Surface& surface, const Clip& clip, CPoint at, const Picture& picture);

// The picture fitted into width x height without distorting it: rows and
// columns wholly transparent are dropped from its edges first (from the side
// that has more of them), so a square picture with a clear margin loses only
// that and keeps every pixel sharp; what is still too large is scaled down
// uniformly by averaging (alpha-weighted); the result is centred on a clear
// picture of exactly width x height. Pictures that already fit are only centred.
Picture FitPicture(const Picture& picture, int width, int height);

}  // namespace raster
