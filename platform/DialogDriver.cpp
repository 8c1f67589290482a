/*
 * Acts on a running dialog's real Qt widgets, so a test passes through the signals and handlers
 * that a user's input would reach. Control actions start at Reachable, then cast the widget to a
 * class they can drive and return false for any other. Mouse and Enter input is built as Qt events
 * and sent synchronously, so the dialog has reacted when the call returns. Menu commands go
 * through OpenMenuItem, which lets the popups update their items before one is picked.
 */
#include "platform/DialogDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTabBar>
#include <functional>
#include <vector>

#include "platform/ControlImpl.h"
#include "platform/Dialog.h"
#include "platform/DialogWindow.h"
#include "platform/Menu.h"

// Callers that pass false for mustBeVisible, those for sliders, tabs and lists, may act on a
// hidden control, but not on a disabled one.
CControl* DialogDriver::Reachable(int id, bool mustBeVisible) const {
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || (mustBeVisible && !c->IsWindowVisible()) || dialog_->HasEnded())
    return nullptr;
  return c;
}

std::string DialogDriver::Title() const { return dialog_->GetWindowText(); }
std::string DialogDriver::Text(int id) const { return dialog_->GetDlgItemText(id); }
bool DialogDriver::Exists(int id) const { return dialog_->GetDlgItem(id) != nullptr; }
bool DialogDriver::IsEnabled(int id) const {
  CControl* c = dialog_->GetDlgItem(id);
  return c && c->IsWindowEnabled();
}
bool DialogDriver::IsVisible(int id) const {
  CControl* c = dialog_->GetDlgItem(id);
  return c && c->IsWindowVisible();
}
bool DialogDriver::IsChecked(int id) const {
  CControl* c = dialog_->GetDlgItem(id);
  return c && c->GetCheck() == BST_CHECKED;
}

bool DialogDriver::Type(int id, const std::string& text) {
  CControl* c = Reachable(id, true);
  if (!c) return false;
  QWidget* w = c->Widget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->isReadOnly()) return false;
    QString typed = QString::fromStdString(text);
    // For a digits-only edit "12a3" is typed as "123", while "abc" becomes empty and so clears the
    // edit.
    if (c->impl_->digits) typed.remove(QRegularExpression("[^0-9]"));
    e->setFocus(Qt::OtherFocusReason);
    // With everything selected, insert() replaces the old text and del() removes it all.
    e->selectAll();
    // insert() and del() go through the same path as typing: validator and textEdited.
    if (typed.isEmpty())
      e->del();
    else
      e->insert(typed);
    return true;
  }
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    // setPlainText would change a read-only edit too, so it is refused here.
    if (p->isReadOnly()) return false;
    p->setPlainText(QString::fromStdString(text));
    return true;
  }
  return false;
}

bool DialogDriver::Click(int id) {
  CControl* c = Reachable(id, true);
  if (!c) return false;
  auto* b = qobject_cast<QAbstractButton*>(c->Widget());
  if (!b) return false;
  // The click's handlers run inside this call, so the dialog may have ended when it returns.
  b->click();
  return true;
}

bool DialogDriver::DragSlider(int id, int pos) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  auto* s = qobject_cast<QSlider*>(c->Widget());
  if (!s) return false;
  // The slider has to be down first, since setSliderPosition emits sliderMoved only then; letting
  // go emits sliderReleased. A pos outside the range is bounded by the slider.
  s->setSliderDown(true);
  s->setSliderPosition(pos);
  s->setSliderDown(false);
  return true;
}

bool DialogDriver::SliderKey(int id, int code) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  auto* s = qobject_cast<QSlider*>(c->Widget());
  if (!s) return false;
  QAbstractSlider::SliderAction action;
  switch (code) {
    // Up means towards the minimum: with a single step of 1, TB_LINEUP takes position 5 to 4 on a
    // slider with its usual orientation.
    case TB_LINEUP: action = QAbstractSlider::SliderSingleStepSub; break;
    case TB_LINEDOWN: action = QAbstractSlider::SliderSingleStepAdd; break;
    case TB_PAGEUP: action = QAbstractSlider::SliderPageStepSub; break;
    case TB_PAGEDOWN: action = QAbstractSlider::SliderPageStepAdd; break;
    case TB_TOP: action = QAbstractSlider::SliderToMinimum; break;
    case TB_BOTTOM: action = QAbstractSlider::SliderToMaximum; break;
    default: return false;
  }
  s->triggerAction(action);
  return true;
}

