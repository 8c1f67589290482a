/*
 * Translates Qt input into the Windows-style handler calls of a CWnd. Mouse and wheel events
 * arrive from outside through two free functions, which work out flags and a point and then call
 * the matching handler. Timers run the other way round: the window starts them under its own ids,
 * and a map to Qt's timer ids leads each timeout back to the owner's OnTimer.
 */
#include "platform/WindowInput.h"

#include <QMouseEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/Wnd.h"

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
  if (mods & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

void DeliverMouse(CWnd* w, const QMouseEvent* e, QPoint clientOrigin) {
  if (!w) return;
  const QPoint q = e->position().toPoint() - clientOrigin;
  const CPoint p(q.x(), q.y());
  const UINT f = MouseFlags(e->buttons(), e->modifiers());
  const Qt::MouseButton b = e->button();
  switch (e->type()) {
    case QEvent::MouseMove:
      w->OnSetCursor();
      w->OnMouseMove(f, p);
      break;
    // Only the left button has a double-click handler. Qt sends a double click in place of the
    // second press, so for the right and middle buttons it falls through and counts as a press;
    // otherwise every second fast click would be lost.
    case QEvent::MouseButtonDblClick:
      if (b == Qt::LeftButton) {
        w->OnLButtonDblClk(f, p);
        break;
      }
      [[fallthrough]];
    case QEvent::MouseButtonPress:
      if (b == Qt::LeftButton) w->OnLButtonDown(f, p);
      if (b == Qt::RightButton) w->OnRButtonDown(f, p);
      if (b == Qt::MiddleButton) w->OnMButtonDown(f, p);
      break;
    case QEvent::MouseButtonRelease:
      if (b == Qt::LeftButton) w->OnLButtonUp(f, p);
      if (b == Qt::RightButton) w->OnRButtonUp(f, p);
      if (b == Qt::MiddleButton) w->OnMButtonUp(f, p);
      break;
    default: break;
  }
}

void DeliverWheel(CWnd* w, const QWheelEvent* e) {
  if (!w || !w->GetWidget()) return;
  // The wheel's point is in screen coordinates, as the window system gives it.
  const QPoint g = w->GetWidget()->mapToGlobal(e->position().toPoint());
  // Qt counts wheel turns in eighths of a degree, so one usual notch of 15 degrees gives 120, the
  // same step Windows uses, and needs no scaling.
  w->OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()), short(e->angleDelta().y()), CPoint(g.x(), g.y()));
}

void WindowTimers::Start(UINT id, UINT milliseconds) {
  // Without this, restarting an id would overwrite its map entry and leave the former Qt timer
  // running with nothing to stop it by.
  Stop(id);
  qtIds_[id] = startTimer(int(milliseconds));
}

bool WindowTimers::Stop(UINT id) {
  auto it = qtIds_.find(id);
  if (it == qtIds_.end()) return false;
  killTimer(it->second);
  qtIds_.erase(it);
  return true;
}

void WindowTimers::StopAll() {
  for (const auto& [id, qt] : qtIds_) killTimer(qt);
  qtIds_.clear();
}

void WindowTimers::timerEvent(QTimerEvent* e) {
  for (const auto& [id, qt] : qtIds_)
    if (qt == e->timerId()) {
      // The handler may start or stop timers and so change the map being walked; returning
      // straight after the call keeps the loop from using an iterator that is gone.
      owner_->OnTimer(id);
      return;
    }
}
