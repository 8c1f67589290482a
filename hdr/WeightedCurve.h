#pragma once
// A camera response curve under refinement: for each byte value a running sum
// and the weight behind it. The relaxation of the response-curve solver
// estimates, fills, normalises, clamps, smooths and blends these.
class ExposurePairHistogram;

constexpr int kCurveLevels = 256;

class WeightedCurve {
 public:
  float sum[kCurveLevels] = {};
  float weight[kCurveLevels] = {};

  bool Filled(int i) const { return weight[i] > 0; }
  // sum / weight of a filled entry, 0 for an unfilled one.
  float Value(int i) const { return weight[i] > 0 ? sum[i] / weight[i] : 0.0f; }

  // The start of every calibration: entry i is i/255 with weight 1, normalised
  // to 1 at entry 128 (so value i/128).
  void SetStartCurve();

  // Called on the current curve: out (cleared first) becomes, at each byte m,
  // the mean of this curve's value at k times the recorded exposure ratio over
  // every pair that links m to k in h, each pair weighted by this curve's value
  // at k times w of the brighter byte of the pair. w holds 256 entries.
  void EstimateFromPairs(const ExposurePairHistogram& h, const float* w, WeightedCurve& out) const;

  // Fills every unfilled entry (weight 1 afterwards): a gap at the start is 0
  // up to and including the first filled entry, an interior gap is linear
  // between its neighbours, and a gap that reaches entry 255 (or ends exactly
  // there) is flat at the value before it. A curve with nothing filled becomes
  // 0 everywhere.
  void FillGaps();

  // Scales every filled entry so that entry i has value x; weights become 1.
  // A zero value at i gives infinities or non-numbers (the clamp deals with them).
  void NormalizeAt(int i, float x);

  // Limits the sums of filled entries to [lo, hi]; a sum that is not a number
  // becomes lo.
  void Clamp(float lo, float hi);

  // Gaussian smoothing of the sums of entries first … last − 1, in place and
  // in ascending order (later entries see the smoothed earlier ones), samples
  // before first and from last on mirrored about those entries; a mirrored
  // index that leaves the table reads the nearest entry inside it. Nothing
  // changes when sigma is not positive, taps is below 1 or the range is empty.
  void GaussianSmooth(int taps, float sigma, int first, int last);

  // Moves each entry filled in both curves the fraction t of the way to d.
  void BlendToward(const WeightedCurve& d, float t);
};
