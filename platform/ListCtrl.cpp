// The report list control: a QTreeWidget whose selection, focus and hot row are
// kept and drawn by the list itself, and whose user actions send the notices
// in the order the program expects.
#include "platform/ListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/ControlImpl.h"
#include "platform/KeyInput.h"
#include "platform/ListSort.h"
#include "platform/ListWidget.h"
#include "platform/QtText.h"

namespace {

// Both values sit on a row's column 0: the caller's number under kDataRole and the LVIS bits under
// kStateRole.
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole;

Qt::Alignment AlignmentOf(int format) {
  switch (format) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Draws what the list keeps itself: the selection (the whole row, or the name
// only without full-row select; hidden while the list lacks the focus unless
// it shows it always), the hot row and the grid lines.
class ListDelegate : public QStyledItemDelegate {
 public:
  explicit ListDelegate(ListWidget* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    // Without this the base class would draw Qt's own selection, focus and hover marks over the
    // list's.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const int row = index.row(), column = index.column();
    const bool selected = (list_->State(row) & LVIS_SELECTED) &&
                          (list_->showSelAlways || list_->HasListFocus()) &&
                          (column == 0 || (list_->extStyle & LVS_EX_FULLROWSELECT));
    if (selected) {
      p->fillRect(opt.rect, opt.palette.brush(QPalette::Active, QPalette::Highlight));
      // Setting Text without naming a colour group changes it in all groups, so the text fits the
      // active highlight even in an inactive window.
      opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Active, QPalette::HighlightedText));
    } else if (row == list_->hotItem) {
      p->fillRect(opt.rect, QColor(204, 232, 255));
    }
    const bool grid = list_->extStyle & LVS_EX_GRIDLINES;
    if (grid) {
      // The text keeps off the lines: they take the cell's last pixel line
      // and column, where an underscore or a descender would be drawn.
      QStyleOptionViewItem inside(opt);
      inside.rect.adjust(0, 0, -1, -1);
      QStyledItemDelegate::paint(p, inside, index);
    } else {
      QStyledItemDelegate::paint(p, opt, index);
    }
    if (grid) {
      // Drawn after the text so that the base painting cannot cover the lines. QRect's right and
      // bottom are the last pixels inside the cell, so the lines stay within it.
      p->save();
      p->setPen(QColor(208, 208, 208));
      p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
      p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
      p->restore();
    }
  }
  // A row holds the font's whole height, descenders and underscores
  // included, with a pixel to spare above and below, and the grid line under it.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int line = (list_->extStyle & LVS_EX_GRIDLINES) ? 1 : 0;
    // With a font height of 16 and a base hint of 17, the row gets max(17, 18) = 18, or 19 with
    // grid lines.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 2) + line);
    return size;
  }

 private:
  ListWidget* list_;
};

// The name editor: Enter accepts, Escape cancels, losing the focus accepts.
class LabelEdit : public QLineEdit {
 public:
  LabelEdit(ListWidget* list, QWidget* parent) : QLineEdit(parent), list_(list) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return list_->CloseLabelEditor(true);
    if (e->key() == Qt::Key_Escape) return list_->CloseLabelEditor(false);
    QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Switching to another window or opening a popup leaves the editor open. Other losses of focus
    // accept the text, and when the closing itself caused the loss, CloseLabelEditor returns at
    // once.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
      list_->CloseLabelEditor(true);
  }

 private:
  ListWidget* list_;
};

}  // namespace

// ---- the widget

ListWidget::ListWidget(ControlImpl* c, QWidget* parent) : QTreeWidget(parent), control(c) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  // Qt's selection stays off because the rows' own bits are the only record; ChangeState changes
  // them so that the host can be asked first.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setColumnCount(0);
  setHeaderLabels({});
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setItemDelegate(new ListDelegate(this));
  QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { ColumnClick(column); });
}

UINT ListWidget::State(int row) const {
  // A row out of range reads as 0, so callers can test bits without checking the row first.
  return Valid(row) ? UINT(topLevelItem(row)->data(0, kStateRole).toUInt()) : 0;
}

// Fills in the control id and the row's data, then calls the host. With no handler the result is
// 0, which the callers take as consent to a change. The handler may add or delete rows, so a row
// number has to be checked again after this returns.
LRESULT ListWidget::Notify(NMLISTVIEW& n) {
  n.idFrom = UINT(control->id);
  if (Valid(n.iItem)) n.lParam = uintptr_t(topLevelItem(n.iItem)->data(0, kDataRole).toULongLong());
  LRESULT result = 0;
  if (control->host && control->host->onNotify) control->host->onNotify(&n, &result);
  return result;
}

