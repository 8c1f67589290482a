#pragma once
// The relaxation that recovers a camera's three response curves from the pair
// histograms of an exposure bracket. Each sweep estimates a new curve per byte
// component from the pairs, fills its gaps, normalises it to 1 at byte 128,
// clamps it, optionally smooths it and blends it into the current curve.
#include "hdr/ExposurePairHistogram.h"
#include "hdr/WeightedCurve.h"

// Sweeps per call of RelaxResponseCurves (one tick of the calibration's timer).
constexpr int kSweepsPerTick = 5;
// How far each sweep moves a curve toward its new estimate.
constexpr float kBlendTowardEstimate = 0.85f;
// The limits of a normalised estimate; a normalisation at a zero value (no
// pairs at all) ends at the low one.
constexpr float kCurveFloor = -1.0f, kCurveCeiling = 1000000.0f;

// The smoothing strength of the slider position (0 to 100): position × 0.25.
float SmoothingSigma(int sliderPosition);
// The kernel width for sigma: 2 × trunc(sigma + 1) + 1 (3 for sigma 0, 53 for
// 25). Sigma beyond 510 counts as 510: a wider kernel only reads the table's
// mirrored ends again.
int SmoothingTaps(float sigma);

// The working weights of one sweep, per component: the histogram's reliability
// weights for byte values low … high, 0 outside.
void CutOffWeights(const ExposurePairHistogram* histograms, int low, int high,
                   float (*weights)[kCurveLevels]);

// One sweep over components 0, 1 and 2 of curves (three) with histograms
// (three) and weights (three rows, from CutOffWeights). Smoothing, when on,
// uses sigma and SmoothingTaps(sigma). Allocates only the smoothing kernel.
void RelaxSweep(WeightedCurve* curves, const ExposurePairHistogram* histograms,
                const float (*weights)[kCurveLevels], bool smoothing, float sigma);

// One timer tick: kSweepsPerTick sweeps with the weights of the cut-offs.
void RelaxResponseCurves(WeightedCurve* curves, const ExposurePairHistogram* histograms, int low,
                         int high, bool smoothing, float sigma);
