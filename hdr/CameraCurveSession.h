#pragma once
// Everything the camera calibration dialog holds apart from its widgets: the
// three curves and pair histograms, the cut-offs, the plot's anchor, the
// running flag and iteration count, the mouse's drag state, and the texts of
// its labels. The dialog forwards its buttons, timer ticks and mouse events
// here and draws what this says.
#include <memory>
#include <string>

#include "hdr/CameraCurvePlot.h"
#include "hdr/ExposurePairHistogram.h"
#include "hdr/WeightedCurve.h"

// Texts of the dialog's labels and its start button.
std::string IterationLabel(int iterations);             // "迭代: %d"
std::string ByteLabel(int byteValue);                   // "解 (%d):"
std::string ValuesReadout(float red, float green, float blue);  // "R: %f\nG: %f\nB: %f"
const char* StartStopText(bool running);                // "Stop" while running, else "Go"

class CameraCurveSession {
 public:
  // Start curves, cut-offs 0 and 255, anchor (128, 128), stopped, no
  // iterations, no sequence; the histograms hold no pairs.
  CameraCurveSession();
  // False when the histograms could not be allocated (nothing else works then).
  bool Ok() const { return histograms_ != nullptr; }

  // Curve and histogram of byte component p (0 blue, 1 green, 2 red).
  const WeightedCurve& Curve(int p) const { return curves_[p]; }
  const ExposurePairHistogram& Histogram(int p) const { return histograms_[p]; }
  // Byte value i of the red, green and blue curve.
  float Red(int i) const { return curves_[2].Value(i); }
  float Green(int i) const { return curves_[1].Value(i); }
  float Blue(int i) const { return curves_[0].Value(i); }

  // The photographs (darkest first) with their scales become the new pairs of
  // all three components; curves, running flag and count stay. A sequence
  // rejected for its photographs or scales (see PairHistogramResult) changes
  // nothing; running out of memory part way may leave the first components
  // built from it.
  PairHistogramResult SelectSequence(const ByteImage* const* photos, const float* scales, int n);
  // True once a sequence was accepted: the start button is enabled from then on.
  bool HasSequence() const { return hasSequence_; }

  // The start button: toggles the running flag (only once there is a
  // sequence); returns the new flag. StartStopText gives the button's text.
  bool StartStop();
  bool Running() const { return running_; }
  int Iterations() const { return iterations_; }
  // A timer tick: when running, kSweepsPerTick sweeps with the cut-offs, the
  // smoothing when on at the slider's strength, and the count goes up by the
  // sweeps; returns whether it ran (the plot then needs its full redraw).
  bool Tick(bool smoothing, int sliderPosition);
  // The start curves and a count of 0; running flag, cut-offs, anchor and
  // histograms stay.
  void Reset();

  int LowCutoff() const { return low_; }
  int HighCutoff() const { return high_; }
  int AnchorX() const { return anchorX_; }
  int AnchorY() const { return anchorY_; }
  // The green curve's value at the anchor: what the plot scales by.
  float Gref() const { return curves_[1].Value(anchorX_); }

  // Mouse. A press grabs the handle under it (camera_curve_plot::HandleAt).
  void Press(int x, int y);
  // Moves the grabbed handle to the byte under x (the anchor also to the height
  // at y): a cut-off pushes the other one along so that low ≤ high. Returns
  // false, changing nothing, when no handle is grabbed.
  bool DragTo(int x, int y);
  // Lets go of the button and of any handle.
  void Release();
  bool ButtonPressed() const { return pressed_; }
  camera_curve_plot::Handle Dragging() const { return dragging_; }

  // Writes the curve file: per byte value the red, green and blue curve (the
  // reverse of the byte components' order). Returns 1 on success, 0 on failure.
  int Save(const char* path) const;

 private:
  WeightedCurve curves_[3];
  std::unique_ptr<ExposurePairHistogram[]> histograms_;
  bool hasSequence_ = false;
  bool running_ = false;
  int iterations_ = 0;
  int low_ = 0, high_ = 255;
  int anchorX_ = 128, anchorY_ = 128;
  bool pressed_ = false;
  camera_curve_plot::Handle dragging_ = camera_curve_plot::Handle::None;
};
