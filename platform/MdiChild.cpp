#include "platform/Frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "platform/Document.h"
#include "platform/View.h"

// The Qt window behind a document frame.
namespace {

class ChildWindow : public QMdiSubWindow {
 public:
  explicit ChildWindow(CMDIChildWnd* frame) : frame_(frame) {}
  void Detach() { frame_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (frame_) frame_->OnClose();
  }
  // Qt appends " - [child]" to the main window's title on maximising, to the
  // title as it was; the frame writes the whole title again afterwards.
  void changeEvent(QEvent* e) override {
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && frame_ && frame_->GetMDIFrame())
      frame_->GetMDIFrame()->OnUpdateFrameTitle();
    if (e->type() == QEvent::WindowTitleChange || e->type() == QEvent::FontChange ||
        e->type() == QEvent::StyleChange)
      KeepTitleReadable();
  }

 private:
  // However small the picture, the window stays wide enough for its whole
  // title beside the icon and the caption buttons, as MDI windows do.
  void KeepTitleReadable() {
    QStyleOptionTitleBar opt;
    opt.initFrom(this);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = windowFlags();
    opt.titleBarState = int(windowState());
    constexpr int kProbe = 1000;
    opt.rect = QRect(0, 0, kProbe, style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, this));
    opt.text = windowTitle();
    // The title is drawn bold in some styles: measure it so.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    opt.fontMetrics = QFontMetrics(font);
    const int label = style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, this).width();
    // The bar lies inside the window's border on each side.
    constexpr int kBorders = 2 * 4 + 2;
    const int title = kProbe - label + opt.fontMetrics.horizontalAdvance(windowTitle()) + kBorders;
    setMinimumWidth(std::max(minimumSizeHint().width(), title));
  }

 private:
  CMDIChildWnd* frame_;
};

}  // namespace
// ---- CMDIChildWnd

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() { TearDown(); }

BOOL CMDIChildWnd::Create(CMDIFrameWnd* mainFrame, CDocument* document, CView* view) {
  if (!mainFrame || !mainFrame->MdiArea() || !PreCreateWindow()) return FALSE;
  main_ = mainFrame;
  document_ = document;
  auto* sub = new ChildWindow(this);
  sub->setProperty("lumivexFrame", QVariant::fromValue<void*>(this));
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub_ = sub;
  view->CreateWidget(this);
  sub->setWidget(view->GetWidget());
  AttachWidget(sub);
  if (document) document->AddView(view);
  SetActiveView(view);
  mainFrame->MdiArea()->addSubWindow(sub);
  // Never smaller than its title bar needs, however small the picture it is
  // sized to: below that the caption's icon and buttons would lie over the view.
  sub->ensurePolished();
  sub->setMinimumSize(sub->minimumSizeHint());
  sub->hide();
  sub->resize(400, 300);
  return TRUE;
}

CDocument* CMDIChildWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : document_;
}

void CMDIChildWnd::SetTitle(const std::string& title) { SetWindowText(title.c_str()); }
std::string CMDIChildWnd::Title() const { return GetWindowText(); }

void CMDIChildWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  if (document) {
    document->SetTitle(document->GetTitle().c_str());  // frame titles and counts
  }
  // Shown first, so the view has its real client size when it sizes its frame.
  if (makeVisible && sub_) {
    sub_->show();
    if (sub_->widget()) sub_->widget()->resize(sub_->contentsRect().size());
  }
  if (activeView_) {
    activeView_->OnInitialUpdate();
    activeView_->InitialUpdateDone();
  }
  if (makeVisible) ActivateFrame();
}

void CMDIChildWnd::ActivateFrame(int) {
  if (!sub_ || !main_) return;
  sub_->show();
  main_->MDIActivate(this);
  // Activation may not be reported while the main window is hidden or inactive.
  if (main_->MDIGetActive() != this) main_->ChildActivated(this);
}

void CMDIChildWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  bool last = true;
  if (doc)
    for (CView* v : doc->Views())
      if (v->GetParentFrame() != this) last = false;
  if (doc && last) {
    doc->OnCloseDocument();  // destroys this frame
    return;
  }
  DestroyWindow();
}

void CMDIChildWnd::DestroyWindow() {
  if (destroying_ || !sub_) return;
  TearDown();
  delete this;
}

void CMDIChildWnd::TearDown() {
  if (destroying_ || !sub_) return;
  destroying_ = true;
  CView* view = activeView_;
  if (view) view->OnDestroy();
  auto* sub = static_cast<ChildWindow*>(sub_);
  sub->Detach();
  sub->setProperty("lumivexFrame", QVariant());
  if (main_ && main_->MdiArea()) main_->MdiArea()->removeSubWindow(sub);
  sub_ = nullptr;
  AttachWidget(nullptr);
  activeView_ = nullptr;
  if (main_) main_->ChildDestroyed(this);
  sub->hide();
  sub->deleteLater();
  delete view;  // may close the document when it was the last view
  destroying_ = false;
}
