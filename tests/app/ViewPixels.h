#pragma once
// Checks a screenshot against what the view must show: every screenshot pixel
// over the picture is the image library's own display conversion of the pixel
// under it, at the view's exposure, gamma, zoom and origin.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/HDRImageView.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

// The number of pixels compared; the first difference goes into mismatch.
inline int CompareWithDisplayConversion(const QImage& shot, QPoint viewAt, const CHDRImageView& view,
                                        const FloatImage& image, std::string* mismatch) {
  ByteImage expected;
  if (!expected.FromFloat(image.Pixels(), image.width, image.height, view.m_exposureMultiplier,
                          view.m_displayGamma)) {
    *mismatch = "no display conversion";
    return 0;
  }
  int compared = 0;
  for (int y = std::max(0, viewAt.y()); y < shot.height(); ++y)
    for (int x = std::max(0, viewAt.x()); x < shot.width(); ++x) {
      const int cx = x - viewAt.x(), cy = y - viewAt.y();
      const int col = int(std::floor((cx - view.m_originX) / double(view.m_zoom)));
      const int row = int(std::floor((cy - view.m_originY) / double(view.m_zoom)));
      if (cx >= view.GetWidget()->width() || cy >= view.GetWidget()->height()) continue;
      if (col < 0 || row < 0 || col >= image.width || row >= image.height) continue;
      const unsigned char* p = expected.rows[image.height - 1 - row] + 3 * col;
      const QRgb want = qRgb(p[2], p[1], p[0]) & 0xFFFFFF, got = shot.pixel(x, y) & 0xFFFFFF;
      if (got != want && mismatch->empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "at %d,%d (pixel %d,%d): #%06x, want #%06x", x, y, col, row, got, want);
        *mismatch = text;
      }
      ++compared;
    }
  return compared;
}
