#pragma once
// Controls of dialogs and dialog bars: the handle the program calls, and the
// host that builds a template's controls and passes their notices on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Wnd.h"

class QWidget;
class QLayout;
class QButtonGroup;
class QObject;
struct ControlImpl;
struct NMHDR;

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
  // The focus moves at once: an edit that loses it sends EN_KILLFOCUS first.
  void SetFocus();

  // A control made at run time on a dialog, at a rectangle in its client
  // pixels, outside the automatic layout: kind and flags as in a template
  // ("edit", "button", "check", "static", "combo", ...), shown unless flags
  // say "hidden". Copies of the handle share it; false when parent has no
  // controls.
  BOOL Create(const char* kind, const char* text, const CRect& rect, CWnd* parent, int id,
              const char* flags = "");
  // Placement in the dialog's client coordinates. A control moved once leaves
  // the automatic layout and keeps the rectangle it is given.
  void GetWindowRect(CRect* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
  // SWP_NOMOVE / SWP_NOSIZE as for windows; &CWnd::wndTop raises the control above its siblings.
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);

  // Buttons, check boxes and radio buttons (BST_CHECKED 1).
  void SetCheck(int state);
  int GetCheck() const;

  // Sliders: setting the position does not notify. The range starts at 0 to 100.
  void SetRange(int low, int high, BOOL redraw = FALSE);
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
  // With "sort" in the template AddString puts the text at its place without
  // regard to case (after equal texts) and returns that index; a selection
  // stays on its item. InsertString never sorts.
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
  std::function<void(NMHDR* notice, LRESULT* result)> onNotify;

  ControlHost();
  ~ControlHost();
  // Builds the template's controls into parent: top to bottom (or left to
  // right), or at their rectangles when the template is placed.
  void Build(const res::DialogTemplate& tmpl, QWidget* parent, bool horizontal);
  // One control at a rectangle of parent's client pixels, outside the layout.
  CControl CreateAt(const res::DialogControl& d, const CRect& pixels);
  CControl* Find(int id);
  std::vector<CControl>& Controls() { return controls_; }
  void DetachAll();
  int DefaultId() const { return defaultId_; }
  // The ids of the radio group that starts or contains id.
  std::vector<int> RadioGroupOf(int id) const;
  // The control that has the focus as far as the dialog knows (tests move it
  // without showing the window), or null.
  ControlImpl* Focused() const { return focused_; }
  void FocusTo(ControlImpl* control);

 private:
  void BuildInto(const std::vector<res::DialogControl>& list, QWidget* parent, QLayout* layout);
  void BuildPlaced(const std::vector<res::DialogControl>& list, QWidget* parent);
  // The control's widget, or null for a kind without one.
  QWidget* Make(const res::DialogControl& d, ControlImpl* impl, QWidget* parent);
  CControl Adopt(const std::shared_ptr<ControlImpl>& impl, const res::DialogControl& d, QWidget* w);
  std::vector<CControl> controls_;
  ControlImpl* focused_ = nullptr;
  QObject* focusWatch_ = nullptr;
  QWidget* top_ = nullptr;
  std::vector<std::vector<int>> radioGroups_;
  bool groupOpen_ = false;
  QButtonGroup* currentGroup_ = nullptr;
  int defaultId_ = 0;
};