int DialogDriver::SliderPos(int id) const {
  CControl* c = dialog_->GetDlgItem(id);
  return c ? c->GetPos() : 0;
}

bool DialogDriver::SelectTab(int id, int index) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  auto* t = qobject_cast<QTabBar*>(c->Widget());
  // Checked here because the tab bar would ignore a bad index silently, and the test would take
  // that for success.
  if (!t || index < 0 || index >= t->count()) return false;
  t->setCurrentIndex(index);
  return true;
}

bool DialogDriver::SelectItem(int id, int index) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  if (auto* combo = qobject_cast<QComboBox*>(c->Widget())) {
    if (index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's pick, so it is emitted
    // by hand. It goes out even when index was current already, as when a user picks the same
    // entry again.
    emit combo->activated(index);
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(c->Widget())) {
    if (index < 0 || index >= list->count()) return false;
    list->setCurrentRow(index);
    return true;
  }
  return false;
}

int DialogDriver::CurSel(int id) const {
  CControl* c = dialog_->GetDlgItem(id);
  return c ? c->GetCurSel() : -1;
}

void DialogDriver::Enter() {
  if (!dialog_->HasEnded()) dialog_->DialogKey(true);
}
bool DialogDriver::EnterIn(int id) {
  CControl* c = Reachable(id, true);
  QWidget* w = c && c->impl_ ? c->impl_->widget.data() : nullptr;
  if (!w) return false;
  w->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  // Qt offers a key press that the widget does not accept to its parent next, which is how Enter
  // can get from the control to the dialog.
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(w, &release);
  return true;
}

void DialogDriver::Escape() {
  if (!dialog_->HasEnded()) dialog_->DialogKey(false);
}
void DialogDriver::CloseBox() {
  // Goes through the widget's close event and not straight to DialogKey, so the window's own close
  // handling is exercised.
  if (!dialog_->HasEnded() && dialog_->GetWidget()) dialog_->GetWidget()->close();
}

bool DialogDriver::Ended() const { return dialog_->HasEnded(); }

// ---- the dialog as a window

bool DialogDriver::FireTimer(UINT id) {
  // OnTimer is called directly, without waiting for the period; the check keeps a test from firing
  // a timer that the dialog has stopped or not yet started.
  if (dialog_->HasEnded() || !dialog_->HasTimer(id)) return false;
  dialog_->OnTimer(id);
  return true;
}

bool DialogDriver::MouseAt(Mouse action, CPoint p, UINT flags) {
  // The cast relies on BuildWindow, which attaches a DialogWindow as the dialog's widget.
  auto* window = static_cast<DialogWindow*>(dialog_->GetWidget());
  if (!window || dialog_->HasEnded()) return false;
  const QRect client = window->ClientRect();
  // p counts from the client area, Qt from the window's corner. With the client area starting at
  // (0, 20), p = (5, 10) becomes (5, 30).
  const QPoint at = QPoint(p.x, p.y) + client.topLeft();
  // With the capture, the bounds, the enabled state and controls under the point are all passed
  // over, so a drag can go on outside the client area.
  if (!dialog_->HasCapture()) {
    if (!client.contains(at) || !dialog_->IsWindowEnabled()) return false;
    QWidget* under = window->childAt(at);
    if (under && under != window) return false;  // the control's, not the dialog's
  }
  Qt::MouseButtons held;
  if (flags & MK_LBUTTON) held |= Qt::LeftButton;
  if (flags & MK_RBUTTON) held |= Qt::RightButton;
  if (flags & MK_MBUTTON) held |= Qt::MiddleButton;
  Qt::KeyboardModifiers mods;
  if (flags & MK_SHIFT) mods |= Qt::ShiftModifier;
  if (flags & MK_CONTROL) mods |= Qt::ControlModifier;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (action) {
    case Mouse::Move: break;
    case Mouse::LeftDown: type = QEvent::MouseButtonPress, button = Qt::LeftButton; break;
    case Mouse::LeftDoubleClick: type = QEvent::MouseButtonDblClick, button = Qt::LeftButton; break;
    case Mouse::LeftUp: type = QEvent::MouseButtonRelease, button = Qt::LeftButton; break;
    case Mouse::RightDown: type = QEvent::MouseButtonPress, button = Qt::RightButton; break;
    case Mouse::RightUp: type = QEvent::MouseButtonRelease, button = Qt::RightButton; break;
  }
  // Qt reports the buttons held after the event: a press includes its own button, a release does
  // not. LeftUp with MK_LBUTTON and MK_RBUTTON in flags leaves only the right one; a move adds
  // NoButton, which changes nothing.
  if (type == QEvent::MouseButtonRelease)
    held &= ~Qt::MouseButtons(button);
  else
    held |= button;
  QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, held, mods);
  QApplication::sendEvent(window, &event);
  return true;
}

