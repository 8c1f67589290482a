#pragma once
// Panoramic projections: for each format, a map from a unit direction to image
// coordinates and one from image coordinates back to a direction.
//
// Directions: x right, y up, z toward the viewer; forward is (0, 0, -1).
// Image coordinates: u from 0 (left edge) to 1 (right edge), v from 0 (top) to
// 1 (bottom). (2, 2) means "no pixel" (test u >= 1); (2, 2, 2) means "no
// direction" (test x > 1). The maps keep no state and allocate nothing.
#include "image/Vector.h"

// The dialogs list the formats from 1 upward, so a list index plus one is the
// format. The three cube layouts other than the vertical cross are handled as
// latitude/longitude images.
enum class PanoramaFormat : int {
  None = 0,
  MirroredBall = 1,
  MirroredBallCloseup = 2,
  LightProbe = 3,
  LatitudeLongitude = 4,
  VerticalCross = 5,
  HorizontalCross = 6,
  HorizontalStrip = 7,
  PictureSequence = 8,
  Perspective = 9,
};

constexpr int kPanoramaFormatCount = 10;

using DirectionToImageFn = Vector2d (*)(const Vector3& direction);
using ImageToDirectionFn = Vector3 (*)(double u, double v);

Vector2d NoneDirectionToImage(const Vector3& d);
Vector2d MirroredBallDirectionToImage(const Vector3& d);
Vector2d MirroredBallCloseupDirectionToImage(const Vector3& d);
Vector2d LightProbeDirectionToImage(const Vector3& d);
Vector2d LatitudeLongitudeDirectionToImage(const Vector3& d);
Vector2d VerticalCrossDirectionToImage(const Vector3& d);
Vector2d PerspectiveDirectionToImage(const Vector3& d);

Vector3 NoneImageToDirection(double u, double v);
Vector3 MirroredBallImageToDirection(double u, double v);
Vector3 MirroredBallCloseupImageToDirection(double u, double v);
Vector3 LightProbeImageToDirection(double u, double v);
Vector3 LatitudeLongitudeImageToDirection(double u, double v);
Vector3 VerticalCrossImageToDirection(double u, double v);
Vector3 PerspectiveImageToDirection(double u, double v);

// Indexed by int(PanoramaFormat).
extern const DirectionToImageFn DirectionToImageMaps[kPanoramaFormatCount];
extern const ImageToDirectionFn ImageToDirectionMaps[kPanoramaFormatCount];
// (width, height) of the usual shape of each format.
extern const int SuggestedAspectTable[kPanoramaFormatCount][2];

// The maps of one format for count points at once, with the format looked up
// once rather than a call through the table per point. directions[k] is for
// (u[k], v). For the light probe and the latitude/longitude formats they are
// polynomial approximations on 8 floats at once, within float rounding of the
// maps above (positions within 2e-6 of theirs, directions within 1e-4 degrees,
// the same side of the seam and of the disc's rim); the other formats give the
// maps' own results.
void ImageToDirections(PanoramaFormat format, const double* u, double v, int count, Vector3* directions);
void DirectionsToImage(PanoramaFormat format, const Vector3* directions, int count, Vector2d* points);

// None of these checks its argument: callers pass a format from 0 to 9.
DirectionToImageFn GetDirectionToImageMap(PanoramaFormat format);
ImageToDirectionFn GetImageToDirectionMap(PanoramaFormat format);
void GetSuggestedAspect(PanoramaFormat format, int* width, int* height);
