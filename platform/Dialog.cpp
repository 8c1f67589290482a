/*
 * Builds a dialog's window and controls from a template, runs it modally or modelessly and passes
 * control notices to virtual handlers. DoModal and Create both call BuildWindow and then
 * OnInitDialog, whose base version fills the controls through DoDataExchange; TearDown undoes the
 * build. Clicks, Enter and Escape meet in OnCommand, which asks the command table first and then
 * falls back on OnOK and OnCancel. For a modal dialog EndDialog records the code, and DoModal
 * tears the window down afterwards.
 */
#include "platform/Dialog.h"

#include <cstdio>

#include "platform/App.h"
#include "platform/ControlImpl.h"
#include "platform/DialogWindow.h"
#include "platform/Menu.h"
#include "platform/Surface.h"
#include "platform/WindowInput.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "platform/QtText.h"

// ---- data exchange

void DDX_Control(CDataExchange* dx, int id, CControl& control) {
  // Done alike when loading and saving; an id the dialog lacks leaves control as it was.
  if (CControl* c = dx->m_pDlgWnd->GetDlgItem(id)) control = *c;
}

// value is a zero-based position in the group, not a control id. With the group 1001, 1002, 1003
// and 1002 checked, saving gives 1; with none checked it gives -1, and loading -1 unchecks them
// all.
void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
  std::vector<int> group = dx->m_pDlgWnd->Host() ? dx->m_pDlgWnd->Host()->RadioGroupOf(firstId)
                                                 : std::vector<int>();
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (dx->m_pDlgWnd->IsDlgButtonChecked(group[i])) value = int(i);
  } else {
    for (size_t i = 0; i < group.size(); ++i)
      dx->m_pDlgWnd->CheckDlgButton(group[i], int(i) == value ? BST_CHECKED : BST_UNCHECKED);
  }
}

// ---- CDialog

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() { TearDown(); }

bool CDialog::BuildWindow() {
  res::DialogTemplate tmpl;
  if (!res::LoadDialog(int(templateId_), &tmpl)) {
    std::fprintf(stderr, "dialog template %u is missing\n", templateId_);
    return false;
  }
  QWidget* parentWidget = nullptr;
  if (parent_ && parent_->GetWidget())
    parentWidget = parent_->GetWidget()->window();
  else if (CWnd* main = AfxGetMainWnd())
    parentWidget = main->GetWidget();
  window_ = new DialogWindow(this, parentWidget);
  window_->setWindowTitle(QtText(tmpl.title));
  host_ = std::make_unique<ControlHost>();
  // These callbacks make virtual calls, so overrides in derived dialogs receive the notices.
  host_->onCommand = [this](UINT id, UINT code) { OnCommand(id, code); };
  host_->onNotify = [this](NMHDR* notice, LRESULT* result) { OnNotify(notice, result); };
  host_->onScroll = [this](bool horizontal, UINT code, int pos, CControl* control) {
    if (horizontal)
      OnHScroll(code, UINT(pos), control);
    else
      OnVScroll(code, UINT(pos), control);
  };
  host_->Build(tmpl, window_, false);
  window_->WatchReadOnlyEdits();
  AttachWidget(window_);
  BuildWindowParts(tmpl);
  // Clears the outcome of an earlier run. This must come before OnInitDialog, which may already
  // end the dialog.
  ended_ = false;
  endCode_ = 0;
  return true;
}

void CDialog::TearDown() {
  // Timers and the capture end with the window.
  KillAllTimers();
  ReleaseCapture();
  if (host_) host_->DetachAll();
  if (window_) {
    window_->Detach();
    window_->hide();
    // The call may come from a handler of this very window, such as a button's click; deleteLater
    // lets that event finish first.
    window_->deleteLater();
    window_ = nullptr;
  }
  AttachWidget(nullptr);
  surface_.reset();
  menu_.reset();
}

