#include "platform/Frame.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QUrl>

#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Document.h"
#include "platform/ModalSeam.h"
#include "platform/View.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}

// ---- CMenu

CMenu::CMenu() = default;
CMenu::~CMenu() { Clear(); }

void CMenu::Clear() {
  for (Item& it : items_)
    if (it.ownsPopup) delete it.popup;
  items_.clear();
  delete menu_;
  menu_ = nullptr;
}

QAction* CMenu::MakeAction(UINT id, const std::string& text) {
  auto* a = new QAction(Q(text), menu_);
  a->setData(id);
  return a;
}

bool CMenu::Build(const std::vector<res::MenuItem>& list) {
  for (const res::MenuItem& m : list) {
    UINT flags = (m.grayed ? MF_GRAYED : 0) | (m.checked ? MF_CHECKED : 0);
    if (m.kind == res::MenuItem::Separator) {
      AppendMenu(MF_SEPARATOR);
    } else if (m.kind == res::MenuItem::Popup) {
      auto* sub = new CMenu;
      sub->CreatePopupMenu();
      sub->menu_->setTitle(Q(m.text));
      if (!sub->Build(m.children)) {
        delete sub;
        return false;
      }
      AppendMenu(MF_POPUP | flags, uintptr_t(sub), m.text.c_str());
    } else {
      AppendMenu(MF_STRING | flags, m.id, m.text.c_str());
    }
  }
  return true;
}

BOOL CMenu::LoadMenu(UINT resourceId) {
  std::vector<res::MenuItem> popups;
  if (!res::LoadMenu(resourceId, &popups)) return FALSE;
  Clear();
  bar_ = true;
  return Build(popups) ? TRUE : FALSE;
}

BOOL CMenu::CreateMenu() {
  Clear();
  bar_ = true;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  Clear();
  bar_ = false;
  menu_ = new QMenu;
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  Clear();
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, uintptr_t idOrPopup, const char* text) {
  return InsertMenu(UINT(items_.size()), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, uintptr_t idOrPopup, const char* text) {
  if (!(flags & MF_BYPOSITION)) {
    CMenu* owner = nullptr;
    int at = IndexOf(position, MF_BYCOMMAND, &owner);
    if (at < 0) return FALSE;
    return owner->InsertMenu(UINT(at), flags | MF_BYPOSITION, idOrPopup, text);
  }
  size_t at = std::min<size_t>(position, items_.size());
  Item item;
  std::string label = text ? text : "";
  if (flags & MF_SEPARATOR) {
    item.separator = true;
    item.action = new QAction(menu_);
    item.action->setSeparator(true);
  } else if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<CMenu*>(idOrPopup);
    if (!item.popup || !item.popup->menu_) return FALSE;
    item.popup->menu_->setTitle(Q(label));
    item.action = item.popup->menu_->menuAction();
    item.action->setText(Q(label));
  } else {
    item.id = UINT(idOrPopup);
    item.action = MakeAction(item.id, label);
  }
  item.action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  if (flags & MF_CHECKED) {
    item.action->setCheckable(true);
    item.action->setChecked(true);
  }
  if (menu_) {
    QAction* before = at < items_.size() ? items_[at].action : nullptr;
    menu_->insertAction(before, item.action);
  }
  items_.insert(items_.begin() + long(at), item);
  return TRUE;
}

