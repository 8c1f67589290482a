/*
 * Pins down what DecideViewKey answers for a key code and the Shift, Ctrl and Alt states held with
 * it. One test walks a table whose rows give those four inputs and the decision expected, so
 * changing a key binding means changing a row here.
 */
#include "app/Resource.h"
#include "app/viewmodel/ViewKeys.h"

#include <gtest/gtest.h>

#include "platform/KeyInput.h"

namespace {

using A = ViewKeyAction;

// Rows fill this struct by position, and 0 converts to bool, int and unsigned alike, so a member
// inserted in the middle can shift values without a compile error.
struct KeyCase {
  const char* name;
  // Top-row digits and letters are written as characters, pad keys by VK_ names: '5' expects
  // Ignore while VK_NUMPAD5 expects CentreScroll or, with Ctrl, FitWindow.
  unsigned code;
  bool shift, ctrl, alt;
  ViewKeyAction action;
  unsigned command;
  // Bits of the channels acted on: 1 for key 1, 4 for key 3, and 7, all three, for the key left of
  // 1. Ctrl turns ChannelXor into ChannelSet and leaves the mask alone.
  int mask;
  // One step of -1 or 1 along a single axis, y growing downwards: pad 8 expects dy -1. Ctrl lowers
  // the divisor from 8 to 2; Shift leaves it at 8.
  int dx, dy, divisor;
  // True only where Ctrl and Alt are both held, and then beside the rotation or zoom, not instead
  // of it; Shift Alt R keeps it false.
  bool fitAfter;
};

// The rows also fix the precedence of modifiers: Alt alone yields SystemKey even for R and +, Ctrl
// beats Shift on + and so zooms instead of changing exposure, while Shift picks the direction of R
// with or without Ctrl.
TEST(ViewKeysTest, Table) {
  const KeyCase cases[] = {
      {"pad 5 centres", VK_NUMPAD5, false, false, false, A::CentreScroll, 0, 0, 0, 0, 0, false},
      {"Clear centres", VK_CLEAR, true, false, false, A::CentreScroll, 0, 0, 0, 0, 0, false},
      {"Ctrl pad 5 fits", VK_NUMPAD5, false, true, false, A::FitWindow, 0, 0, 0, 0, 0, false},
      {"top-row 5 is no key", '5', false, false, false, A::Ignore, 0, 0, 0, 0, 0, false},
      {"Page Up", VK_PRIOR, false, false, false, A::NextWindow, 0, 0, 0, 0, 0, false},
      {"pad 9", VK_NUMPAD9, false, true, false, A::NextWindow, 0, 0, 0, 0, 0, false},
      {"pad 3", VK_NUMPAD3, false, false, false, A::PreviousWindow, 0, 0, 0, 0, 0, false},
      {"Page Down", VK_NEXT, true, false, false, A::PreviousWindow, 0, 0, 0, 0, 0, false},
      {"Left", VK_LEFT, false, false, false, A::Scroll, 0, 0, -1, 0, 8, false},
      {"Shift Right", VK_RIGHT, true, false, false, A::Scroll, 0, 0, 1, 0, 8, false},
      {"Ctrl pad 8", VK_NUMPAD8, false, true, false, A::Scroll, 0, 0, 0, -1, 2, false},
      {"pad 2", VK_NUMPAD2, false, false, false, A::Scroll, 0, 0, 0, 1, 8, false},
      {"pad 6", VK_NUMPAD6, false, false, false, A::Scroll, 0, 0, 1, 0, 8, false},
      {"pad 4", VK_NUMPAD4, false, true, false, A::Scroll, 0, 0, -1, 0, 2, false},
      {"Delete", VK_DELETE, true, false, false, A::DeletePoint, 0, 0, 0, 0, 0, false},
      {"top-row 1 toggles red", '1', false, false, false, A::ChannelXor, 0, 1, 0, 0, 0, false},
      {"Ctrl 3 shows blue alone", '3', false, true, false, A::ChannelSet, 0, 4, 0, 0, 0, false},
      {"pad 1 is not a channel key", VK_NUMPAD0 + 1, false, false, false, A::Ignore, 0, 0, 0, 0, 0, false},
      {"key left of 1", VK_OEM_3, false, false, false, A::ChannelXor, 0, 7, 0, 0, 0, false},
      {"Ctrl key left of 1", VK_OEM_3, false, true, false, A::ChannelSet, 0, 7, 0, 0, 0, false},
      {"B", 'B', false, false, false, A::Command, ID_PIXEL_SWAP_BYTE_ORDER, 0, 0, 0, 0, false},
      {"E", 'E', true, false, false, A::Command, ID_EXPOSURE_CUSTOM, 0, 0, 0, 0, false},
      {"H", 'H', false, true, false, A::Command, ID_IMAGE_FLIP_HORIZONTAL, 0, 0, 0, 0, false},
      {"V", 'V', false, false, false, A::Command, ID_IMAGE_FLIP_VERTICAL, 0, 0, 0, 0, false},
      {"Ctrl V never flips", 'V', false, true, false, A::Ignore, 0, 0, 0, 0, 0, false},
      {"R", 'R', false, false, false, A::Command, ID_IMAGE_ROTATE90, 0, 0, 0, 0, false},
      {"Shift R", 'R', true, false, false, A::Command, ID_IMAGE_ROTATE270, 0, 0, 0, 0, false},
      {"Ctrl R", 'R', false, true, false, A::Command, ID_IMAGE_ROTATE90, 0, 0, 0, 0, false},
      {"Ctrl Alt R fits", 'R', false, true, true, A::Command, ID_IMAGE_ROTATE90, 0, 0, 0, 0, true},
      {"Ctrl Shift Alt R", 'R', true, true, true, A::Command, ID_IMAGE_ROTATE270, 0, 0, 0, 0, true},
      {"pad +", VK_ADD, false, false, false, A::Command, ID_EXPOSURE_STOP_UP, 0, 0, 0, 0, false},
      {"=/+ key", VK_OEM_PLUS, false, false, false, A::Command, ID_EXPOSURE_STOP_UP, 0, 0, 0, 0, false},
      {"Shift +", VK_OEM_PLUS, true, false, false, A::Command, ID_EXPOSURE_TENTH_STOP_UP, 0, 0, 0, 0, false},
      {"Ctrl before Shift +", VK_ADD, true, true, false, A::ZoomInCentre, 0, 0, 0, 0, 0, false},
      {"Ctrl Alt +", VK_OEM_PLUS, false, true, true, A::ZoomInCentre, 0, 0, 0, 0, 0, true},
      {"pad -", VK_SUBTRACT, false, false, false, A::Command, ID_EXPOSURE_STOP_DOWN, 0, 0, 0, 0, false},
      {"Shift -/_", VK_OEM_MINUS, true, false, false, A::Command, ID_EXPOSURE_TENTH_STOP_DOWN, 0, 0, 0, 0, false},
      {"Ctrl -", VK_OEM_MINUS, false, true, false, A::ZoomOutCentre, 0, 0, 0, 0, 0, false},
      {"Ctrl Alt pad -", VK_SUBTRACT, false, true, true, A::ZoomOutCentre, 0, 0, 0, 0, 0, true},
      {"Alt alone is a system key", 'R', false, false, true, A::SystemKey, 0, 0, 0, 0, 0, false},
      {"Alt alone with +", VK_ADD, false, false, true, A::SystemKey, 0, 0, 0, 0, 0, false},
      {"Shift Alt is not Alt alone", 'R', true, false, true, A::Command, ID_IMAGE_ROTATE270, 0, 0, 0, 0, false},
      {"0 is the accelerator's", '0', false, false, false, A::Ignore, 0, 0, 0, 0, 0, false},
      {"Home", VK_HOME, false, false, false, A::Ignore, 0, 0, 0, 0, 0, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewKeyDecision d = DecideViewKey(c.code, c.shift, c.ctrl, c.alt);
    EXPECT_EQ(d.action, c.action);
    // Fields the action does not use are compared too, so a stray command or divisor fails the
    // row.
    EXPECT_EQ(d.command, c.command);
    EXPECT_EQ(d.mask, c.mask);
    EXPECT_EQ(d.dx, c.dx);
    EXPECT_EQ(d.dy, c.dy);
    EXPECT_EQ(d.divisor, c.divisor);
    EXPECT_EQ(d.fitAfter, c.fitAfter);
  }
}

}  // namespace
