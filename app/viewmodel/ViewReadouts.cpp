/*
 * Formats the mouse position, pixel values, exposure and zoom as status-bar strings, using
 * ImagePixelAt to find the pixel under the mouse.
 */
#include "app/viewmodel/ViewReadouts.h"

#include <cmath>
#include <cstdio>

#include "image/FloatImage.h"

namespace {

std::string Format(const char* format, double v) {
  // The largest finite float printed with "%2.3f" needs 44 characters with its sign, so it fits.
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string FormatInt(const char* format, int v) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

PixelReadout MakePixelReadout(const FloatImage& image, ViewPoint mouse, float zoom,
                              ViewPoint origin) {
  const ViewPoint p = ImagePixelAt(mouse, zoom, origin);
  PixelReadout out;
  out.column = FormatInt("%3d", p.x);
  out.row = FormatInt("%3d", p.y);
  // The bounds must be checked before rows is indexed, since ImagePixelAt returns negative or too
  // large coordinates for a mouse off the image.
  if (image.Pixels() && p.x >= 0 && p.x < image.width && p.y >= 0 && p.y < image.height) {
    const FloatPixel& px = image.rows[p.y][p.x];
    out.red = Format("%2.3f", px.r);
    out.green = Format("%2.3f", px.g);
    out.blue = Format("%2.3f", px.b);
  } else {
    out.red = out.green = out.blue = "-";
  }
  return out;
}

std::string ExposureZoomText(float multiplier, float zoom) {
  const double stops = std::log(double(multiplier)) / std::log(2.0);
  char text[96];
  // Zooms below 1 are shown by their reciprocal, so 0.25 reads as 1/4; a multiplier of 0.5 reads
  // as -1.00 stops.
  if (zoom >= 1.0f)
    std::snprintf(text, sizeof text, "%+1.2f stops, 放大 %d x", stops, TruncToInt(zoom));
  else
    std::snprintf(text, sizeof text, "%+1.2f stops, 放大 1/%d x", stops, TruncToInt(1.0 / zoom));
  return text;
}