// The path by which selection and focus change. It first takes the bits from other rows where only
// one may hold them, then asks with LVN_ITEMCHANGING, stores the new bits and reports with
// LVN_ITEMCHANGED. True means the row has the wanted state, even if it had it before; false means
// a bad row or a refusal.
bool ListWidget::ChangeState(int row, UINT state, UINT mask) {
  mask &= LVIS_SELECTED | LVIS_FOCUSED;
  if (!Valid(row)) return false;
  // The row's neighbours first: a single selection and a single focus.
  for (int other = 0; other < Count(); ++other) {
    if (other == row) continue;
    UINT drop = 0;
    if ((mask & state & LVIS_SELECTED) && single) drop |= LVIS_SELECTED;
    if (mask & state & LVIS_FOCUSED) drop |= LVIS_FOCUSED;
    // The inner call only clears bits, so its own neighbour pass drops nothing and the recursion
    // ends there. In a single-selection list with row 2 selected, selecting row 5 sends row 2's
    // pair of notices before row 5's.
    if (State(other) & drop) ChangeState(other, 0, drop);
  }
  // The neighbours' notices may have removed rows.
  if (!Valid(row)) return false;
  // Bits outside the mask survive: a focused row given LVIS_SELECTED with that same mask ends up
  // with both.
  const UINT old = State(row), wanted = (old & ~mask) | (state & mask);
  // No change, no notices.
  if (old == wanted) return true;
  NMLISTVIEW n;
  n.code = LVN_ITEMCHANGING;
  n.iItem = row;
  n.uOldState = old;
  n.uNewState = wanted;
  n.uChanged = LVIF_STATE;
  // A nonzero answer refuses the change, and the handler may also have deleted the row.
  if (Notify(n) != 0 || !Valid(row)) return false;
  topLevelItem(row)->setData(0, kStateRole, wanted);
  // Qt's current index follows the focused row; NoUpdate leaves Qt's selection alone.
  if (wanted & LVIS_FOCUSED) selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
  // The stored value belongs to column 0, but the highlight can span the row, so more than that
  // cell needs repainting.
  viewport()->update();
  n.code = LVN_ITEMCHANGED;
  Notify(n);
  return true;
}

// Only column 0, the row's name, sends notices and can be refused; the other columns are written
// straight away, along with their alignment.
bool ListWidget::ChangeText(int row, int column, const std::string& text) {
  if (!Valid(row) || column < 0 || column >= columnCount()) return false;
  QTreeWidgetItem* item = topLevelItem(row);
  if (column != 0) {
    item->setText(column, QtText(text.c_str()));
    item->setTextAlignment(column, AlignmentOf(formats[size_t(column)]));
    return true;
  }
  // A copy, because pszOldText must still hold the old name in the second notice, after the item
  // has changed.
  const std::string old = item->text(0).toStdString();
  NMLISTVIEW n;
  n.code = LVN_ITEMCHANGING;
  n.iItem = row;
  n.uChanged = LVIF_TEXT;
  n.uOldState = n.uNewState = State(row);
  n.pszText = text.c_str();
  n.pszOldText = old.c_str();
  if (Notify(n) != 0 || !Valid(row)) return false;
  topLevelItem(row)->setText(0, QtText(text.c_str()));
  n.code = LVN_ITEMCHANGED;
  Notify(n);
  return true;
}

bool ListWidget::HasListFocus() const {
  // Either record is enough, so the list can still count as focused while a child such as the name
  // editor holds Qt's focus.
  return hasFocus() || (control->host && control->host->Focused() == control);
}

// Callers use the widget's coordinates, which include the header; Qt's item functions use the
// viewport's. With the viewport at (1, 25), the point (11, 35) becomes (10, 10), and FromViewport
// turns it back.
QPoint ListWidget::ToViewport(CPoint p) const { return QPoint(p.x, p.y) - viewport()->pos(); }
CPoint ListWidget::FromViewport(QPoint p) const {
  const QPoint w = p + viewport()->pos();
  return CPoint(w.x(), w.y());
}

