#include "platform/DialogDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <functional>
#include <vector>

#include "platform/ControlImpl.h"
#include "platform/Dialog.h"
#include "platform/DialogWindow.h"
#include "platform/KeyInput.h"
#include "platform/ListWidget.h"
#include "platform/Menu.h"

namespace {

// Delivers what Qt keeps back until a widget is shown (its resize and move),
// so that scroll areas place their viewports.
void SendPendingGeometry(QWidget* w) {
  QResizeEvent resize(w->size(), QSize());
  QCoreApplication::sendEvent(w, &resize);
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) SendPendingGeometry(child);
}

Qt::Key QtKeyOf(unsigned code) {
  if (code >= 'A' && code <= 'Z') return Qt::Key(Qt::Key_A + int(code - 'A'));
  if (code >= '0' && code <= '9') return Qt::Key(Qt::Key_0 + int(code - '0'));
  if (code >= VK_F1 && code < VK_F1 + 12) return Qt::Key(Qt::Key_F1 + int(code - VK_F1));
  switch (code) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_SPACE: return Qt::Key_Space;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_INSERT: return Qt::Key_Insert;
    default: return Qt::Key_unknown;
  }
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers) {
  const QPointF local(at), global(target->mapToGlobal(at));
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, global, Qt::LeftButton, held, modifiers);
  QCoreApplication::sendEvent(target, &e);
}

ListWidget* ListIn(CControl* c) { return c ? dynamic_cast<ListWidget*>(c->Widget()) : nullptr; }

}  // namespace

DialogDriver::DialogDriver(CDialog* dialog) : dialog_(dialog) {
  QWidget* w = dialog->GetWidget();
  if (!w || w->isVisible()) return;
  if (QLayout* layout = w->layout()) {
    layout->activate();
    w->adjustSize();
    layout->activate();
  }
  SendPendingGeometry(w);
}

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
    if (c->impl_->digits) typed.remove(QRegularExpression("[^0-9]"));
    c->SetFocus();
    e->selectAll();
    // insert() and del() go through the same path as typing: validator and textEdited.
    if (typed.isEmpty())
      e->del();
    else
      e->insert(typed);
    return true;
  }
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    if (p->isReadOnly()) return false;
    c->SetFocus();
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
  c->SetFocus();
  if (!dialog_->HasEnded() && c->IsAttached()) b->click();
  return true;
}

bool DialogDriver::Focus(int id) {
  CControl* c = Reachable(id, true);
  if (!c) return false;
  c->SetFocus();
  return true;
}

bool DialogDriver::PressKey(int id, unsigned code) {
  CControl* c = Reachable(id, true);
  const Qt::Key key = QtKeyOf(code);
  if (!c || key == Qt::Key_unknown) return false;
  QWidget* target = c->Widget();
  ListWidget* list = ListIn(c);
  if (list && list->LabelEditor())
    target = list->LabelEditor();
  else
    c->SetFocus();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                  code >= 'A' && code <= 'Z' ? QString(QChar(code)).toLower() : QString());
  QCoreApplication::sendEvent(target, &press);
  return true;
}

bool DialogDriver::ClickCell(int id, int row, int column, bool ctrl, bool shift) {
  CControl* c = Reachable(id, true);
  ListWidget* list = ListIn(c);
  if (!list || !list->Valid(row)) return false;
  CListCtrl ctrlList(*c);
  ctrlList.EnsureVisible(row, FALSE);
  CRect cell;
  if (!ctrlList.GetSubItemRect(row, column, LVIR_LABEL, cell)) return false;
  const QPoint at = list->ToViewport(CPoint(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2));
  Qt::KeyboardModifiers modifiers;
  if (ctrl) modifiers |= Qt::ControlModifier;
  if (shift) modifiers |= Qt::ShiftModifier;
  SendMouse(list->viewport(), QEvent::MouseButtonPress, at, modifiers);
  if (c->IsAttached()) SendMouse(list->viewport(), QEvent::MouseButtonRelease, at, modifiers);
  return true;
}

