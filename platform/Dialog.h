#pragma once
// Dialogs from templates in res/: DoModal with end codes through the modal
// seam, modeless dialogs, the dialog manager's keys and data exchange. A
// dialog's scripts drive it through DialogDriver.
#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/DialogDriver.h"
#include "platform/Wnd.h"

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
  // A notice with a record (a list's NMLISTVIEW): the ON_NOTIFY entry for its
  // control and code; *result goes back to the control.
  virtual BOOL OnNotify(NMHDR* notice, LRESULT* result);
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
