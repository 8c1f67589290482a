#pragma once
// What a bracket of photographs says about one byte component's response: for
// every byte value d of a pixel in one photograph, which byte values m the same
// pixel has in the next darker and the next brighter photograph, with the
// exposure ratio between the two. The relaxation of the response-curve solver
// reads these tables.
#include "hdr/WeightedCurve.h"
#include "image/ByteImage.h"

// Per pair of byte values [d][m]: the summed exposure ratios and the number of
// pairs behind them.
struct PairTable {
  float sum[kCurveLevels][kCurveLevels];
  float count[kCurveLevels][kCurveLevels];
};

enum class PairHistogramResult {
  Success,
  BadComponent,  // not 0, 1 or 2
  NoImages,      // a missing or empty photograph in a sequence of two or more
  SizeMismatch,  // a photograph whose width or height differs from the first one's
  BadScale,      // a scale that is 0, negative or not finite
  OutOfMemory,
};

// About a megabyte of floats; the contents are undefined until the first Build.
class ExposurePairHistogram {
 public:
  // darker.sum[d][m] / darker.count[d][m]: pixels of byte d whose next darker
  // photograph has byte m < d, with that photograph's scale over this one's.
  PairTable darker;
  // The same toward the next brighter photograph, for bytes m > d.
  PairTable brighter;
  // sum[d]: how reliable byte d is, 10 / variance² of its darker partners (0 when
  // they never scatter or never occur, and for an isolated weight between two
  // zeros); every weight entry is 1.
  WeightedCurve weights;

  // Fills the tables of byte component (0 blue, 1 green, 2 red) from the n
  // photographs, darkest first, whose scales say how much light each recorded.
  // A failure leaves the tables as they were. The rows are split over threads
  // (ParallelRows); the result is the same for every number of threads.
  PairHistogramResult Build(const ByteImage* const* photos, const float* scales, int n,
                            int component);
};
