/*
 * Runs each position through RefinedExtremum, which searches around it, and writes the result back
 * through the pointers or the model. The two selection commands skip null rows and rows without an
 * entry for the document, so one call may move just part of the selection. The corner command
 * searches a response image built once from the source instead of the source's own pixels.
 */
#include "points/PointSnapping.h"

#include "points/PointTexts.h"

void SnapToMinimum(const FloatImage& image, double* x, double* y) {
  if (image.IsEmpty()) return;
  const Vector2d snapped = RefinedExtremum(image, *x, *y, 4, 4, ExtremumKind::Minimum);
  *x = snapped.u;
  *y = snapped.v;
}

void SnapSelectionToExtremum(PointModel& model, PointDocument document, const FloatImage* image,
                             const std::vector<NamedPoint*>& selected, ExtremumKind kind) {
  if (!document || !image || image->IsEmpty()) return;
  for (NamedPoint* point : selected) {
    const int entry = point ? point->EntryIndexOf(document) : -1;
    if (entry < 0) continue;
    const PointEntry& e = point->data[entry];
    const Vector2d snapped = RefinedExtremum(*image, e.x, e.y, 4, 4, kind);
    model.MovePointEntry(point, entry, float(snapped.u), float(snapped.v));
  }
}

const char* SnapSelectionToCorner(PointModel& model, PointDocument document,
                                  const FloatImage* image, const std::vector<NamedPoint*>& selected) {
  if (!document || !image || image->IsEmpty()) return pointtexts::kNoActiveDocument;
  const FloatImage response = ComputeCornerResponse(*image);
  // Returns null as a finished run does, so the caller gets no message although nothing moved.
  if (response.IsEmpty()) return nullptr;
  for (NamedPoint* point : selected) {
    const int entry = point ? point->EntryIndexOf(document) : -1;
    if (entry < 0) continue;
    const PointEntry& e = point->data[entry];
    const Vector2d peak = RefinedExtremum(response, e.x, e.y, 3.5, 4.5, ExtremumKind::Maximum);
    // A peak at 10.5 in the response is stored as 10.0.
    model.MovePointEntry(point, entry, float(peak.u - 0.5), float(peak.v - 0.5));
  }
  return nullptr;
}
