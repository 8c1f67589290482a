#pragma once
// The test driver of dialogs: it acts on a dialog's controls as a user would.
#include <string>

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

 private:
  // The control a user could act on now (enabled, visible too when asked, the
  // dialog still up), or null.
  CControl* Reachable(int id, bool mustBeVisible) const;
  CDialog* dialog_;
};
