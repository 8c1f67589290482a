/*
 * Turns key events for widgets in the main frame's window into commands. A key is first looked up
 * in the frame's accelerator list; if no enabled command is found there, it is tried as one of the
 * document window keys. What neither step takes goes on to the widget it was meant for.
 */
#include "platform/Accelerators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>

#include "platform/Frame.h"
#include "platform/ModalSeam.h"

bool AcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || !frame_->GetWidget() || w->window() != frame_->GetWidget() || modal::Depth() > 0)
    return false;
  auto* k = static_cast<QKeyEvent*>(event);
  const UINT* command = Match(k);
  if (!command || !frame_->IsCommandEnabled(*command)) return DocumentWindowKey(event, k);
  // Qt sends ShortcutOverride ahead of the key press. Accepting it makes the key arrive as a plain
  // KeyPress instead of firing a Qt shortcut, so the command runs once, on the press.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  frame_->RunCommand(*command);
  return true;
}

// The keys the system gives every MDI frame: Ctrl+F4 closes the active
// document window as its close box does, Ctrl+F6 and Ctrl+Shift+F6 step
// through the windows.
bool AcceleratorFilter::DocumentWindowKey(QEvent* event, const QKeyEvent* k) {
  CMDIChildWnd* active = frame_->MDIGetActive();
  if (!active) return false;
  // The keypad flag is masked off, and the equality tests below refuse extra modifiers:
  // Ctrl+Alt+F4 closes nothing.
  const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const bool close = k->key() == Qt::Key_F4 && m == Qt::ControlModifier;
  const bool next = k->key() == Qt::Key_F6 && m == Qt::ControlModifier;
  const bool previous = k->key() == Qt::Key_F6 && m == (Qt::ControlModifier | Qt::ShiftModifier);
  if (!close && !next && !previous) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (close)
    active->OnClose();
  else if (next)
    frame_->MDINext();
  else
    frame_->MDIPrev();
  return true;
}

// The first entry that fits wins. Ctrl, Shift and Alt must agree both ways, so an entry without
// Shift does not fit a shifted key.
const UINT* AcceleratorFilter::Match(const QKeyEvent* k) const {
  Qt::KeyboardModifiers m = k->modifiers();
  bool keypad = m & Qt::KeypadModifier;
  for (const res::Accelerator& a : frame_->Accelerators()) {
    if (a.ctrl != bool(m & Qt::ControlModifier) || a.shift != bool(m & Qt::ShiftModifier) ||
        a.alt != bool(m & Qt::AltModifier))
      continue;
    int key = KeyOf(a.key);
    // Zero marks a name that KeyOf does not know; such an entry matches no key.
    if (!key || key != k->key()) continue;
    bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (digit && keypad) continue;  // the keypad's digits are other keys
    return &a.command;
  }
  return nullptr;
}

int AcceleratorFilter::KeyOf(const std::string& name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') return Qt::Key_A + (c - 'A');
    if (c >= '0' && c <= '9') return Qt::Key_0 + (c - '0');
    return 0;
  }
  if (name == "Backspace") return Qt::Key_Backspace;
  if (name == "Delete") return Qt::Key_Delete;
  if (name == "Insert") return Qt::Key_Insert;
  if (name.size() >= 2 && name[0] == 'F') {
    // "F12" gives 12, hence Key_F1 + 11; text without a leading number gives 0 and fails the range
    // test.
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 24) return Qt::Key_F1 + (n - 1);
  }
  return 0;
}
