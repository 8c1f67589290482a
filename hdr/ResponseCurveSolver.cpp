/*
 * Refines three response curves by repeated sweeps over fixed pair histograms. RelaxResponseCurves
 * works out the cut-off weights once, and each RelaxSweep then reads the curves the previous sweep
 * left behind, one component at a time.
 */
#include "hdr/ResponseCurveSolver.h"

#include <algorithm>
#include <cmath>

float SmoothingSigma(int sliderPosition) { return float(sliderPosition) * 0.25f; }

int SmoothingTaps(float sigma) {
  // The conversion to int is undefined for a non-number or a huge value, so both are dealt with
  // first.
  const float limited = std::isnan(sigma) ? 0.0f : std::clamp(sigma, -1.0f, 510.0f);
  return 2 * int(limited + 1) + 1;
}

void CutOffWeights(const ExposurePairHistogram* histograms, int low, int high,
                   float (*weights)[kCurveLevels]) {
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < kCurveLevels; ++k)
      weights[p][k] = low <= k && k <= high ? histograms[p].weights.sum[k] : 0.0f;
}

void RelaxSweep(WeightedCurve* curves, const ExposurePairHistogram* histograms,
                const float (*weights)[kCurveLevels], bool smoothing, float sigma) {
  for (int p = 0; p < 3; ++p) {
    WeightedCurve estimate;
    curves[p].EstimateFromPairs(histograms[p], weights[p], estimate);
    // The range that had pairs, before the fill hides it.
    int first = kCurveLevels, last = -1;
    // With no pairs at all, first stays 256 and last −1, which GaussianSmooth treats as an empty
    // range.
    for (int k = 0; k < kCurveLevels; ++k) {
      if (!estimate.Filled(k)) continue;
      if (first == kCurveLevels) first = k;
      last = k;
    }
    estimate.FillGaps();
    estimate.NormalizeAt(128, 1);
    estimate.Clamp(kCurveFloor, kCurveCeiling);
    if (smoothing) estimate.GaussianSmooth(SmoothingTaps(sigma), sigma, first, last);
    // At 0.85, a current value of 1 and an estimate of 2 give 1.85.
    curves[p].BlendToward(estimate, kBlendTowardEstimate);
  }
}

void RelaxResponseCurves(WeightedCurve* curves, const ExposurePairHistogram* histograms, int low,
                         int high, bool smoothing, float sigma) {
  float weights[3][kCurveLevels];
  CutOffWeights(histograms, low, high, weights);
  for (int sweep = 0; sweep < kSweepsPerTick; ++sweep)
    RelaxSweep(curves, histograms, weights, smoothing, sigma);
}
