// Controls built from a dialog template, laid out automatically or placed at
// their rectangles, with the notices a user's actions send.
#include "platform/Controls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "platform/ControlImpl.h"
#include "platform/Dialog.h"
#include "platform/ListWidget.h"
#include "platform/QtText.h"

namespace {

// The trackbar code of a slider action, or -1 for actions that send none.
int SliderCode(int action) {
  // An add step raises the value, which the trackbar codes call down; the minimum is the top.
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return TB_TOP;
    case QAbstractSlider::SliderToMaximum: return TB_BOTTOM;
    case QAbstractSlider::SliderMove: return TB_THUMBTRACK;
    default: return -1;
  }
}

// Tells the host when a control's widget gets the focus from Qt (a shown
// dialog): the same path as a program's SetFocus.
class FocusWatch : public QObject {
 public:
  explicit FocusWatch(ControlHost* host) : host_(host) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // FocusTo ignores the control that already has the focus, so an event that follows a program's
    // SetFocus sends no second notice.
    if (e->type() == QEvent::FocusIn)
      for (CControl& each : host_->Controls())
        if (each.Widget() == watched) host_->FocusTo(each.impl_.get());
    // The event is only observed; the widget still handles it.
    return false;
  }

 private:
  ControlHost* host_;
};

}  // namespace

// Frees a widget from its layout so that a position set by hand lasts; the layout would otherwise
// overwrite it on its next pass. The layouts under the whole window are searched, because the
// widget may sit in a nested row.
void TakeOutOfLayout(QWidget* w) {
  QWidget* top = w->window();
  for (QLayout* l : top->findChildren<QLayout*>())
    if (l->indexOf(w) >= 0) l->removeWidget(w);
  if (w->parentWidget() != top) {
    // setParent moves the widget to (0, 0) and hides it, so position and hidden state are read
    // first and restored after. A widget at (10, 20) in a group box at (5, 30) lands at (15, 50)
    // in the window.
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    const bool hidden = w->isHidden();
    w->setParent(top);
    w->move(at);
    w->setHidden(hidden);
  }
  // MoveWindow tests this mark and skips the search next time.
  w->setProperty("placed", true);
}

ControlHost::ControlHost() : focusWatch_(new FocusWatch(this)) {}

ControlHost::~ControlHost() {
  // Detaching uses focusWatch_ to remove the event filters, so the watcher is deleted last.
  DetachAll();
  delete focusWatch_;
}

// Cuts the records from their widgets without deleting either. CControl copies share the record,
// so they become unattached too. A second call finds null widgets and does no harm.
void ControlHost::DetachAll() {
  for (CControl& c : controls_)
    if (c.impl_) {
      if (c.impl_->widget) c.impl_->widget->removeEventFilter(focusWatch_);
      c.impl_->widget = nullptr;
      c.impl_->host = nullptr;
    }
  focused_ = nullptr;
}

CControl* ControlHost::Find(int id) {
  for (CControl& c : controls_)
    if (c.impl_ && c.impl_->id == id) return &c;
  return nullptr;
}

// Gives the ids of the whole group, id itself included, in creation order; empty when id is not a
// radio button.
std::vector<int> ControlHost::RadioGroupOf(int id) const {
  for (const std::vector<int>& g : radioGroups_)
    for (int member : g)
      if (member == id) return g;
  return {};
}

void ControlHost::FocusTo(ControlImpl* control) {
  if (control == focused_) return;
  ControlImpl* old = focused_;
  // focused_ changes before a notice goes out, so a handler that moves the focus again starts from
  // the new state instead of repeating this notice.
  focused_ = control;
  if (!old || !old->widget) return;
  // Leaving a list ends its label editing as a click elsewhere would.
  if (auto* list = dynamic_cast<ListWidget*>(old->widget.data())) list->CloseLabelEditor(true);
  if (old->kind == "edit" && onCommand) onCommand(UINT(old->id), EN_KILLFOCUS);
}

// Forgets the controls of an earlier build and fills parent anew. A placed template goes by its
// rectangles and ignores horizontal; otherwise a box layout arranges the controls in a row or
// column.
void ControlHost::Build(const res::DialogTemplate& tmpl, QWidget* parent, bool horizontal) {
  controls_.clear();
  radioGroups_.clear();
  groupOpen_ = false;
  defaultId_ = 0;
  focused_ = nullptr;
  top_ = parent;
  if (tmpl.Placed()) {
    const CRect size = res::DialogUnitsToPixels(CRect(0, 0, tmpl.width, tmpl.height));
    // The template's base units belong to an 8-point font: an 11-pixel font
    // keeps its texts inside their rectangles.
    QFont font = parent->font();
    font.setPixelSize(11);
    parent->setFont(font);
    parent->resize(size.Width(), size.Height());
    BuildPlaced(tmpl.controls, parent);
    return;
  }
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(parent))
                                  : static_cast<QBoxLayout*>(new QVBoxLayout(parent));
  BuildInto(tmpl.controls, parent, layout);
}