int CMenu::IndexOf(UINT idOrPosition, UINT flags, CMenu** owner) const {
  if (flags & MF_BYPOSITION) {
    *owner = const_cast<CMenu*>(this);
    return idOrPosition < items_.size() ? int(idOrPosition) : -1;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (!it.separator && !it.popup && it.id == idOrPosition) {
      *owner = const_cast<CMenu*>(this);
      return int(i);
    }
    if (it.popup) {
      int sub = it.popup->IndexOf(idOrPosition, flags, owner);
      if (sub >= 0) return sub;
    }
  }
  return -1;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, uintptr_t idOrPopup, const char* text) {
  CMenu* owner = nullptr;
  int at = IndexOf(position, flags & MF_BYPOSITION, &owner);
  if (at < 0) return FALSE;
  Item& it = owner->items_[size_t(at)];
  if ((flags & (MF_POPUP | MF_SEPARATOR)) || it.popup || it.separator) {
    owner->DeleteMenu(UINT(at), MF_BYPOSITION);
    return owner->InsertMenu(UINT(at), flags | MF_BYPOSITION, idOrPopup, text);
  }
  it.id = UINT(idOrPopup);
  it.action->setData(it.id);
  if (text) it.action->setText(QString::fromUtf8(text));
  it.action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  it.action->setCheckable(flags & MF_CHECKED);
  it.action->setChecked(flags & MF_CHECKED);
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  CMenu* owner = nullptr;
  int at = IndexOf(position, flags & MF_BYPOSITION, &owner);
  if (at < 0) return FALSE;
  Item it = owner->items_[size_t(at)];
  owner->items_.erase(owner->items_.begin() + at);
  if (owner->menu_) owner->menu_->removeAction(it.action);
  if (it.popup) {
    if (it.ownsPopup) delete it.popup;
  } else {
    delete it.action;
  }
  return TRUE;
}

UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT flags) {
  CMenu* owner = nullptr;
  int at = IndexOf(idOrPosition, flags & MF_BYPOSITION, &owner);
  if (at < 0) return kMenuNotFound;
  QAction* a = owner->items_[size_t(at)].action;
  UINT was = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
  // Only ticked items are checkable, so unticked ones show no empty box.
  bool tick = flags & MF_CHECKED;
  a->setCheckable(tick);
  a->setChecked(tick);
  return was;
}

UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT flags) {
  CMenu* owner = nullptr;
  int at = IndexOf(idOrPosition, flags & MF_BYPOSITION, &owner);
  if (at < 0) return kMenuNotFound;
  QAction* a = owner->items_[size_t(at)].action;
  UINT was = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
  a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  return was;
}

UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const {
  CMenu* owner = nullptr;
  int at = IndexOf(idOrPosition, flags & MF_BYPOSITION, &owner);
  if (at < 0) return kMenuNotFound;
  const Item& it = owner->items_[size_t(at)];
  UINT state = 0;
  if (!it.action->isEnabled()) state |= MF_GRAYED;
  if (it.action->isChecked()) state |= MF_CHECKED;
  if (it.separator) state |= MF_SEPARATOR;
  if (it.popup) state |= MF_POPUP;
  return state;
}

std::string CMenu::GetMenuString(UINT idOrPosition, UINT flags) const {
  CMenu* owner = nullptr;
  int at = IndexOf(idOrPosition, flags & MF_BYPOSITION, &owner);
  if (at < 0) return std::string();
  return owner->items_[size_t(at)].action->text().toStdString();
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || size_t(position) >= items_.size()) return 0;
  const Item& it = items_[size_t(position)];
  return it.popup ? UINT(-1) : it.id;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || size_t(position) >= items_.size()) return nullptr;
  return items_[size_t(position)].popup;
}

QAction* CMenu::ActionOf(UINT id) const {
  CMenu* owner = nullptr;
  int at = IndexOf(id, MF_BYCOMMAND, &owner);
  return at < 0 ? nullptr : owner->items_[size_t(at)].action;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window) {
  if (!menu_) return FALSE;
  if (CMDIFrameWnd* frame = AfxGetMainFrame()) frame->UpdateMenuPopup(this);
  modal::PopupMenuRecord request;
  request.x = x;
  request.y = y;
  request.flags = flags;
  for (const Item& it : items_)
    if (!it.separator && !it.popup)
      request.items.push_back({it.id, it.action->text().toStdString(), it.action->isEnabled()});
  UINT chosen = 0;
  if (modal::AnswerPopupMenu(&request)) {
    chosen = request.chosen;
  } else {
    modal::Scope scope;
    QAction* a = menu_->exec(QPoint(x, y));
    if (a && !a->isSeparator() && !a->menu()) chosen = a->data().toUInt();
  }
  if (!chosen) return FALSE;
  // The command goes to the window that opened the menu, else along the route.
  if (window && window->OnCmdMsg(chosen, BN_CLICKED, false))
    window->OnCmdMsg(chosen, BN_CLICKED, true);
  else
    AfxRunCommand(chosen);
  return TRUE;
}

