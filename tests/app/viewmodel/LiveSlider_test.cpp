#include <gtest/gtest.h>

#include "app/viewmodel/LiveSlider.h"
#include "platform/Types.h"

namespace {

// Page notices carry no position of their own: the slider's is the one the
// keys moved it to. Only the dragged thumb waits for a later repaint.
TEST(LiveSlider, EachNoticeMovesToItsPositionOrToNothing) {
  struct Case {
    unsigned code;
    bool moves;
    int position;
    bool repaintNow;
  } cases[] = {
      {TB_PAGEUP, true, 40, true},         {TB_PAGEDOWN, true, 40, true},
      {TB_THUMBPOSITION, true, -7, true},  {TB_THUMBTRACK, true, -7, false},
      {TB_LINEUP, false, 0, false},        {TB_LINEDOWN, false, 0, false},
      {TB_TOP, false, 0, false},           {TB_BOTTOM, false, 0, false},
      {TB_ENDTRACK, false, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<LiveSliderMove> move = LiveSliderScroll(c.code, unsigned(-7), 40);
    ASSERT_EQ(move.has_value(), c.moves) << "code " << c.code;
    if (!move) continue;
    EXPECT_EQ(move->position, c.position) << "code " << c.code;
    EXPECT_EQ(move->repaintNow, c.repaintNow) << "code " << c.code;
  }
}

}  // namespace
