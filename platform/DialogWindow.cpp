#include "platform/DialogWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdio>

#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Surface.h"
#include "platform/WindowInput.h"
#include "platform/WindowPlacement.h"

DialogWindow::DialogWindow(CDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {
  // A window hears the mouse move over it with no button held too, as a view does.
  setMouseTracking(true);
}

void DialogWindow::WatchReadOnlyEdits() {
  for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>()) e->installEventFilter(this);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* e) {
  auto* edit = qobject_cast<QPlainTextEdit*>(watched);
  if (owner_ && edit && edit->isReadOnly() && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
      owner_->DialogKey(true);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Showing a control (a page of a tab dialog, say) asks the layout for more
// room; a top-level window would keep its size and squeeze it, cutting off
// the lines of a wrapped text. It grows to what its controls need.
bool DialogWindow::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  if (e->type() == QEvent::LayoutRequest && layout()) {
    const QSize least = layout()->totalMinimumSize();
    const int w = std::max(width(), least.width());
    const int h = layout()->hasHeightForWidth() ? std::max(least.height(), layout()->totalHeightForWidth(w))
                                                : least.height();
    if (w > width() || h > height()) resize(w, std::max(h, height()));
  }
  return handled;
}

void DialogWindow::keyPressEvent(QKeyEvent* e) {
  if (!owner_) return;
  int key = e->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
    QWidget* f = focusWidget();
    if (qobject_cast<QPlainTextEdit*>(f)) return QDialog::keyPressEvent(e);
    if (auto* b = qobject_cast<QPushButton*>(f)) {
      b->click();
      return;
    }
    owner_->DialogKey(true);
    return;
  }
  if (key == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    owner_->DialogKey(false);
    return;
  }
  QDialog::keyPressEvent(e);
}

void DialogWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (owner_) owner_->DialogKey(false);
}

void DialogWindow::CentreOnOwner() {
  ::CentreOnOwner(this, parentWidget(), testAttribute(Qt::WA_Resized) ? size() : sizeHint());
}

// Centred at its first showing, at its final size; later showings (a tool
// window shown again) keep wherever the user left it.
void DialogWindow::showEvent(QShowEvent* e) {
  if (!e->spontaneous() && !shownBefore_) {
    shownBefore_ = true;
    if (!placedByProgram_) ::CentreOnOwner(this, parentWidget());
  }
  // Qt would centre a dialog again at every showing it was not moved before.
  setAttribute(Qt::WA_Moved, true);
  QDialog::showEvent(e);
}

void DialogWindow::reject() {
  if (owner_) owner_->DialogKey(false);
}

void DialogWindow::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  if (!owner_) return;
  // Like the window system's paint message: a dialog that draws is asked to
  // paint only where it is invalid; its surface shows the rest.
  DrawSurface* drawn = owner_->SurfaceInUse();
  if (!drawn || !drawn->Invalid().isEmpty()) owner_->OnPaint();
  // What the dialog drew lies under its controls, which paint themselves.
  if (DrawSurface* s = owner_->SurfaceInUse()) {
    QPainter p(this);
    s->PaintOn(p, e->region());
  }
}

void DialogWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceBar();
  if (!owner_) return;
  const QRect client = ClientRect();
  owner_->OnSize(0, client.width(), client.height());
}

void DialogWindow::mouseMoveEvent(QMouseEvent* e) { DeliverMouse(owner_, e, ClientRect().topLeft()); }
void DialogWindow::mousePressEvent(QMouseEvent* e) { DeliverMouse(owner_, e, ClientRect().topLeft()); }
void DialogWindow::mouseReleaseEvent(QMouseEvent* e) { DeliverMouse(owner_, e, ClientRect().topLeft()); }
void DialogWindow::mouseDoubleClickEvent(QMouseEvent* e) { DeliverMouse(owner_, e, ClientRect().topLeft()); }

void DialogWindow::ShowMenuBar(CMenu* menu) {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    if (layout())
      layout()->setMenuBar(menuBar_);
    else
      menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
  }
  menuBar_->clear();
  for (const CMenu::Item& it : menu->Items())
    if (it.action) menuBar_->addAction(it.action);
}

QScrollBar* DialogWindow::VerticalBar() {
  if (!vbar_) {
    vbar_ = new QScrollBar(Qt::Vertical, this);
    vbar_->setRange(0, 0);
    vbar_->hide();
    PlaceBar();
  }
  return vbar_;
}

void DialogWindow::PlaceBar() {
  if (menuBar_ && !layout()) menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
  if (!vbar_) return;
  const int top = menuBar_ ? menuBar_->height() : 0;
  const int w = vbar_->sizeHint().width();
  vbar_->setGeometry(width() - w, top, w, std::max(0, height() - top));
  vbar_->raise();
}

QRect DialogWindow::ClientRect() const {
  const int top = menuBar_ ? menuBar_->sizeHint().height() : 0;
  const int right = vbar_ && !vbar_->isHidden() ? width() - vbar_->sizeHint().width() : width();
  return QRect(0, top, std::max(0, right), std::max(0, height() - top));
}

// ---- CDialog's window parts

namespace {
// The scroll code of a scroll bar action, or -1 for actions that send none.
int ScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
  }
}
}  // namespace

