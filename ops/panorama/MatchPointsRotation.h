#pragma once
// The rotation that lines a match image up with a source image, from two
// features seen in both: the first match direction is carried exactly onto the
// first source direction, and the second is turned about that direction until
// it lies on the same side as the second source direction.
#include <string>

#include "ops/panorama/PanoramaProjection.h"
#include "image/Vector.h"

// Where a typed point lies: only a point on the picture and inside the mapped
// area of its assumed format names a direction.
enum class MatchPointPlace {
  Inside,
  OutsidePicture,     // off the picture (or not a number, or the picture is empty)
  OutsideFormatArea,  // on the picture but outside the format's area (a disc's corners, say)
};

// x is a pixel column from the left, y a pixel row from the top of a width ×
// height picture in the given format; fractions are allowed and whole numbers
// name pixel centres. Sets *direction only when the result is Inside.
MatchPointPlace MatchPointDirection(PanoramaFormat format, int width, int height, double x,
                                    double y, Vector3* direction);

// The text for a refused point. matchSide: false for the source image's points
// ("源图像点"), true for the match image's ("匹配点"); point is 1 or 2.
std::string MatchPointMessage(MatchPointPlace place, bool matchSide, int point);

// Shown when OK is pressed before a match image is chosen.
extern const char kMatchImageMissingMessage[];

// M with M·match1 = source1 and the part of M·match2 perpendicular to source1
// pointing the same way as that of source2. All four are unit directions. The
// conversion reads the source at M·d, so the new image is aligned like the
// match image. When a second point lies on the line of its first there is no
// such part: the turn about source1 is then a quarter turn, its sense chosen
// by the same distance test as any other (the positive sense on a tie).
Matrix3 RotationFromMatchedPoints(const Vector3& source1, const Vector3& source2,
                                  const Vector3& match1, const Vector3& match2);
