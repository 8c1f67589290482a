#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "platform/App.h"
#include "platform/Placement.h"
#include "platform/Wnd.h"

QRect UsableScreenOf(const QWidget* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

bool FrameKnown(const QWidget* window) { return window->frameGeometry() != window->geometry(); }

QMargins FrameMargins(const QWidget* window) {
  // Some windows get no frame at all.
  if (window->windowFlags() & Qt::FramelessWindowHint || window->isFullScreen() || window->isMaximized() ||
      window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
      window->windowType() == Qt::SplashScreen)
    return QMargins();
  if (FrameKnown(window)) {
    const QRect frame = window->frameGeometry(), client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
  }
  // Not known before the window manager frames it: a caption and a thin border.
  constexpr int kBorder = 4;
  return QMargins(kBorder, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + kBorder, kBorder,
                  kBorder);
}

QSize FrameAllowance(const QWidget* window) {
  const QMargins m = FrameMargins(window);
  return QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Qt places a window by its frame both before the window exists (the window
// system is asked to put the frame there) and once it is framed; in between,
// created but not framed yet, a move places its client area.
static bool MovesItsClient(const QWidget* window) {
  return window->testAttribute(Qt::WA_WState_Created) && !FrameKnown(window);
}

QRect FrameRectOf(const QWidget* window) {
  if (FrameKnown(window)) return window->frameGeometry();
  const QRect client = window->geometry();
  if (MovesItsClient(window)) return client.marginsAdded(FrameMargins(window));
  return QRect(client.topLeft(), client.size() + FrameAllowance(window));
}

void MoveFrameTo(QWidget* window, const QPoint& frameTopLeft) {
  const QMargins m = MovesItsClient(window) ? FrameMargins(window) : QMargins();
  window->move(frameTopLeft + QPoint(m.left(), m.top()));
}

void CentreOnOwner(QWidget* window, const QWidget* owner, QSize clientSize) {
  if (!window) return;
  // An owner not on the screen yet (a dialog still starting) stands on its
  // own owner's window, and at last on the main window.
  if (owner) owner = owner->window();
  while (owner && !owner->isVisible())
    owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    owner = main && main->GetWidget() ? main->GetWidget()->window() : nullptr;
  }
  const QRect screen = UsableScreenOf(owner ? owner : window);
  const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : screen;
  const QSize frame = (clientSize.isValid() ? clientSize : window->size()) + FrameAllowance(window);
  const CRect placed = CentredInside(CRect(around.left(), around.top(), around.left() + around.width(),
                                           around.top() + around.height()),
                                     frame.width(), frame.height(),
                                     CRect(screen.left(), screen.top(), screen.left() + screen.width(),
                                           screen.top() + screen.height()));
  MoveFrameTo(window, QPoint(placed.left, placed.top));
}

namespace {

class CentreAtShow : public QObject {
 public:
  CentreAtShow(QWidget* window, const QWidget* owner) : QObject(window), owner_(const_cast<QWidget*>(owner)) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show && watched == parent()) {
      CentreOnOwner(static_cast<QWidget*>(watched), owner_.data());
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> owner_;
};

}  // namespace

void CentreWhenShown(QWidget* window, const QWidget* owner) {
  if (window) window->installEventFilter(new CentreAtShow(window, owner));
}
