#pragma once
// Dialogs from templates in res/: controls laid out automatically, DoModal with
// end codes through the modal seam, the dialog manager's keys, data exchange,
// and the change notices the program relies on.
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
struct ControlImpl;
class ControlHost;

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

class CDialog;
class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, BOOL save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
  void Fail() { failed = true; }
  CDialog* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  bool failed = false;
};

void DDX_Control(CDataExchange* dx, int id, CControl& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int firstId, int& value);

class DialogWindow;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual int DoModal();
  // Modeless: builds the window (hidden until shown); Escape and the close box hide it.
  BOOL Create(UINT templateId = 0, CWnd* parent = nullptr);
  void DestroyWindow();

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL save = TRUE);
  void EndDialog(int result);

  // A control notice (a click is BN_CLICKED with the control's id).
  virtual BOOL OnCommand(UINT id, UINT code);
  virtual void OnHScroll(UINT code, UINT pos, CControl* control);
  virtual void OnVScroll(UINT code, UINT pos, CControl* control);
  // Each paint of the dialog window; a dialog answered by a test script is
  // painted once, right after its initialisation.
  virtual void OnPaint() {}

  CControl* GetDlgItem(int id);
  void SetDlgItemText(int id, const char* text);
  std::string GetDlgItemText(int id);
  void CheckDlgButton(int id, int state);
  UINT IsDlgButtonChecked(int id);
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId);
  void GotoDlgCtrl(CControl* control);

  BOOL IsWindowEnabled() const override;
  bool HasEnded() const { return ended_; }
  ControlHost* Host() { return host_.get(); }
  // Enter: the default button's id (IDOK when there is none); Escape and the close box: IDCANCEL.
  void DialogKey(bool enter);

 protected:
  UINT templateId_;
  CWnd* parent_;

 private:
  bool BuildWindow();
  void TearDown();
  std::unique_ptr<ControlHost> host_;
  DialogWindow* window_ = nullptr;
  bool modal_ = false;
  bool ended_ = false;
  int endCode_ = 0;
};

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
  void Escape();
  void CloseBox();
  bool Ended() const { return dialog_->HasEnded(); }

 private:
  CDialog* dialog_;
};

// Control bar made from a dialog template; its buttons send commands to its frame.
class CDialogBar : public CWnd {
 public:
  BOOL Create(CWnd* parentFrame, UINT templateId, UINT style, UINT barId);
  void SetDlgItemText(int id, const char* text);
  CControl* GetDlgItem(int id) { return host_ ? host_->Find(id) : nullptr; }
  ~CDialogBar() override;

 private:
  std::unique_ptr<ControlHost> host_;
};
