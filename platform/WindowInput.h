#pragma once
// Inside the layer: Qt's mouse and timer events turned into a window's
// handlers, for views and dialogs alike.
#include <QObject>
#include <QPoint>
#include <map>

#include "platform/Types.h"

class CWnd;
class QMouseEvent;
class QWheelEvent;

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// A press, release, double click or move of the widget that shows window,
// whose client area starts at clientOrigin in the widget.
void DeliverMouse(CWnd* window, const QMouseEvent* event, QPoint clientOrigin = QPoint());
void DeliverWheel(CWnd* window, const QWheelEvent* event);

// The timers of one window, by the window's own ids.
class WindowTimers : public QObject {
 public:
  explicit WindowTimers(CWnd* owner) : owner_(owner) {}
  void Start(UINT id, UINT milliseconds);
  bool Stop(UINT id);
  void StopAll();
  bool Has(UINT id) const { return qtIds_.count(id) != 0; }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  CWnd* owner_;
  std::map<UINT, int> qtIds_;
};
