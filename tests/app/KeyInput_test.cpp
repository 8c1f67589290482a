/*
 * Checks how Qt key events become Windows virtual key codes and how held keys are remembered. For
 * codes and flags a built event goes straight into the translation functions. For the key state,
 * events are sent to a plain widget after tracking has been started. That state is shared by the
 * process, so forced keys are cleared before and after use.
 */
#include "platform/KeyInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

unsigned CodeOf(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  return TranslateKeyEvent(e).code;
}

TEST(KeyInputTest, KeypadKeysKeepTheirOwnCodes) {
  // The modifiers decide between keys that Qt gives one name: Key_5 is '5' alone and VK_NUMPAD5
  // with the keypad modifier. Shifted characters go back to their key, as Key_Plus and Key_Equal
  // both give VK_OEM_PLUS. A key without a code gives 0.
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    unsigned code;
  } cases[] = {
      {Qt::Key_5, Qt::NoModifier, '5'},
      {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5},
      {Qt::Key_9, Qt::KeypadModifier, VK_NUMPAD9},
      {Qt::Key_0, Qt::KeypadModifier, VK_NUMPAD0},
      {Qt::Key_Clear, Qt::KeypadModifier, VK_CLEAR},
      {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
      {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
      {Qt::Key_Equal, Qt::NoModifier, VK_OEM_PLUS},
      {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
      {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
      {Qt::Key_Underscore, Qt::ShiftModifier, VK_OEM_MINUS},
      {Qt::Key_QuoteLeft, Qt::NoModifier, 192},
      {Qt::Key_AsciiTilde, Qt::ControlModifier | Qt::ShiftModifier, 192},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'},  // Shift with the top-row 1
      {Qt::Key_R, Qt::ShiftModifier, 'R'},
      {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
      {Qt::Key_Left, Qt::KeypadModifier, VK_LEFT},
      {Qt::Key_Delete, Qt::ShiftModifier, VK_DELETE},
      {Qt::Key_F6, Qt::NoModifier, VK_F1 + 5},
      {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
      {Qt::Key_Launch0, Qt::NoModifier, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.key, c.mods), c.code) << std::hex << c.key;
}

TEST(KeyInputTest, OnlyAltHeldIsPassedOn) {
  unsigned code = 0, flags = 0;
  QKeyEvent altR(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier);
  EXPECT_FALSE(TranslateViewKey(&altR, &code, &flags));
  // Adding Ctrl to Alt makes the same key translate again; Alt by itself and a key with code 0
  // give false.
  QKeyEvent ctrlAltR(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier | Qt::ControlModifier);
  ASSERT_TRUE(TranslateViewKey(&ctrlAltR, &code, &flags));
  EXPECT_EQ(code, unsigned('R'));
  QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Launch0, Qt::NoModifier);
  EXPECT_FALSE(TranslateViewKey(&unknown, &code, &flags));
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
  ASSERT_TRUE(TranslateViewKey(&repeat, &code, &flags));
  // An autorepeated press sets bit 14, and no other bit.
  EXPECT_EQ(flags, 0x4000u);
}

TEST(KeyInputTest, KeyStateFollowsEventsAndTestsCanForceIt) {
  KeyState::StartTracking();
  KeyState::ClearForced();
  QWidget target;
  QKeyEvent spaceDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&target, &spaceDown);
  EXPECT_TRUE(IsKeyDown(VK_SPACE));
  QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  QApplication::sendEvent(&target, &shiftDown);
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
  // The release event still carries the Shift modifier, so the state has to follow the event's key
  // and type, not its modifiers.
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(&target, &shiftUp);
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));
  // An autorepeated release is not the key coming up.
  QKeyEvent spaceRepeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(&target, &spaceRepeat);
  EXPECT_TRUE(IsKeyDown(VK_SPACE));
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&target, &spaceUp);
  EXPECT_FALSE(IsKeyDown(VK_SPACE));
  KeyState::Force(VK_CONTROL, true);
  // GetKeyState reports a held key in its high bit, so the other bits are masked off.
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0x8000);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QApplication::sendEvent(&target, &plain);
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));  // forced wins over events
  KeyState::ClearForced();
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
}

}  // namespace