void CDialog::BuildWindowParts(const res::DialogTemplate& tmpl) {
  if (tmpl.HasStyle("toolwindow")) window_->setWindowFlag(Qt::Tool, true);
  if (tmpl.HasStyle("resizable")) window_->setSizeGripEnabled(true);
  if (tmpl.menu) {
    menu_ = std::make_unique<CMenu>();
    if (menu_->LoadMenu(tmpl.menu)) {
      menuSink_ = std::make_unique<MenuSink>();
      menuSink_->command = [this](UINT id) {
        if (IsMenuCommandEnabled(id)) OnCommand(id, BN_CLICKED);
      };
      menuSink_->showing = [this](CMenu* popup) { UpdateMenuPopup(popup); };
      menu_->SetSink(menuSink_.get());
      window_->ShowMenuBar(menu_.get());
      UpdateMenuPopup(menu_.get());
    } else {
      std::fprintf(stderr, "menu %u of dialog %d is missing\n", tmpl.menu, tmpl.id);
      menu_.reset();
    }
  }
}

DrawSurface* CDialog::DrawingSurface() {
  if (!window_) return nullptr;
  if (!surface_) {
    const QColor back = window_->palette().color(QPalette::Window);
    surface_ = std::make_unique<DrawSurface>(RGB(back.red(), back.green(), back.blue()));
    DialogWindow* w = window_;
    surface_->SetWidget(window_, [w] { return w->ClientRect(); });
    surface_->InvalidateAll();
  }
  return surface_.get();
}

void CDialog::Invalidate(BOOL erase) {
  if (surface_) surface_->InvalidateAll();
  CWnd::Invalidate(erase);
}

void CDialog::InvalidateRect(const CRect* rect, BOOL erase) {
  if (!rect) return Invalidate(erase);
  if (surface_) surface_->InvalidateRect(*rect);
}

void CDialog::UpdateWindow() {
  if (surface_ && !surface_->Invalid().isEmpty()) OnPaint();
  CWnd::UpdateWindow();
}

void CDialog::GetClientRect(CRect* rect) const {
  *rect = CRect();
  if (!window_) return;
  const QRect r = window_->ClientRect();
  *rect = CRect(0, 0, r.width(), r.height());
}

void CDialog::ScrollWindow(int dx, int dy) {
  if (!window_) return;
  if (surface_) surface_->Scroll(dx, dy);
  for (QObject* o : window_->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w == window_->MenuBar() || w == VerticalScrollBar()) continue;
    w->move(w->pos() + QPoint(dx, dy));
  }
}

void CDialog::DrawMenuBar() {
  if (window_ && menu_) window_->ShowMenuBar(menu_.get());
}

bool CDialog::IsMenuCommandEnabled(UINT id) {
  if (!IsWindowEnabled()) return false;
  return id == IDOK || id == IDCANCEL || OnCmdMsg(id, BN_CLICKED, false);
}

void CDialog::UpdateMenuPopup(CMenu* popup) {
  // Sub-popups keep their stored state; ticks are the handlers' to set.
  for (const CMenu::Item& it : popup->Items())
    if (!it.separator && !it.popup) it.action->setEnabled(IsMenuCommandEnabled(it.id));
}

QScrollBar* CDialog::VerticalScrollBar() const {
  return window_ && window_->HasVerticalBar() ? window_->VerticalBar() : nullptr;
}

void CDialog::SetScrollRange(int bar, int minPos, int maxPos, BOOL) {
  if (bar != SB_VERT || !window_) return;
  const bool fresh = !window_->HasVerticalBar();
  QScrollBar* b = window_->VerticalBar();
  if (fresh) {
    // Like the window system's bar, ours only reports: the handler sets the position.
    QObject::connect(b, &QAbstractSlider::actionTriggered, b, [this, b](int action) {
      const int code = ScrollCode(action);
      if (code < 0) return;
      const int pos = b->sliderPosition();
      if (code != int(SB_THUMBTRACK)) {
        const QSignalBlocker quiet(b);
        b->setSliderPosition(b->value());
      }
      OnVScroll(UINT(code), UINT(pos), nullptr);
      if (code != int(SB_THUMBTRACK)) OnVScroll(SB_ENDSCROLL, 0, nullptr);
    });
    QObject::connect(b, &QAbstractSlider::sliderReleased, b, [this, b] {
      OnVScroll(SB_THUMBPOSITION, UINT(b->sliderPosition()), nullptr);
      OnVScroll(SB_ENDSCROLL, 0, nullptr);
    });
  }
  const QSignalBlocker quiet(b);
  b->setRange(minPos, std::max(minPos, maxPos));
  b->setPageStep(std::max(1, window_->ClientRect().height()));
  b->setVisible(maxPos > minPos);
}

void CDialog::GetScrollRange(int bar, int* minPos, int* maxPos) const {
  QScrollBar* b = bar == SB_VERT ? VerticalScrollBar() : nullptr;
  *minPos = b ? b->minimum() : 0;
  *maxPos = b ? b->maximum() : 0;
}

int CDialog::SetScrollPos(int bar, int pos, BOOL) {
  QScrollBar* b = bar == SB_VERT ? VerticalScrollBar() : nullptr;
  if (!b) return 0;
  const int old = b->value();
  const QSignalBlocker quiet(b);
  b->setValue(pos);
  return old;
}

int CDialog::GetScrollPos(int bar) const {
  QScrollBar* b = bar == SB_VERT ? VerticalScrollBar() : nullptr;
  return b ? b->value() : 0;
}
