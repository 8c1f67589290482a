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
void DDX_Radio(CDataExchange* dx, int firstId, int& value);

class DialogWindow;
class DrawSurface;
class CMenu;
struct MenuSink;
class QScrollBar;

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
  // A paint of the dialog window: each one until the dialog draws on its
  // surface, then where that is invalid. A dialog answered by a test script is
  // painted once, right after its initialisation.
  virtual void OnPaint() {}

  CControl* GetDlgItem(int id);
  void SetDlgItemText(int id, const char* text);
  std::string GetDlgItemText(int id);
  void CheckDlgButton(int id, int state);
  UINT IsDlgButtonChecked(int id);
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId);

  BOOL IsWindowEnabled() const override;
  bool HasEnded() const { return ended_; }
  ControlHost* Host() { return host_.get(); }
  // Enter: the default button's id (IDOK when there is none); Escape and the close box: IDCANCEL.
  void DialogKey(bool enter);

  // ---- the dialog as a window: drawing, its own menu bar and scroll bar
  // The retained client image, made on first use (the dialog's background colour).
  DrawSurface* DrawingSurface() override;
  DrawSurface* SurfaceInUse() const { return surface_.get(); }
  // A drawing dialog is painted (OnPaint) where it was invalidated.
  void Invalidate(BOOL erase = TRUE) override;
  void InvalidateRect(const CRect* rect, BOOL erase = TRUE) override;
  // Runs OnPaint now when some of the dialog is invalid.
  void UpdateWindow() override;
  void GetClientRect(CRect* rect) const override;
  // Moves the drawing and the controls.
  void ScrollWindow(int dx, int dy) override;
  // The menu bar of the template's menu resource, or null. Its commands go to
  // OnCommand; an item is enabled when the dialog's command table handles it.
  CMenu* GetMenu() const { return menu_.get(); }
  void DrawMenuBar();
  bool IsMenuCommandEnabled(UINT id);
  // Prepares a popup of the dialog's menu as it opens.
  void UpdateMenuPopup(CMenu* popup);
  // The window's own vertical scroll bar (SB_VERT): shown while its range is
  // not empty; its scroll codes come to OnVScroll with no control.
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, int* minPos, int* maxPos) const;
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  QScrollBar* VerticalScrollBar() const;

 protected:
  UINT templateId_;
  CWnd* parent_;

 private:
  bool BuildWindow();
  void TearDown();
  std::unique_ptr<ControlHost> host_;
  DialogWindow* window_ = nullptr;
  void BuildWindowParts(const res::DialogTemplate& tmpl);
  std::unique_ptr<DrawSurface> surface_;
  std::unique_ptr<CMenu> menu_;
  std::unique_ptr<MenuSink> menuSink_;
  bool modal_ = false;
  bool ended_ = false;
  int endCode_ = 0;
};
