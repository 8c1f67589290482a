#include "platform/Dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "platform/App.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"

struct ControlImpl {
  int id = -1;
  std::string kind;
  QPointer<QWidget> widget;
  ControlHost* host = nullptr;
  bool quiet = false;      // a programmatic change: no user notice
  int reportedTab = -1;    // what the tab control reports during its notices
  bool digits = false;
};

namespace {

QString Q(const char* s) { return QString::fromUtf8(s ? s : ""); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

template <class T>
T* W(const std::shared_ptr<ControlImpl>& impl) {
  return impl && impl->widget ? qobject_cast<T*>(impl->widget.data()) : nullptr;
}

struct Quiet {
  explicit Quiet(ControlImpl* c) : c_(c), old_(c->quiet) { c->quiet = true; }
  ~Quiet() { c_->quiet = old_; }
  ControlImpl* c_;
  bool old_;
};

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

// ---- CControl

bool CControl::IsAttached() const { return impl_ && impl_->widget; }
int CControl::GetDlgCtrlID() const { return impl_ ? impl_->id : 0; }
QWidget* CControl::Widget() const { return impl_ ? impl_->widget.data() : nullptr; }

void CControl::SetWindowText(const char* text) {
  if (!IsAttached()) return;
  QWidget* w = impl_->widget;
  {
    Quiet q(impl_.get());
    if (auto* e = qobject_cast<QLineEdit*>(w))
      e->setText(Q(text));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
      p->setPlainText(Q(text).replace("\r\n", "\n"));
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(Q(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      b->setText(Q(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      g->setTitle(Q(text));
    else
      w->setWindowTitle(Q(text));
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
  if (IsAttached()) impl_->widget->setFocus(Qt::OtherFocusReason);
}

void CControl::SetCheck(int state) {
  if (auto* b = W<QAbstractButton>(impl_)) {
    Quiet q(impl_.get());
    QButtonGroup* g = b->group();
    bool exclusive = g && g->exclusive();
    if (exclusive && state == BST_UNCHECKED && b->isChecked()) g->setExclusive(false);
    b->setChecked(state != BST_UNCHECKED);
    if (exclusive) g->setExclusive(true);
  }
}
int CControl::GetCheck() const {
  auto* b = W<QAbstractButton>(impl_);
  return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CControl::SetRange(int low, int high, BOOL) {
  if (auto* s = W<QSlider>(impl_)) {
    Quiet q(impl_.get());
    s->setRange(low, high);
  }
}
void CControl::SetRangeMin(int low, BOOL) {
  if (auto* s = W<QSlider>(impl_)) {
    Quiet q(impl_.get());
    s->setMinimum(low);
  }
}
void CControl::SetRangeMax(int high, BOOL) {
  if (auto* s = W<QSlider>(impl_)) {
    Quiet q(impl_.get());
    s->setMaximum(high);
  }
}
int CControl::GetRangeMin() const {
  auto* s = W<QSlider>(impl_);
  return s ? s->minimum() : 0;
}
int CControl::GetRangeMax() const {
  auto* s = W<QSlider>(impl_);
  return s ? s->maximum() : 0;
}
void CControl::SetPos(int pos) {
  if (auto* s = W<QSlider>(impl_)) {
    Quiet q(impl_.get());
    s->setValue(pos);
  }
}
int CControl::GetPos() const {
  auto* s = W<QSlider>(impl_);
  return s ? s->sliderPosition() : 0;
}
void CControl::SetTicFreq(int frequency) {
  if (auto* s = W<QSlider>(impl_)) {
    s->setTickInterval(frequency);
    s->setTickPosition(QSlider::TicksBelow);
  }
}
void CControl::ClearTics(BOOL) {
  if (auto* s = W<QSlider>(impl_)) s->setTickInterval(0);
}
void CControl::SetPageSize(int size) {
  if (auto* s = W<QSlider>(impl_)) s->setPageStep(size);
}
void CControl::SetLineSize(int size) {
  if (auto* s = W<QSlider>(impl_)) s->setSingleStep(size);
}

int CControl::AddString(const char* text) { return InsertString(-1, text); }
int CControl::InsertString(int index, const char* text) {
  if (!IsAttached()) return -1;
  Quiet q(impl_.get());
  if (auto* c = W<QComboBox>(impl_)) {
    if (index < 0 || index > c->count()) index = c->count();
    c->insertItem(index, Q(text), QVariant::fromValue<qulonglong>(0));
    return index;
  }
  if (auto* l = W<QListWidget>(impl_)) {
    if (index < 0 || index > l->count()) index = l->count();
    auto* item = new QListWidgetItem(Q(text));
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    l->insertItem(index, item);
    return index;
  }
  return -1;
}
int CControl::DeleteString(int index) {
  if (!IsAttached()) return -1;
  Quiet q(impl_.get());
  if (auto* c = W<QComboBox>(impl_)) {
    if (index < 0 || index >= c->count()) return -1;
    c->removeItem(index);
    return c->count();
  }
  if (auto* l = W<QListWidget>(impl_)) {
    if (index < 0 || index >= l->count()) return -1;
    delete l->takeItem(index);
    return l->count();
  }
  return -1;
}
void CControl::ResetContent() {
  if (!IsAttached()) return;
  Quiet q(impl_.get());
  if (auto* c = W<QComboBox>(impl_)) c->clear();
  if (auto* l = W<QListWidget>(impl_)) l->clear();
}
int CControl::GetCount() const {
  if (auto* c = W<QComboBox>(impl_)) return c->count();
  if (auto* l = W<QListWidget>(impl_)) return l->count();
  return 0;
}
int CControl::GetCurSel() const {
  if (auto* c = W<QComboBox>(impl_)) return c->currentIndex();
  if (auto* l = W<QListWidget>(impl_)) return l->currentRow();
  if (auto* t = W<QTabBar>(impl_)) return impl_->reportedTab >= 0 ? impl_->reportedTab : t->currentIndex();
  return -1;
}
int CControl::SetCurSel(int index) {
  if (!IsAttached()) return -1;
  Quiet q(impl_.get());
  if (auto* c = W<QComboBox>(impl_)) {
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    return c->currentIndex();
  }
  if (auto* l = W<QListWidget>(impl_)) {
    l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
    return l->currentRow();
  }
  if (auto* t = W<QTabBar>(impl_)) {
    int old = t->currentIndex();
    if (index >= 0 && index < t->count()) t->setCurrentIndex(index);
    impl_->reportedTab = t->currentIndex();
    return old;
  }
  return -1;
}
int CControl::SetItemData(int index, uintptr_t data) {
  if (auto* c = W<QComboBox>(impl_)) {
    if (index < 0 || index >= c->count()) return -1;
    c->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
  }
  if (auto* l = W<QListWidget>(impl_)) {
    if (index < 0 || index >= l->count()) return -1;
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return 0;
  }
  return -1;
}
uintptr_t CControl::GetItemData(int index) const {
  if (auto* c = W<QComboBox>(impl_))
    return index >= 0 && index < c->count() ? uintptr_t(c->itemData(index).toULongLong()) : 0;
  if (auto* l = W<QListWidget>(impl_))
    return index >= 0 && index < l->count() ? uintptr_t(l->item(index)->data(Qt::UserRole).toULongLong())
                                            : 0;
  return 0;
}
std::string CControl::GetItemText(int index) const {
  if (auto* c = W<QComboBox>(impl_)) return c->itemText(index).toStdString();
  if (auto* l = W<QListWidget>(impl_))
    return index >= 0 && index < l->count() ? l->item(index)->text().toStdString() : std::string();
  if (auto* t = W<QTabBar>(impl_)) return t->tabText(index).toStdString();
  return std::string();
}

int CControl::InsertItem(int index, const char* text) {
  auto* t = W<QTabBar>(impl_);
  if (!t) return -1;
  Quiet q(impl_.get());
  if (index < 0 || index > t->count()) index = t->count();
  int at = t->insertTab(index, Q(text));
  impl_->reportedTab = t->currentIndex();
  return at;
}
int CControl::GetItemCount() const {
  auto* t = W<QTabBar>(impl_);
  return t ? t->count() : 0;
}
BOOL CControl::DeleteAllItems() {
  auto* t = W<QTabBar>(impl_);
  if (!t) return FALSE;
  Quiet q(impl_.get());
  while (t->count()) t->removeTab(0);
  impl_->reportedTab = -1;
  return TRUE;
}

void CControl::SetSel(int start, int end) {
  if (auto* e = W<QLineEdit>(impl_)) {
    int len = e->text().size();
    if (start < 0) {
      e->deselect();
      return;
    }
    if (end < 0 || end > len) end = len;
    e->setSelection(start, end - start);
  }
}
void CControl::ReplaceSel(const char* text) {
  if (auto* e = W<QLineEdit>(impl_)) {
    {
      Quiet q(impl_.get());
      e->insert(Q(text));
    }
    if (impl_->host && impl_->host->onCommand) impl_->host->onCommand(UINT(impl_->id), EN_CHANGE);
  }
}
void CControl::SetReadOnly(BOOL readOnly) {
  if (auto* e = W<QLineEdit>(impl_)) e->setReadOnly(readOnly != FALSE);
  if (auto* p = W<QPlainTextEdit>(impl_)) p->setReadOnly(readOnly != FALSE);
}

// ---- ControlHost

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
      auto* box = new QGroupBox(Q(d.text), parent);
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
      auto* l = new QLabel(Q(d.text), parent);
      l->setTextFormat(Qt::PlainText);
      l->setWordWrap(d.Has("wrap"));
      w = l;
    } else if (d.kind == "edit") {
      if (d.Has("multiline")) {
        auto* p = new QPlainTextEdit(Q(d.text), parent);
        p->setReadOnly(d.Has("readonly"));
        p->setVerticalScrollBarPolicy(d.Has("vscroll") ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [this, raw, id] {
          if (!raw->quiet && onCommand) onCommand(id, EN_CHANGE);
        });
        w = p;
      } else {
        auto* e = new QLineEdit(Q(d.text), parent);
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
        auto* p = new QPushButton(Q(d.text), parent);
        // Qt's auto-default would press the first button on Enter; the dialog
        // manager decides instead.
        p->setAutoDefault(false);
        p->setDefault(false);
        if (d.Has("default")) defaultId_ = d.id;
        b = p;
      } else if (d.kind == "check") {
        b = new QCheckBox(Q(d.text), parent);
      } else {
        auto* r = new QRadioButton(Q(d.text), parent);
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

// ---- data exchange

void DDX_Control(CDataExchange* dx, int id, CControl& control) {
  if (CControl* c = dx->m_pDlgWnd->GetDlgItem(id)) control = *c;
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  CControl* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = c->GetWindowText();
  else
    c->SetWindowText(value.c_str());
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  CControl* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = c->GetCheck();
  else
    c->SetCheck(value);
}

void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
  std::vector<int> group = dx->m_pDlgWnd->Host() ? dx->m_pDlgWnd->Host()->RadioGroupOf(firstId)
                                                 : std::vector<int>();
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (dx->m_pDlgWnd->IsDlgButtonChecked(group[i])) value = int(i);
  } else {
    for (size_t i = 0; i < group.size(); ++i)
      dx->m_pDlgWnd->CheckDlgButton(group[i], int(i) == value ? BST_CHECKED : BST_UNCHECKED);
  }
}

// ---- the dialog window

class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
  void Detach() { owner_ = nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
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
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (owner_) owner_->DialogKey(false);
  }
  void reject() override {
    if (owner_) owner_->DialogKey(false);
  }
  void accept() override {}
  void paintEvent(QPaintEvent* e) override {
    QDialog::paintEvent(e);
    if (owner_) owner_->OnPaint();
  }

 private:
  CDialog* owner_;
};

// ---- CDialog

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() { TearDown(); }

bool CDialog::BuildWindow() {
  res::DialogTemplate tmpl;
  if (!res::LoadDialog(int(templateId_), &tmpl)) {
    std::fprintf(stderr, "dialog template %u is missing\n", templateId_);
    return false;
  }
  QWidget* parentWidget = nullptr;
  if (parent_ && parent_->GetWidget())
    parentWidget = parent_->GetWidget()->window();
  else if (CWnd* main = AfxGetMainWnd())
    parentWidget = main->GetWidget();
  window_ = new DialogWindow(this, parentWidget);
  window_->setWindowTitle(Q(tmpl.title));
  host_ = std::make_unique<ControlHost>();
  host_->onCommand = [this](UINT id, UINT code) { OnCommand(id, code); };
  host_->onScroll = [this](bool horizontal, UINT code, int pos, CControl* control) {
    if (horizontal)
      OnHScroll(code, UINT(pos), control);
    else
      OnVScroll(code, UINT(pos), control);
  };
  host_->Build(tmpl, window_, false);
  AttachWidget(window_);
  ended_ = false;
  endCode_ = 0;
  return true;
}

void CDialog::TearDown() {
  if (host_) host_->DetachAll();
  if (window_) {
    window_->Detach();
    window_->hide();
    window_->deleteLater();
    window_ = nullptr;
  }
  AttachWidget(nullptr);
}

int CDialog::DoModal() {
  modal::Scope scope;
  modal_ = true;
  if (!BuildWindow()) return -1;
  window_->setModal(true);
  bool testing = modal::Testing();
  modal::DialogScript script;
  bool expected = testing && modal::TakeDialogScript(int(templateId_), &script);
  OnInitDialog();
  if (testing) {
    // A shown dialog is painted, and handles what that posted, before the user acts.
    OnPaint();
    RunPostedCalls(this);
    if (expected) {
      DialogDriver driver(this);
      if (script) script(driver);
      if (!ended_) {
        modal::ReportFailure("dialog " + std::to_string(templateId_) + " was left open by its script");
      }
    }
    if (!ended_) DialogKey(false);
    if (!ended_) EndDialog(IDCANCEL);
  } else if (!ended_) {
    window_->exec();
    if (!ended_) endCode_ = IDCANCEL;
  }
  int code = endCode_;
  TearDown();
  modal_ = false;
  return code;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (templateId) templateId_ = templateId;
  if (parent) parent_ = parent;
  modal_ = false;
  if (!BuildWindow()) return FALSE;
  OnInitDialog();
  return TRUE;
}

void CDialog::DestroyWindow() { TearDown(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return dx.failed ? FALSE : TRUE;
}

void CDialog::EndDialog(int result) {
  if (!modal_) {
    if (window_) window_->hide();
    return;
  }
  ended_ = true;
  endCode_ = result;
  if (window_ && window_->isVisible()) window_->done(result);
}

BOOL CDialog::OnCommand(UINT id, UINT code) {
  if (OnCmdMsg(id, code, true)) return TRUE;
  if (code == BN_CLICKED) {
    if (id == IDOK) {
      OnOK();
      return TRUE;
    }
    if (id == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return FALSE;
}

void CDialog::OnHScroll(UINT, UINT, CControl*) {}
void CDialog::OnVScroll(UINT, UINT, CControl*) {}

void CDialog::DialogKey(bool enter) {
  if (!enter) {
    CControl* cancel = GetDlgItem(IDCANCEL);
    if (cancel && !cancel->IsWindowEnabled()) return;
    OnCommand(IDCANCEL, BN_CLICKED);
    return;
  }
  int id = host_ && host_->DefaultId() ? host_->DefaultId() : IDOK;
  CControl* c = GetDlgItem(id);
  if (c && !c->IsWindowEnabled()) return;
  OnCommand(UINT(id), BN_CLICKED);
}

CControl* CDialog::GetDlgItem(int id) { return host_ ? host_->Find(id) : nullptr; }

void CDialog::SetDlgItemText(int id, const char* text) {
  if (CControl* c = GetDlgItem(id)) c->SetWindowText(text);
}
std::string CDialog::GetDlgItemText(int id) {
  CControl* c = GetDlgItem(id);
  return c ? c->GetWindowText() : std::string();
}
void CDialog::CheckDlgButton(int id, int state) {
  if (CControl* c = GetDlgItem(id)) c->SetCheck(state);
}
UINT CDialog::IsDlgButtonChecked(int id) {
  CControl* c = GetDlgItem(id);
  return c ? UINT(c->GetCheck()) : 0;
}
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
  if (!host_) return;
  for (CControl& c : host_->Controls()) {
    int id = c.GetDlgCtrlID();
    if (c.impl_ && c.impl_->kind == "radio" && id >= firstId && id <= lastId)
      c.SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
  }
}
int CDialog::GetCheckedRadioButton(int firstId, int lastId) {
  if (!host_) return 0;
  for (CControl& c : host_->Controls()) {
    int id = c.GetDlgCtrlID();
    if (c.impl_ && c.impl_->kind == "radio" && id >= firstId && id <= lastId && c.GetCheck())
      return id;
  }
  return 0;
}
void CDialog::GotoDlgCtrl(CControl* control) {
  if (control) control->SetFocus();
}

BOOL CDialog::IsWindowEnabled() const {
  // A modeless tool window reports itself disabled while a modal dialog runs.
  if (!modal_ && modal::Depth() > 0) return FALSE;
  return CWnd::IsWindowEnabled();
}

// ---- DialogDriver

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
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || !c->IsWindowVisible() || dialog_->HasEnded()) return false;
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
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || !c->IsWindowVisible() || dialog_->HasEnded()) return false;
  auto* b = qobject_cast<QAbstractButton*>(c->Widget());
  if (!b) return false;
  b->click();
  return true;
}

bool DialogDriver::DragSlider(int id, int pos) {
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || dialog_->HasEnded()) return false;
  auto* s = qobject_cast<QSlider*>(c->Widget());
  if (!s) return false;
  s->setSliderDown(true);
  s->setSliderPosition(pos);
  s->setSliderDown(false);
  return true;
}

bool DialogDriver::SliderKey(int id, int code) {
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || dialog_->HasEnded()) return false;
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
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || dialog_->HasEnded()) return false;
  auto* t = qobject_cast<QTabBar*>(c->Widget());
  if (!t || index < 0 || index >= t->count()) return false;
  t->setCurrentIndex(index);
  return true;
}

bool DialogDriver::SelectItem(int id, int index) {
  CControl* c = dialog_->GetDlgItem(id);
  if (!c || !c->IsWindowEnabled() || dialog_->HasEnded()) return false;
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
void DialogDriver::Escape() {
  if (!dialog_->HasEnded()) dialog_->DialogKey(false);
}
void DialogDriver::CloseBox() {
  if (!dialog_->HasEnded() && dialog_->GetWidget()) dialog_->GetWidget()->close();
}

// ---- CDialogBar

CDialogBar::~CDialogBar() {
  if (host_) host_->DetachAll();
}

BOOL CDialogBar::Create(CWnd* parentFrame, UINT templateId, UINT, UINT) {
  res::DialogTemplate tmpl;
  if (!parentFrame || !parentFrame->GetWidget() || !res::LoadDialog(int(templateId), &tmpl))
    return FALSE;
  auto* bar = new QWidget(parentFrame->GetWidget());
  bar->setObjectName("dialogbar");
  host_ = std::make_unique<ControlHost>();
  host_->onCommand = [parentFrame](UINT id, UINT code) {
    if (code == BN_CLICKED) AfxRunCommand(id);
  };
  host_->Build(tmpl, bar, true);
  AttachWidget(bar);
  return TRUE;
}

void CDialogBar::SetDlgItemText(int id, const char* text) {
  if (CControl* c = GetDlgItem(id)) c->SetWindowText(text);
}
