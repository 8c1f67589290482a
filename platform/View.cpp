/*
 * Joins a view to the Qt widget that shows it. Qt events enter through ViewWidget, which turns
 * them into calls on the view's handlers. Drawing goes the other way: invalidating marks the
 * surface and schedules a paint, the paint event lets the view draw what is invalid on the
 * surface, and the result is copied to the widget. Until CreateWidget has run, calls that need the
 * widget do nothing or return a neutral result.
 */
#include "platform/View.h"

#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <map>

#include "platform/DC.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/Surface.h"
#include "platform/WindowInput.h"

namespace {
// Null is allowed and makes the key handlers fall back to BasicTranslate.
KeyTranslator g_translator = &TranslateViewKey;
// A count rather than a flag, so a paint nested inside another does not make AfxInViewPaint false
// when it ends.
int g_viewPaintDepth = 0;

// Without the key-input service: letters, digits and arrows as Windows codes.
bool BasicTranslate(const QKeyEvent* e, UINT* vk, UINT* flags) {
  int k = e->key();
  *flags = 0;
  // Qt::Key_C gives 'A' + 2, which is 67. For an unlisted key the function returns false and
  // leaves vk untouched.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) *vk = UINT('A' + (k - Qt::Key_A));
  else if (k >= Qt::Key_0 && k <= Qt::Key_9) *vk = UINT('0' + (k - Qt::Key_0));
  else if (k == Qt::Key_Left) *vk = 0x25;
  else if (k == Qt::Key_Up) *vk = 0x26;
  else if (k == Qt::Key_Right) *vk = 0x27;
  else if (k == Qt::Key_Down) *vk = 0x28;
  else if (k == Qt::Key_Delete) *vk = 0x2E;
  else if (k == Qt::Key_Escape) *vk = 0x1B;
  else if (k == Qt::Key_Space) *vk = 0x20;
  else return false;
  return true;
}

}  // namespace

void SetKeyTranslator(KeyTranslator translator) { g_translator = translator; }

bool AfxInViewPaint() { return g_viewPaintDepth > 0; }

// The handle is the stock cursor's own value, which ShapeOf later maps to a Qt shape; values it
// does not list become the arrow.
HCURSOR LoadStockCursor(StockCursor cursor) { return HCURSOR(cursor); }

static Qt::CursorShape ShapeOf(HCURSOR c) {
  switch (c) {
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
  }
}