bool ListWidget::CellRect(int row, int column, int area, CRect* rect) const {
  if (!Valid(row) || column < 0 || column >= columnCount()) return false;
  QRect r = visualRect(model()->index(row, column));
  // The bounds of column 0 mean the whole row. Scrolled right by 30 with columns of 100 and 80,
  // the row starts at -30 and is 180 wide.
  if (column == 0 && area == LVIR_BOUNDS) {
    r.setLeft(-horizontalScrollBar()->value());
    r.setWidth(header()->length());
  }
  // The result is in widget coordinates. Its right and bottom are built from width and height
  // because QRect's own right and bottom lie one pixel short of them.
  r.translate(viewport()->pos());
  *rect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  return true;
}

void ListWidget::HitTest(LVHITTESTINFO* info) const {
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  const QPoint p = ToViewport(info->pt);
  // The header and scroll bars lie outside the viewport and count as a miss.
  if (!viewport()->rect().contains(p)) return;
  const QModelIndex index = indexAt(p);
  const int column = header()->logicalIndexAt(p.x());
  // Also a miss: below the last row, or right of the last column.
  if (!index.isValid() || column < 0) return;
  info->iItem = index.row();
  info->iSubItem = column;
  info->flags = LVHT_ONITEMLABEL;
}

void ListWidget::SelectOnly(int row) {
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // The rows that lose their state first, each with one pair of notices.
  for (int r = 0; r < Count(); ++r)
    if (r != row && (State(r) & both)) ChangeState(r, 0, both);
  // The other rows are already cleared, so the neighbour pass in ChangeState has work left only
  // where a handler refused. Both bits go in one call to give one pair of notices.
  ChangeState(row, both, both);
  selectionMark = row;
}

