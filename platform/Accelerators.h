#pragma once
// The main frame's keyboard accelerators, matched by an application event filter.
#include <QObject>
#include <string>

#include "platform/Types.h"

class CMDIFrameWnd;
class QKeyEvent;

// Accelerators: the exact key with its modifiers (keypad flag included), for
// key presses in the main frame while no modal dialog runs. A key whose command
// is disabled is left to the window with the focus (Shift+Delete then reaches
// the image view's Delete rule, though it is also the cut accelerator).
class AcceleratorFilter : public QObject {
 public:
  explicit AcceleratorFilter(CMDIFrameWnd* frame) : frame_(frame) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool DocumentWindowKey(QEvent* event, const QKeyEvent* key);
  const UINT* Match(const QKeyEvent* key) const;
  static int KeyOf(const std::string& name);
  CMDIFrameWnd* frame_;
};
