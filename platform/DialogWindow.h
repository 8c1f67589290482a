#pragma once
// Inside the layer: the Qt window of a dialog. It emulates the dialog
// manager's keys and close box, shows the dialog's retained surface under its
// controls, passes mouse, size and timer events to the dialog, and holds the
// dialog's own menu bar and vertical scroll bar.
#include <QDialog>
#include <QPointer>

#include "platform/Types.h"

class CDialog;
class CMenu;
class QMenuBar;
class QScrollBar;

class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent);
  void Detach() { owner_ = nullptr; }
  // A read-only multi-line edit takes Enter for itself; the dialog manager
  // gives it to the default button instead.
  void WatchReadOnlyEdits();

  // The menu bar over the controls, filled from menu's top-level items.
  void ShowMenuBar(CMenu* menu);
  QMenuBar* MenuBar() const { return menuBar_; }
  // The scroll bar at the right edge; shown while its range is not empty.
  QScrollBar* VerticalBar();
  bool HasVerticalBar() const { return vbar_ != nullptr; }
  // The client area: below the menu bar, left of a shown scroll bar.
  QRect ClientRect() const;

  // Centres the window on its owner inside the usable screen, at the size it
  // has or, not sized yet, the size its layout asks for.
  void CentreOnOwner();
  // The program moved or sized the window itself: its first showing keeps
  // that place instead of centring it again.
  void MarkPlacedByProgram() { placedByProgram_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void reject() override;
  void accept() override {}
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void PlaceBar();
  CDialog* owner_;
  QMenuBar* menuBar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  bool shownBefore_ = false;
  bool placedByProgram_ = false;
};