void ControlHost::BuildPlaced(const std::vector<res::DialogControl>& list, QWidget* parent) {
  for (const res::DialogControl& d : list) {
    // A row only matters to automatic layout. Its children carry rectangles in the dialog's own
    // coordinates, so they are placed without an offset, as are a group's.
    if (d.kind == "row") {
      BuildPlaced(d.children, parent);
      continue;
    }
    const CRect r = res::DialogUnitsToPixels(d.rect);
    if (d.kind == "group") {
      // A group box is a sibling drawn under the controls it frames.
      auto* box = new QGroupBox(QtText(d.text), parent);
      box->setGeometry(r.left, r.top, r.Width(), r.Height());
      box->lower();
      BuildPlaced(d.children, parent);
      continue;
    }
    CreateAt(d, r);
  }
}

// Makes one control at a rectangle in pixels, for a placed template and for CControl::Create. The
// result is unattached when there is no parent widget or Make does not know the kind.
CControl ControlHost::CreateAt(const res::DialogControl& d, const CRect& r) {
  if (!top_) return CControl();
  auto impl = std::make_shared<ControlImpl>();
  QWidget* w = Make(d, impl.get(), top_);
  if (!w) return CControl();
  w->setProperty("placed", true);
  w->setGeometry(r.left, r.top, r.Width(), r.Height());
  return Adopt(impl, d, w);
}

// The last step for each control, laid out or placed: ties record and widget together, applies the
// starting state and adds it to the list. The returned CControl shares its record with the list's
// entry.
CControl ControlHost::Adopt(const std::shared_ptr<ControlImpl>& impl, const res::DialogControl& d, QWidget* w) {
  impl->widget = w;
  if (d.Has("disabled")) w->setEnabled(false);
  // An explicit hide lasts when the parent is shown; a child that was merely not shown yet would
  // appear with it.
  if (d.Has("hidden")) w->setHidden(true);
  w->setObjectName(QString::number(d.id));
  w->installEventFilter(focusWatch_);
  CControl c;
  c.impl_ = impl;
  controls_.push_back(c);
  return c;
}

void ControlHost::BuildInto(const std::vector<res::DialogControl>& list, QWidget* parent,
                            QLayout* layout) {
  for (const res::DialogControl& d : list) {
    if (d.kind == "row") {
      auto* row = new QHBoxLayout;
      // The cast holds because Build and the recursive calls pass box layouts only.
      static_cast<QBoxLayout*>(layout)->addLayout(row);
      BuildInto(d.children, parent, row);
      continue;
    }
    if (d.kind == "group") {
      auto* box = new QGroupBox(QtText(d.text), parent);
      auto* inner = new QVBoxLayout(box);
      layout->addWidget(box);
      // Here the group box is the children's parent, so their geometry is relative to the box;
      // GetWindowRect and MoveWindow convert it.
      BuildInto(d.children, box, inner);
      continue;
    }
    auto impl = std::make_shared<ControlImpl>();
    QWidget* w = Make(d, impl.get(), parent);
    // An unknown kind is skipped and its record dropped.
    if (!w) continue;
    Adopt(impl, d, w);
    // A "stretch" control takes the room its row leaves over.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && d.Has("stretch"))
      box->addWidget(w, 1);
    else
      layout->addWidget(w);
  }
}

