#pragma once
// Exposure brackets of a made-up scene for the calibration tests: a camera
// whose response in each channel is known (the sRGB curve or a power law),
// photographs one stop apart, optional Gaussian noise in bytes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "hdr/HdrMerge.h"
#include "image/ByteImage.h"

namespace synthetic {

struct Rgb {
  unsigned char r, g, b;
};

// A photograph whose pixel (x, y), y counted from the top, is pixel(x, y).
inline std::unique_ptr<ByteImage> MakePhoto(int width, int height,
                                            const std::function<Rgb(int, int)>& pixel) {
  auto image = std::make_unique<ByteImage>();
  image->Allocate(width, height);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = image->rows[height - 1 - y];  // stored bottom row first
    for (int x = 0; x < width; ++x) {
      const Rgb p = pixel(x, y);
      row[3 * x] = p.b;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.r;
    }
  }
  return image;
}

// A camera's response in one channel: the linear light a byte records.
struct Response {
  enum Kind { Power, Srgb } kind = Srgb;
  double gamma = 2.4;  // of Power; Srgb is the standard curve with its linear toe

  double Linear(double byteFraction) const {
    if (kind == Power) return std::pow(byteFraction, gamma);
    return byteFraction <= 0.04045 ? byteFraction / 12.92
                                   : std::pow((byteFraction + 0.055) / 1.055, 2.4);
  }
  double ByteFraction(double linear) const {
    linear = std::clamp(linear, 0.0, 1.0);
    if (kind == Power) return std::pow(linear, 1 / gamma);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  }
};

struct Bracket {
  std::vector<std::unique_ptr<ByteImage>> photos;
  std::vector<const ByteImage*> pointers;
  std::vector<float> scales;
  Response response[3];  // red, green, blue

  // The photographs with their true scales, for the merge.
  std::vector<MergeExposure> Exposures() const {
    std::vector<MergeExposure> out;
    for (size_t k = 0; k < photos.size(); ++k) out.push_back({photos[k].get(), scales[k], scales[k], scales[k]});
    return out;
  }

  // The true curve of channel c (0 red, 1 green, 2 blue) at byte b, normalised
  // to 1 at byte 128 as the solver's curves are.
  double TrueCurve(int c, int b) const {
    return response[c].Linear(b / 255.0) / response[c].Linear(128 / 255.0);
  }
};

// count photographs one stop apart (scales 1, 2, 4, …) of a scene whose light
// is log-uniform over the ten stops from 2^-14 to 2^-4 (so that six photographs
// see every byte: the darkest reaches byte 0 and the brightest 255, with few
// pixels clipped), with Gaussian noise of sigma bytes before rounding.
inline Bracket MakeBracket(int width, int height, int count, const Response response[3],
                           double sigma, unsigned seed = 1) {
  Bracket bracket;
  std::copy(response, response + 3, bracket.response);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> logLight(-14.0, -4.0);
  std::vector<double> light(size_t(width) * size_t(height));
  for (double& l : light) l = std::exp2(logLight(random));
  std::normal_distribution<double> noise(0.0, sigma);
  for (int k = 0; k < count; ++k) {
    const double scale = std::exp2(k);
    const auto byteOf = [&](double value, int c) {
      double b = 255 * response[c].ByteFraction(value * scale);
      if (sigma > 0) b += noise(random);
      return (unsigned char)std::clamp(std::lround(b), 0L, 255L);
    };
    bracket.photos.push_back(MakePhoto(width, height, [&](int x, int y) {
      const double l = light[size_t(y) * size_t(width) + size_t(x)];
      const unsigned char r = byteOf(l, 0), g = byteOf(l, 1), b = byteOf(l, 2);
      return Rgb{r, g, b};
    }));
    bracket.pointers.push_back(bracket.photos.back().get());
    bracket.scales.push_back(float(scale));
  }
  return bracket;
}

// Power laws of these exponents in red, green and blue.
inline void PowerLaws(double red, double green, double blue, Response out[3]) {
  const double gamma[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) out[c] = {Response::Power, gamma[c]};
}

}  // namespace synthetic
