#pragma once
// Inside the layer: the Qt widget behind CListCtrl. Selection, focus and the
// hot row are the list's own state (Qt's selection model stays empty), so
// every change goes through one place that sends the notices.
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/ListCtrl.h"

struct ControlImpl;

class ListWidget : public QTreeWidget {
 public:
  ListWidget(ControlImpl* control, QWidget* parent);

  ControlImpl* control;
  bool single = false, showSelAlways = false, editLabels = false;
  UINT extStyle = 0;
  int selectionMark = -1, hotItem = -1;
  std::vector<int> formats;  // LVCFMT_... of each column

  int Count() const { return topLevelItemCount(); }
  bool Valid(int row) const { return row >= 0 && row < Count(); }
  UINT State(int row) const;
  // Sets the state bits of mask on one row with its notices; false when the
  // row is gone or a handler refused. A single-selection list deselects the
  // others first; one focused row at most.
  bool ChangeState(int row, UINT state, UINT mask);
  // The text of a cell; column 0 sends its changing and changed notices.
  bool ChangeText(int row, int column, const std::string& text);
  LRESULT Notify(NMLISTVIEW& notice);
  bool HasListFocus() const;
  QPoint ToViewport(CPoint p) const;
  CPoint FromViewport(QPoint p) const;
  bool CellRect(int row, int column, int area, CRect* rect) const;
  void HitTest(LVHITTESTINFO* info) const;

  // What a user's actions do.
  void UserClick(CPoint at, bool ctrl, bool shift);
  void UserDoubleClick(CPoint at);
  void UserKey(unsigned code);
  void ColumnClick(int column);

  bool OpenLabelEditor(int row);
  void CloseLabelEditor(bool accept);
  QLineEdit* LabelEditor() const { return labelEditor_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPointer<QLineEdit> labelEditor_;
  int labelRow_ = -1;
  std::string labelOld_;
  bool closingLabel_ = false;
  bool pressed_ = false;
  CPoint pressAt_;
  int pressRow_ = -1, pressColumn_ = 0;
};

// Builds the widget of a "listctrl" template control.
QWidget* MakeListWidget(ControlImpl* control, const std::vector<std::string>& flags, QWidget* parent);