// Fills the record and creates the widget for d.kind, or returns null for an unknown kind. The
// signal handlers use the widget as context, so they end with it, and they stay silent while the
// record's quiet flag is set.
QWidget* ControlHost::Make(const res::DialogControl& d, ControlImpl* raw, QWidget* parent) {
  raw->id = d.id;
  raw->kind = d.kind;
  raw->host = this;
  UINT id = UINT(d.id);
  QWidget* w = nullptr;
  // Any control that starts a group closes the radio group before it.
  if (d.Has("first") || d.kind != "radio") groupOpen_ = false;
  if (d.kind == "static") {
    auto* l = new QLabel(QtText(d.text), parent);
    // Plain text keeps Qt from reading markup into a label that contains angle brackets.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(d.Has("wrap"));
    if (d.Has("center")) l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    w = l;
  } else if (d.kind == "edit") {
    if (d.Has("multiline")) {
      auto* p = new QPlainTextEdit(QtText(d.text), parent);
      p->setReadOnly(d.Has("readonly"));
      p->setVerticalScrollBarPolicy(d.Has("vscroll") ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
      // textChanged also fires when the program sets the text; the quiet flag is what can hold
      // that notice back.
      QObject::connect(p, &QPlainTextEdit::textChanged, p, [this, raw, id] {
        if (!raw->quiet && onCommand) onCommand(id, EN_CHANGE);
      });
      w = p;
    } else {
      auto* e = new QLineEdit(QtText(d.text), parent);
      e->setReadOnly(d.Has("readonly"));
      if (d.Has("digits")) {
        raw->digits = true;
        // The pattern also accepts an empty field, but no sign or space.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      }
      // textEdited comes from the user's editing only, so setting the text from the program sends
      // no notice.
      QObject::connect(e, &QLineEdit::textEdited, e, [this, raw, id] {
        if (!raw->quiet && onCommand) onCommand(id, EN_CHANGE);
      });
      w = e;
    }
  } else if (d.kind == "button" || d.kind == "check" || d.kind == "radio") {
    QAbstractButton* b;
    if (d.kind == "button") {
      auto* p = new QPushButton(QtText(d.text), parent);
      // Qt's auto-default would press the first button on Enter; the dialog
      // manager decides instead.
      p->setAutoDefault(false);
      p->setDefault(false);
      // Only the id is kept, for the dialog manager; if several buttons carry the flag, the last
      // one counts.
      if (d.Has("default")) defaultId_ = d.id;
      b = p;
    } else if (d.kind == "check") {
      b = new QCheckBox(QtText(d.text), parent);
    } else {
      // A push-like radio button is a push button that stays down while checked.
      if (d.Has("pushlike")) {
        auto* p = new QPushButton(QtText(d.text), parent);
        p->setCheckable(true);
        p->setAutoDefault(false);
        p->setDefault(false);
        b = p;
      } else {
        auto* r = new QRadioButton(QtText(d.text), parent);
        // Exclusion comes from the QButtonGroup, not from a shared parent, so several radio groups
        // can sit side by side.
        r->setAutoExclusive(false);
        b = r;
      }
      // Radios 10 and 11, an edit, then radio 12 give the groups {10, 11} and {12}. The state
      // outlasts Build: a radio added at run time joins the last group if that is still open and
      // it has no "first" flag.
      if (!groupOpen_) {
        radioGroups_.push_back({});
        currentGroup_ = new QButtonGroup(parent);
        currentGroup_->setExclusive(true);
        groupOpen_ = true;
      }
      radioGroups_.back().push_back(d.id);
      if (currentGroup_) currentGroup_->addButton(b);
    }
    // clicked is not sent by setChecked, so checking a button from the program gives no notice.
    QObject::connect(b, &QAbstractButton::clicked, b, [this, raw, id] {
      if (!raw->quiet && onCommand) onCommand(id, BN_CLICKED);
    });
    w = b;
  } else if (d.kind == "combo") {
    auto* c = new QComboBox(parent);
    raw->sorted = d.Has("sort");
    // activated follows a user's choice, even of the item already selected, and not a change made
    // by the program.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this, raw, id](int) {
      if (!raw->quiet && onCommand) onCommand(id, CBN_SELCHANGE);
    });
    w = c;
  } else if (d.kind == "list") {
    auto* l = new QListWidget(parent);
    raw->sorted = d.Has("sort");
    // This signal also follows changes made by the program, which quiet can suppress.
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this, raw, id](int) {
      if (!raw->quiet && onCommand) onCommand(id, LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this, raw, id](QListWidgetItem*) {
      if (!raw->quiet && onCommand) onCommand(id, LBN_DBLCLK);
    });
    w = l;
  } else if (d.kind == "listctrl") {
    w = MakeListWidget(raw, d.flags, parent);
  } else if (d.kind == "slider") {
    bool vertical = d.Has("vertical");
    auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setMinimumWidth(vertical ? 0 : 200);
    if (d.Has("ticks")) s->setTickPosition(QSlider::TicksBelow);
    s->setTracking(true);
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [this, raw, vertical, s](int action) {
      if (raw->quiet || !onScroll) return;
      int code = SliderCode(action);
      if (code == TB_THUMBTRACK && !s->isSliderDown()) return;  // a programmatic move
      if (code < 0) return;
      // During actionTriggered the slider's value is still the old one, so sliderPosition is read.
      // One step up from 40 sends TB_LINEDOWN and then TB_ENDTRACK, both with 41.
      onScroll(!vertical, UINT(code), s->sliderPosition(), Find(raw->id));
      // A step or page move is complete at once; a drag gets its end notice from sliderReleased
      // below.
      if (code != TB_THUMBTRACK) onScroll(!vertical, TB_ENDTRACK, s->sliderPosition(), Find(raw->id));
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, s, [this, raw, vertical, s] {
      if (raw->quiet || !onScroll) return;
      onScroll(!vertical, TB_THUMBPOSITION, s->sliderPosition(), Find(raw->id));
      onScroll(!vertical, TB_ENDTRACK, s->sliderPosition(), Find(raw->id));
    });
    w = s;
  } else if (d.kind == "tab") {
    auto* t = new QTabBar(parent);
    t->setProperty("lastIndex", -1);
    QObject::connect(t, &QTabBar::currentChanged, t, [this, raw, id, t](int index) {
      int old = t->property("lastIndex").toInt();
      // Updated even while quiet, so the next change by the user reports the right page as the old
      // one.
      t->setProperty("lastIndex", index);
      if (raw->quiet || !onCommand) {
        raw->reportedTab = index;
        return;
      }
      // The before-notice still reports the page being left.
      raw->reportedTab = old;
      // Going from tab 0 to tab 2 sends this notice with reportedTab 0 and the next with 2. The
      // bar itself has already moved by now.
      onCommand(id, TCN_SELCHANGING);
      raw->reportedTab = index;
      onCommand(id, TCN_SELCHANGE);
    });
    w = t;
  }
  return w;
}

