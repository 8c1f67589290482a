/*
 * Maps a key code and its modifiers to a decision record and carries nothing out itself. The
 * helpers each start from a default ViewKeyDecision and fill in only the fields their action uses,
 * so the rest stay zero or false. DecideViewKey settles Alt alone first, then switches on the
 * code, where Ctrl, Shift and Alt choose between variants.
 */
#include "app/viewmodel/ViewKeys.h"

#include "app/Resource.h"
#include "platform/KeyInput.h"

namespace {

ViewKeyDecision ActionDecision(ViewKeyAction action) {
  ViewKeyDecision d;
  d.action = action;
  return d;
}

ViewKeyDecision CommandDecision(unsigned command, bool fitAfter = false) {
  ViewKeyDecision d = ActionDecision(ViewKeyAction::Command);
  d.command = command;
  d.fitAfter = fitAfter;
  return d;
}

ViewKeyDecision ScrollDecision(int dx, int dy, bool ctrl) {
  ViewKeyDecision d = ActionDecision(ViewKeyAction::Scroll);
  d.dx = dx;
  d.dy = dy;
  // These are the same fractions ScrollStep uses: a client 800 wide scrolls by 100, or by 400 with
  // Ctrl.
  d.divisor = ctrl ? 2 : 8;
  return d;
}

ViewKeyDecision ChannelDecision(bool ctrl, int bits) {
  // Without Ctrl the bits are toggled: mask 7 with key 1 becomes 6, while Ctrl+1 makes it 1.
  ViewKeyDecision d = ActionDecision(ctrl ? ViewKeyAction::ChannelSet : ViewKeyAction::ChannelXor);
  d.mask = bits;
  return d;
}

}  // namespace

ViewKeyDecision DecideViewKey(unsigned code, bool shift, bool ctrl, bool alt) {
  // Alt together with Ctrl or Shift goes on to the switch, which the Ctrl+Alt variants below
  // depend on.
  if (alt && !ctrl && !shift) return ActionDecision(ViewKeyAction::SystemKey);
  switch (code) {
    case VK_NUMPAD5:
    // The numeric keypad's 5 sends VK_CLEAR when Num Lock is off; the paired cases below likewise
    // cover both Num Lock states.
    case VK_CLEAR:
      return ActionDecision(ctrl ? ViewKeyAction::FitWindow : ViewKeyAction::CentreScroll);
    case VK_PRIOR:
    case VK_NUMPAD9:
      return ActionDecision(ViewKeyAction::NextWindow);
    case VK_NEXT:
    case VK_NUMPAD3:
      return ActionDecision(ViewKeyAction::PreviousWindow);
    case VK_LEFT:
    case VK_NUMPAD4:
      return ScrollDecision(-1, 0, ctrl);
    case VK_RIGHT:
    case VK_NUMPAD6:
      return ScrollDecision(1, 0, ctrl);
    case VK_UP:
    case VK_NUMPAD8:
      return ScrollDecision(0, -1, ctrl);
    case VK_DOWN:
    case VK_NUMPAD2:
      return ScrollDecision(0, 1, ctrl);
    case VK_DELETE:
      return ActionDecision(ViewKeyAction::DeletePoint);
    case '1':
      return ChannelDecision(ctrl, 1);
    case '2':
      return ChannelDecision(ctrl, 2);
    case '3':
      return ChannelDecision(ctrl, 4);
    case VK_OEM_3:
      return ChannelDecision(ctrl, 7);
    case 'B':
      return CommandDecision(ID_PIXEL_SWAP_BYTE_ORDER);
    case 'E':
      return CommandDecision(ID_EXPOSURE_CUSTOM);
    case 'H':
      return CommandDecision(ID_IMAGE_FLIP_HORIZONTAL);
    case 'V':
      // Ctrl+V is the paste key; it never flips, even when paste is unavailable.
      return ctrl ? ActionDecision(ViewKeyAction::Ignore) : CommandDecision(ID_IMAGE_FLIP_VERTICAL);
    case 'R':
      // Ctrl+R rotates without fitting; the fit needs Ctrl and Alt together, and Shift still picks
      // the direction.
      return CommandDecision(shift ? ID_IMAGE_ROTATE270 : ID_IMAGE_ROTATE90, ctrl && alt);
    case VK_ADD:
    case VK_OEM_PLUS:
      // Ctrl takes precedence over Shift here, so Ctrl+Shift zooms and leaves the exposure alone.
      if (ctrl) {
        ViewKeyDecision d = ActionDecision(ViewKeyAction::ZoomInCentre);
        d.fitAfter = alt;
        return d;
      }
      return CommandDecision(shift ? ID_EXPOSURE_TENTH_STOP_UP : ID_EXPOSURE_STOP_UP);
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      if (ctrl) {
        ViewKeyDecision d = ActionDecision(ViewKeyAction::ZoomOutCentre);
        d.fitAfter = alt;
        return d;
      }
      return CommandDecision(shift ? ID_EXPOSURE_TENTH_STOP_DOWN : ID_EXPOSURE_STOP_DOWN);
    default:
      return ActionDecision(ViewKeyAction::Ignore);
  }
}
