/*
 * Applies button, timer and mouse events to three response curves and to the cut-offs and anchor
 * set around them. SelectSequence has to succeed once before StartStop can set the running flag,
 * and Tick sweeps only while that flag is set. Each Tick passes the current low_ and high_ to the
 * solver, so a cut-off dragged during a run counts from the next tick on.
 */
#include "hdr/CameraCurveSession.h"

#include <new>

#include "hdr/CurveFileWriter.h"
#include "hdr/Formatted.h"
#include "hdr/ResponseCurveSolver.h"

std::string IterationLabel(int iterations) { return Formatted("迭代: %d", iterations); }
std::string ByteLabel(int byteValue) { return Formatted("解 (%d):", byteValue); }
std::string ValuesReadout(float red, float green, float blue) {
  return Formatted("R: %f\nG: %f\nB: %f", double(red), double(green), double(blue));
}
const char* StartStopText(bool running) { return running ? "Stop" : "Go"; }

CameraCurveSession::CameraCurveSession()
    : histograms_(new (std::nothrow) ExposurePairHistogram[3]()) {  // all zero: no pairs
  for (WeightedCurve& c : curves_) c.SetStartCurve();
}

PairHistogramResult CameraCurveSession::SelectSequence(const ByteImage* const* photos,
                                                       const float* scales, int n) {
  if (!histograms_) return PairHistogramResult::OutOfMemory;
  // Component 0 checks the whole sequence before anything changes, so the
  // later ones can only run out of memory.
  for (int p = 0; p < 3; ++p) {
    const PairHistogramResult result = histograms_[p].Build(photos, scales, n, p);
    // An early return leaves hasSequence_ as it was, so a session that had accepted a sequence
    // before can still be started.
    if (result != PairHistogramResult::Success) return result;
  }
  hasSequence_ = true;
  return PairHistogramResult::Success;
}

bool CameraCurveSession::StartStop() {
  if (hasSequence_) running_ = !running_;
  return running_;
}

bool CameraCurveSession::Tick(bool smoothing, int sliderPosition) {
  if (!running_ || !histograms_) return false;
  RelaxResponseCurves(curves_, histograms_.get(), low_, high_, smoothing,
                      SmoothingSigma(sliderPosition));
  iterations_ += kSweepsPerTick;
  return true;
}

void CameraCurveSession::Reset() {
  // The running flag is not touched, so a running session carries on from the start curves at its
  // next tick.
  for (WeightedCurve& c : curves_) c.SetStartCurve();
  iterations_ = 0;
}

void CameraCurveSession::Press(int x, int y) {
  pressed_ = true;
  dragging_ = camera_curve_plot::HandleAt(x, y, low_, high_, anchorX_, anchorY_);
}

bool CameraCurveSession::DragTo(int x, int y) {
  using camera_curve_plot::Handle;
  // The limit to 0 … 255 keeps anchorX_ a valid curve index for Gref, even when the mouse leaves
  // the plot.
  const int b = camera_curve_plot::ByteAtX(x);
  switch (dragging_) {
    case Handle::LowCutoff:
      low_ = b;
      // With cut-offs 40 and 200, dragging the low one to x = 450 gives b = 210, and both end at
      // 210.
      if (high_ < b) high_ = b;
      return true;
    case Handle::HighCutoff:
      high_ = b;
      if (b < low_) low_ = b;
      return true;
    case Handle::Anchor:
      anchorX_ = b;
      anchorY_ = camera_curve_plot::AnchorHeightAtY(y);
      return true;
    case Handle::None:
      break;
  }
  return false;
}

void CameraCurveSession::Release() {
  pressed_ = false;
  dragging_ = camera_curve_plot::Handle::None;
}

int CameraCurveSession::Save(const char* path) const {
  float red[kCurveLevels], green[kCurveLevels], blue[kCurveLevels];
  for (int i = 0; i < kCurveLevels; ++i) {
    red[i] = Red(i);
    green[i] = Green(i);
    blue[i] = Blue(i);
  }
  return WriteCurveFile(path, red, green, blue);
}
