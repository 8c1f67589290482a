#include "app/viewmodel/ViewKeys.h"

#include "app/Resource.h"
#include "platform/KeyInput.h"

namespace {

ViewKeyDecision Action(ViewKeyAction action) {
  ViewKeyDecision d;
  d.action = action;
  return d;
}

ViewKeyDecision Run(unsigned command, bool fitAfter = false) {
  ViewKeyDecision d = Action(ViewKeyAction::Command);
  d.command = command;
  d.fitAfter = fitAfter;
  return d;
}

ViewKeyDecision Scroll(int dx, int dy, bool ctrl) {
  ViewKeyDecision d = Action(ViewKeyAction::Scroll);
  d.dx = dx;
  d.dy = dy;
  d.divisor = ctrl ? 2 : 8;
  return d;
}

ViewKeyDecision Channel(bool ctrl, int bits) {
  ViewKeyDecision d = Action(ctrl ? ViewKeyAction::ChannelSet : ViewKeyAction::ChannelXor);
  d.mask = bits;
  return d;
}

}  // namespace

ViewKeyDecision DecideViewKey(unsigned code, bool shift, bool ctrl, bool alt) {
  if (alt && !ctrl && !shift) return Action(ViewKeyAction::SystemKey);
  switch (code) {
    case VK_NUMPAD5:
    case VK_CLEAR:
      return Action(ctrl ? ViewKeyAction::FitWindow : ViewKeyAction::CentreScroll);
    case VK_PRIOR:
    case VK_NUMPAD9:
      return Action(ViewKeyAction::NextWindow);
    case VK_NEXT:
    case VK_NUMPAD3:
      return Action(ViewKeyAction::PreviousWindow);
    case VK_LEFT:
    case VK_NUMPAD4:
      return Scroll(-1, 0, ctrl);
    case VK_RIGHT:
    case VK_NUMPAD6:
      return Scroll(1, 0, ctrl);
    case VK_UP:
    case VK_NUMPAD8:
      return Scroll(0, -1, ctrl);
    case VK_DOWN:
    case VK_NUMPAD2:
      return Scroll(0, 1, ctrl);
    case VK_DELETE:
      return Action(ViewKeyAction::DeletePoint);
    case '1':
      return Channel(ctrl, 1);
    case '2':
      return Channel(ctrl, 2);
    case '3':
      return Channel(ctrl, 4);
    case VK_OEM_3:
      return Channel(ctrl, 7);
    case 'B':
      return Run(ID_PIXEL_SWAP_BYTE_ORDER);
    case 'E':
      return Run(ID_EXPOSURE_CUSTOM);
    case 'H':
      return Run(ID_IMAGE_FLIP_HORIZONTAL);
    case 'V':
      // Ctrl+V is the paste key; it never flips, even when paste is unavailable.
      return ctrl ? Action(ViewKeyAction::Ignore) : Run(ID_IMAGE_FLIP_VERTICAL);
    case 'R':
      return Run(shift ? ID_IMAGE_ROTATE270 : ID_IMAGE_ROTATE90, ctrl && alt);
    case VK_ADD:
    case VK_OEM_PLUS:
      if (ctrl) {
        ViewKeyDecision d = Action(ViewKeyAction::ZoomInCentre);
        d.fitAfter = alt;
        return d;
      }
      return Run(shift ? ID_EXPOSURE_TENTH_STOP_UP : ID_EXPOSURE_STOP_UP);
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      if (ctrl) {
        ViewKeyDecision d = Action(ViewKeyAction::ZoomOutCentre);
        d.fitAfter = alt;
        return d;
      }
      return Run(shift ? ID_EXPOSURE_TENTH_STOP_DOWN : ID_EXPOSURE_STOP_DOWN);
    default:
      return Action(ViewKeyAction::Ignore);
  }
}
