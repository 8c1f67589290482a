/*
 * Builds the main frame's status bar, toolbar and dialog bar as Qt widgets and sends their button
 * clicks to AfxRunCommand. Each bar must be created first, which attaches its widget; panes,
 * buttons and texts are filled in afterwards. The toolbar and dialog bar then ask the main frame
 * which commands are enabled and set their buttons to match.
 */
#include "platform/ControlBars.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>

#include "platform/App.h"
#include "platform/ControlImpl.h"
#include "platform/Controls.h"
#include "platform/Frame.h"
#include "platform/QtPicture.h"
#include "platform/QtText.h"
#include "platform/View.h"

// ---- CStatusBar

BOOL CStatusBar::Create(CWnd* parent, UINT, UINT) {
  // Only a CMDIFrameWnd that already has its widget can take the bar; with another parent nothing
  // is made.
  auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
  if (!frame || !frame->GetWidget()) return FALSE;
  auto* bar = new QWidget(frame->GetWidget());
  bar->setObjectName("statusbar");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  AttachWidget(bar);
  frame->AddBottomBar(this);
  frame->RegisterBar(this);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (!widget_ || !ids || count <= 0) return FALSE;
  auto* layout = static_cast<QHBoxLayout*>(widget_->layout());
  // A second call replaces the panes; deleting a label also takes it out of the layout.
  for (Pane& p : panes_) delete p.label;
  panes_.clear();
  for (int i = 0; i < count; ++i) {
    Pane p;
    p.id = ids[i];
    // The first pane is the borderless one that takes the spare width; the others start sunken and
    // fixed.
    p.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
    p.label = new QLabel(widget_);
    p.label->setObjectName(QString("pane%1").arg(i));
    const std::string* s = ids[i] ? res::String(ids[i]) : nullptr;
    if (s) p.label->setText(QtText(*s));
    // The pane fits its first text plus 6 pixels: a text 24 pixels wide gives 30. An id of 0 has
    // no text and gives 6.
    p.width = p.label->fontMetrics().horizontalAdvance(p.label->text()) + 6;
    // The label is not in the layout yet, so the stretch factor set in ApplyStyle finds nothing to
    // act on; addWidget below supplies it.
    ApplyStyle(p);
    layout->addWidget(p.label, (p.style & SBPS_STRETCH) ? 1 : 0);
    panes_.push_back(p);
  }
  return TRUE;
}

void CStatusBar::ApplyStyle(Pane& p) {
  if (p.style & SBPS_NOBORDERS)
    p.label->setFrameStyle(QFrame::NoFrame);
  else
    p.label->setFrameStyle(QFrame::Panel | (p.style & SBPS_POPOUT ? QFrame::Raised : QFrame::Sunken));
  if (p.style & SBPS_STRETCH) {
    p.label->setMinimumWidth(p.width);
    // setFixedWidth limits both minimum and maximum, so a pane that was fixed before must have its
    // maximum lifted or it could not grow.
    p.label->setMaximumWidth(QWIDGETSIZE_MAX);
    p.label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else {
    p.label->setFixedWidth(p.width);
  }
  if (widget_ && widget_->layout())
    static_cast<QHBoxLayout*>(widget_->layout())->setStretchFactor(p.label, (p.style & SBPS_STRETCH) ? 1 : 0);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  // A bad index leaves the caller's variables as they were, so they need values beforehand.
  if (index < 0 || size_t(index) >= panes_.size()) return;
  id = panes_[size_t(index)].id;
  style = panes_[size_t(index)].style;
  // This is the width last set, which a pane widened by SetPaneText may exceed.
  width = panes_[size_t(index)].width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || size_t(index) >= panes_.size()) return;
  Pane& p = panes_[size_t(index)];
  p.id = id;
  p.style = style;
  p.width = width;
  // This also brings a fixed pane that SetPaneText had widened back to the width given here.
  ApplyStyle(p);
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || size_t(index) >= panes_.size()) return FALSE;
  QLabel* label = panes_[size_t(index)].label;
  label->setText(QString::fromUtf8(text ? text : ""));
  // Our font is wider than the one the pane widths were chosen for: a pane
  // widens rather than cut its text, and keeps that width so the bar stays still.
  if (!(panes_[size_t(index)].style & SBPS_STRETCH) && label->sizeHint().width() > label->minimumWidth())
    label->setFixedWidth(label->sizeHint().width());
  // repaint draws at once, so the text shows even while long work holds up the message loop. While
  // AfxInViewPaint is true the drawing is queued instead, so that it does not nest inside another
  // paint.
  if (update) {
    if (AfxInViewPaint())
      label->update();
    else
      label->repaint();
  }
  return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
  if (index < 0 || size_t(index) >= panes_.size()) return std::string();
  return panes_[size_t(index)].label->text().toStdString();
}

QLabel* CStatusBar::PaneLabel(int index) const {
  return index >= 0 && size_t(index) < panes_.size() ? panes_[size_t(index)].label : nullptr;
}

// ---- CToolBar