void ListWidget::UserClick(CPoint at, bool ctrl, bool shift) {
  // The edit is settled before the hit test, since its notices may change the rows.
  CloseLabelEditor(true);
  if (control->host) control->host->FocusTo(control);
  setFocus(Qt::MouseFocusReason);
  LVHITTESTINFO hit;
  hit.pt = at;
  HitTest(&hit);
  const int row = hit.iItem;
  if (row < 0) {
    // A click off the rows clears the selection but leaves the focused row and the selection mark
    // alone.
    for (int r = 0; r < Count(); ++r)
      if (State(r) & LVIS_SELECTED) ChangeState(r, 0, LVIS_SELECTED);
  } else if (ctrl && !single) {
    // The XOR flips the selection while the focus is set in any case, so Ctrl+click on a selected
    // row leaves it focused but unselected.
    ChangeState(row, (State(row) ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selectionMark = row;
  } else if (shift && !single && Valid(selectionMark)) {
    // With the mark at 5, a Shift+click on row 2 gives the range 2 to 5: rows outside it lose
    // their selection, 3 to 5 gain it, and row 2 comes last, with the focus. The mark stays at 5,
    // so the next Shift+click extends from there again.
    const int lo = std::min(selectionMark, row), hi = std::max(selectionMark, row);
    for (int r = 0; r < Count(); ++r)
      if ((r < lo || r > hi) && (State(r) & LVIS_SELECTED)) ChangeState(r, 0, LVIS_SELECTED);
    for (int r = lo; r <= hi; ++r)
      if (r != row) ChangeState(r, LVIS_SELECTED, LVIS_SELECTED);
    ChangeState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    SelectOnly(row);
  }
  // Kept for the release, which reports the place, row and column of the press, not where the
  // button came up.
  pressed_ = true;
  pressAt_ = at;
  pressRow_ = row;
  pressColumn_ = hit.iSubItem;
}

void ListWidget::UserDoubleClick(CPoint at) {
  // Keeps the release that follows from sending another NM_CLICK.
  pressed_ = false;
  LVHITTESTINFO hit;
  hit.pt = at;
  HitTest(&hit);
  NMLISTVIEW n;
  n.code = NM_DBLCLK;
  n.iItem = hit.iItem;
  n.iSubItem = hit.iSubItem;
  n.ptAction = at;
  Notify(n);
  // NM_DBLCLK goes out even off the rows, but activation needs a row that still exists after that
  // notice.
  if (hit.iItem >= 0 && Valid(hit.iItem)) {
    n.code = LVN_ITEMACTIVATE;
    Notify(n);
  }
}

void ListWidget::UserKey(unsigned code) {
  NMLISTVIEW n;
  n.code = LVN_KEYDOWN;
  n.wVKey = code;
  // The answer is ignored: the list handles the key whatever the host did. The focused row is
  // looked up afterwards because the handler may have moved it.
  Notify(n);
  // Then what the list does with the key itself.
  int focused = -1;
  for (int r = 0; r < Count(); ++r)
    if (State(r) & LVIS_FOCUSED) focused = r;
  int to = -1;
  // With no focused row (-1), both Up and Down lead to row 0. In an empty list the targets come
  // out as 0 or -1, and the Valid test below rejects both.
  if (code == VK_UP) to = std::max(0, focused - 1);
  if (code == VK_DOWN) to = std::min(Count() - 1, focused + 1);
  if (code == VK_HOME) to = 0;
  if (code == VK_END) to = Count() - 1;
  if (Valid(to)) {
    SelectOnly(to);
    // Checked again because the selection notices may have deleted rows.
    if (Valid(to)) scrollToItem(topLevelItem(to));
  }
  // VK_F1 + 1 is F2, which starts editing the focused row's name if the list was made with
  // "editlabels".
  if (code == VK_F1 + 1 && editLabels && Valid(focused)) OpenLabelEditor(focused);
}

void ListWidget::ColumnClick(int column) {
  // Accepting first lets a handler that sorts by the column see the new name.
  CloseLabelEditor(true);
  NMLISTVIEW n;
  n.code = LVN_COLUMNCLICK;
  n.iSubItem = column;
  Notify(n);
}

bool ListWidget::OpenLabelEditor(int row) {
  // Comes before the row check because closing an earlier editor sends notices that may change the
  // rows.
  CloseLabelEditor(true);
  if (!Valid(row) || columnCount() == 0) return false;
  if (control->host) control->host->FocusTo(control);
  // Scrolling has to come before the geometry is taken, since visualRect depends on the scroll
  // position.
  scrollToItem(topLevelItem(row));
  auto* editor = new LabelEdit(this, viewport());
  editor->setGeometry(visualRect(model()->index(row, 0)));
  labelOld_ = topLevelItem(row)->text(0).toStdString();
  editor->setText(QtText(labelOld_.c_str()));
  editor->selectAll();
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
  labelEditor_ = editor;
  labelRow_ = row;
  return true;
}

void ListWidget::CloseLabelEditor(bool accept) {
  // Nothing is open, or a close is already under way further up the call stack.
  if (!labelEditor_ || closingLabel_) return;
  closingLabel_ = true;
  QLineEdit* editor = labelEditor_;
  const std::string typed = editor->text().toStdString();
  const int row = labelRow_;
  // Cleared before hide(), which takes the focus away and so calls back into this function.
  labelEditor_ = nullptr;
  labelRow_ = -1;
  editor->hide();
  // Deferred because the call may come from the editor's own key or focus handler, which still has
  // to return.
  editor->deleteLater();
  NMLISTVIEW n;
  n.code = LVN_ENDLABELEDIT;
  n.iItem = row;
  // A null text tells the host that the edit was cancelled.
  n.pszText = accept ? typed.c_str() : nullptr;
  n.pszOldText = labelOld_.c_str();
  const LRESULT result = Valid(row) ? Notify(n) : 0;
  closingLabel_ = false;
  // The name changes only if the host answers nonzero, and ChangeText then asks again with
  // LVN_ITEMCHANGING, which can still refuse it.
  if (accept && result != 0) ChangeText(row, 0, typed);
}

void ListWidget::mousePressEvent(QMouseEvent* e) {
  // The base class is not called for any button, so Qt's own press handling stays out of the way.
  if (e->button() != Qt::LeftButton) return;
  UserClick(FromViewport(e->position().toPoint()), e->modifiers() & Qt::ControlModifier,
            e->modifiers() & Qt::ShiftModifier);
}

void ListWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  NMLISTVIEW n;
  n.code = NM_CLICK;
  n.iItem = pressRow_;
  n.iSubItem = pressColumn_;
  n.ptAction = pressAt_;
  Notify(n);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) UserDoubleClick(FromViewport(e->position().toPoint()));
}

// Left empty so that dragging does not reach Qt's own mouse handling.
void ListWidget::mouseMoveEvent(QMouseEvent*) {}

