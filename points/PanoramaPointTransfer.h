#pragma once
// Carrying named points into the image a panorama conversion makes: each
// position of the source document goes through the source format's image-to-
// direction map, the transpose of the conversion's rotation (which takes the
// new image's directions to the source's) and the target format's direction-to-
// image map. Coordinates are divided by one image's size and multiplied by the
// other's, without a half-pixel shift. Positions outside either projection's
// domain are dropped silently.
#include "image/Vector.h"
#include "ops/panorama/PanoramaProjection.h"
#include "points/PointModel.h"

struct PanoramaPointTransfer {
  PointDocument source = nullptr;
  int sourceWidth = 0, sourceHeight = 0;
  PanoramaFormat sourceFormat = PanoramaFormat::None;
  PointDocument target = nullptr;
  int targetWidth = 0, targetHeight = 0;
  PanoramaFormat targetFormat = PanoramaFormat::None;
  Matrix3 rotation;  // new image's direction → source image's direction
};

// Each point with a position in the source gains (or moves to) its position in
// the target; the X and Y columns show it. Nothing is drawn (the target has no
// views yet). Returns the number of positions transferred.
int TransferPointsToPanorama(PointModel& model, const PanoramaPointTransfer& transfer);