// ---- CStatusBar

BOOL CStatusBar::Create(CWnd* parent, UINT, UINT) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
  if (!frame || !frame->GetWidget()) return FALSE;
  auto* bar = new QWidget(frame->GetWidget());
  bar->setObjectName("statusbar");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  AttachWidget(bar);
  frame->AddBottomBar(this);
  frame->RegisterBar(this);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (!widget_ || !ids || count <= 0) return FALSE;
  auto* layout = static_cast<QHBoxLayout*>(widget_->layout());
  for (Pane& p : panes_) delete p.label;
  panes_.clear();
  for (int i = 0; i < count; ++i) {
    Pane p;
    p.id = ids[i];
    p.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
    p.label = new QLabel(widget_);
    p.label->setObjectName(QString("pane%1").arg(i));
    const std::string* s = ids[i] ? res::String(ids[i]) : nullptr;
    if (s) p.label->setText(Q(*s));
    p.width = p.label->fontMetrics().horizontalAdvance(p.label->text()) + 6;
    ApplyStyle(p);
    layout->addWidget(p.label, (p.style & SBPS_STRETCH) ? 1 : 0);
    panes_.push_back(p);
  }
  return TRUE;
}

void CStatusBar::ApplyStyle(Pane& p) {
  if (p.style & SBPS_NOBORDERS)
    p.label->setFrameStyle(QFrame::NoFrame);
  else
    p.label->setFrameStyle(QFrame::Panel | (p.style & SBPS_POPOUT ? QFrame::Raised : QFrame::Sunken));
  if (p.style & SBPS_STRETCH) {
    p.label->setMinimumWidth(p.width);
    p.label->setMaximumWidth(QWIDGETSIZE_MAX);
    p.label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else {
    p.label->setFixedWidth(p.width);
  }
  if (widget_ && widget_->layout())
    static_cast<QHBoxLayout*>(widget_->layout())->setStretchFactor(p.label, (p.style & SBPS_STRETCH) ? 1 : 0);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (index < 0 || size_t(index) >= panes_.size()) return;
  id = panes_[size_t(index)].id;
  style = panes_[size_t(index)].style;
  width = panes_[size_t(index)].width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || size_t(index) >= panes_.size()) return;
  Pane& p = panes_[size_t(index)];
  p.id = id;
  p.style = style;
  p.width = width;
  ApplyStyle(p);
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || size_t(index) >= panes_.size()) return FALSE;
  QLabel* label = panes_[size_t(index)].label;
  label->setText(QString::fromUtf8(text ? text : ""));
  // Our font is wider than the one the pane widths were chosen for: a pane
  // widens rather than cut its text, and keeps that width so the bar stays still.
  if (!(panes_[size_t(index)].style & SBPS_STRETCH) && label->sizeHint().width() > label->minimumWidth())
    label->setFixedWidth(label->sizeHint().width());
  if (update) {
    if (AfxInViewPaint())
      label->update();
    else
      label->repaint();
  }
  return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
  if (index < 0 || size_t(index) >= panes_.size()) return std::string();
  return panes_[size_t(index)].label->text().toStdString();
}

QLabel* CStatusBar::PaneLabel(int index) const {
  return index >= 0 && size_t(index) < panes_.size() ? panes_[size_t(index)].label : nullptr;
}

// ---- CToolBar

namespace {
// Small drawn glyphs stand in for the toolbar bitmap.
QIcon ToolIcon(UINT id) {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  QString glyph;
  switch (id) {
    case 57600: glyph = "N"; break;
    case 57601: glyph = "O"; break;
    case 57603: glyph = "S"; break;
    case 57635: glyph = "X"; break;
    case 57634: glyph = "C"; break;
    case 57637: glyph = "V"; break;
    case 57607: glyph = "P"; break;
    case 57664: glyph = "?"; break;
    default: glyph = "*"; break;
  }
  QFont f = p.font();
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.drawRect(0, 0, 15, 14);
  p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, glyph);
  return QIcon(pm);
}
}  // namespace