void ListWidget::keyPressEvent(QKeyEvent* e) {
  // The dialog manager keeps Enter, Escape and Tab.
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: e->ignore(); return;
    default: break;
  }
  const TranslatedKey key = TranslateKeyEvent(*e);
  // Ignored keys pass to the parent widget. The base class is not called at all, so Qt's arrow
  // keys and type-ahead search do not act beside UserKey.
  if (!key.code || key.altOnly) {
    e->ignore();
    return;
  }
  UserKey(key.code);
}

QWidget* MakeListWidget(ControlImpl* control, const std::vector<std::string>& flags, QWidget* parent) {
  auto* list = new ListWidget(control, parent);
  // Words other than these three are skipped.
  for (const std::string& f : flags) {
    if (f == "single") list->single = true;
    if (f == "showselalways") list->showSelAlways = true;
    if (f == "editlabels") list->editLabels = true;
  }
  return list;
}

// ---- CListCtrl

namespace {
// Null when there is no control, no widget yet, or a widget of another kind; the methods below
// then return a neutral value such as 0, -1 or FALSE.
ListWidget* ListOf(const std::shared_ptr<ControlImpl>& impl) {
  return impl && impl->widget ? dynamic_cast<ListWidget*>(impl->widget.data()) : nullptr;
}
}  // namespace

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  ListWidget* l = ListOf(impl_);
  if (!l) return -1;
  const int count = l->columnCount();
  if (column < 0 || column > count) column = count;
  // Headings and widths are collected first because setColumnCount adds the new column at the end,
  // after which they are written back in their new places.
  QStringList headings;
  std::vector<int> widths;
  for (int c = 0; c < count; ++c) {
    headings << l->headerItem()->text(c);
    widths.push_back(l->header()->sectionSize(c));
  }
  headings.insert(column, QtText(heading));
  widths.insert(widths.begin() + column, width < 0 ? 80 : width);
  // formats keeps one entry per column; lookups check the column against columnCount and then
  // index it directly.
  l->formats.insert(l->formats.begin() + column, format);
  l->setColumnCount(count + 1);
  for (int r = 0; r < l->Count(); ++r) {
    QTreeWidgetItem* item = l->topLevelItem(r);
    // Runs from the right so that no text is overwritten before it has moved. Inserting at 1 among
    // three columns copies 2 to 3, then 1 to 2, and then empties 1. Only text and alignment move;
    // the row's data and state stay on column 0.
    for (int c = count; c > column; --c) {
      item->setText(c, item->text(c - 1));
      item->setTextAlignment(c, AlignmentOf(l->formats[size_t(c)]));
    }
    item->setText(column, QString());
  }
  for (int c = 0; c <= count; ++c) {
    l->headerItem()->setText(c, headings[c]);
    // The first column is always left aligned, whatever its format says.
    l->headerItem()->setTextAlignment(c, c == 0 ? AlignmentOf(LVCFMT_LEFT) : AlignmentOf(l->formats[size_t(c)]));
    l->header()->resizeSection(c, widths[size_t(c)]);
  }
  // Stored too, so GetColumnFormat(0) and later text changes agree with the header.
  if (!l->formats.empty()) l->formats[0] = LVCFMT_LEFT;
  return column;
}

int CListCtrl::GetColumnWidth(int column) const {
  ListWidget* l = ListOf(impl_);
  return l && column >= 0 && column < l->columnCount() ? l->header()->sectionSize(column) : 0;
}
int CListCtrl::GetColumnCount() const {
  ListWidget* l = ListOf(impl_);
  return l ? l->columnCount() : 0;
}
std::string CListCtrl::GetColumnText(int column) const {
  ListWidget* l = ListOf(impl_);
  return l && column >= 0 && column < l->columnCount() ? l->headerItem()->text(column).toStdString()
                                                       : std::string();
}
int CListCtrl::GetColumnFormat(int column) const {
  ListWidget* l = ListOf(impl_);
  return l && column >= 0 && column < l->columnCount() ? l->formats[size_t(column)] : LVCFMT_LEFT;
}

int CListCtrl::InsertItem(int row, const char* text) {
  ListWidget* l = ListOf(impl_);
  if (!l || l->columnCount() == 0) return -1;
  // A row out of range appends, and the return value is the row actually used.
  if (row < 0 || row > l->Count()) row = l->Count();
  auto* item = new QTreeWidgetItem;
  item->setText(0, QtText(text));
  item->setData(0, kStateRole, 0u);
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
  l->insertTopLevelItem(row, item);
  // Both indexes stay with their rows: inserting at 2 moves a mark at 2 to 3 and leaves one at 1.
  // An unset -1 is below any row and stays.
  if (l->selectionMark >= row) ++l->selectionMark;
  if (l->hotItem >= row) ++l->hotItem;
  return row;
}

