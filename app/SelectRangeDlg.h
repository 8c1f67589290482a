#pragma once
// The selection-range tool window: the active view's selection as left, top,
// right, bottom, width and height, and typed numbers that set or change it.
#include "platform/Dialog.h"
#include "app/viewmodel/SelectRange.h"
#include "app/Resource.h"

class CSelectRangeDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_SELECT_RANGE };
  explicit CSelectRangeDlg(CWnd* parent = nullptr);
  ~CSelectRangeDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  void SetRange(int x0, int y0, int x1, int y1);
  void ClearRange();

  // True while the window writes into its own edits or applies an edit to the
  // view, so that the notices and the view's calls back are ignored.
  int m_busy = 0;
  CEdit m_width, m_top, m_right, m_left, m_height, m_bottom;

 private:
  void OnLeftChanged() { Apply(RangeField::Left); }
  void OnTopChanged() { Apply(RangeField::Top); }
  void OnRightChanged() { Apply(RangeField::Right); }
  void OnBottomChanged() { Apply(RangeField::Bottom); }
  void OnWidthChanged() { Apply(RangeField::Width); }
  void OnHeightChanged() { Apply(RangeField::Height); }
  void Apply(RangeField field);
  CEdit& Edit(RangeField field);
};