class ViewWidget : public QWidget {
 public:
  explicit ViewWidget(CView* view) : view_(view) {
    // The paint event fills the exposed region from the surface, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  // The widget can outlive its view, as deleteLater only queues the deletion; clearing the pointer
  // keeps late events away from the destroyed view.
  void Detach() { view_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!view_) return;
    ++g_viewPaintDepth;
    // Read before PaintNow, since painting may change the region. OnExposed is called only when
    // nothing was invalid, that is, when existing pixels merely had to be shown again.
    const bool painted = !view_->InvalidRegion().isEmpty();
    if (painted) view_->PaintNow();
    QPainter p(this);
    view_->DrawingSurface()->PaintOn(p, e->region());
    if (!painted) view_->OnExposed();
    --g_viewPaintDepth;
  }
  void resizeEvent(QResizeEvent*) override {
    if (!view_) return;
    // The surface is resized first, so OnSize already finds the new size and a fully invalid
    // region.
    view_->DrawingSurface()->Resize(width(), height());
    view_->OnSize(0, width(), height());
  }
  void mouseMoveEvent(QMouseEvent* e) override { DeliverMouse(view_, e); }
  void mousePressEvent(QMouseEvent* e) override { DeliverMouse(view_, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { DeliverMouse(view_, e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { DeliverMouse(view_, e); }
  void wheelEvent(QWheelEvent* e) override { DeliverWheel(view_, e); }
  void keyPressEvent(QKeyEvent* e) override {
    UINT vk = 0, flags = 0;
    if (!view_ || !(g_translator ? g_translator : BasicTranslate)(e, &vk, &flags)) {
      // The base class ignores the event, which lets Qt offer the key to the parent widget.
      QWidget::keyPressEvent(e);
      return;
    }
    // The repeat count is always 1, because Qt sends each auto-repeat as its own event.
    view_->OnKeyDown(vk, 1, flags);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    UINT vk = 0, flags = 0;
    if (!view_ || !(g_translator ? g_translator : BasicTranslate)(e, &vk, &flags)) {
      QWidget::keyReleaseEvent(e);
      return;
    }
    view_->OnKeyUp(vk, 1, flags);
  }
  void focusInEvent(QFocusEvent*) override {
    if (view_) view_->OnSetFocus();
  }
  void focusOutEvent(QFocusEvent*) override {
    if (view_) view_->OnKillFocus();
  }
  void enterEvent(QEnterEvent*) override {
    if (view_) view_->OnSetCursor();
  }

 private:
  CView* view_;
};

// The surface exists before any widget does, so a view can be invalidated or drawn on early; it
// starts as one black pixel.
CView::CView() : surface_(new DrawSurface(RGB(0, 0, 0))) {}

CView::~CView() {
  KillAllTimers();
  if (view_widget_) {
    view_widget_->Detach();
    // Deferred, so a view may be destroyed while one of its widget's events is still being
    // handled.
    view_widget_->deleteLater();
  }
  if (document_) document_->RemoveView(this);
}

void CView::CreateWidget(CMDIChildWnd* frame) {
  frame_ = frame;
  view_widget_ = new ViewWidget(this);
  surface_->SetWidget(view_widget_);
  AttachWidget(view_widget_);
}

CFrameWnd* CView::GetParentFrame() const { return frame_; }

// Prefers the frame's widget, and falls back to the view's own when there is no frame or the frame
// has none.
QWidget* CView::StackedWidget() const {
  return frame_ && frame_->GetWidget() ? frame_->GetWidget() : widget_;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, intptr_t, CCmdTarget*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}
void CView::OnKeyDown(UINT, UINT, UINT) {}
void CView::OnKeyUp(UINT, UINT, UINT) {}

QImage& CView::Surface() { return surface_->Image(); }
QRegion& CView::InvalidRegion() { return surface_->Invalid(); }

void CView::Invalidate(BOOL) { surface_->InvalidateAll(); }

void CView::InvalidateRect(const CRect* rect, BOOL erase) {
  // A null rectangle means the whole view.
  if (!rect) return Invalidate(erase);
  surface_->InvalidateRect(*rect);
}

void CView::PaintNow() {
  // Before the initial update the region is left as it is, so a later paint still draws it.
  if (surface_->Invalid().isEmpty() || !initialUpdateDone_) return;
  CPaintDC dc(this);
  OnDraw(&dc);
}

void CView::UpdateWindow() {
  PaintNow();
  // Unlike update, repaint paints at once, but not for a hidden widget; drawing first brings the
  // surface up to date in that case too.
  if (view_widget_) view_widget_->repaint();
}

void CView::Present(const CRect& rect) { surface_->Present(rect); }

void CView::SetCursor(HCURSOR cursor) {
  if (view_widget_) view_widget_->setCursor(ShapeOf(cursor));
}

CPoint CView::ClientToScreen(CPoint p) const {
  // Without a widget the point comes back unchanged.
  if (!view_widget_) return p;
  QPoint g = view_widget_->mapToGlobal(QPoint(p.x, p.y));
  return CPoint(g.x(), g.y());
}

CPoint CView::ScreenToClient(CPoint p) const {
  if (!view_widget_) return p;
  QPoint l = view_widget_->mapFromGlobal(QPoint(p.x, p.y));
  return CPoint(l.x(), l.y());
}

bool CView::HasFocus() const { return view_widget_ && view_widget_->hasFocus(); }