int CListCtrl::GetItemCount() const {
  ListWidget* l = ListOf(impl_);
  return l ? l->Count() : 0;
}

// The number is ignored; the result only says whether the list exists.
BOOL CListCtrl::SetItemCount(int) { return ListOf(impl_) ? TRUE : FALSE; }

BOOL CListCtrl::DeleteItem(int row) {
  ListWidget* l = ListOf(impl_);
  if (!l || !l->Valid(row)) return FALSE;
  // Cancelled while the edited row still exists, so its end notice names the right row.
  if (l->LabelEditor()) l->CloseLabelEditor(false);
  delete l->takeTopLevelItem(row);
  // Deleting row 3 resets an index of 3 to -1, turns 5 into 4 and leaves 1 alone.
  for (int* index : {&l->selectionMark, &l->hotItem}) {
    if (*index == row) *index = -1;
    else if (*index > row) --*index;
  }
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  ListWidget* l = ListOf(impl_);
  if (!l) return FALSE;
  if (l->LabelEditor()) l->CloseLabelEditor(false);
  l->clear();
  l->selectionMark = l->hotItem = -1;
  return TRUE;
}

BOOL CListCtrl::SetItemText(int row, int column, const char* text) {
  ListWidget* l = ListOf(impl_);
  return l && l->ChangeText(row, column, text ? text : "") ? TRUE : FALSE;
}

std::string CListCtrl::GetItemText(int row, int column) const {
  ListWidget* l = ListOf(impl_);
  if (!l || !l->Valid(row) || column < 0 || column >= l->columnCount()) return std::string();
  return l->topLevelItem(row)->text(column).toStdString();
}

BOOL CListCtrl::SetItemData(int row, uintptr_t data) {
  ListWidget* l = ListOf(impl_);
  if (!l || !l->Valid(row)) return FALSE;
  l->topLevelItem(row)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
  return TRUE;
}

