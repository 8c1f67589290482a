#include "platform/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTabBar>

#include "platform/ControlImpl.h"
#include "platform/Dialog.h"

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
    e->setFocus(Qt::OtherFocusReason);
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
  b->click();
  return true;
}

bool DialogDriver::DragSlider(int id, int pos) {
  CControl* c = Reachable(id, false);
  if (!c) return false;
  auto* s = qobject_cast<QSlider*>(c->Widget());
  if (!s) return false;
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
