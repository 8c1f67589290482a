/*
 * Averages the channels over an image or a selection and builds white balance and text readouts on
 * the result. MeansOver does the summing for both areas; MeansOfSelection first clamps the
 * corners. White balance turns the selection's means into three factors and scales the whole image
 * by them. The readouts go through ReadoutOf, which measures the areas, and MakeReadout, which
 * lays out one or two columns.
 */
#include "ops/ChannelMeans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char kWhiteBalanceNoSelectionText[] = "请选择一个区域白平衡.";
const char kWhiteBalanceNoSelectionCaption[] = "错误：没有选择指定";
const char kWhiteBalanceZeroChannelText[] = "错误，白平衡通道不能归零";

namespace {

// Half-open column and row ranges.
ChannelMeans MeansOver(const FloatImage& image, int x0, int y0, int xEnd, int yEnd) {
  double sum[3] = {0, 0, 0};
  int64_t pixels = 0;
  for (int y = y0; y < yEnd; ++y) {
    const FloatPixel* row = image.rows[y];
    for (int x = x0; x < xEnd; ++x) {
      sum[0] += row[x].r;
      sum[1] += row[x].g;
      sum[2] += row[x].b;
    }
    // A selection lying outside the image can leave xEnd below x0; the test keeps the count from
    // going negative.
    if (xEnd > x0) pixels += xEnd - x0;
  }
  const double n = double(pixels);
  return {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), pixels};
}

std::string Format(const char* format, double a, double b, double c, double d = 0,
                   double e = 0, double f = 0) {
  // %8.8f of the largest float has 39 digits before the point.
  char text[512];
  // The three-value format has no conversions for d, e and f; snprintf ignores such surplus
  // arguments.
  std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
  return text;
}

Readout MakeReadout(const ChannelMeans& whole, const ChannelMeans* selected, bool sums,
                    const char* captionWithout, const char* captionWith) {
  const double wholeScale = sums ? double(whole.pixels) : 1.0;
  if (!selected)
    return {captionWithout,
            Format("红:\t%8.8f\n绿:\t%8.8f\n蓝:\t%8.8f", whole.r * wholeScale,
                   whole.g * wholeScale, whole.b * wholeScale)};
  const double selectedScale = sums ? double(selected->pixels) : 1.0;
  return {captionWith,
          Format("\t整个图像\t选择\n红:\t%8.8f\t%8.8f\n绿:\t%8.8f\t%8.8f\n蓝:\t%8.8f\t%8.8f",
                 whole.r * wholeScale, selected->r * selectedScale, whole.g * wholeScale,
                 selected->g * selectedScale, whole.b * wholeScale, selected->b * selectedScale)};
}

Readout ReadoutOf(const FloatImage& image, const SelectionCorners* selection, bool sums,
                  const char* captionWithout, const char* captionWith) {
  const ChannelMeans whole = MeansOfImage(image);
  if (!selection) return MakeReadout(whole, nullptr, sums, captionWithout, captionWith);
  const ChannelMeans selected = MeansOfSelection(image, *selection);
  return MakeReadout(whole, &selected, sums, captionWithout, captionWith);
}

}  // namespace

ChannelMeans MeansOfImage(const FloatImage& image) {
  return MeansOver(image, 0, 0, image.width, image.height);
}

ChannelMeans MeansOfSelection(const FloatImage& image, SelectionCorners s) {
  const int x0 = std::max(s.x0, 0), y0 = std::max(s.y0, 0);
  const int x1 = std::min(s.x1, image.width - 1), y1 = std::min(s.y1, image.height - 1);
  // The corners are inclusive, hence the + 1. In an image 10 wide, corners 2 and 12 clamp to 2 and
  // 9 and cover 8 columns.
  return MeansOver(image, x0, y0, x1 + 1, y1 + 1);
}

bool WhiteBalanceFactors(const ChannelMeans& means, float* r, float* g, float* b) {
  // All three means are tested before any factor is written. An area without pixels has NaN means
  // and is refused here too.
  for (float mean : {means.r, means.g, means.b})
    if (mean == 0.0f || !std::isfinite(mean)) return false;
  // Means of 0.5, 0.25 and 0.125 for red, green and blue give m = 0.3105 and factors 0.621, 1.242
  // and 2.484, which bring each channel's mean to 0.3105.
  const float m = float(0.114f * double(means.b) + 0.587f * double(means.g) +
                        0.299f * double(means.r));
  *r = m / means.r;
  *g = m / means.g;
  *b = m / means.b;
  return true;
}

bool WhiteBalanceFromSelection(FloatImage& image, SelectionCorners selection) {
  float r, g, b;
  // On failure r, g and b are still unset, so the return must come before ScaleChannels.
  if (!WhiteBalanceFactors(MeansOfSelection(image, selection), &r, &g, &b)) return false;
  image.ScaleChannels(r, g, b);
  return true;
}

Readout SumReadout(const FloatImage& image, const SelectionCorners* selection) {
  return ReadoutOf(image, selection, true, "像素总和", "像素值总和");
}

Readout AverageReadout(const FloatImage& image, const SelectionCorners* selection) {
  return ReadoutOf(image, selection, false, "像素平均值", "像素平均值");
}
