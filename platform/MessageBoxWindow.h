#pragma once
// Inside the layer: the window of a message box. However long its text, the
// box stays inside the usable screen: the text is shown whole in a read-only
// field that wraps every line (long ones anywhere) and scrolls when it must,
// the buttons stay below it in view, and the box is wide enough for its
// caption (a path, say) as far as the screen allows.
#include <QDialog>
#include <string>
#include <vector>

#include "platform/Types.h"

class QAbstractButton;
class QTextEdit;

class MessageBoxWindow : public QDialog {
 public:
  // type: the buttons (MB_OK ...) and the icon (MB_ICON...) of a box.
  MessageBoxWindow(const std::string& text, const std::string& caption, UINT type, QWidget* parent);
  // Sizes the box for screen (the usable area) and centres it on owner.
  void Place(const QWidget* owner);
  // The id of the button that ended the box, or the answer of Escape.
  int Answer() const { return answer_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void Fit(const QRect& screen);
  QTextEdit* text_ = nullptr;
  QWidget* icon_ = nullptr;
  QWidget* buttonRow_ = nullptr;
  std::vector<std::pair<QAbstractButton*, int>> buttons_;
  const QWidget* owner_ = nullptr;
  bool shownBefore_ = false;
  int escapeAnswer_ = 0;  // 0: Escape and the close box do nothing
  int answer_ = 0;
};
