#pragma once
// What the exposure and display-gamma dialogs share: a view setting edited
// live through edits and a slider. Each dialog keeps its controls and its own
// ready flag; these decide what a slider notice means and hold the flag down
// while a dialog writes into its own controls.
#include <functional>
#include <optional>

// A slider notice that moves the setting: the position it moves to, and
// whether the view repaints at once (every such notice but the dragged
// thumb's, which only invalidates, so that repaints coalesce).
struct LiveSliderMove {
  int position;
  bool repaintNow;
};
// Page left and right move to the slider's own position, thumb position and
// thumb track to the notice's. Any other notice (the arrow keys, Home, End, the
// end of scrolling) moves nothing: the dialog's default handling takes it.
std::optional<LiveSliderMove> LiveSliderScroll(unsigned code, unsigned thumbPosition, int sliderPosition);
// A dialog's slider notice with its ready flag held false throughout: a move
// goes to moveTo and gives true; any other notice gives false, for the
// dialog's default handling.
bool FollowLiveSlider(int& ready, unsigned code, unsigned thumbPosition, int sliderPosition,
                      const std::function<void(int position, bool repaintNow)>& moveTo);

// Holds a dialog's ready flag false while the dialog writes into its own
// controls, so that their change notices are not taken for the user's typing,
// and sets it true when the writes are done.
class ReadyHold {
 public:
  explicit ReadyHold(int& ready) : ready_(ready) { ready_ = 0; }
  ~ReadyHold() { ready_ = 1; }
  ReadyHold(const ReadyHold&) = delete;
  ReadyHold& operator=(const ReadyHold&) = delete;

 private:
  int& ready_;
};
