/*
 * Turns a slider notice into a position and hands it to the dialog's callback while the ready flag
 * is down.
 */
#include "app/viewmodel/LiveSlider.h"

#include "platform/Types.h"

std::optional<LiveSliderMove> LiveSliderScroll(unsigned code, unsigned thumbPosition, int sliderPosition) {
  switch (code) {
    case TB_PAGEUP:
    case TB_PAGEDOWN:
      return LiveSliderMove{sliderPosition, true};
    case TB_THUMBPOSITION:
      return LiveSliderMove{int(thumbPosition), true};
    case TB_THUMBTRACK:
      return LiveSliderMove{int(thumbPosition), false};
    default:
      return std::nullopt;
  }
}

bool FollowLiveSlider(int& ready, unsigned code, unsigned thumbPosition, int sliderPosition,
                      const std::function<void(int position, bool repaintNow)>& moveTo) {
  // The hold must precede moveTo, so that control writes made there find the flag at 0. It ends at
  // 1 even when moveTo throws.
  ReadyHold hold(ready);
  const std::optional<LiveSliderMove> move = LiveSliderScroll(code, thumbPosition, sliderPosition);
  if (move) moveTo(move->position, move->repaintNow);
  return move.has_value();
}
