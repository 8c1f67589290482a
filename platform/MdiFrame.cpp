/*
 * Builds the main window around a Qt MDI area and keeps the program's idea of the active document
 * window, which menus, title, view activation and command routing depend on. LoadFrame comes
 * first: it creates the widgets that the other methods test for before use. Qt's activation signal
 * leads to ChildActivated, which moves lastActive_ on, while a dying document frame reports to
 * ChildDestroyed. Commands go through IsCommandEnabled to RouteCommand, which offers them to view,
 * document, frames and application in turn. OnClose asks about unsaved work and then ends in
 * DestroyWindow, which nulls the widget pointers.
 */
#include "platform/Frame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

#include "platform/Accelerators.h"
#include "platform/App.h"
#include "platform/Document.h"
#include "platform/ModalSeam.h"
#include "platform/ProgressDialog.h"
#include "platform/QtPicture.h"
#include "platform/QtText.h"
#include "platform/View.h"

// ---- CFrameWnd

BEGIN_COMMAND_TABLE(CFrameWnd, CWnd)
END_COMMAND_TABLE()

CFrameWnd::~CFrameWnd() = default;

CDocument* CFrameWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

// While a modal dialog runs the frame counts as disabled, whatever the widget itself would answer.
BOOL CFrameWnd::IsWindowEnabled() const {
  if (modal::Depth() > 0) return FALSE;
  return CWnd::IsWindowEnabled();
}

void CFrameWnd::OnClose() { DestroyWindow(); }
// Does nothing at this level; the MDI main and document frames bring their own teardown.
void CFrameWnd::DestroyWindow() {}

// ---- the Qt window behind the main frame

namespace {

// Passes close and drop events on to the frame until Detach cuts the link. The Qt window outlives
// that moment, because it is deleted later from the event loop.
class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(CMDIFrameWnd* frame) : frame_(frame) { setAcceptDrops(false); }
  void Detach() { frame_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Qt would hide the window on an accepted close. The event is refused so that the frame
    // decides, as the user may still keep a modified document open.
    e->ignore();
    if (frame_) frame_->OnClose();
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    // Any URL is let in here; dropEvent then keeps only local files, so dropping a web link gives
    // an empty list.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    std::vector<std::string> paths;
    for (const QUrl& u : e->mimeData()->urls())
      if (u.isLocalFile()) paths.push_back(u.toLocalFile().toStdString());
    e->acceptProposedAction();
    if (frame_) frame_->OnDropFiles(paths);
  }

 private:
  CMDIFrameWnd* frame_;
};

}  // namespace
// ---- CMDIFrameWnd

BEGIN_COMMAND_TABLE(CMDIFrameWnd, CFrameWnd)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 0xFF, OnWindowActivate)
END_COMMAND_TABLE()

CMDIFrameWnd::CMDIFrameWnd() { WireMenuSink(); }