int CDialog::DoModal() {
  modal::Scope scope;
  // Set before OnInitDialog, because EndDialog goes by it: while it is false, EndDialog would only
  // hide the window and record no code.
  modal_ = true;
  if (!BuildWindow()) return -1;
  window_->setModal(true);
  bool testing = modal::Testing();
  modal::DialogScript script;
  bool expected = testing && modal::TakeDialogScript(int(templateId_), &script);
  // The dialog starts centred on its owner; it may place itself from there.
  window_->CentreOnOwner();
  OnInitDialog();
  if (testing) {
    // A shown dialog is painted, and handles what that posted, before the user acts.
    OnPaint();
    RunPostedCalls(this);
    if (expected) {
      DialogDriver driver(this);
      if (script) script(driver);
      if (!ended_) {
        modal::ReportFailure("dialog " + std::to_string(templateId_) + " was left open by its script");
      }
    }
    // Escape can be without effect, when the Cancel button is disabled or OnCancel is overridden;
    // IDCANCEL is then forced so that the run ends.
    if (!ended_) DialogKey(false);
    if (!ended_) EndDialog(IDCANCEL);
  } else if (!ended_) {
    window_->exec();
    // The loop can also end without EndDialog, which counts as a cancel.
    if (!ended_) endCode_ = IDCANCEL;
  }
  int code = endCode_;
  TearDown();
  modal_ = false;
  return code;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  // Zero or null keeps what the constructor was given.
  if (templateId) templateId_ = templateId;
  if (parent) parent_ = parent;
  modal_ = false;
  if (!BuildWindow()) return FALSE;
  OnInitDialog();
  return TRUE;
}

void CDialog::DestroyWindow() { TearDown(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange leaves the dialog open for the user to correct.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return dx.failed ? FALSE : TRUE;
}

void CDialog::EndDialog(int result) {
  // A modeless dialog keeps its window and controls, and ended_ stays false, so it can be shown
  // again.
  if (!modal_) {
    if (window_) window_->hide();
    return;
  }
  ended_ = true;
  endCode_ = result;
  // An end from OnInitDialog, before exec has shown the window, rests on ended_ and endCode_
  // alone; DoModal then skips the loop.
  if (window_ && window_->isVisible()) window_->done(result);
}

BOOL CDialog::OnCommand(UINT id, UINT code) {
  // A table entry for IDOK or IDCANCEL takes the place of OnOK or OnCancel.
  if (OnCmdMsg(id, code, true)) return TRUE;
  if (code == BN_CLICKED) {
    if (id == IDOK) {
      OnOK();
      return TRUE;
    }
    if (id == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CDialog::OnNotify(NMHDR* notice, LRESULT* result) { return OnNotifyMsg(notice, result) ? TRUE : FALSE; }

void CDialog::OnHScroll(UINT, UINT, CControl*) {}
void CDialog::OnVScroll(UINT, UINT, CControl*) {}

void CDialog::DialogKey(bool enter) {
  if (!enter) {
    CControl* cancel = GetDlgItem(IDCANCEL);
    // A disabled button blocks its key as well, but a dialog without a Cancel control still
    // answers Escape.
    if (cancel && !cancel->IsWindowEnabled()) return;
    OnCommand(IDCANCEL, BN_CLICKED);
    return;
  }
  int id = host_ && host_->DefaultId() ? host_->DefaultId() : IDOK;
  CControl* c = GetDlgItem(id);
  if (c && !c->IsWindowEnabled()) return;
  OnCommand(UINT(id), BN_CLICKED);
}

CControl* CDialog::GetDlgItem(int id) { return host_ ? host_->Find(id) : nullptr; }

void CDialog::SetDlgItemText(int id, const char* text) {
  if (CControl* c = GetDlgItem(id)) c->SetWindowText(text);
}
std::string CDialog::GetDlgItemText(int id) {
  CControl* c = GetDlgItem(id);
  return c ? c->GetWindowText() : std::string();
}
void CDialog::CheckDlgButton(int id, int state) {
  if (CControl* c = GetDlgItem(id)) c->SetCheck(state);
}
UINT CDialog::IsDlgButtonChecked(int id) {
  CControl* c = GetDlgItem(id);
  return c ? UINT(c->GetCheck()) : 0;
}
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
  if (!host_) return;
  for (CControl& c : host_->Controls()) {
    int id = c.GetDlgCtrlID();
    // Radio buttons outside firstId to lastId keep their state, even in the same dialog.
    if (c.impl_ && c.impl_->kind == "radio" && id >= firstId && id <= lastId)
      c.SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
  }
}
int CDialog::GetCheckedRadioButton(int firstId, int lastId) {
  if (!host_) return 0;
  for (CControl& c : host_->Controls()) {
    int id = c.GetDlgCtrlID();
    if (c.impl_ && c.impl_->kind == "radio" && id >= firstId && id <= lastId && c.GetCheck())
      return id;
  }
  return 0;
}

BOOL CDialog::IsWindowEnabled() const {
  // A modeless tool window reports itself disabled while a modal dialog runs.
  if (!modal_ && modal::Depth() > 0) return FALSE;
  return CWnd::IsWindowEnabled();
}