BOOL CToolBar::CreateEx(CWnd* parent, UINT, UINT, CRect, UINT) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
  if (!frame || !frame->GetWidget()) return FALSE;
  auto* main = static_cast<QMainWindow*>(frame->GetWidget());
  auto* bar = new QToolBar(main);
  bar->setObjectName("toolbar");
  bar->setIconSize(QSize(16, 15));
  main->addToolBar(Qt::TopToolBarArea, bar);
  AttachWidget(bar);
  frame->RegisterBar(this);
  return TRUE;
}

QToolBar* CToolBar::Bar() const { return static_cast<QToolBar*>(widget_); }

BOOL CToolBar::LoadToolBar(UINT resourceId) {
  std::string text;
  if (!widget_ || !res::FindFile("toolbar_" + std::to_string(resourceId) + ".txt", &text))
    return FALSE;
  std::vector<std::string> t;
  std::vector<bool> q;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() + 1 : nl + 1;
    if (!res::Tokenize(line, &t, &q) || t.empty()) continue;
    if (t[0] == "separator") {
      Bar()->addSeparator();
      continue;
    }
    if (t[0] != "button" || t.size() < 2) return FALSE;
    UINT id = UINT(std::strtoul(t[1].c_str(), nullptr, 10));
    std::string tip;
    if (const std::string* s = res::String(id)) {
      size_t n = s->find('\n');
      tip = n == std::string::npos ? std::string() : s->substr(n + 1);
    }
    QAction* a = Bar()->addAction(ToolIcon(id), Q(tip));
    a->setData(id);
    QObject::connect(a, &QAction::triggered, a, [id] { AfxRunCommand(id); });
    QObject::connect(a, &QAction::hovered, a, [id] {
      if (CMDIFrameWnd* f = AfxGetMainFrame()) f->SetMessageText(id);
    });
  }
  return TRUE;
}

void CToolBar::UpdateButtons() {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  if (!frame || !widget_) return;
  for (QAction* a : Bar()->actions())
    if (!a->isSeparator()) a->setEnabled(frame->IsCommandEnabled(a->data().toUInt()));
}

// ---- CFrameWnd

BEGIN_COMMAND_TABLE(CFrameWnd, CWnd)
END_COMMAND_TABLE()

CFrameWnd::~CFrameWnd() = default;

CDocument* CFrameWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

BOOL CFrameWnd::IsWindowEnabled() const {
  if (modal::Depth() > 0) return FALSE;
  return CWnd::IsWindowEnabled();
}

void CFrameWnd::OnClose() { DestroyWindow(); }
void CFrameWnd::DestroyWindow() {}

// ---- the Qt windows behind the frames

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(CMDIFrameWnd* frame) : frame_(frame) { setAcceptDrops(false); }
  void Detach() { frame_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (frame_) frame_->OnClose();
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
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

class ChildWindow : public QMdiSubWindow {
 public:
  explicit ChildWindow(CMDIChildWnd* frame) : frame_(frame) {}
  void Detach() { frame_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (frame_) frame_->OnClose();
  }
  // Qt appends " - [child]" to the main window's title on maximising, to the
  // title as it was; the frame writes the whole title again afterwards.
  void changeEvent(QEvent* e) override {
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && frame_ && frame_->GetMDIFrame())
      frame_->GetMDIFrame()->OnUpdateFrameTitle();
  }

 private:
  CMDIChildWnd* frame_;
};

