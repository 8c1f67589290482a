#pragma once
// Controls of dialogs and dialog bars: the handle the program calls, and the
// host that builds a template's controls and passes their notices on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"

class QWidget;
class QLayout;
class QButtonGroup;
struct ControlImpl;

// One control of a dialog or dialog bar. Copies share the control; after the
// window has gone every call does nothing and reads give empty values.
class CControl {
 public:
  CControl() = default;
  bool IsAttached() const;
  int GetDlgCtrlID() const;

  void SetWindowText(const char* text);  // an edit reports EN_CHANGE, even for the same text
  std::string GetWindowText() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int showState);
  BOOL IsWindowVisible() const;
  void SetFocus();

  // Buttons, check boxes and radio buttons (BST_CHECKED 1).
  void SetCheck(int state);
  int GetCheck() const;

  // Sliders: setting the position does not notify.
  void SetRange(int low, int high, BOOL redraw = FALSE);
  void SetRangeMin(int low, BOOL redraw = FALSE);
  void SetRangeMax(int high, BOOL redraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetPos(int pos);
  int GetPos() const;
  void SetTicFreq(int frequency);
  void ClearTics(BOOL redraw = FALSE);
  void SetPageSize(int size);
  void SetLineSize(int size);

  // Combo boxes and list boxes (the tab control shares the selection calls).
  int AddString(const char* text);
  int InsertString(int index, const char* text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);  // no notice
  int SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;
  std::string GetItemText(int index) const;

  // Tab control.
  int InsertItem(int index, const char* text);
  int GetItemCount() const;
  BOOL DeleteAllItems();

  // Edits.
  void SetSel(int start, int end);
  void ReplaceSel(const char* text);
  void SetReadOnly(BOOL readOnly = TRUE);

  QWidget* Widget() const;  // for the layer and tests
  std::shared_ptr<ControlImpl> impl_;
};
using CEdit = CControl;
using CStatic = CControl;
using CButton = CControl;
using CSliderCtrl = CControl;
using CComboBox = CControl;
using CListBox = CControl;
using CTabCtrl = CControl;
using CScrollBar = CControl;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Owns the controls built from one template and passes their notices on.
class ControlHost {
 public:
  std::function<void(UINT id, UINT code)> onCommand;
  std::function<void(bool horizontal, UINT code, int pos, CControl* control)> onScroll;

  ~ControlHost();
  // Builds the template's controls into parent (top to bottom, or left to right).
  void Build(const res::DialogTemplate& tmpl, QWidget* parent, bool horizontal);
  CControl* Find(int id);
  std::vector<CControl>& Controls() { return controls_; }
  void DetachAll();
  int DefaultId() const { return defaultId_; }
  // The ids of the radio group that starts or contains id.
  std::vector<int> RadioGroupOf(int id) const;

 private:
  void BuildInto(const std::vector<res::DialogControl>& list, QWidget* parent, QLayout* layout);
  std::vector<CControl> controls_;
  std::vector<std::vector<int>> radioGroups_;
  bool groupOpen_ = false;
  QButtonGroup* currentGroup_ = nullptr;
  int defaultId_ = 0;
};