bool DialogDriver::DoubleClickRow(int id, int row) {
  CControl* c = Reachable(id, true);
  ListWidget* list = ListIn(c);
  if (!list || !list->Valid(row)) return false;
  CListCtrl ctrlList(*c);
  ctrlList.EnsureVisible(row, FALSE);
  CRect cell;
  if (!ctrlList.GetSubItemRect(row, 0, LVIR_LABEL, cell)) return false;
  const QPoint at = list->ToViewport(CPoint(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2));
  // The order Qt reports a double click in: press, release, double click, release.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    if (!c->IsAttached()) break;
    SendMouse(list->viewport(), type, at, Qt::NoModifier);
  }
  return true;
}

bool DialogDriver::ClickHeader(int id, int column) {
  CControl* c = Reachable(id, true);
  ListWidget* list = ListIn(c);
  if (!list || column < 0 || column >= list->columnCount()) return false;
  QHeaderView* header = list->header();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  SendMouse(header->viewport(), QEvent::MouseButtonPress, at, Qt::NoModifier);
  if (c->IsAttached()) SendMouse(header->viewport(), QEvent::MouseButtonRelease, at, Qt::NoModifier);
  return true;
}

bool DialogDriver::TypeLabel(int id, const std::string& text) {
  CControl* c = Reachable(id, true);
  ListWidget* list = ListIn(c);
  if (!list || !list->LabelEditor()) return false;
  QLineEdit* editor = list->LabelEditor();
  editor->selectAll();
  editor->insert(QString::fromStdString(text));
  return true;
}

bool DialogDriver::DragSlider(int id, int pos) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  auto* s = qobject_cast<QSlider*>(c->Widget());
  if (!s) return false;
  c->SetFocus();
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
  if (!t || index < 0 || index >= t->count()) return false;
  t->setCurrentIndex(index);
  return true;
}

bool DialogDriver::SelectItem(int id, int index) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  c->SetFocus();
  if (auto* combo = qobject_cast<QComboBox*>(c->Widget())) {
    if (index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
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
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(w, &release);
  return true;
}

void DialogDriver::Escape() {
  if (!dialog_->HasEnded()) dialog_->DialogKey(false);
}
void DialogDriver::CloseBox() {
  if (!dialog_->HasEnded() && dialog_->GetWidget()) dialog_->GetWidget()->close();
}

bool DialogDriver::Ended() const { return dialog_->HasEnded(); }

// ---- the dialog as a window

bool DialogDriver::FireTimer(UINT id) {
  if (dialog_->HasEnded() || !dialog_->HasTimer(id)) return false;
  dialog_->OnTimer(id);
  return true;
}

bool DialogDriver::MouseAt(Mouse action, CPoint p, UINT flags) {
  auto* window = static_cast<DialogWindow*>(dialog_->GetWidget());
  if (!window || dialog_->HasEnded()) return false;
  const QRect client = window->ClientRect();
  const QPoint at = QPoint(p.x, p.y) + client.topLeft();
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
  for (CMenu* popup : chain) emit popup->Popup()->aboutToShow();
  return chain.back()->ActionOf(id);
}

bool DialogDriver::MenuCommand(UINT id) {
  QAction* a = OpenMenuItem(id);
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
  return bar && bar->GetMenuState(id, MF_BYCOMMAND) != kMenuNotFound &&
         (bar->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED);
}

bool DialogDriver::Scroll(UINT code, int thumbPos) {
  QScrollBar* bar = dialog_->VerticalScrollBar();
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
  const QSize size(cx + window->width() - client.width(), cy + window->height() - client.height());
  const QSize old = window->size();
  window->resize(size);
  // A hidden window hears of its new size only when shown; the user's sizing is heard at once.
  if (!window->isVisible()) {
    QResizeEvent event(size, old);
    QApplication::sendEvent(window, &event);
  }
}
