#include "points/PanoramaPointTransfer.h"

#include <cmath>

int TransferPointsToPanorama(PointModel& model, const PanoramaPointTransfer& t) {
  if (!t.source || !t.target || t.source == t.target || t.sourceWidth <= 0 ||
      t.sourceHeight <= 0 || t.targetWidth <= 0 || t.targetHeight <= 0)
    return 0;
  const int sf = int(t.sourceFormat), tf = int(t.targetFormat);
  if (sf < 0 || sf >= kPanoramaFormatCount || tf < 0 || tf >= kPanoramaFormatCount) return 0;
  const ImageToDirectionFn toDirection = GetImageToDirectionMap(t.sourceFormat);
  const DirectionToImageFn toImage = GetDirectionToImageMap(t.targetFormat);
  const Matrix3 inverse = t.rotation.Transposed();
  int transferred = 0;
  for (NamedPoint* point : model.Rows()) {
    const int entry = point->EntryIndexOf(t.source);
    if (entry < 0) continue;
    const PointEntry position = point->data[entry];
    const Vector3 direction =
        toDirection(position.x / t.sourceWidth, position.y / t.sourceHeight);
    // Tested before the rotation, which could carry the mark into range.
    if (!(direction.x <= 1)) continue;
    const Vector2d image = toImage(inverse * direction);
    // A rounding-long direction can leave v undefined (the arc cosine of y
    // just beyond 1); such a point is dropped rather than placed at NaN.
    if (!(image.u < 1) || !std::isfinite(image.v)) continue;
    model.AddPoint(point, t.target, nullptr, float(image.u * t.targetWidth),
                   float(image.v * t.targetHeight), nullptr, nullptr, true, true, false);
    ++transferred;
  }
  return transferred;
}