// Accelerators: the exact key with its modifiers (keypad flag included), for
// key presses in the main frame while no modal dialog runs. A key whose command
// is disabled is left to the window with the focus (Shift+Delete then reaches
// the image view's Delete rule, though it is also the cut accelerator).
class AcceleratorFilter : public QObject {
 public:
  explicit AcceleratorFilter(CMDIFrameWnd* frame) : frame_(frame) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !frame_->GetWidget() || w->window() != frame_->GetWidget() || modal::Depth() > 0)
      return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const UINT* command = Match(k);
    if (!command || !frame_->IsCommandEnabled(*command)) return DocumentWindowKey(event, k);
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    frame_->RunCommand(*command);
    return true;
  }

 private:
  // The keys the system gives every MDI frame: Ctrl+F4 closes the active
  // document window as its close box does, Ctrl+F6 and Ctrl+Shift+F6 step
  // through the windows.
  bool DocumentWindowKey(QEvent* event, const QKeyEvent* k) {
    CMDIChildWnd* active = frame_->MDIGetActive();
    if (!active) return false;
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool close = k->key() == Qt::Key_F4 && m == Qt::ControlModifier;
    const bool next = k->key() == Qt::Key_F6 && m == Qt::ControlModifier;
    const bool previous = k->key() == Qt::Key_F6 && m == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!close && !next && !previous) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    if (close)
      active->OnClose();
    else if (next)
      frame_->MDINext();
    else
      frame_->MDIPrev();
    return true;
  }
  const UINT* Match(const QKeyEvent* k) const {
    Qt::KeyboardModifiers m = k->modifiers();
    bool keypad = m & Qt::KeypadModifier;
    for (const res::Accelerator& a : frame_->Accelerators()) {
      if (a.ctrl != bool(m & Qt::ControlModifier) || a.shift != bool(m & Qt::ShiftModifier) ||
          a.alt != bool(m & Qt::AltModifier))
        continue;
      int key = KeyOf(a.key);
      if (!key || key != k->key()) continue;
      bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
      if (digit && keypad) continue;  // the keypad's digits are other keys
      return &a.command;
    }
    return nullptr;
  }
  static int KeyOf(const std::string& name) {
    if (name.size() == 1) {
      char c = name[0];
      if (c >= 'A' && c <= 'Z') return Qt::Key_A + (c - 'A');
      if (c >= '0' && c <= '9') return Qt::Key_0 + (c - '0');
      return 0;
    }
    if (name == "Backspace") return Qt::Key_Backspace;
    if (name == "Delete") return Qt::Key_Delete;
    if (name == "Insert") return Qt::Key_Insert;
    if (name.size() >= 2 && name[0] == 'F') {
      int n = std::atoi(name.c_str() + 1);
      if (n >= 1 && n <= 24) return Qt::Key_F1 + (n - 1);
    }
    return 0;
  }
  CMDIFrameWnd* frame_;
};

// ---- CMDIFrameWnd

BEGIN_COMMAND_TABLE(CMDIFrameWnd, CFrameWnd)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 0xFF, OnWindowActivate)
END_COMMAND_TABLE()

CMDIFrameWnd::CMDIFrameWnd() = default;

