/*
 * Turns dialog-control calls into operations on the Qt widget held in a shared ControlImpl record.
 * Typed calls look the widget up with WidgetAs and fall back to a neutral result such as 0, -1 or
 * FALSE when it has gone or is of another kind. Changes that could make Qt emit signals run under
 * a QuietChange, which raises the record's quiet flag and restores its former value on leaving the
 * scope. For tab bars the record also holds a reported index, which has to be refreshed whenever
 * the tabs or their selection change here.
 */
#include "platform/Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>

#include "platform/ControlImpl.h"
#include "platform/QtText.h"

// The QPointer in the record turns null by itself when Qt destroys the widget, so a handle that
// outlives its window is noticed here.
bool CControl::IsAttached() const { return impl_ && impl_->widget; }
// The id lives in the record and not in the widget, so it stays readable after the widget has
// gone; 0 means that the handle has no record.
int CControl::GetDlgCtrlID() const { return impl_ ? impl_->id : 0; }
QWidget* CControl::Widget() const { return impl_ ? impl_->widget.data() : nullptr; }

void CControl::SetWindowText(const char* text) {
  if (!IsAttached()) return;
  QWidget* w = impl_->widget;
  {
    // The inner scope restores the quiet flag before EN_CHANGE goes out below, so the command
    // handler does not run inside the quiet change.
    QuietChange quiet(impl_.get());
    if (auto* e = qobject_cast<QLineEdit*>(w))
      e->setText(QtText(text));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
      p->setPlainText(QtText(text).replace("\r\n", "\n"));
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(QtText(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      b->setText(QtText(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      g->setTitle(QtText(text));
    else
      w->setWindowTitle(QtText(text));
  }
  // Edits notify a programmatic change too, even when the text stays the same.
  if ((impl_->kind == "edit") && impl_->host && impl_->host->onCommand)
    impl_->host->onCommand(UINT(impl_->id), EN_CHANGE);
}

std::string CControl::GetWindowText() const {
  if (!IsAttached()) return std::string();
  QWidget* w = impl_->widget;
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  return w->windowTitle().toStdString();
}

BOOL CControl::EnableWindow(BOOL enable) {
  if (!IsAttached()) return FALSE;
  // The result tells whether the control was disabled before, not whether the call succeeded:
  // enabling a disabled control gives TRUE, disabling an enabled one gives FALSE.
  BOOL was = !impl_->widget->isEnabled();
  impl_->widget->setEnabled(enable != FALSE);
  return was;
}
BOOL CControl::IsWindowEnabled() const { return IsAttached() && impl_->widget->isEnabled(); }

BOOL CControl::ShowWindow(int showState) {
  if (!IsAttached()) return FALSE;
  BOOL was = !impl_->widget->isHidden();
  impl_->widget->setHidden(showState == SW_HIDE);
  return was;
}
// A control counts as visible when it is not hidden itself, whether or not its
// dialog is on screen (tests drive dialogs that are never shown).
BOOL CControl::IsWindowVisible() const { return IsAttached() && !impl_->widget->isHidden(); }
void CControl::SetFocus() {
  if (!IsAttached()) return;
  if (impl_->host) impl_->host->FocusTo(impl_.get());
  // FocusTo can send EN_KILLFOCUS to the dialog, whose handler may destroy this widget, so the
  // QPointer is tested again before use.
  if (impl_->widget) impl_->widget->setFocus(Qt::OtherFocusReason);
}

void CControl::SetCheck(int state) {
  if (auto* b = WidgetAs<QAbstractButton>(impl_)) {
    QuietChange quiet(impl_.get());
    QButtonGroup* g = b->group();
    bool exclusive = g && g->exclusive();
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the moment of the change. Without this, clearing the selected radio button would have no
    // effect.
    if (exclusive && state == BST_UNCHECKED && b->isChecked()) g->setExclusive(false);
    b->setChecked(state != BST_UNCHECKED);
    if (exclusive) g->setExclusive(true);
  }
}
int CControl::GetCheck() const {
  auto* b = WidgetAs<QAbstractButton>(impl_);
  return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CControl::SetRange(int low, int high, BOOL) {
  // Qt pulls the position into the new range: with the position at 80, a range of 0 to 50 moves it
  // to 50. The quiet flag covers that change too.
  if (auto* s = WidgetAs<QSlider>(impl_)) {
    QuietChange quiet(impl_.get());
    s->setRange(low, high);
  }
}
void CControl::SetRangeMax(int high, BOOL) {
  if (auto* s = WidgetAs<QSlider>(impl_)) {
    QuietChange quiet(impl_.get());
    // If high lies below the current minimum, Qt lowers the minimum to the same value, so the
    // range never becomes inverted.
    s->setMaximum(high);
  }
}
int CControl::GetRangeMin() const {
  auto* s = WidgetAs<QSlider>(impl_);
  return s ? s->minimum() : 0;
}
int CControl::GetRangeMax() const {
  auto* s = WidgetAs<QSlider>(impl_);
  return s ? s->maximum() : 0;
}
void CControl::SetPos(int pos) {
  if (auto* s = WidgetAs<QSlider>(impl_)) {
    QuietChange quiet(impl_.get());
    s->setValue(pos);
  }
}
int CControl::GetPos() const {
  auto* s = WidgetAs<QSlider>(impl_);
  // While the user drags a slider whose tracking is off, sliderPosition follows the thumb but
  // value does not, so this reads where the thumb is.
  return s ? s->sliderPosition() : 0;
}
void CControl::SetTicFreq(int frequency) {
  if (auto* s = WidgetAs<QSlider>(impl_)) {
    s->setTickInterval(frequency);
    // A QSlider draws no ticks by default, so the interval alone would show nothing.
    s->setTickPosition(QSlider::TicksBelow);
  }
}
void CControl::ClearTics(BOOL) {
  if (auto* s = WidgetAs<QSlider>(impl_)) s->setTickInterval(0);
}
void CControl::SetPageSize(int size) {
  if (auto* s = WidgetAs<QSlider>(impl_)) s->setPageStep(size);
}
void CControl::SetLineSize(int size) {
  if (auto* s = WidgetAs<QSlider>(impl_)) s->setSingleStep(size);
}

int CControl::AddString(const char* text) {
  if (!IsAttached() || !impl_->sorted) return InsertString(-1, text);
  const QString t = QtText(text);
  // Looks for the first item that is greater than the text and inserts before it; with none, the
  // text goes to the end. With "apple" and "Pear" present, "banana" gets index 1, while "pear"
  // equals "Pear", passes it and gets index 2. This relies on the items already being in order.
  int at = GetCount();
  for (int i = 0; i < GetCount(); ++i)
    if (QtText(GetItemText(i).c_str()).compare(t, Qt::CaseInsensitive) > 0) {
      at = i;
      break;
    }
  return InsertString(at, text);
}
int CControl::InsertString(int index, const char* text) {
  if (!IsAttached()) return -1;
  // Inserting before the selected item of a combo box shifts its current index and makes Qt signal
  // a change, which must not pass for a user's choice.
  QuietChange quiet(impl_.get());
  if (auto* c = WidgetAs<QComboBox>(impl_)) {
    // A negative index or one past the end appends; AddString relies on this by passing -1 for an
    // unsorted control.
    if (index < 0 || index > c->count()) index = c->count();
    c->insertItem(index, QtText(text), QVariant::fromValue<qulonglong>(0));
    return index;
  }
  if (auto* l = WidgetAs<QListWidget>(impl_)) {
    if (index < 0 || index > l->count()) index = l->count();
    auto* item = new QListWidgetItem(QtText(text));
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    // The list widget takes ownership of the item here.
    l->insertItem(index, item);
    return index;
  }
  return -1;
}
int CControl::DeleteString(int index) {
  if (!IsAttached()) return -1;
  QuietChange quiet(impl_.get());
  if (auto* c = WidgetAs<QComboBox>(impl_)) {
    if (index < 0 || index >= c->count()) return -1;
    c->removeItem(index);
    // Success gives the number of items left, so 0 means that the last one was removed and only -1
    // is a failure.
    return c->count();
  }
  if (auto* l = WidgetAs<QListWidget>(impl_)) {
    if (index < 0 || index >= l->count()) return -1;
    // takeItem hands ownership back to the caller, so the item has to be deleted here or it would
    // leak.
    delete l->takeItem(index);
    return l->count();
  }
  return -1;
}
void CControl::ResetContent() {
  if (!IsAttached()) return;
  QuietChange quiet(impl_.get());
  if (auto* c = WidgetAs<QComboBox>(impl_)) c->clear();
  if (auto* l = WidgetAs<QListWidget>(impl_)) l->clear();
}
int CControl::GetCount() const {
  if (auto* c = WidgetAs<QComboBox>(impl_)) return c->count();
  if (auto* l = WidgetAs<QListWidget>(impl_)) return l->count();
  return 0;
}
int CControl::GetCurSel() const {
  if (auto* c = WidgetAs<QComboBox>(impl_)) return c->currentIndex();
  if (auto* l = WidgetAs<QListWidget>(impl_)) return l->currentRow();
  // A reported index of 0 or more takes precedence over the tab bar's own, so that during a notice
  // the program can see a selection that differs from the widget's.
  if (auto* t = WidgetAs<QTabBar>(impl_)) return impl_->reportedTab >= 0 ? impl_->reportedTab : t->currentIndex();
  return -1;
}
int CControl::SetCurSel(int index) {
  if (!IsAttached()) return -1;
  QuietChange quiet(impl_.get());
  if (auto* c = WidgetAs<QComboBox>(impl_)) {
    // An index out of range clears the selection and gives -1, for combo and list boxes alike.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    return c->currentIndex();
  }
  if (auto* l = WidgetAs<QListWidget>(impl_)) {
    l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
    return l->currentRow();
  }
  if (auto* t = WidgetAs<QTabBar>(impl_)) {
    // Tabs differ from the boxes: the result is the former selection, and an index out of range
    // leaves it alone. With three tabs and tab 0 current, SetCurSel(2) returns 0; SetCurSel(5)
    // then returns 2 and tab 2 stays.
    int old = t->currentIndex();
    if (index >= 0 && index < t->count()) t->setCurrentIndex(index);
    // GetCurSel prefers this field, so without the refresh it could go on returning the former
    // tab.
    impl_->reportedTab = t->currentIndex();
    return old;
  }
  return -1;
}
int CControl::SetItemData(int index, uintptr_t data) {
  if (auto* c = WidgetAs<QComboBox>(impl_)) {
    if (index < 0 || index >= c->count()) return -1;
    c->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
  }
  if (auto* l = WidgetAs<QListWidget>(impl_)) {
    if (index < 0 || index >= l->count()) return -1;
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
  }
  return -1;
}
// Reads back the number that SetItemData stored. A bad index also gives 0, so the result alone
// cannot tell it from an item whose data is 0.
uintptr_t CControl::GetItemData(int index) const {
  if (auto* c = WidgetAs<QComboBox>(impl_))
    return index >= 0 && index < c->count() ? uintptr_t(c->itemData(index).toULongLong()) : 0;
  if (auto* l = WidgetAs<QListWidget>(impl_))
    return index >= 0 && index < l->count() ? uintptr_t(l->item(index)->data(Qt::UserRole).toULongLong())
                                            : 0;
  return 0;
}
std::string CControl::GetItemText(int index) const {
  if (auto* c = WidgetAs<QComboBox>(impl_)) return c->itemText(index).toStdString();
  // item() returns null for a row out of range, so the index is checked first; the combo box and
  // tab bar calls give an empty text by themselves.
  if (auto* l = WidgetAs<QListWidget>(impl_))
    return index >= 0 && index < l->count() ? l->item(index)->text().toStdString() : std::string();
  if (auto* t = WidgetAs<QTabBar>(impl_)) return t->tabText(index).toStdString();
  return std::string();
}

int CControl::InsertItem(int index, const char* text) {
  auto* t = WidgetAs<QTabBar>(impl_);
  if (!t) return -1;
  QuietChange quiet(impl_.get());
  if (index < 0 || index > t->count()) index = t->count();
  int at = t->insertTab(index, QtText(text));
  // Inserting a tab at or before the current one moves its index up by one, and the first tab of
  // an empty bar becomes current, so the index is read again.
  impl_->reportedTab = t->currentIndex();
  return at;
}
int CControl::GetItemCount() const {
  auto* t = WidgetAs<QTabBar>(impl_);
  return t ? t->count() : 0;
}
BOOL CControl::DeleteAllItems() {
  auto* t = WidgetAs<QTabBar>(impl_);
  if (!t) return FALSE;
  QuietChange quiet(impl_.get());
  while (t->count()) t->removeTab(0);
  // With -1 GetCurSel falls back to the tab bar, which itself reports -1 when empty.
  impl_->reportedTab = -1;
  return TRUE;
}

void CControl::SetSel(int start, int end) {
  if (auto* e = WidgetAs<QLineEdit>(impl_)) {
    int len = e->text().size();
    if (start < 0) {
      e->deselect();
      return;
    }
    // A negative end, or one past the text, means the end of the text: for five characters,
    // SetSel(0, -1) selects all five. setSelection takes a length, hence the subtraction below.
    if (end < 0 || end > len) end = len;
    e->setSelection(start, end - start);
  }
}
