/*
 * Carries out the window services on one Qt widget, and calls that need the widget do nothing or
 * return a zero value while there is none. Rectangles read and set here are those of the outer
 * frame, with an assumed frame counted in until the window system has supplied one, so a rectangle
 * that was read can be changed and handed back. Mouse capture is one pointer shared by all
 * windows, while timers belong to each window and are made on first use.
 */
#include "platform/Wnd.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "platform/App.h"
#include "platform/DC.h"
#include "platform/DialogWindow.h"
#include "platform/ModalSeam.h"
#include "platform/Surface.h"
#include "platform/WindowInput.h"
#include "platform/WindowPlacement.h"

namespace {
CWnd* g_capture = nullptr;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Leaves no dangling capture pointer behind when a window goes while it holds the mouse.
  if (g_capture == this) g_capture = nullptr;
}

int GetSystemMetrics(int index) {
  // The one measure supported; any other index gives 0.
  if (index != SM_CYFULLSCREEN) return 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return screen->availableGeometry().height() - caption;
}

void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CWnd::OnTimer(UINT) {}

void CWnd::SetCapture() {
  // The former holder gives up its Qt mouse grab while it is still the recorded one, since
  // ReleaseCapture ignores a window that isn't.
  if (g_capture && g_capture != this) g_capture->ReleaseCapture();
  g_capture = this;
  // Qt grabs only for a shown widget; a hidden dialog driven by a test keeps
  // the capture as the layer's own state.
  if (widget_ && widget_->isVisible()) widget_->grabMouse();
}

void CWnd::ReleaseCapture() {
  if (g_capture != this) return;
  g_capture = nullptr;
  // The grab may never have been taken, as for a hidden widget, or may belong to another widget by
  // now, so it is released only if this widget has it.
  if (widget_ && QWidget::mouseGrabber() == widget_) widget_->releaseMouse();
}

bool CWnd::HasCapture() const { return g_capture == this; }
CWnd* CWnd::GetCapture() { return g_capture; }

UINT CWnd::SetTimer(UINT id, UINT milliseconds) {
  // A window always gets its own id back, so 0 tells failure only to callers that use ids other
  // than 0.
  if (!widget_) return 0;
  if (!timers_) timers_ = std::make_unique<WindowTimers>(this);
  timers_->Start(id, milliseconds);
  return id;
}

BOOL CWnd::KillTimer(UINT id) { return timers_ && timers_->Stop(id) ? TRUE : FALSE; }
bool CWnd::HasTimer(UINT id) const { return timers_ && timers_->Has(id); }
void CWnd::KillAllTimers() {
  if (timers_) timers_->StopAll();
}

// The caller owns the DC and must hand it back to ReleaseDC, which deletes it.
CDC* CWnd::GetDC() { return new CClientDC(this); }
void CWnd::ReleaseDC(CDC* dc) { delete dc; }

void CWnd::ScrollWindow(int dx, int dy) {
  if (DrawSurface* s = DrawingSurface()) s->Scroll(dx, dy);
}

void CWnd::SetWindowText(const char* text) {
  if (!widget_) return;
  // "[*]" is Qt's modified marker; doubling it shows the characters themselves.
  widget_->setWindowTitle(QString::fromUtf8(text ? text : "").replace("[*]", "[*][*]"));
}

std::string CWnd::GetWindowText() const {
  if (!widget_) return std::string();
  // Undoes the doubling done by SetWindowText, so that a title with "[*]" in it reads back as it
  // was set.
  return widget_->windowTitle().replace("[*][*]", "[*]").toStdString();
}

BOOL CWnd::ShowWindow(int showState) {
  if (!widget_) return FALSE;
  // Taken before the change: the result tells whether the window was visible before, not whether
  // the call worked.
  BOOL wasVisible = widget_->isVisible();
  switch (showState) {
    case SW_HIDE: widget_->hide(); break;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_MINIMIZE: widget_->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: widget_->showNormal(); break;
    default: widget_->show(); break;
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return widget_ && widget_->isVisible(); }

BOOL CWnd::EnableWindow(BOOL enable) {
  if (!widget_) return FALSE;
  // As with ShowWindow, the result is the earlier state: TRUE when the window was disabled before
  // the call.
  BOOL wasDisabled = !widget_->isEnabled();
  widget_->setEnabled(enable != FALSE);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled(); }

void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect();
  if (widget_) *rect = CRect(0, 0, widget_->width(), widget_->height());
}