CMDIFrameWnd::~CMDIFrameWnd() {
  DestroyWindow();
  delete acceleratorFilter_;
}

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, unsigned long, CWnd*) {
  if (!PreCreateWindow()) return FALSE;
  auto* main = new MainWindow(this);
  main->setObjectName("mainframe");
  AttachWidget(main);
  const std::string* s = res::String(resourceId);
  title_ = s ? s->substr(0, s->find('\n')) : AfxGetAppName();
  main->setWindowTitle(Q(title_));
  if (!ownMenu_.LoadMenu(resourceId)) {
    std::fprintf(stderr, "menu %u is missing\n", resourceId);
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
  column->addWidget(mdi_, 1);
  bottom_ = central;
  main->setCentralWidget(central);
  QObject::connect(mdi_, &QMdiArea::subWindowActivated, main, [this](QMdiSubWindow* sub) {
    // Qt reports no active window while the main window itself is inactive (a
    // dialog is up); the document window stays active for the program.
    if (!sub) return;
    CMDIChildWnd* child = nullptr;
    for (CMDIChildWnd* c : Children())
      if (c->SubWindow() == sub) child = c;
    ChildActivated(child);
  });
  ConnectMenu(&ownMenu_);
  acceleratorFilter_ = new AcceleratorFilter(this);
  qApp->installEventFilter(acceleratorFilter_);
  main->resize(900, 700);
  if (OnCreate() == -1) return FALSE;
  ShowMenuFor(nullptr);
  return TRUE;
}

int CMDIFrameWnd::OnCreate() { return 0; }

void CMDIFrameWnd::ConnectMenu(CMenu* menu) {
  for (const CMenu::Item& it : menu->Items()) {
    if (it.popup) {
      QMenu* q = it.popup->Popup();
      CMenu* popup = it.popup;
      QObject::connect(q, &QMenu::aboutToShow, q, [this, popup] { UpdateMenuPopup(popup); });
      QObject::connect(q, &QMenu::aboutToHide, q, [this] { SetMessageText(AFX_IDS_IDLEMESSAGE); });
      ConnectMenu(popup);
    } else if (!it.separator) {
      QAction* a = it.action;
      QObject::connect(a, &QAction::triggered, a, [this, a] {
        // Qt toggles a checkable action on click; the handler sets the tick.
        a->setChecked(!a->isChecked());
        RunCommand(a->data().toUInt());
      });
      QObject::connect(a, &QAction::hovered, a, [this, a] { SetMessageText(a->data().toUInt()); });
    }
  }
}

void CMDIFrameWnd::UpdateMenuPopup(CMenu* popup) {
  RefreshRecentFiles(popup);
  RefreshWindowList(popup);
  for (const CMenu::Item& it : popup->Items()) {
    if (it.separator || it.popup) continue;  // sub-popups keep their stored state
    it.action->setEnabled(IsCommandEnabled(it.id));
  }
  // The bar items' ticks follow the bars, whatever the stored state.
  for (CWnd* bar : {static_cast<CWnd*>(toolBar_), static_cast<CWnd*>(statusBar_)}) {
    if (!bar || !bar->GetWidget()) continue;
    UINT id = bar == toolBar_ ? ID_VIEW_TOOLBAR : ID_VIEW_STATUS_BAR;
    if (popup->ActionOf(id))
      popup->CheckMenuItem(id, bar->GetWidget()->isHidden() ? MF_UNCHECKED : MF_CHECKED);
  }
}

namespace {
// A name shown in a menu item keeps its "&": doubled, it is not a mnemonic.
std::string MenuName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}
}  // namespace

void CMDIFrameWnd::RefreshRecentFiles(CMenu* popup) {
  int at = -1;
  for (size_t i = 0; i < popup->Items().size(); ++i)
    if (popup->Items()[i].id == ID_FILE_MRU_FILE1 && !popup->Items()[i].popup) at = int(i);
  if (at < 0) return;
  while (size_t(at + 1) < popup->Items().size()) {
    UINT id = popup->Items()[size_t(at + 1)].id;
    if (popup->Items()[size_t(at + 1)].popup || id <= ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_LAST) break;
    popup->DeleteMenu(UINT(at + 1), MF_BYPOSITION);
  }
  const std::vector<std::string>& files = AfxGetApp()->RecentFiles();
  QAction* first = popup->Items()[size_t(at)].action;
  if (files.empty()) {
    first->setText("最近的文件");
    return;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::string text = "&" + std::to_string(i + 1) + " " + MenuName(files[i]);
    if (i == 0) {
      first->setText(Q(text));
    } else {
      popup->InsertMenu(UINT(at) + UINT(i), MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + i, text.c_str());
      QAction* a = popup->Items()[size_t(at) + i].action;
      QObject::connect(a, &QAction::triggered, a, [this, a] { RunCommand(a->data().toUInt()); });
      QObject::connect(a, &QAction::hovered, a, [this, a] { SetMessageText(a->data().toUInt()); });
    }
  }
}

