#pragma once
// Frames, menus and control bars: the MDI main frame with its menu bar,
// accelerators, status bar, toolbar and dialog bar, and the document windows.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Wnd.h"

class QMenu;
class QAction;
class QMenuBar;
class QLabel;
class QToolBar;
class QMdiArea;
class QMdiSubWindow;
class QObject;
class CView;
class CDocument;
class CDocTemplate;
class CMDIChildWnd;
class CDialogBar;

constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT kMenuNotFound = 0xFFFFFFFF;

// A menu bar or popup. Items keep their id, text, tick and greyed state.
class CMenu {
 public:
  CMenu();
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL LoadMenu(UINT resourceId);
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  BOOL AppendMenu(UINT flags, uintptr_t idOrPopup = 0, const char* text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, uintptr_t idOrPopup = 0, const char* text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, uintptr_t idOrPopup = 0, const char* text = nullptr);
  BOOL DeleteMenu(UINT position, UINT flags);
  UINT CheckMenuItem(UINT idOrPosition, UINT flags);
  UINT EnableMenuItem(UINT idOrPosition, UINT flags);
  UINT GetMenuState(UINT idOrPosition, UINT flags) const;
  std::string GetMenuString(UINT idOrPosition, UINT flags) const;
  int GetMenuItemCount() const { return int(items_.size()); }
  UINT GetMenuItemID(int position) const;
  CMenu* GetSubMenu(int position) const;
  // A popup menu at screen point (x, y); the chosen command goes to window when
  // it handles it, else along the command route. In tests the modal seam picks
  // the command (or dismisses the menu).
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window);

  // The layer's side.
  QMenu* Popup() const { return menu_; }
  QAction* ActionOf(UINT id) const;  // the first item with that command, sub-popups included
  struct Item {
    UINT id = 0;
    bool separator = false;
    QAction* action = nullptr;
    CMenu* popup = nullptr;  // owned unless borrowed
    bool ownsPopup = true;
  };
  const std::vector<Item>& Items() const { return items_; }

 private:
  bool Build(const std::vector<res::MenuItem>& items);
  int IndexOf(UINT idOrPosition, UINT flags, CMenu** owner) const;
  QAction* MakeAction(UINT id, const std::string& text);
  void Clear();
  std::vector<Item> items_;
  QMenu* menu_ = nullptr;  // null for a bar
  bool bar_ = false;
  friend class CMDIFrameWnd;
};

constexpr UINT SBPS_NORMAL = 0x0;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_STRETCH = 0x0800;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT CBRS_ALIGN_ANY = 0xF000;
constexpr UINT CBRS_BOTTOM = 0x8000;
constexpr UINT CBRS_TOP = 0x2000;

class CStatusBar : public CWnd {
 public:
  BOOL Create(CWnd* parent, UINT style = 0, UINT id = AFX_IDW_STATUS_BAR);
  BOOL SetIndicators(const UINT* ids, int count);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  std::string GetPaneText(int index) const;
  int PaneCount() const { return int(panes_.size()); }
  QLabel* PaneLabel(int index) const;

 private:
  struct Pane {
    UINT id = 0, style = 0;
    int width = 0;
    QLabel* label = nullptr;
  };
  void ApplyStyle(Pane& pane);
  std::vector<Pane> panes_;
};

class CToolBar : public CWnd {
 public:
  BOOL CreateEx(CWnd* parent, UINT extraStyle = 0, UINT style = 0, CRect borders = CRect(),
                UINT id = AFX_IDW_TOOLBAR);
  BOOL LoadToolBar(UINT resourceId);
  void EnableDocking(UINT) {}
  QToolBar* Bar() const;
  void UpdateButtons();

 private:
};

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
  void ConnectMenu(CMenu* menu);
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
  std::function<void(CMenu*)> onShow_;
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