CMDIFrameWnd::~CMDIFrameWnd() {
  // After a full teardown the filter pointer is already null, and the delete below does nothing.
  DestroyWindow();
  delete acceleratorFilter_;
}

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, unsigned long, CWnd*) {
  if (!PreCreateWindow()) return FALSE;
  auto* main = new MainWindow(this);
  main->setObjectName("mainframe");
  AttachWidget(main);
  const std::string* s = res::String(resourceId);
  // Only the first line of the string is the title: "App\nDoc" gives "App". Without a line break
  // find returns npos and substr takes the whole string.
  title_ = s ? s->substr(0, s->find('\n')) : AfxGetAppName();
  main->setWindowTitle(QtText(title_));
  // The icon of the same resource is the program's: the main window's, and the
  // one every document window and dialog shows in its title bar.
  std::vector<raster::Picture> sizes;
  if (res::LoadIconSizes(resourceId, &sizes)) {
    QIcon windowIcon;
    for (const raster::Picture& size : sizes) windowIcon.addPixmap(QPixmap::fromImage(QtImage(size)));
    main->setWindowIcon(windowIcon);
    QApplication::setWindowIcon(windowIcon);
  }
  if (!ownMenu_.LoadMenu(resourceId)) {
    std::fprintf(stderr, "menu %u is missing\n", resourceId);
    // The Qt window is already attached at this point, so a failed load still leaves it for
    // DestroyWindow to clear away.
    return FALSE;
  }
  res::LoadAccelerators(resourceId, &accelerators_);
  menuBar_ = new QMenuBar(main);
  main->setMenuBar(menuBar_);
  auto* central = new QWidget(main);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mdi_ = new QMdiArea(central);
  mdi_->setActivationOrder(QMdiArea::StackingOrder);
  // The MDI area takes index 0 and all the spare height; AddBottomBar counts on that position.
  column->addWidget(mdi_, 1);
  bottom_ = central;
  main->setCentralWidget(central);
  // With main as the context object, Qt drops the connection when the window is deleted. The loop
  // looks the frame up by its Qt window, so a window whose frame has already let go of it gives
  // null.
  QObject::connect(mdi_, &QMdiArea::subWindowActivated, main, [this](QMdiSubWindow* sub) {
    // Qt reports no active window while the main window itself is inactive (a
    // dialog is up); the document window stays active for the program.
    if (!sub) return;
    CMDIChildWnd* child = nullptr;
    for (CMDIChildWnd* c : Children())
      if (c->SubWindow() == sub) child = c;
    ChildActivated(child);
  });
  ownMenu_.SetSink(&menuSink_);
  acceleratorFilter_ = new AcceleratorFilter(this);
  // Installed on the application, the filter sees events for every widget, not just the main
  // window's. DestroyWindow has to take it out again.
  qApp->installEventFilter(acceleratorFilter_);
  main->resize(900, 700);
  // Runs once the column and menu exist, so an override can already add bottom bars. Only -1 stops
  // the load.
  if (OnCreate() == -1) return FALSE;
  ShowMenuFor(nullptr);
  return TRUE;
}

int CMDIFrameWnd::OnCreate() { return 0; }

// Not Qt's own active window, which is null while a dialog is up; commands and titles still need
// the document then.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const { return lastActive_; }

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child) {
  // lastActive_ is not touched here but follows with Qt's signal. A caller that needs it at once
  // must check, as CMDIChildWnd::ActivateFrame does.
  if (mdi_ && child && child->SubWindow()) mdi_->setActiveSubWindow(child->SubWindow());
}

namespace {
// The shown document windows, top of the stacking order first.
QList<QMdiSubWindow*> StackTopFirst(QMdiArea* mdi) {
  QList<QMdiSubWindow*> out;
  const QList<QMdiSubWindow*> bottomFirst = mdi->subWindowList(QMdiArea::StackingOrder);
  for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it)
    if ((*it)->isVisible()) out.push_back(*it);
  return out;
}
}  // namespace

// Forward: the window behind the active one (in stacking order) comes up and
// the active one goes to the bottom, so repeated presses visit every window.
// (Qt's own next and previous would bounce between the top two.)
void CMDIFrameWnd::MDINext() {
  if (!mdi_) return;
  const QList<QMdiSubWindow*> stack = StackTopFirst(mdi_);
  QMdiSubWindow* active = lastActive_ ? lastActive_->SubWindow() : nullptr;
  const int at = int(stack.indexOf(active));
  // indexOf gives -1 when there is no active window or it is hidden, and there is then nothing to
  // step from.
  if (stack.size() < 2 || at < 0) return;
  // With A, B, C from the top and A active, B comes up and A goes down, giving B, C, A; the next
  // press reaches C. Without the lower() the order would be B, A, C and the next press would
  // return to A.
  mdi_->setActiveSubWindow(stack[(at + 1) % int(stack.size())]);
  active->lower();
}

// Backward: the bottom window comes up.
void CMDIFrameWnd::MDIPrev() {
  if (!mdi_) return;
  const QList<QMdiSubWindow*> stack = StackTopFirst(mdi_);
  QMdiSubWindow* active = lastActive_ ? lastActive_->SubWindow() : nullptr;
  // Searches from the bottom up: B, C, A with B active brings up A, giving A, B, C, which undoes
  // the step of MDINext. The active window is skipped in case it lies at the bottom itself.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (*it != active) {
      mdi_->setActiveSubWindow(*it);
      return;
    }
}