// ---- run-time controls and placement

BOOL CControl::Create(const char* kind, const char* text, const CRect& rect, CWnd* parent, int id,
                      const char* flags) {
  auto* dialog = dynamic_cast<CDialog*>(parent);
  // Only a dialog whose host exists can take controls at run time.
  if (!dialog || !dialog->Host()) return FALSE;
  res::DialogControl d;
  d.kind = kind ? kind : "";
  d.id = id;
  d.text = text ? text : "";
  std::string word;
  for (const char* f = flags ? flags : ""; ; ++f) {
    // The closing zero goes through the same branch as a space, so the last word is stored before
    // the loop ends. "hidden  sort" gives two flags; the double space adds no empty one.
    if (*f == ' ' || *f == 0) {
      if (!word.empty()) d.flags.push_back(word);
      word.clear();
      if (*f == 0) break;
    } else {
      word += *f;
    }
  }
  // rect is in pixels here, not in dialog units as in a template.
  CControl made = dialog->Host()->CreateAt(d, rect);
  if (!made.IsAttached()) return FALSE;
  impl_ = made.impl_;
  // Qt keeps a child added to a window already on screen hidden until it is shown explicitly.
  if (!d.Has("hidden")) impl_->widget->show();
  return TRUE;
}

void CControl::GetWindowRect(CRect* rect) const {
  *rect = CRect();
  if (!IsAttached()) return;
  QWidget* w = impl_->widget;
  // The rectangle is relative to the top-level window, not the screen. MoveWindow takes the same
  // coordinates, so a result can be passed straight back.
  const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
  *rect = CRect(at.x(), at.y(), at.x() + w->width(), at.y() + w->height());
}

void CControl::MoveWindow(int x, int y, int width, int height, BOOL) {
  if (!IsAttached()) return;
  QWidget* w = impl_->widget;
  // A control still in a layout leaves it for good on its first move.
  if (!w->property("placed").toBool()) TakeOutOfLayout(w);
  // setGeometry counts from the parent, so the parent's offset is taken off: with the parent at
  // (0, 40), a y of 50 becomes 10. Negative sizes become 0.
  const QPoint origin = w->parentWidget() ? w->parentWidget()->mapTo(w->window(), QPoint(0, 0)) : QPoint();
  w->setGeometry(x - origin.x(), y - origin.y(), std::max(0, width), std::max(0, height));
}

void CControl::MoveWindow(const CRect& r, BOOL repaint) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }

BOOL CControl::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
  if (!IsAttached()) return FALSE;
  // With both flags set the geometry is not touched, so the control also stays in its layout. With
  // one, the missing half is filled in from the present rectangle.
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    CRect r;
    GetWindowRect(&r);
    if (flags & SWP_NOMOVE) x = r.left, y = r.top;
    if (flags & SWP_NOSIZE) width = r.Width(), height = r.Height();
    MoveWindow(x, y, width, height);
  }
  // Only wndTop changes the stacking order; other values of insertAfter have no effect.
  if (insertAfter == &CWnd::wndTop) impl_->widget->raise();
  return TRUE;
}
