/*
 * Turns Qt key events into the program's key codes and answers whether a key is held. The two jobs
 * are separate: translation works from the event alone, while the held state comes from one static
 * record that an application-wide event filter keeps up to date. GetKeyState reads that record,
 * and a forced state in it wins over the tracked one. StartTracking has to run once the
 * QApplication exists; until then GetKeyState reports keys as up unless they are forced.
 */
#include "platform/KeyInput.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

namespace {

struct TrackedState {
  Qt::KeyboardModifiers modifiers;
  bool space = false;
  // Forced states for tests: bit set when forced, value bit when down.
  unsigned forcedMask = 0, forcedDown = 0;
};

// Built on first use and shared by the filter, GetKeyState and the forcing functions.
TrackedState& State() {
  static TrackedState state;
  return state;
}

// Forced states exist for the four keys the program asks about.
unsigned ForceBit(unsigned code) {
  // A result of 0 means the code cannot be forced: Force then sets and clears no bits, and
  // GetKeyState skips the forced branch.
  switch (code) {
    case VK_SHIFT: return 1;
    case VK_CONTROL: return 2;
    case VK_MENU: return 4;
    case VK_SPACE: return 8;
    default: return 0;
  }
}

class KeyStateFilter : public QObject {
 public:
  using QObject::QObject;
  // Only observes: it returns the base class's result, so events go on to their targets. An
  // application filter can see one key event several times on its way through the widgets, which
  // does no harm because the handling only assigns values.
  bool eventFilter(QObject* watched, QEvent* event) override {
    TrackedState& s = State();
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        // The whole set is replaced, so a modifier whose release was missed is put right by the
        // next key or mouse event.
        s.modifiers = key->modifiers();
        // The modifier key's own event may or may not carry its flag yet.
        if (key->key() == Qt::Key_Shift) s.modifiers.setFlag(Qt::ShiftModifier, down);
        if (key->key() == Qt::Key_Control) s.modifiers.setFlag(Qt::ControlModifier, down);
        if (key->key() == Qt::Key_Alt) s.modifiers.setFlag(Qt::AltModifier, down);
        // Auto-repeat sends release and press pairs while the bar stays down; skipping them keeps
        // it from seeming to go up in between.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) s.space = down;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        // Mouse events carry the modifiers but not the space bar, so s.space keeps its value here.
        s.modifiers = static_cast<const QMouseEvent*>(event)->modifiers();
        break;
      case QEvent::ApplicationDeactivate:
        // Releases while another application has the keyboard never arrive.
        s.space = false;
        s.modifiers = Qt::NoModifier;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

unsigned DigitCode(int digit, bool keypad) {
  // Digit 5 gives 0x65 from the numeric pad and 0x35 from the top row.
  return keypad ? VK_NUMPAD0 + unsigned(digit) : unsigned('0' + digit);
}

}  // namespace

TranslatedKey TranslateKeyEvent(const QKeyEvent& event) {
  TranslatedKey out;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool keypad = mods.testFlag(Qt::KeypadModifier);
  const int key = event.key();
  unsigned code = 0;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    code = DigitCode(key - Qt::Key_0, keypad);
  } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    code = unsigned('A' + (key - Qt::Key_A));
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    code = VK_F1 + unsigned(key - Qt::Key_F1);
  } else {
    switch (key) {
      // Shifted top-row digits arrive as their symbols (US layout).
      case Qt::Key_ParenRight: code = '0'; break;
      case Qt::Key_Exclam: code = '1'; break;
      case Qt::Key_At: code = '2'; break;
      case Qt::Key_NumberSign: code = '3'; break;
      case Qt::Key_Dollar: code = '4'; break;
      case Qt::Key_Percent: code = '5'; break;
      case Qt::Key_AsciiCircum: code = '6'; break;
      case Qt::Key_Ampersand: code = '7'; break;
      // Shift+8 and the pad's multiply key both arrive as an asterisk; only the keypad flag tells
      // them apart.
      case Qt::Key_Asterisk: code = keypad ? VK_MULTIPLY : unsigned('8'); break;
      case Qt::Key_ParenLeft: code = '9'; break;
      case Qt::Key_Plus: code = keypad ? VK_ADD : VK_OEM_PLUS; break;
      case Qt::Key_Equal: code = VK_OEM_PLUS; break;
      case Qt::Key_Minus: code = keypad ? VK_SUBTRACT : VK_OEM_MINUS; break;
      case Qt::Key_Underscore: code = VK_OEM_MINUS; break;
      // Off the pad, slash and period get no code, so TranslateViewKey passes them on.
      case Qt::Key_Slash: code = keypad ? VK_DIVIDE : 0; break;
      case Qt::Key_Period: code = keypad ? VK_DECIMAL : 0; break;
      case Qt::Key_QuoteLeft:
      case Qt::Key_AsciiTilde: code = VK_OEM_3; break;
      case Qt::Key_Clear: code = VK_CLEAR; break;
      case Qt::Key_Backspace: code = VK_BACK; break;
      // Qt reports Shift+Tab as Backtab; both give the one code, and a handler has to ask for
      // Shift separately.
      case Qt::Key_Tab:
      case Qt::Key_Backtab: code = VK_TAB; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: code = VK_RETURN; break;
      case Qt::Key_Escape: code = VK_ESCAPE; break;
      case Qt::Key_Space: code = VK_SPACE; break;
      case Qt::Key_PageUp: code = VK_PRIOR; break;
      case Qt::Key_PageDown: code = VK_NEXT; break;
      case Qt::Key_End: code = VK_END; break;
      case Qt::Key_Home: code = VK_HOME; break;
      case Qt::Key_Left: code = VK_LEFT; break;
      case Qt::Key_Up: code = VK_UP; break;
      case Qt::Key_Right: code = VK_RIGHT; break;
      case Qt::Key_Down: code = VK_DOWN; break;
      case Qt::Key_Insert: code = VK_INSERT; break;
      case Qt::Key_Delete: code = VK_DELETE; break;
      case Qt::Key_Shift: code = VK_SHIFT; break;
      case Qt::Key_Control: code = VK_CONTROL; break;
      case Qt::Key_Alt: code = VK_MENU; break;
      default: break;
    }
  }
  out.code = code;
  // Alt+F sets altOnly, while Ctrl+Alt+F does not. The code is filled in either way, so callers
  // must test both fields.
  out.altOnly = mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
                !mods.testFlag(Qt::ShiftModifier);
  return out;
}

