#pragma once
// Frames: the MDI main frame with its menu bar, accelerators and control bars,
// and the document windows. The menus and bars a frame is built with come with it.
#include <memory>
#include <string>
#include <vector>

#include "platform/ControlBars.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"

class QMenuBar;
class QMdiArea;
class QMdiSubWindow;
class QObject;
class CView;
class CDocument;
class CDocTemplate;
class CMDIChildWnd;

class CFrameWnd : public CWnd {
  DECLARE_COMMAND_TABLE()
 public:
  ~CFrameWnd() override;
  CView* GetActiveView() const { return activeView_; }
  void SetActiveView(CView* view) { activeView_ = view; }
  virtual CDocument* GetActiveDocument() const;
  CFrameWnd* GetParentFrame() const override { return nullptr; }
  // While a modal dialog runs the frame reports itself disabled.
  BOOL IsWindowEnabled() const override;
  virtual void OnClose();
  virtual void DestroyWindow();

 protected:
  CView* activeView_ = nullptr;
};

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_COMMAND_TABLE()
 public:
  CMDIFrameWnd();
  ~CMDIFrameWnd() override;

  // Builds the window from resource id: menu, accelerators, title; then OnCreate.
  virtual BOOL LoadFrame(UINT resourceId, unsigned long style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr);
  virtual int OnCreate();
  virtual BOOL PreCreateWindow() { return TRUE; }

  CMDIChildWnd* MDIGetActive() const;
  void MDIActivate(CMDIChildWnd* child);
  // The MDI client's next-window request, forward and backward in stacking order.
  void MDINext();
  void MDIPrev();
  // The MDI client's client area, in its own coordinates (those of the child
  // frames' window rectangles).
  void GetMDIClientRect(CRect* rect) const;
  std::vector<CMDIChildWnd*> Children() const;
  CDocument* GetActiveDocument() const override;
  QMdiArea* MdiArea() const { return mdi_; }

  // The one entry point for commands: runs id only when it is enabled.
  BOOL RunCommand(UINT id);
  BOOL IsCommandEnabled(UINT id);
  // The route: active view, its document, its child frame, the application, this
  // frame; with no document window: this frame, then the application.
  BOOL RouteCommand(UINT id, bool execute);

  CMenu* GetMenu() const { return shownMenu_; }
  CMenu* OwnMenu() { return &ownMenu_; }
  const std::vector<res::Accelerator>& Accelerators() const { return accelerators_; }
  void ShowMenuFor(CMDIChildWnd* child);
  // Refills the shown bar from its menu, after its top-level items changed.
  void DrawMenuBar();
  void SetMessageText(const char* text);
  void SetMessageText(UINT stringId);
  std::string IdleMessage() const;

  void EnableDocking(UINT) {}
  void DockControlBar(CToolBar*) {}
  void ShowControlBar(CWnd* bar, BOOL show, BOOL delay);
  void RecalcLayout();
  void DragAcceptFiles(BOOL accept = TRUE);
  void AddBottomBar(CWnd* bar);  // status bar and dialog bars, bottom up
  CStatusBar* StatusBar() const { return statusBar_; }
  void RegisterBar(CStatusBar* bar) { statusBar_ = bar; }
  void RegisterBar(CToolBar* bar) { toolBar_ = bar; }
  void OnUpdateFrameTitle();
  void UpdateCommandStates();  // toolbar and dialog bar buttons, on idle
  void RegisterDialogBar(CDialogBar* bar) { dialogBars_.push_back(bar); }

  void OnClose() override;
  void DestroyWindow() override;
  // Files dropped on the window open through the application.
  void OnDropFiles(const std::vector<std::string>& paths);
  void ChildActivated(CMDIChildWnd* child);
  void ChildDestroyed(CMDIChildWnd* child);
  void UpdateMenuPopup(CMenu* popup);
  std::string FrameTitle() const { return title_; }

 protected:
  void OnBarCheck(UINT id);
  void OnWindowNew();
  void OnWindowArrange();
  void OnWindowCascade();
  void OnWindowTile();
  void OnWindowActivate(UINT id);

 private:
  void WireMenuSink();
  MenuSink menuSink_;
  void RefreshRecentFiles(CMenu* popup);
  void RefreshWindowList(CMenu* popup);
  QMdiArea* mdi_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QWidget* bottom_ = nullptr;
  CMenu ownMenu_;
  CMenu* shownMenu_ = nullptr;
  std::vector<res::Accelerator> accelerators_;
  QObject* acceleratorFilter_ = nullptr;
  CStatusBar* statusBar_ = nullptr;
  CToolBar* toolBar_ = nullptr;
  std::vector<CDialogBar*> dialogBars_;
  CMDIChildWnd* lastActive_ = nullptr;
  std::string title_;
  bool destroyed_ = false;
};

class CMDIChildWnd : public CFrameWnd {
 public:
  CMDIChildWnd();
  ~CMDIChildWnd() override;
  virtual BOOL PreCreateWindow() { return TRUE; }
  // Makes the sub-window and its view for document (hidden until shown).
  BOOL Create(CMDIFrameWnd* mainFrame, CDocument* document, CView* view);
  CMDIFrameWnd* GetMDIFrame() const { return main_; }
  CDocument* GetActiveDocument() const override;
  void ActivateFrame(int show = -1);
  void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
  void OnClose() override;
  void DestroyWindow() override;
  QMdiSubWindow* SubWindow() const { return sub_; }
  void TearDown();
  void SetTitle(const std::string& title);
  std::string Title() const;

 private:
  CMDIFrameWnd* main_ = nullptr;
  CDocument* document_ = nullptr;
  QMdiSubWindow* sub_ = nullptr;
  bool destroying_ = false;
};
