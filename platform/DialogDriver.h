#pragma once
// The test driver of dialogs: it acts on a dialog's controls as a user would.
#include <string>

class CDialog;
class CControl;

// Drives a dialog the way a user would; tests get one in their dialog scripts.
class DialogDriver {
 public:
  // A dialog that is not on screen is laid out as it would be when shown, so
  // that rectangles and points mean what they mean to a user.
  explicit DialogDriver(CDialog* dialog);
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
  // A click takes the focus first, as the mouse does.
  bool Click(int id);
  // Moves the focus to a control, as Tab would; the edit that loses it sends EN_KILLFOCUS.
  bool Focus(int id);
  // A key (platform/KeyInput.h codes, letters and digits as themselves) on the
  // control, which takes the focus; on a list that edits a label, the editor
  // gets it (Enter accepts, Escape cancels).
  bool PressKey(int id, unsigned code);
  // The list control, with the mouse: a cell (Ctrl or Shift held as asked),
  // a double click on a row, a column header.
  bool ClickCell(int id, int row, int column, bool ctrl = false, bool shift = false);
  bool DoubleClickRow(int id, int row);
  bool ClickHeader(int id, int column);
  // Types into the label editor of a list, replacing its text; false when none is open.
  bool TypeLabel(int id, const std::string& text);
  bool DragSlider(int id, int pos);          // thumb track(s), then thumb position
  bool SliderKey(int id, int code);          // TB_LINEUP ... TB_BOTTOM as the keyboard does
  int SliderPos(int id) const;
  bool SelectTab(int id, int index);
  bool SelectItem(int id, int index);        // combo box or list box, as the user picks
  int CurSel(int id) const;
  void Enter();
  void Escape();
  void CloseBox();
  bool Ended() const;

 private:
  // The control a user could act on now (enabled, visible too when asked, the
  // dialog still up), or null.
  CControl* Reachable(int id, bool mustBeVisible) const;
  CDialog* dialog_;
};