void CMDIFrameWnd::RefreshWindowList(CMenu* popup) {
  // The document menu's Window popup lists the open windows after its own items.
  if (!popup->ActionOf(ID_WINDOW_CASCADE)) return;
  for (int i = popup->GetMenuItemCount() - 1; i >= 0; --i) {
    UINT id = popup->Items()[size_t(i)].id;
    bool listed = id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFF;
    if (listed || (popup->Items()[size_t(i)].separator && popup->Items()[size_t(i)].action->property("windowlist").toBool()))
      popup->DeleteMenu(UINT(i), MF_BYPOSITION);
  }
  std::vector<CMDIChildWnd*> children = Children();
  if (children.empty()) return;
  popup->AppendMenu(MF_SEPARATOR);
  popup->Items().back().action->setProperty("windowlist", true);
  CMDIChildWnd* active = MDIGetActive();
  for (size_t i = 0; i < children.size() && i < 9; ++i) {
    std::string text = "&" + std::to_string(i + 1) + " " + MenuName(children[i]->Title());
    popup->AppendMenu(MF_STRING | (children[i] == active ? MF_CHECKED : 0),
                      AFX_IDM_FIRST_MDICHILD + i, text.c_str());
    QAction* a = popup->Items().back().action;
    QObject::connect(a, &QAction::triggered, a, [this, a] { RunCommand(a->data().toUInt()); });
  }
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const { return lastActive_; }

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child) {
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
  if (stack.size() < 2 || at < 0) return;
  mdi_->setActiveSubWindow(stack[(at + 1) % int(stack.size())]);
  active->lower();
}

// Backward: the bottom window comes up.
void CMDIFrameWnd::MDIPrev() {
  if (!mdi_) return;
  const QList<QMdiSubWindow*> stack = StackTopFirst(mdi_);
  QMdiSubWindow* active = lastActive_ ? lastActive_->SubWindow() : nullptr;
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
  const QRect area = mdi_->viewport()->rect();
  *rect = CRect(area.x(), area.y(), area.x() + area.width(), area.y() + area.height());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::Children() const {
  std::vector<CMDIChildWnd*> out;
  if (!mdi_) return out;
  for (QMdiSubWindow* s : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    auto* c = reinterpret_cast<CMDIChildWnd*>(s->property("lumivexFrame").value<void*>());
    if (c) out.push_back(c);
  }
  return out;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
  CMDIChildWnd* c = MDIGetActive();
  return c ? c->GetActiveDocument() : nullptr;
}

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
  if (id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFF)
    return id - AFX_IDM_FIRST_MDICHILD < Children().size();
  return RouteCommand(id, false);
}

BOOL CMDIFrameWnd::RunCommand(UINT id) {
  if (destroyed_ || !IsCommandEnabled(id)) return FALSE;
  return RouteCommand(id, true);
}

void CMDIFrameWnd::ShowMenuFor(CMDIChildWnd* child) {
  CMenu* menu = &ownMenu_;
  if (child) {
    CDocument* doc = child->GetActiveDocument();
    if (doc && doc->GetDocTemplate() && doc->GetDocTemplate()->Menu())
      menu = doc->GetDocTemplate()->Menu();
  }
  if (menu == shownMenu_ || !menuBar_) return;
  // One menu bar, refilled: the popups stay alive in their CMenu.
  menuBar_->clear();
  for (const CMenu::Item& it : menu->Items())
    if (it.action) menuBar_->addAction(it.action);
  if (menu != &ownMenu_ && !menu->Items().empty() && !menu->Items().front().action->property("connected").toBool()) {
    menu->Items().front().action->setProperty("connected", true);
    ConnectMenu(menu);
  }
  shownMenu_ = menu;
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
  if (bottom_ && bottom_->layout()) bottom_->layout()->activate();
}

void CMDIFrameWnd::DragAcceptFiles(BOOL accept) {
  if (widget_) widget_->setAcceptDrops(accept != FALSE);
}

void CMDIFrameWnd::AddBottomBar(CWnd* bar) {
  if (!bottom_ || !bar->GetWidget()) return;
  auto* column = static_cast<QVBoxLayout*>(bottom_->layout());
  // Bars created later sit above those created earlier, as docked bottom bars do.
  column->insertWidget(1, bar->GetWidget());
}

void CMDIFrameWnd::OnUpdateFrameTitle() {
  if (!widget_) return;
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
}

void CMDIFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app && app->DocManager() && !app->DocManager()->SaveAllModified()) return;
  if (app && app->DocManager()) app->DocManager()->CloseAllDocuments();
  DestroyWindow();
  if (app && app->IsLooping()) QApplication::quit();
}

