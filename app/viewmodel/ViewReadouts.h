#pragma once
// The status-bar texts of the image view.
#include <string>

#include "app/viewmodel/ViewGeometry.h"

class FloatImage;

struct PixelReadout {
  std::string column, row;      // panes 2 and 3
  std::string red, green, blue;  // panes 5 to 7
};

// The readout for the mouse at client point mouse: coordinates always, the
// stored values only for a pixel inside the image (else "-").
PixelReadout MakePixelReadout(const FloatImage& image, ViewPoint mouse, float zoom,
                              ViewPoint origin);

// Pane 8: "+0.00 stops, 放大 1 x" and the like.
std::string ExposureZoomText(float multiplier, float zoom);
