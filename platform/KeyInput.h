#pragma once
// Windows-style key codes for the program's key handlers, the translator from
// Qt key events to them, and the key-state service. This header needs no Qt,
// so the view's pure key table can use the codes.

// Key codes the program's handlers and accelerators use.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_CLEAR = 0x0C;  // numeric pad 5 without Num Lock
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;  // Alt
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;  // Page Up
constexpr unsigned VK_NEXT = 0x22;   // Page Down
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr unsigned VK_NUMPAD0 = 0x60;  // numeric pad digits: VK_NUMPAD0 + digit
constexpr unsigned VK_NUMPAD2 = 0x62;
constexpr unsigned VK_NUMPAD3 = 0x63;
constexpr unsigned VK_NUMPAD4 = 0x64;
constexpr unsigned VK_NUMPAD5 = 0x65;
constexpr unsigned VK_NUMPAD6 = 0x66;
constexpr unsigned VK_NUMPAD8 = 0x68;
constexpr unsigned VK_NUMPAD9 = 0x69;
constexpr unsigned VK_MULTIPLY = 0x6A;
constexpr unsigned VK_ADD = 0x6B;
constexpr unsigned VK_SUBTRACT = 0x6D;
constexpr unsigned VK_DECIMAL = 0x6E;
constexpr unsigned VK_DIVIDE = 0x6F;
constexpr unsigned VK_F1 = 0x70;  // F1..F24 follow in order
constexpr unsigned VK_OEM_PLUS = 0xBB;   // the =/+ key
constexpr unsigned VK_OEM_MINUS = 0xBD;  // the -/_ key
constexpr unsigned VK_OEM_3 = 0xC0;      // the key left of 1 (`/~), code 192

class QKeyEvent;

struct TranslatedKey {
  unsigned code = 0;     // 0: a key the program has no code for
  bool altOnly = false;  // Alt held without Ctrl and Shift: a system key, passed on
};

// The key code of a press or release; numeric pad keys keep their own codes.
TranslatedKey TranslateKeyEvent(const QKeyEvent& event);

// The views' translator: false (the key goes on to the frame and its menus)
// for keys without a code and for keys pressed with only Alt held. flags gets
// 0x4000 for an automatic repeat.
bool TranslateViewKey(const QKeyEvent* event, unsigned* code, unsigned* flags);

// Whether a key is held: the high bit (0x8000) is set when it is down. Shift,
// Ctrl and Alt come from the modifiers of the latest input event, the space bar
// from its own presses and releases; a state a test set wins over both.
short GetKeyState(unsigned code);
inline bool IsKeyDown(unsigned code) { return (GetKeyState(code) & 0x8000) != 0; }

namespace KeyState {
// Starts following input events (once; later calls do nothing). Needs the
// QApplication.
void StartTracking();
// Tests: force a key's state until ClearForced.
void Force(unsigned code, bool down);
void ClearForced();
}  // namespace KeyState