void CMDIFrameWnd::DestroyWindow() {
  if (destroyed_ || !widget_) return;
  destroyed_ = true;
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
  if (lastActive_ == child) {
    lastActive_ = nullptr;
    SetActiveView(nullptr);
  }
  if (destroyed_) return;
  CMDIChildWnd* now = MDIGetActive();
  if (now == child) now = nullptr;
  if (!now) {
    std::vector<CMDIChildWnd*> rest = Children();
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
  ShowControlBar(bar, bar->GetWidget()->isHidden() ? TRUE : FALSE, FALSE);
}

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  if (!doc || !doc->GetDocTemplate()) return;
  CMDIChildWnd* frame = doc->GetDocTemplate()->CreateNewFrame(doc, active);
  if (frame) doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
}

void CMDIFrameWnd::OnWindowArrange() {
  // Minimised windows lined up along the bottom.
  if (!mdi_) return;
  int x = 0;
  for (QMdiSubWindow* s : mdi_->subWindowList())
    if (s->isMinimized()) {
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
  size_t i = id - AFX_IDM_FIRST_MDICHILD;
  if (i < children.size()) children[i]->ActivateFrame();
}

// ---- CMDIChildWnd

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() { TearDown(); }

BOOL CMDIChildWnd::Create(CMDIFrameWnd* mainFrame, CDocument* document, CView* view) {
  if (!mainFrame || !mainFrame->MdiArea() || !PreCreateWindow()) return FALSE;
  main_ = mainFrame;
  document_ = document;
  auto* sub = new ChildWindow(this);
  sub->setProperty("lumivexFrame", QVariant::fromValue<void*>(this));
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub_ = sub;
  view->CreateWidget(this);
  sub->setWidget(view->GetWidget());
  AttachWidget(sub);
  if (document) document->AddView(view);
  SetActiveView(view);
  mainFrame->MdiArea()->addSubWindow(sub);
  // Never smaller than its title bar needs, however small the picture it is
  // sized to: below that the caption's icon and buttons would lie over the view.
  sub->ensurePolished();
  sub->setMinimumSize(sub->minimumSizeHint());
  sub->hide();
  sub->resize(400, 300);
  return TRUE;
}

CDocument* CMDIChildWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : document_;
}

void CMDIChildWnd::SetTitle(const std::string& title) { SetWindowText(title.c_str()); }
std::string CMDIChildWnd::Title() const { return GetWindowText(); }

void CMDIChildWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  if (document) {
    document->SetTitle(document->GetTitle().c_str());  // frame titles and counts
  }
  // Shown first, so the view has its real client size when it sizes its frame.
  if (makeVisible && sub_) {
    sub_->show();
    if (sub_->widget()) sub_->widget()->resize(sub_->contentsRect().size());
  }
  if (activeView_) activeView_->OnInitialUpdate();
  if (makeVisible) ActivateFrame();
}

void CMDIChildWnd::ActivateFrame(int) {
  if (!sub_ || !main_) return;
  sub_->show();
  main_->MDIActivate(this);
  // Activation may not be reported while the main window is hidden or inactive.
  if (main_->MDIGetActive() != this) main_->ChildActivated(this);
}

void CMDIChildWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  bool last = true;
  if (doc)
    for (CView* v : doc->Views())
      if (v->GetParentFrame() != this) last = false;
  if (doc && last) {
    doc->OnCloseDocument();  // destroys this frame
    return;
  }
  DestroyWindow();
}

void CMDIChildWnd::DestroyWindow() {
  if (destroying_ || !sub_) return;
  TearDown();
  delete this;
}

void CMDIChildWnd::TearDown() {
  if (destroying_ || !sub_) return;
  destroying_ = true;
  CView* view = activeView_;
  if (view) view->OnDestroy();
  auto* sub = static_cast<ChildWindow*>(sub_);
  sub->Detach();
  sub->setProperty("lumivexFrame", QVariant());
  if (main_ && main_->MdiArea()) main_->MdiArea()->removeSubWindow(sub);
  sub_ = nullptr;
  AttachWidget(nullptr);
  activeView_ = nullptr;
  if (main_) main_->ChildDestroyed(this);
  sub->hide();
  sub->deleteLater();
  delete view;  // may close the document when it was the last view
  destroying_ = false;
}
