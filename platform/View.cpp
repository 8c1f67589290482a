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

namespace {
KeyTranslator g_translator = &TranslateViewKey;
int g_viewPaintDepth = 0;

// Without the key-input service: letters, digits and arrows as Windows codes.
bool BasicTranslate(const QKeyEvent* e, UINT* vk, UINT* flags) {
  int k = e->key();
  *flags = 0;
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

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
  if (mods & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}
}  // namespace

void SetKeyTranslator(KeyTranslator translator) { g_translator = translator; }

bool AfxInViewPaint() { return g_viewPaintDepth > 0; }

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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  void Detach() { view_ = nullptr; }
  std::map<int, UINT> timers;  // Qt timer id -> view timer id
  std::map<UINT, int> timerIds;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!view_) return;
    ++g_viewPaintDepth;
    const bool painted = !view_->InvalidRegion().isEmpty();
    if (painted) view_->PaintNow();
    QPainter p(this);
    for (const QRect& r : e->region()) p.drawImage(r, view_->Surface(), r);
    if (!painted) view_->OnExposed();
    --g_viewPaintDepth;
  }
  void resizeEvent(QResizeEvent*) override {
    if (!view_) return;
    QImage& s = view_->Surface();
    QImage bigger(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    bigger.fill(Qt::black);
    {
      QPainter p(&bigger);
      p.drawImage(0, 0, s);
    }
    s = bigger;
    // Like a window class that redraws on any size change.
    view_->InvalidRegion() = QRegion(rect());
    view_->OnSize(0, width(), height());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!view_) return;
    view_->OnSetCursor();
    view_->OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), Pt(e));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!view_) return;
    UINT f = MouseFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) view_->OnLButtonDown(f, Pt(e));
    if (e->button() == Qt::RightButton) view_->OnRButtonDown(f, Pt(e));
    if (e->button() == Qt::MiddleButton) view_->OnMButtonDown(f, Pt(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!view_) return;
    UINT f = MouseFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) view_->OnLButtonUp(f, Pt(e));
    if (e->button() == Qt::RightButton) view_->OnRButtonUp(f, Pt(e));
    if (e->button() == Qt::MiddleButton) view_->OnMButtonUp(f, Pt(e));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!view_) return;
    if (e->button() == Qt::LeftButton)
      view_->OnLButtonDblClk(MouseFlags(e->buttons(), e->modifiers()), Pt(e));
    else
      mousePressEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!view_) return;
    QPoint p = e->position().toPoint();
    view_->OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()), short(e->angleDelta().y()),
                        view_->ClientToScreen(CPoint(p.x(), p.y())));
  }
  void keyPressEvent(QKeyEvent* e) override {
    UINT vk = 0, flags = 0;
    if (!view_ || !(g_translator ? g_translator : BasicTranslate)(e, &vk, &flags)) {
      QWidget::keyPressEvent(e);
      return;
    }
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
  void timerEvent(QTimerEvent* e) override {
    auto it = timers.find(e->timerId());
    if (view_ && it != timers.end()) view_->OnTimer(it->second);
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
  static CPoint Pt(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
  }
  CView* view_;
};

CView::CView() : surface_(new QImage(1, 1, QImage::Format_RGB32)), invalid_(new QRegion) {
  surface_->fill(Qt::black);
}

CView::~CView() {
  if (view_widget_) {
    view_widget_->Detach();
    view_widget_->deleteLater();
  }
  if (document_) document_->RemoveView(this);
}

void CView::CreateWidget(CMDIChildWnd* frame) {
  frame_ = frame;
  view_widget_ = new ViewWidget(this);
  AttachWidget(view_widget_);
}

CFrameWnd* CView::GetParentFrame() const { return frame_; }

QWidget* CView::StackedWidget() const {
  return frame_ && frame_->GetWidget() ? frame_->GetWidget() : widget_;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, intptr_t, CCmdTarget*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}
void CView::OnSize(UINT, int, int) {}
void CView::OnMouseMove(UINT, CPoint) {}
void CView::OnLButtonDown(UINT, CPoint) {}
void CView::OnLButtonUp(UINT, CPoint) {}
void CView::OnLButtonDblClk(UINT, CPoint) {}
void CView::OnRButtonDown(UINT, CPoint) {}
void CView::OnRButtonUp(UINT, CPoint) {}
void CView::OnMButtonDown(UINT, CPoint) {}
void CView::OnMButtonUp(UINT, CPoint) {}
BOOL CView::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CView::OnKeyDown(UINT, UINT, UINT) {}
void CView::OnKeyUp(UINT, UINT, UINT) {}
void CView::OnTimer(UINT) {}

QImage& CView::Surface() { return *surface_; }
QRegion& CView::InvalidRegion() { return *invalid_; }

void CView::Invalidate(BOOL) {
  *invalid_ = QRegion(surface_->rect());
  if (view_widget_) view_widget_->update();
}

void CView::InvalidateRect(const CRect* rect, BOOL erase) {
  if (!rect) return Invalidate(erase);
  QRect r(rect->left, rect->top, rect->Width(), rect->Height());
  *invalid_ += r;
  if (view_widget_) view_widget_->update(r);
}

void CView::PaintNow() {
  if (invalid_->isEmpty() || !initialUpdateDone_) return;
  CPaintDC dc(this);
  *invalid_ = QRegion();
  OnDraw(&dc);
}

void CView::UpdateWindow() {
  PaintNow();
  if (view_widget_) view_widget_->repaint();
}

void CView::Present(const CRect& rect) {
  if (view_widget_) view_widget_->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void CView::ScrollWindow(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  QImage& s = *surface_;
  QImage old = s.copy();
  s.fill(Qt::black);
  {
    QPainter p(&s);
    p.drawImage(dx, dy, old);
  }
  QRegion uncovered(s.rect());
  uncovered -= QRegion(s.rect().translated(dx, dy));
  invalid_->translate(dx, dy);
  *invalid_ += uncovered;
  *invalid_ &= QRegion(s.rect());
  if (view_widget_) view_widget_->update();
}

void CView::SetCapture() {
  if (view_widget_) view_widget_->grabMouse();
}
void CView::ReleaseCapture() {
  if (view_widget_ && QWidget::mouseGrabber() == view_widget_) view_widget_->releaseMouse();
}
bool CView::HasCapture() const { return view_widget_ && QWidget::mouseGrabber() == view_widget_; }

UINT CView::SetTimer(UINT id, UINT milliseconds) {
  if (!view_widget_) return 0;
  KillTimer(id);
  int qt = view_widget_->startTimer(int(milliseconds));
  view_widget_->timers[qt] = id;
  view_widget_->timerIds[id] = qt;
  return id;
}

BOOL CView::KillTimer(UINT id) {
  if (!view_widget_) return FALSE;
  auto it = view_widget_->timerIds.find(id);
  if (it == view_widget_->timerIds.end()) return FALSE;
  view_widget_->killTimer(it->second);
  view_widget_->timers.erase(it->second);
  view_widget_->timerIds.erase(it);
  return TRUE;
}

void CView::SetCursor(HCURSOR cursor) {
  if (view_widget_) view_widget_->setCursor(ShapeOf(cursor));
}

CPoint CView::ClientToScreen(CPoint p) const {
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
