#pragma once
// What the panorama conversion dialog decides, apart from its widgets: the
// coupling of the target size through a format's usual shape, the rotation
// from three angles, the check of a new image's size, and the conversion that
// one set of choices runs (which resampler, with which n and rotation).
#include <string>

#include "image/FloatImage.h"
#include "image/Vector.h"
#include "ops/panorama/PanoramaProjection.h"

enum class PanoramaRotationChoice { None, MatchPoints, Angles };

struct PanoramaSettings {
  PanoramaFormat sourceFormat = PanoramaFormat::MirroredBall;
  PanoramaFormat targetFormat = PanoramaFormat::MirroredBall;
  bool newImage = true;  // false: into an existing document, whose size stays
  int width = 1024, height = 1024;
  int n = 1;  // sub-samples per pixel along each axis
  bool bilinear = true;
  PanoramaRotationChoice rotationChoice = PanoramaRotationChoice::None;
  Matrix3 rotation = IdentityRotation();  // the last one set; in force unless None is chosen

  static Matrix3 IdentityRotation() { return Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1); }
};

// The other side of the target size in the format's usual shape, in integer
// arithmetic (product first, then truncation toward zero): 1024 wide gives 512
// high for latitude/longitude and 1365 for the vertical cross.
int CoupledTargetHeight(PanoramaFormat format, int width);
int CoupledTargetWidth(PanoramaFormat format, int height);
// "Use Suggested Aspect Ratio (w:h)" for the format.
std::string SuggestedAspectText(PanoramaFormat format);

// The rotation of the three angles in degrees: the z turn acts first on a
// target direction, the x turn last. (0, 0, 90) carries (1, 0, 0) to (0, 1, 0).
Matrix3 RotationFromAngles(float xDegrees, float yDegrees, float zDegrees);

// The message that refuses the settings, or null: a new image needs a width
// and a height of at least 1 (an existing target keeps its own size).
const char* PanoramaSettingsProblem(const PanoramaSettings& settings);
extern const char kPanoramaSizeMessage[];

// The title of the new image made from a source titled sourceTitle.
std::string PanoramaNewImageTitle(const std::string& sourceTitle);

enum class PanoramaResampler {
  Nearest,
  Bilinear,
  SupersampledNearest,
  SupersampledBilinear,
  SupersampledNearestRotated,
  SupersampledBilinearRotated,
};

struct PanoramaConversion {
  PanoramaResampler resampler = PanoramaResampler::Bilinear;
  PanoramaFormat sourceFormat = PanoramaFormat::MirroredBall;
  PanoramaFormat targetFormat = PanoramaFormat::MirroredBall;
  int n = 1;                                                  // at least 1
  Matrix3 rotation = PanoramaSettings::IdentityRotation();   // the rotated kinds only
};

// An existing target takes one sample per pixel below n = 2, else n × n, and
// never the rotation; a new image always goes through the rotated n × n kinds,
// with the identity when None is chosen. An n below 1 counts as 1.
PanoramaConversion ConversionFor(const PanoramaSettings& settings);

// Runs the conversion from source into destination, which has its size. The
// source must not be empty and must not be destination.
void RunPanoramaConversion(const PanoramaConversion& conversion, const FloatImage& source,
                           FloatImage& destination);