QAction* DialogDriver::OpenMenuItem(UINT id) {
  CMenu* bar = dialog_->GetMenu();
  if (!bar || dialog_->HasEnded()) return nullptr;
  // The chain of popups down to the item, each opened as the user would.
  std::vector<CMenu*> chain;
  // A depth-first search that keeps the current path in chain: a popup is pushed before its items
  // are searched and popped when they lack the id. For an item in popup B inside popup A, chain
  // ends as A, B. Being recursive, the lambda needs a named std::function to call itself.
  std::function<bool(CMenu*)> find = [&](CMenu* m) {
    for (const CMenu::Item& it : m->Items()) {
      if (it.popup) {
        chain.push_back(it.popup);
        if (find(it.popup)) return true;
        chain.pop_back();
      } else if (!it.separator && it.id == id) {
        return true;
      }
    }
    return false;
  };
  if (!find(bar)) return nullptr;
  if (chain.empty()) {
    // An item of the bar itself: it shows the state the table gives it.
    dialog_->UpdateMenuPopup(bar);
    return bar->ActionOf(id);
  }
  // aboutToShow is emitted without showing a popup, from the outermost inwards, so each can update
  // its items before the action is read.
  for (CMenu* popup : chain) emit popup->Popup()->aboutToShow();
  return chain.back()->ActionOf(id);
}

bool DialogDriver::MenuCommand(UINT id) {
  QAction* a = OpenMenuItem(id);
  // A modeless dialog counts as disabled while a modal one runs, so its menu is refused then.
  if (!a || !a->isEnabled() || !dialog_->IsWindowEnabled()) return false;
  a->trigger();
  return true;
}

bool DialogDriver::MenuItemEnabled(UINT id) {
  QAction* a = OpenMenuItem(id);
  return a && a->isEnabled();
}

bool DialogDriver::MenuItemChecked(UINT id) const {
  CMenu* bar = dialog_->GetMenu();
  // Not found is ruled out before the mask, so that its bits are not read as a check mark. No
  // popup is opened here: the answer is the state last set.
  return bar && bar->GetMenuState(id, MF_BYCOMMAND) != kMenuNotFound &&
         (bar->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED);
}

bool DialogDriver::Scroll(UINT code, int thumbPos) {
  QScrollBar* bar = dialog_->VerticalScrollBar();
  // isHidden tells whether the bar itself was hidden, so a bar in a dialog that is not on screen
  // can still be used.
  if (!bar || bar->isHidden() || dialog_->HasEnded() || !dialog_->IsWindowEnabled()) return false;
  switch (code) {
    case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case SB_TOP: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
    case SB_BOTTOM: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Down, move and release make up one whole drag, so both thumb codes act alike.
      bar->setSliderDown(true);
      bar->setSliderPosition(thumbPos);
      bar->setSliderDown(false);
      return true;
    default: return false;
  }
}

void DialogDriver::Resize(int cx, int cy) {
  auto* window = static_cast<DialogWindow*>(dialog_->GetWidget());
  if (!window) return;
  const QRect client = window->ClientRect();
  // Adds what the window has around its client area. A 420 by 340 window with a 400 by 300 client
  // area, asked for 500 by 350, becomes 520 by 390.
  const QSize size(cx + window->width() - client.width(), cy + window->height() - client.height());
  const QSize old = window->size();
  window->resize(size);
  // A hidden window hears of its new size only when shown; the user's sizing is heard at once.
  if (!window->isVisible()) {
    QResizeEvent event(size, old);
    QApplication::sendEvent(window, &event);
  }
}