uintptr_t CListCtrl::GetItemData(int row) const {
  ListWidget* l = ListOf(impl_);
  return l && l->Valid(row) ? uintptr_t(l->topLevelItem(row)->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  ListWidget* l = ListOf(impl_);
  if (!l) return FALSE;
  // Row -1 stands for all rows.
  if (row != -1) return l->ChangeState(row, state, mask) ? TRUE : FALSE;
  bool all = true;
  // ChangeState stands before && so that one refusal does not keep the remaining rows from being
  // tried.
  for (int r = 0; r < l->Count(); ++r) all = l->ChangeState(r, state, mask) && all;
  return all ? TRUE : FALSE;
}

UINT CListCtrl::GetItemState(int row, UINT mask) const {
  ListWidget* l = ListOf(impl_);
  return l ? l->State(row) & mask : 0;
}

int CListCtrl::GetNextItem(int start, int flags) const {
  ListWidget* l = ListOf(impl_);
  if (!l) return -1;
  // The search begins after start, so passing -1 first and then each result walks through all
  // matches. Flags other than LVNI_SELECTED are ignored.
  for (int r = std::max(0, start + 1); r < l->Count(); ++r)
    if (!(flags & LVNI_SELECTED) || (l->State(r) & LVIS_SELECTED)) return r;
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  ListWidget* l = ListOf(impl_);
  UINT n = 0;
  for (int r = 0; l && r < l->Count(); ++r) n += (l->State(r) & LVIS_SELECTED) ? 1 : 0;
  return n;
}

int CListCtrl::GetSelectionMark() const {
  ListWidget* l = ListOf(impl_);
  return l ? l->selectionMark : -1;
}
int CListCtrl::SetSelectionMark(int row) {
  ListWidget* l = ListOf(impl_);
  if (!l) return -1;
  const int old = l->selectionMark;
  // Stored unchecked; UserClick tests it with Valid before using it as a range's anchor.
  l->selectionMark = row;
  return old;
}

BOOL CListCtrl::EnsureVisible(int row, BOOL) {
  ListWidget* l = ListOf(impl_);
  if (!l || !l->Valid(row)) return FALSE;
  l->scrollToItem(l->topLevelItem(row), QAbstractItemView::EnsureVisible);
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  ListWidget* l = ListOf(impl_);
  if (!l) return 0;
  // The row under the viewport's top left corner is the first visible one. An empty list also
  // gives 0, so 0 alone does not prove that a row exists.
  const QModelIndex top = l->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

int CListCtrl::SetHotItem(int row) {
  ListWidget* l = ListOf(impl_);
  if (!l) return -1;
  const int old = l->hotItem;
  // A row out of range removes the hot row.
  l->hotItem = l->Valid(row) ? row : -1;
  l->viewport()->update();
  return old;
}
int CListCtrl::GetHotItem() const {
  ListWidget* l = ListOf(impl_);
  return l ? l->hotItem : -1;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, uintptr_t sortData) {
  ListWidget* l = ListOf(impl_);
  if (!l || !compare) return FALSE;
  // The editor remembers its row by number, which the reordering would make wrong.
  l->CloseLabelEditor(true);
  // The compare may read the list: it sees the rows as they were until the end.
  const int n = l->Count();
  // Copied up front, so comparing needs no lookups in the list.
  std::vector<uintptr_t> data(size_t(std::max(n, 0)));
  for (int r = 0; r < n; ++r) data[size_t(r)] = GetItemData(r);
  const std::vector<int> order = listsort::StableOrder(
      n, [&](int a, int b) { return compare(data[size_t(a)], data[size_t(b)], sortData); });
  std::vector<QTreeWidgetItem*> items;
  // Taking from the end leaves the remaining row numbers unchanged; the reverse then restores the
  // old order so that items can be indexed by old row.
  for (int r = n - 1; r >= 0; --r) items.push_back(l->takeTopLevelItem(r));
  std::reverse(items.begin(), items.end());
  // order[i] is the old row that goes to place i: {2, 0, 1} puts old row 2 first. The items
  // themselves move, so text, data and state bits go with them.
  for (int i = 0; i < n; ++i) l->addTopLevelItem(items[size_t(order[size_t(i)])]);
  return TRUE;
}

int CListCtrl::FindItem(const LVFINDINFO* find, int start) const {
  ListWidget* l = ListOf(impl_);
  if (!l || !find || !(find->flags & LVFI_STRING) || !find->psz) return -1;
  const QString wanted = QtText(find->psz);
  // Compares the whole name without regard to case, beginning after start; -1 searches from the
  // top.
  for (int r = std::max(0, start + 1); r < l->Count(); ++r)
    if (l->topLevelItem(r)->text(0).compare(wanted, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

BOOL CListCtrl::GetSubItemRect(int row, int column, int area, CRect& rect) const {
  ListWidget* l = ListOf(impl_);
  return l && l->CellRect(row, column, area, &rect) ? TRUE : FALSE;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  SubItemHitTest(&info);
  if (flags) *flags = info.flags;
  return info.iItem;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
  ListWidget* l = ListOf(impl_);
  if (!l || !info) return -1;
  l->HitTest(info);
  return info->iItem;
}

BOOL CListCtrl::EditLabel(int row) {
  ListWidget* l = ListOf(impl_);
  return l && l->OpenLabelEditor(row) ? TRUE : FALSE;
}
bool CListCtrl::IsEditingLabel() const {
  ListWidget* l = ListOf(impl_);
  return l && l->LabelEditor();
}
void CListCtrl::EndEditLabel(bool accept) {
  if (ListWidget* l = ListOf(impl_)) l->CloseLabelEditor(accept);
}

UINT CListCtrl::GetExtendedStyle() const {
  ListWidget* l = ListOf(impl_);
  return l ? l->extStyle : 0;
}
UINT CListCtrl::SetExtendedStyle(UINT styles) {
  ListWidget* l = ListOf(impl_);
  if (!l) return 0;
  const UINT old = l->extStyle;
  // Replaces the full set of styles, so a caller adding one must pass the present ones too. Header
  // dragging has to be handed to Qt, while the delegate reads the row and grid styles as it
  // paints.
  l->extStyle = styles;
  l->header()->setSectionsMovable((styles & LVS_EX_HEADERDRAGDROP) != 0);
  l->viewport()->update();
  return old;
}
bool CListCtrl::ShowsSelectionAlways() const {
  ListWidget* l = ListOf(impl_);
  return l && l->showSelAlways;
}