bool TranslateViewKey(const QKeyEvent* event, unsigned* code, unsigned* flags) {
  const TranslatedKey key = TranslateKeyEvent(*event);
  // On false, code and flags are left as the caller had them.
  if (key.code == 0 || key.altOnly) return false;
  *code = key.code;
  *flags = event->isAutoRepeat() ? 0x4000u : 0u;
  return true;
}

short GetKeyState(unsigned code) {
  const TrackedState& s = State();
  if (const unsigned bit = ForceBit(code); bit && (s.forcedMask & bit))
    return (s.forcedDown & bit) ? short(0x8000) : short(0);
  bool down = false;
  switch (code) {
    case VK_SHIFT: down = s.modifiers.testFlag(Qt::ShiftModifier); break;
    case VK_CONTROL: down = s.modifiers.testFlag(Qt::ControlModifier); break;
    case VK_MENU: down = s.modifiers.testFlag(Qt::AltModifier); break;
    case VK_SPACE: down = s.space; break;
    // Codes other than these four are not tracked and read as up.
    default: break;
  }
  return down ? short(0x8000) : short(0);
}

namespace KeyState {

void StartTracking() {
  static KeyStateFilter* filter = nullptr;
  // A call made before the application object exists leaves filter null, so a later call can still
  // install it.
  if (filter || !qApp) return;
  filter = new KeyStateFilter(qApp);
  qApp->installEventFilter(filter);
}

void Force(unsigned code, bool down) {
  const unsigned bit = ForceBit(code);
  State().forcedMask |= bit;
  if (down)
    State().forcedDown |= bit;
  else
    State().forcedDown &= ~bit;
}

// Tracking went on underneath while states were forced, so the real ones show again at once.
void ClearForced() { State().forcedMask = State().forcedDown = 0; }

}  // namespace KeyState