void CWnd::GetWindowRect(CRect* rect) const {
  *rect = CRect();
  if (!widget_) return;
  // A top-level window not framed yet counts the frame it will get.
  const QRect g = widget_->isWindow() ? FrameRectOf(widget_) : widget_->frameGeometry();
  *rect = CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

const CWnd CWnd::wndTop;

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
  if (!widget_) return FALSE;
  // With both flags set the geometry stays untouched and only the stacking order can change.
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    CRect r;
    GetWindowRect(&r);
    r = PositionAfter(r, x, y, width, height, flags);
    MoveWindow(r.left, r.top, r.Width(), r.Height());
  }
  // wndTop is a marker recognised by its address; it never stands for a real window.
  if (insertAfter == &wndTop)
    if (QWidget* w = StackedWidget()) w->raise();
  return TRUE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
  if (!widget_) return;
  // The rectangle is the outer frame's, the frame a top-level window will
  // get counted in.
  QSize frameExtra = widget_->frameGeometry().size() - widget_->size();
  if (widget_->isWindow()) {
    // The move comes before the resize and uses the same frame margins as the allowance below, so
    // position and size agree on one frame.
    MoveFrameTo(widget_, QPoint(x, y));
    frameExtra = FrameAllowance(widget_);
  } else {
    widget_->move(x, y);
  }
  if (auto* dialog = dynamic_cast<DialogWindow*>(widget_); dialog && dialog->isWindow()) dialog->MarkPlacedByProgram();
  // Qt sizes the client area, so the frame is taken off first. With an assumed border of 4 on each
  // side, a width of 400 leaves 400 - 8 = 392; a rectangle smaller than its frame gives 0, not a
  // negative size.
  widget_->resize(std::max(0, width - frameExtra.width()), std::max(0, height - frameExtra.height()));
}

void CWnd::Invalidate(BOOL) {
  if (widget_) widget_->update();
}

void CWnd::InvalidateRect(const CRect* rect, BOOL erase) {
  if (!widget_) return;
  if (!rect) {
    // A null rectangle means the whole client area, and goes through the virtual Invalidate so
    // that a derived class's own version runs.
    Invalidate(erase);
    return;
  }
  widget_->update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
}

void CWnd::UpdateWindow() {
  // Unlike update(), which waits for the event loop, repaint() paints before it returns.
  if (widget_) widget_->repaint();
}

void CWnd::SetFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

BOOL CWnd::IsZoomed() const { return widget_ && widget_->isMaximized(); }
BOOL CWnd::IsIconic() const { return widget_ && widget_->isMinimized(); }

unsigned long CWnd::GetStyle() const {
  if (!widget_) return 0;
  // The style is derived from the frameless flag alone. WS_OVERLAPPEDWINDOW includes the
  // WS_CAPTION bits, so a test for a caption works on the result.
  if (widget_->windowFlags() & Qt::FramelessWindowHint) return WS_POPUP;
  return WS_OVERLAPPEDWINDOW;
}

BOOL CWnd::ModifyStyle(unsigned long remove, unsigned long add, UINT) {
  if (!widget_) return FALSE;
  bool frameless = widget_->windowFlags() & Qt::FramelessWindowHint;
  bool want = frameless;
  // One shared bit is enough: removing WS_OVERLAPPEDWINDOW (0x00CF0000) also removes the caption
  // (0x00C00000). If both masks name it, the add wins because it is looked at last.
  if (remove & WS_CAPTION) want = true;
  if (add & WS_CAPTION) want = false;
  // Returning here spares an unchanged window from being hidden and shown again.
  if (want == frameless) return FALSE;
  // Both states must be read before the flag changes, because that hides the window.
  bool visible = widget_->isVisible();
  bool maximized = widget_->isMaximized();
  widget_->setWindowFlag(Qt::FramelessWindowHint, want);
  // Changing window flags hides a top-level window.
  if (visible) maximized ? widget_->showMaximized() : widget_->show();
  return TRUE;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  // The title is held in a local string so that the pointer passed on stays valid while the box
  // runs.
  std::string title = caption ? caption : AfxGetAppName();
  return modal::RunMessageBox(text, title.c_str(), type, widget_);
}