namespace {
constexpr int kButtonWidth = 16, kButtonHeight = 15;

// The desktop theme's picture for the button when it has one, otherwise the
// toolbar's own; Qt derives the disabled look from it. Each is made for
// ordinary screens and for those of twice the pixel density, where our own
// pixels are doubled rather than blurred.
QIcon ToolIcon(const res::ToolBarButton& button) {
  const bool theme = !button.themeIcon.empty() && QIcon::hasThemeIcon(QtText(button.themeIcon));
  QIcon icon;
  for (int scale : {1, 2}) {
    const int width = kButtonWidth * scale, height = kButtonHeight * scale;
    QImage image;
    if (theme) {
      // Theme pictures are square: taken at the button's width, then fitted to its height.
      const QPixmap square = QIcon::fromTheme(QtText(button.themeIcon)).pixmap(QSize(width, width), 1.0);
      if (!square.isNull()) image = QtImage(raster::FitPicture(PictureOf(square.toImage()), width, height));
    }
    // This also catches a theme picture that came back null. At scale 2 the 16 x 15 picture
    // becomes 32 x 30, each pixel a 2 x 2 block.
    if (image.isNull())
      image = QtImage(raster::FitPicture(button.picture, kButtonWidth, kButtonHeight))
                  .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
}  // namespace

BOOL CToolBar::CreateEx(CWnd* parent, UINT, UINT, CRect, UINT) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
  if (!frame || !frame->GetWidget()) return FALSE;
  // The cast relies on the frame's widget being a QMainWindow.
  auto* main = static_cast<QMainWindow*>(frame->GetWidget());
  auto* bar = new QToolBar(main);
  bar->setObjectName("toolbar");
  bar->setIconSize(QSize(kButtonWidth, kButtonHeight));
  main->addToolBar(Qt::TopToolBarArea, bar);
  AttachWidget(bar);
  frame->RegisterBar(this);
  return TRUE;
}

// Null until CreateEx has attached the bar, so callers test widget_ first.
QToolBar* CToolBar::Bar() const { return static_cast<QToolBar*>(widget_); }

BOOL CToolBar::LoadToolBar(UINT resourceId) {
  std::vector<res::ToolBarButton> buttons;
  if (!widget_ || !res::LoadToolBar(resourceId, &buttons)) return FALSE;
  for (const res::ToolBarButton& button : buttons) {
    if (button.separator) {
      Bar()->addSeparator();
      continue;
    }
    const UINT id = button.command;
    std::string tip;
    if (const std::string* s = res::String(id)) {
      // The string holds the status text, a newline and the tip: "Save the document\nSave" gives
      // the tip "Save". Without a newline the tip stays empty.
      size_t n = s->find('\n');
      tip = n == std::string::npos ? std::string() : s->substr(n + 1);
    }
    QAction* a = Bar()->addAction(ToolIcon(button), QtText(tip));
    // UpdateButtons reads the command id back from here.
    a->setData(id);
    // The action is the context object, so the connections end with it. The id is captured by
    // value, and the frame is looked up at each hover because it may not exist then.
    QObject::connect(a, &QAction::triggered, a, [id] { AfxRunCommand(id); });
    QObject::connect(a, &QAction::hovered, a, [id] {
      if (CMDIFrameWnd* f = AfxGetMainFrame()) f->SetMessageText(id);
    });
  }
  return TRUE;
}

void CToolBar::UpdateButtons() {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  if (!frame || !widget_) return;
  // Separators carry no command id and are passed over.
  for (QAction* a : Bar()->actions())
    if (!a->isSeparator()) a->setEnabled(frame->IsCommandEnabled(a->data().toUInt()));
}

// ---- CDialogBar

CDialogBar::~CDialogBar() {
  // Other CControl objects may share these controls' records; detaching clears their widget and
  // host pointers before the host is gone. host_ is null when Create did not succeed.
  if (host_) host_->DetachAll();
}

BOOL CDialogBar::Create(CWnd* parentFrame, UINT templateId, UINT, UINT) {
  res::DialogTemplate tmpl;
  // The template is loaded before a widget is made, so a failure leaves nothing behind.
  if (!parentFrame || !parentFrame->GetWidget() || !res::LoadDialog(int(templateId), &tmpl))
    return FALSE;
  auto* bar = new QWidget(parentFrame->GetWidget());
  bar->setObjectName("dialogbar");
  host_ = std::make_unique<ControlHost>();
  // Only button clicks become commands; other notices, such as an edit's change, are dropped here.
  host_->onCommand = [](UINT id, UINT code) {
    if (code == BN_CLICKED) AfxRunCommand(id);
  };
  // The last argument puts the controls in a row, unless the template gives them rectangles.
  host_->Build(tmpl, bar, true);
  AttachWidget(bar);
  return TRUE;
}

void CDialogBar::SetDlgItemText(int id, const char* text) {
  if (CControl* c = GetDlgItem(id)) c->SetWindowText(text);
}

CControl* CDialogBar::GetDlgItem(int id) { return host_ ? host_->Find(id) : nullptr; }

void CDialogBar::UpdateButtons() {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  if (!frame || !host_) return;
  // Only push buttons follow the command state; check boxes, radio buttons and edits keep theirs.
  for (CControl& control : host_->Controls())
    if (control.impl_ && control.impl_->kind == "button")
      control.EnableWindow(frame->IsCommandEnabled(UINT(control.GetDlgCtrlID())) ? TRUE : FALSE);
}
