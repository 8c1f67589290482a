/*
 * Turns the dialog's choices into one call of a remapping function. ConversionFor reduces a
 * PanoramaSettings to a PanoramaConversion, and RunPanoramaConversion dispatches on the resampler
 * stored there. ConversionFor does not check the size, so PanoramaSettingsProblem has to be asked
 * separately. The functions keep no state between calls.
 */
#include "ops/panorama/PanoramaConversion.h"

#include <cstdint>

#include "ops/panorama/PanoramaRemap.h"

const char kPanoramaSizeMessage[] = "新图像的宽度和高度必须至少为 1";

namespace {

// Integer arithmetic as the edits show it, kept in range for any typed number.
int Scaled(int value, int multiplier, int divisor) {
  // Widening before the multiplication matters: a height of 400000000 at 6:1 gives 2400000000,
  // which overflows an int and is then limited to 2147483647 below.
  const int64_t result = int64_t(value) * multiplier / divisor;
  if (result > INT32_MAX) return INT32_MAX;
  if (result < INT32_MIN) return INT32_MIN;
  return int(result);
}

}  // namespace

// Truncation can reach 0: a width of 5 at 6:1 gives 5 * 1 / 6 = 0, which PanoramaSettingsProblem
// refuses for a new image.
int CoupledTargetHeight(PanoramaFormat format, int width) {
  int w = 1, h = 1;
  GetSuggestedAspect(format, &w, &h);
  return Scaled(width, h, w);
}

// Not an exact inverse of CoupledTargetHeight: at 3:4 a width of 1000 gives a height of 1333,
// which leads back to 999. Updating both sides in turn would therefore make the size drift.
int CoupledTargetWidth(PanoramaFormat format, int height) {
  int w = 1, h = 1;
  GetSuggestedAspect(format, &w, &h);
  return Scaled(height, w, h);
}

std::string SuggestedAspectText(PanoramaFormat format) {
  int w = 1, h = 1;
  GetSuggestedAspect(format, &w, &h);
  return "Use Suggested Aspect Ratio (" + std::to_string(w) + ":" + std::to_string(h) + ")";
}

Matrix3 RotationFromAngles(float xDegrees, float yDegrees, float zDegrees) {
  constexpr float kRadiansPerDegree = 0.017453292f;
  return AxisAngleRotation(Vector3(1, 0, 0), xDegrees * kRadiansPerDegree) *
         AxisAngleRotation(Vector3(0, 1, 0), yDegrees * kRadiansPerDegree) *
         AxisAngleRotation(Vector3(0, 0, 1), zDegrees * kRadiansPerDegree);
}

const char* PanoramaSettingsProblem(const PanoramaSettings& settings) {
  if (settings.newImage && (settings.width < 1 || settings.height < 1)) return kPanoramaSizeMessage;
  return nullptr;
}

std::string PanoramaNewImageTitle(const std::string& sourceTitle) { return sourceTitle + " 扭曲"; }

PanoramaConversion ConversionFor(const PanoramaSettings& settings) {
  PanoramaConversion c;
  c.sourceFormat = settings.sourceFormat;
  c.targetFormat = settings.targetFormat;
  c.n = settings.n < 1 ? 1 : settings.n;
  if (!settings.newImage) {
    // Tests the limited c.n, so a setting of 0 or -3 takes the single-sample kinds just as 1 does.
    if (c.n < 2)
      c.resampler = settings.bilinear ? PanoramaResampler::Bilinear : PanoramaResampler::Nearest;
    else
      c.resampler = settings.bilinear ? PanoramaResampler::SupersampledBilinear
                                      : PanoramaResampler::SupersampledNearest;
    return c;
  }
  c.resampler = settings.bilinear ? PanoramaResampler::SupersampledBilinearRotated
                                  : PanoramaResampler::SupersampledNearestRotated;
  // settings.rotation can still hold an earlier choice's matrix, so under None it is not copied
  // and c.rotation keeps its identity default.
  if (settings.rotationChoice != PanoramaRotationChoice::None) c.rotation = settings.rotation;
  return c;
}

void RunPanoramaConversion(const PanoramaConversion& c, const FloatImage& source,
                           FloatImage& destination) {
  // The single-sample kinds take neither n nor rotation, and the unrotated supersampled ones
  // ignore c.rotation.
  switch (c.resampler) {
    case PanoramaResampler::Nearest:
      RemapNearest(source, destination, c.sourceFormat, c.targetFormat);
      break;
    case PanoramaResampler::Bilinear:
      RemapBilinear(source, destination, c.sourceFormat, c.targetFormat);
      break;
    case PanoramaResampler::SupersampledNearest:
      RemapSupersampledNearest(source, destination, c.sourceFormat, c.targetFormat, c.n);
      break;
    case PanoramaResampler::SupersampledBilinear:
      RemapSupersampledBilinear(source, destination, c.sourceFormat, c.targetFormat, c.n);
      break;
    case PanoramaResampler::SupersampledNearestRotated:
      RemapSupersampledNearestRotated(source, destination, c.sourceFormat, c.targetFormat, c.n,
                                      c.rotation);
      break;
    case PanoramaResampler::SupersampledBilinearRotated:
      RemapSupersampledBilinearRotated(source, destination, c.sourceFormat, c.targetFormat, c.n,
                                       c.rotation);
      break;
  }
}
