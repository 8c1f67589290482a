#pragma once
// The test driver of dialogs: it acts on a dialog's controls as a user would.
#include <string>

#include "platform/Types.h"

class CDialog;
class CControl;

// Drives a dialog the way a user would; tests get one in their dialog scripts.
class DialogDriver {
 public:
  explicit DialogDriver(CDialog* dialog) : dialog_(dialog) {}
  CDialog& Dialog() { return *dialog_; }
  template <class T>
  T& As() { return *static_cast<T*>(dialog_); }

  std::string Title() const;
  std::string Text(int id) const;
  bool Exists(int id) const;
  bool IsEnabled(int id) const;
  bool IsVisible(int id) const;
  bool IsChecked(int id) const;
  // Types into an edit, replacing its text; a digits-only edit refuses other characters.
  bool Type(int id, const std::string& text);
  // False (nothing happens) when the control is missing, hidden or disabled.
  bool Click(int id);
  bool DragSlider(int id, int pos);          // thumb track(s), then thumb position
  bool SliderKey(int id, int code);          // TB_LINEUP ... TB_BOTTOM as the keyboard does
  int SliderPos(int id) const;
  bool SelectTab(int id, int index);
  bool SelectItem(int id, int index);        // combo box or list box, as the user picks
  int CurSel(int id) const;
  void Enter();
  // Presses Enter with the keyboard focus in control id, as the keyboard
  // delivers it: to the control first, to the dialog when the control lets it pass.
  bool EnterIn(int id);
  void Escape();
  void CloseBox();
  bool Ended() const;

  // ---- the dialog as a window: timers, mouse, its menu, its scroll bar, its size
  // Fires the dialog's timer id once, as its period ending would; false when
  // no such timer runs.
  bool FireTimer(UINT id);
  enum class Mouse { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp };
  // The mouse at client point p, with the MK_ buttons and keys of flags held
  // (the button of a press or release is added or taken off). A point outside
  // the client area reaches the dialog only while it has the capture, and a
  // point over a control reaches the control; false when the dialog heard nothing.
  bool MouseAt(Mouse action, CPoint p, UINT flags = 0);
  // Opens the item's popup of the dialog's menu bar, which enables its items,
  // and picks the item; false when it is missing, greyed or the dialog disabled.
  bool MenuCommand(UINT id);
  // The item's state as its popup opens.
  bool MenuItemEnabled(UINT id);
  bool MenuItemChecked(UINT id) const;
  // A user's action on the dialog's vertical scroll bar: SB_LINEUP ... SB_BOTTOM,
  // or SB_THUMBTRACK / SB_THUMBPOSITION as a drag of the thumb to thumbPos;
  // false when the bar is not shown.
  bool Scroll(UINT code, int thumbPos = 0);
  // The user sizes the window so that its client area is cx by cy.
  void Resize(int cx, int cy);

 private:
  // Opens the popup that holds command id (sub-popups included); its action or null.
  class QAction* OpenMenuItem(UINT id);
  // The control a user could act on now (enabled, visible too when asked, the
  // dialog still up), or null.
  CControl* Reachable(int id, bool mustBeVisible) const;
  CDialog* dialog_;
};
