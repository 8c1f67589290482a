// Controls built from a dialog template, laid out automatically, with the
// notices a user's actions send.
#include "platform/Controls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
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
#include "platform/QtText.h"

namespace {

// The trackbar code of a slider action, or -1 for actions that send none.
int SliderCode(int action) {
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

}  // namespace

ControlHost::~ControlHost() { DetachAll(); }

void ControlHost::DetachAll() {
  for (CControl& c : controls_)
    if (c.impl_) {
      c.impl_->widget = nullptr;
      c.impl_->host = nullptr;
    }
}

CControl* ControlHost::Find(int id) {
  for (CControl& c : controls_)
    if (c.impl_ && c.impl_->id == id) return &c;
  return nullptr;
}

std::vector<int> ControlHost::RadioGroupOf(int id) const {
  for (const std::vector<int>& g : radioGroups_)
    for (int member : g)
      if (member == id) return g;
  return {};
}

void ControlHost::Build(const res::DialogTemplate& tmpl, QWidget* parent, bool horizontal) {
  controls_.clear();
  radioGroups_.clear();
  groupOpen_ = false;
  defaultId_ = 0;
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(parent))
                                  : static_cast<QBoxLayout*>(new QVBoxLayout(parent));
  BuildInto(tmpl.controls, parent, layout);
}

void ControlHost::BuildInto(const std::vector<res::DialogControl>& list, QWidget* parent,
                            QLayout* layout) {
  for (const res::DialogControl& d : list) {
    if (d.kind == "row") {
      auto* row = new QHBoxLayout;
      static_cast<QBoxLayout*>(layout)->addLayout(row);
      BuildInto(d.children, parent, row);
      continue;
    }
    if (d.kind == "group") {
      auto* box = new QGroupBox(QtText(d.text), parent);
      auto* inner = new QVBoxLayout(box);
      layout->addWidget(box);
      BuildInto(d.children, box, inner);
      continue;
    }
    auto impl = std::make_shared<ControlImpl>();
    impl->id = d.id;
    impl->kind = d.kind;
    impl->host = this;
    ControlImpl* raw = impl.get();
    UINT id = UINT(d.id);
    QWidget* w = nullptr;
    // Any control that starts a group closes the radio group before it.
    if (d.Has("first") || d.kind != "radio") groupOpen_ = false;
    if (d.kind == "static") {
      auto* l = new QLabel(QtText(d.text), parent);
      l->setTextFormat(Qt::PlainText);
      l->setWordWrap(d.Has("wrap"));
      w = l;
    } else if (d.kind == "edit") {
      if (d.Has("multiline")) {
        auto* p = new QPlainTextEdit(QtText(d.text), parent);
        p->setReadOnly(d.Has("readonly"));
        p->setVerticalScrollBarPolicy(d.Has("vscroll") ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [this, raw, id] {
          if (!raw->quiet && onCommand) onCommand(id, EN_CHANGE);
        });
        w = p;
      } else {
        auto* e = new QLineEdit(QtText(d.text), parent);
        e->setReadOnly(d.Has("readonly"));
        if (d.Has("digits")) {
          raw->digits = true;
          e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        }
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
        if (d.Has("default")) defaultId_ = d.id;
        b = p;
      } else if (d.kind == "check") {
        b = new QCheckBox(QtText(d.text), parent);
      } else {
        auto* r = new QRadioButton(QtText(d.text), parent);
        r->setAutoExclusive(false);
        if (!groupOpen_) {
          radioGroups_.push_back({});
          currentGroup_ = new QButtonGroup(parent);
          currentGroup_->setExclusive(true);
          groupOpen_ = true;
        }
        radioGroups_.back().push_back(d.id);
        QButtonGroup* group = currentGroup_;
        if (group) group->addButton(r);
        b = r;
      }
      QObject::connect(b, &QAbstractButton::clicked, b, [this, raw, id] {
        if (!raw->quiet && onCommand) onCommand(id, BN_CLICKED);
      });
      w = b;
    } else if (d.kind == "combo") {
      auto* c = new QComboBox(parent);
      QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this, raw, id](int) {
        if (!raw->quiet && onCommand) onCommand(id, CBN_SELCHANGE);
      });
      w = c;
    } else if (d.kind == "list") {
      auto* l = new QListWidget(parent);
      QObject::connect(l, &QListWidget::currentRowChanged, l, [this, raw, id](int) {
        if (!raw->quiet && onCommand) onCommand(id, LBN_SELCHANGE);
      });
      QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this, raw, id](QListWidgetItem*) {
        if (!raw->quiet && onCommand) onCommand(id, LBN_DBLCLK);
      });
      w = l;
    } else if (d.kind == "listctrl") {
      auto* t = new QTreeWidget(parent);
      t->setRootIsDecorated(false);
      w = t;
    } else if (d.kind == "slider") {
      bool vertical = d.Has("vertical");
      auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
      s->setMinimumWidth(vertical ? 0 : 200);
      if (d.Has("ticks")) s->setTickPosition(QSlider::TicksBelow);
      s->setTracking(true);
      QObject::connect(s, &QAbstractSlider::actionTriggered, s, [this, raw, vertical, s](int action) {
        if (raw->quiet || !onScroll) return;
        int code = SliderCode(action);
        if (code == TB_THUMBTRACK && !s->isSliderDown()) return;  // a programmatic move
        if (code < 0) return;
        onScroll(!vertical, UINT(code), s->sliderPosition(), Find(raw->id));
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
        t->setProperty("lastIndex", index);
        if (raw->quiet || !onCommand) {
          raw->reportedTab = index;
          return;
        }
        // The before-notice still reports the page being left.
        raw->reportedTab = old;
        onCommand(id, TCN_SELCHANGING);
        raw->reportedTab = index;
        onCommand(id, TCN_SELCHANGE);
      });
      w = t;
    }
    if (!w) continue;
    impl->widget = w;
    if (d.Has("disabled")) w->setEnabled(false);
    if (d.Has("hidden")) w->setHidden(true);
    w->setObjectName(QString::number(d.id));
    // A "stretch" control takes the room its row leaves over.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && d.Has("stretch"))
      box->addWidget(w, 1);
    else
      layout->addWidget(w);
    CControl c;
    c.impl_ = impl;
    controls_.push_back(c);
  }
}
