/*
 * Links six number fields with the active view's selection in both directions. SetRange and
 * ClearRange write the fields for the view, while a typed number goes through Apply, which has
 * ApplyRangeEdit work out the new corners and stores them in the view. The three share m_busy:
 * whichever runs first raises it, and the others return at once until it drops, because writing an
 * edit sends a change notice that would start Apply again.
 */
#include "app/SelectRangeDlg.h"

#include "app/HDRApp.h"
#include "app/HDRImageView.h"
#include "app/MainFrm.h"
#include "app/Resource.h"

BEGIN_COMMAND_TABLE(CSelectRangeDlg, CDialog)
ON_CONTROL(EN_CHANGE, IDC_SELECT_RANGE_LEFT, OnLeftChanged)
ON_CONTROL(EN_CHANGE, IDC_SELECT_RANGE_TOP, OnTopChanged)
ON_CONTROL(EN_CHANGE, IDC_SELECT_RANGE_RIGHT, OnRightChanged)
ON_CONTROL(EN_CHANGE, IDC_SELECT_RANGE_BOTTOM, OnBottomChanged)
ON_CONTROL(EN_CHANGE, IDC_SELECT_RANGE_WIDTH, OnWidthChanged)
ON_CONTROL(EN_CHANGE, IDC_SELECT_RANGE_HEIGHT, OnHeightChanged)
END_COMMAND_TABLE()

CSelectRangeDlg::CSelectRangeDlg(CWnd* parent) : CDialog(IDD, parent) {}
CSelectRangeDlg::~CSelectRangeDlg() = default;

void CSelectRangeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SELECT_RANGE_WIDTH, m_width);
  DDX_Control(dx, IDC_SELECT_RANGE_TOP, m_top);
  DDX_Control(dx, IDC_SELECT_RANGE_RIGHT, m_right);
  DDX_Control(dx, IDC_SELECT_RANGE_LEFT, m_left);
  DDX_Control(dx, IDC_SELECT_RANGE_HEIGHT, m_height);
  DDX_Control(dx, IDC_SELECT_RANGE_BOTTOM, m_bottom);
}

CEdit& CSelectRangeDlg::Edit(RangeField field) {
  switch (field) {
    case RangeField::Left: return m_left;
    case RangeField::Top: return m_top;
    case RangeField::Right: return m_right;
    case RangeField::Bottom: return m_bottom;
    case RangeField::Width: return m_width;
    default: return m_height;
  }
}

void CSelectRangeDlg::SetRange(int x0, int y0, int x1, int y1) {
  if (m_busy) return;
  m_busy = 1;
  const RangeTexts t = RangeTextsOf(SelectionCorners{x0, y0, x1, y1});
  for (RangeField f : {RangeField::Left, RangeField::Top, RangeField::Right, RangeField::Bottom,
                       RangeField::Width, RangeField::Height})
    Edit(f).SetWindowText(t.Of(f).c_str());
  m_busy = 0;
}

void CSelectRangeDlg::ClearRange() {
  if (m_busy) return;
  m_busy = 1;
  for (CEdit* e : {&m_left, &m_top, &m_right, &m_bottom, &m_width, &m_height}) e->SetWindowText("");
  m_busy = 0;
}

// Does nothing without an active view. The texts of all six fields are collected first, since the
// edited field is judged together with the others and the present corners.
void CSelectRangeDlg::Apply(RangeField field) {
  CHDRImageView* view = theApp.m_pActiveView;
  if (m_busy || !view) return;
  m_busy = 1;
  RangeTexts texts;
  for (RangeField f : {RangeField::Left, RangeField::Top, RangeField::Right, RangeField::Bottom,
                       RangeField::Width, RangeField::Height})
    texts.Of(f) = Edit(f).GetWindowText();
  const RangeEditResult r = ApplyRangeEdit(field, texts, view->HasSelection(), view->m_selection.corners);
  // A new selection has no old outline to erase, hence the null first argument.
  if (r.changed && r.creates) {
    view->m_selection.active = true;
    view->m_selection.corners = r.corners;
    view->RedrawSelection(nullptr, &r.corners);
    for (const auto& [f, text] : r.writes) Edit(f).SetWindowText(text.c_str());
  } else if (r.changed) {
    // The old corners are copied before they are overwritten, because the redraw needs both
    // outlines.
    const SelectionCorners old = view->m_selection.corners;
    view->m_selection.corners = r.corners;
    for (const auto& [f, text] : r.writes) Edit(f).SetWindowText(text.c_str());
    view->RedrawSelection(&old, &r.corners);
  }
  m_busy = 0;
}

// The window is modeless and created on first use; later calls show the same one again. With no
// selection, the fields keep their texts.
void CHDRApp::OnSelectionWindow() {
  if (!m_pSelectRangeDlg) {
    m_pSelectRangeDlg = new CSelectRangeDlg(m_pMainFrame);
    m_pSelectRangeDlg->Create(CSelectRangeDlg::IDD, m_pMainFrame);
  }
  m_pSelectRangeDlg->ShowWindow(SW_SHOWNORMAL);
  if (m_pActiveView && m_pActiveView->HasSelection()) {
    const SelectionCorners& c = m_pActiveView->m_selection.corners;
    m_pSelectRangeDlg->SetRange(c.x0, c.y0, c.x1, c.y1);
  }
}