void CMDIFrameWnd::GetMDIClientRect(CRect* rect) const {
  if (!mdi_) {
    *rect = CRect();
    return;
  }
  // Right and bottom are built from width and height because QRect::right() is one less: an area
  // 800 wide must give 800, not 799.
  const QRect area = mdi_->viewport()->rect();
  *rect = CRect(area.x(), area.y(), area.x() + area.width(), area.y() + area.height());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::Children() const {
  std::vector<CMDIChildWnd*> out;
  if (!mdi_) return out;
  // Creation order keeps the numbering of the window commands steady while windows are raised and
  // lowered.
  for (QMdiSubWindow* s : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    // CMDIChildWnd::Create stores its pointer in this property as void*, and TearDown clears it,
    // so a frame being torn down reads as null and drops out of the list.
    auto* c = reinterpret_cast<CMDIChildWnd*>(s->property("lumivexFrame").value<void*>());
    if (c) out.push_back(c);
  }
  return out;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
  CMDIChildWnd* c = MDIGetActive();
  return c ? c->GetActiveDocument() : nullptr;
}

// The first target that takes the command ends the search; with execute false the targets are only
// asked. With a document window open the application comes before this frame, without one the
// frame comes first, so a command both handle changes its receiver.
BOOL CMDIFrameWnd::RouteCommand(UINT id, bool execute) {
  CWinApp* app = AfxGetApp();
  if (CMDIChildWnd* child = MDIGetActive()) {
    CView* view = child->GetActiveView();
    if (view && view->OnCmdMsg(id, BN_CLICKED, execute)) return TRUE;
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (doc && doc->OnCmdMsg(id, BN_CLICKED, execute)) return TRUE;
    if (child->OnCmdMsg(id, BN_CLICKED, execute)) return TRUE;
    if (app && app->OnCmdMsg(id, BN_CLICKED, execute)) return TRUE;
    return OnCmdMsg(id, BN_CLICKED, execute) ? TRUE : FALSE;
  }
  if (OnCmdMsg(id, BN_CLICKED, execute)) return TRUE;
  return app && app->OnCmdMsg(id, BN_CLICKED, execute) ? TRUE : FALSE;
}

BOOL CMDIFrameWnd::IsCommandEnabled(UINT id) {
  // Window commands are judged by number, not routed: with three windows open, only the first
  // three ids are enabled.
  if (id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFF)
    return id - AFX_IDM_FIRST_MDICHILD < Children().size();
  return RouteCommand(id, false);
}

BOOL CMDIFrameWnd::RunCommand(UINT id) {
  // Asking again here means a disabled command does not run, whichever way it was triggered.
  if (destroyed_ || !IsCommandEnabled(id)) return FALSE;
  return RouteCommand(id, true);
}

std::string CMDIFrameWnd::IdleMessage() const {
  const std::string* s = res::String(AFX_IDS_IDLEMESSAGE);
  return s ? *s : std::string();
}

void CMDIFrameWnd::SetMessageText(const char* text) {
  if (statusBar_) statusBar_->SetPaneText(0, text);
}

void CMDIFrameWnd::SetMessageText(UINT stringId) {
  if (stringId == AFX_IDS_IDLEMESSAGE)
    SetMessageText(IdleMessage().c_str());
  else
    SetMessageText(res::Prompt(stringId).c_str());
}

void CMDIFrameWnd::ShowControlBar(CWnd* bar, BOOL show, BOOL) {
  if (bar && bar->GetWidget()) bar->GetWidget()->setVisible(show != FALSE);
  if (bar == toolBar_ && ownMenu_.Items().size()) {
    // The tick is set in the frame's own menu and in each template's, so it stays right when
    // another document type brings up its menu.
    ownMenu_.CheckMenuItem(ID_VIEW_TOOLBAR, show ? MF_CHECKED : MF_UNCHECKED);
    for (CDocTemplate* t : AfxGetApp()->DocManager() ? AfxGetApp()->DocManager()->Templates()
                                                     : std::vector<CDocTemplate*>())
      if (t->Menu()) t->Menu()->CheckMenuItem(ID_VIEW_TOOLBAR, show ? MF_CHECKED : MF_UNCHECKED);
  }
  if (bar == statusBar_) {
    ownMenu_.CheckMenuItem(ID_VIEW_STATUS_BAR, show ? MF_CHECKED : MF_UNCHECKED);
    for (CDocTemplate* t : AfxGetApp()->DocManager() ? AfxGetApp()->DocManager()->Templates()
                                                     : std::vector<CDocTemplate*>())
      if (t->Menu()) t->Menu()->CheckMenuItem(ID_VIEW_STATUS_BAR, show ? MF_CHECKED : MF_UNCHECKED);
  }
}

void CMDIFrameWnd::RecalcLayout() {
  // Lays out pending changes now instead of at the next pass of the event loop.
  if (bottom_ && bottom_->layout()) bottom_->layout()->activate();
}

void CMDIFrameWnd::DragAcceptFiles(BOOL accept) {
  if (widget_) widget_->setAcceptDrops(accept != FALSE);
}

void CMDIFrameWnd::AddBottomBar(CWnd* bar) {
  if (!bottom_ || !bar->GetWidget()) return;
  // The cast relies on LoadFrame having given this widget a QVBoxLayout. Adding A and then B gives
  // MDI area, B, A from top to bottom.
  auto* column = static_cast<QVBoxLayout*>(bottom_->layout());
  // Bars created later sit above those created earlier, as docked bottom bars do.
  column->insertWidget(1, bar->GetWidget());
}

void CMDIFrameWnd::OnUpdateFrameTitle() {
  if (!widget_) return;
  // Rebuilt from title_ each time, so nothing Qt appended survives: "App - [Child]" when the
  // active window is maximised, "App - Doc" when it is not, "App" with no document.
  std::string t = title_;
  CMDIChildWnd* active = MDIGetActive();
  if (active && active->IsZoomed())
    t += " - [" + active->Title() + "]";
  else if (CDocument* d = GetActiveDocument())
    t += " - " + d->GetTitle();
  SetWindowText(t.c_str());
}

void CMDIFrameWnd::UpdateCommandStates() {
  if (toolBar_) toolBar_->UpdateButtons();
  for (CDialogBar* bar : dialogBars_) bar->UpdateButtons();
}

void CMDIFrameWnd::OnClose() {
  // Work under a progress display is cancelled (when the user agrees) before the close.
  if (!ProgressAllowsClose(this, [this] { OnClose(); })) return;
  CWinApp* app = AfxGetApp();
  // A refusal leaves everything as it was; no document has been closed yet.
  if (app && app->DocManager() && !app->DocManager()->SaveAllModified()) return;
  if (app && app->DocManager()) app->DocManager()->CloseAllDocuments();
  DestroyWindow();
  if (app && app->IsLooping()) QApplication::quit();
}

void CMDIFrameWnd::DestroyWindow() {
  if (destroyed_ || !widget_) return;
  // Set before the children go: each one calls ChildDestroyed, which would otherwise activate a
  // neighbour that is about to be destroyed too.
  destroyed_ = true;
  // Children() returns a copy, so frames leaving the MDI area do not disturb the loop.
  for (CMDIChildWnd* c : Children()) c->DestroyWindow();
  if (acceleratorFilter_) {
    qApp->removeEventFilter(acceleratorFilter_);
    delete acceleratorFilter_;
    acceleratorFilter_ = nullptr;
  }
  if (menuBar_) menuBar_->clear();
  auto* main = static_cast<MainWindow*>(widget_);
  main->Detach();
  main->hide();
  // The template menus outlive the bar; take their popups out of it first.
  AttachWidget(nullptr);
  // These widgets go with the main window, so the pointers are cleared now and later calls fall
  // into the null checks.
  menuBar_ = nullptr;
  mdi_ = nullptr;
  bottom_ = nullptr;
  shownMenu_ = nullptr;
  statusBar_ = nullptr;
  toolBar_ = nullptr;
  dialogBars_.clear();
  // We may be inside the window's own close event.
  main->deleteLater();
}

void CMDIFrameWnd::OnDropFiles(const std::vector<std::string>& paths) {
  if (widget_) widget_->activateWindow();
  for (const std::string& p : paths) AfxGetApp()->OpenDocumentFile(p.c_str());
}

void CMDIFrameWnd::ChildActivated(CMDIChildWnd* child) {
  if (destroyed_) return;
  CView* oldView = lastActive_ ? lastActive_->GetActiveView() : nullptr;
  CView* newView = child ? child->GetActiveView() : nullptr;
  // The old view hears of the change before the new one, and both while MDIGetActive still returns
  // the old frame. Activating the same view again sends no notice but still refreshes menu and
  // title.
  if (oldView != newView) {
    if (oldView) oldView->OnActivateView(FALSE, newView, oldView);
    if (newView) newView->OnActivateView(TRUE, newView, oldView);
  }
  lastActive_ = child;
  SetActiveView(newView);
  ShowMenuFor(child);
  OnUpdateFrameTitle();
}

void CMDIFrameWnd::ChildDestroyed(CMDIChildWnd* child) {
  // Comes before the destroyed_ test, so that lastActive_ does not point to a deleted frame even
  // during the final teardown.
  if (lastActive_ == child) {
    lastActive_ = nullptr;
    SetActiveView(nullptr);
  }
  if (destroyed_) return;
  CMDIChildWnd* now = MDIGetActive();
  if (now == child) now = nullptr;
  if (!now) {
    std::vector<CMDIChildWnd*> rest = Children();
    // Without a break the last match wins, the newest remaining window: closing 3 of 1, 2, 3 picks
    // 2, closing 1 picks 3.
    for (CMDIChildWnd* c : rest)
      if (c != child) now = c;
    if (now) {
      MDIActivate(now);
      return;
    }
  }
  ChildActivated(now);
}

void CMDIFrameWnd::OnBarCheck(UINT id) {
  CWnd* bar = id == ID_VIEW_TOOLBAR ? static_cast<CWnd*>(toolBar_) : static_cast<CWnd*>(statusBar_);
  if (!bar || !bar->GetWidget()) return;
  // isHidden rather than !isVisible: a bar also counts as not visible while its main window is
  // hidden, and the toggle would then go the wrong way.
  ShowControlBar(bar, bar->GetWidget()->isHidden() ? TRUE : FALSE, FALSE);
}

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  if (!doc || !doc->GetDocTemplate()) return;
  // Opens a second frame on the same document rather than a copy of it.
  CMDIChildWnd* frame = doc->GetDocTemplate()->CreateNewFrame(doc, active);
  if (frame) doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
}

void CMDIFrameWnd::OnWindowArrange() {
  // Minimised windows lined up along the bottom.
  if (!mdi_) return;
  int x = 0;
  for (QMdiSubWindow* s : mdi_->subWindowList())
    if (s->isMinimized()) {
      // Each window starts where the previous one ended: widths of 160 give x = 0, 160, 320.
      s->move(x, mdi_->viewport()->height() - s->height());
      x += s->width();
    }
}

void CMDIFrameWnd::OnWindowCascade() {
  if (mdi_) mdi_->cascadeSubWindows();
}
void CMDIFrameWnd::OnWindowTile() {
  if (mdi_) mdi_->tileSubWindows();
}

void CMDIFrameWnd::OnWindowActivate(UINT id) {
  std::vector<CMDIChildWnd*> children = Children();
  // The command range keeps id at or above the first number, so the subtraction cannot wrap. The
  // index must use the same order as IsCommandEnabled, and one past the end is ignored.
  size_t i = id - AFX_IDM_FIRST_MDICHILD;
  if (i < children.size()) children[i]->ActivateFrame();
}
