#pragma once
// What the image view's family files (HDRImageView*.cpp) share: the menu
// ticks, the status-bar panes, the selection-range window and the rectangle
// conversions between the view model and the platform. Not for other callers.
#include <functional>
#include <string>

#include "app/HDRApp.h"
#include "app/PointsDlg.h"
#include "app/SelectRangeDlg.h"
#include "app/WaitCursorScope.h"
#include "app/viewmodel/ViewGeometry.h"
#include "platform/App.h"
#include "platform/Frame.h"

namespace imageview {

inline void TickMenuItem(UINT id, bool on) {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  if (CMenu* menu = frame ? frame->GetMenu() : nullptr)
    menu->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

inline void SetStatusPane(int pane, const std::string& text) {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  if (frame && frame->StatusBar()) frame->StatusBar()->SetPaneText(pane, text.c_str(), TRUE);
}

// The selection-range window, when it exists and takes input.
inline CSelectRangeDlg* RangeWindow() {
  CSelectRangeDlg* w = theApp.m_pSelectRangeDlg;
  return w && w->HasWindow() && w->IsWindowEnabled() ? w : nullptr;
}

// The point editor while its show-points option holds the views' paints and
// the left button; else null.
inline CPointsDlg* PointsShown() {
  CPointsDlg* e = theApp.m_pPointsDlg;
  return e && e->HasWindow() && e->m_showPoints ? e : nullptr;
}

// The point editor when it exists and takes input (no modal dialog runs).
inline CPointsDlg* PointsWindow() {
  CPointsDlg* e = theApp.m_pPointsDlg;
  return e && e->HasWindow() && e->IsWindowEnabled() ? e : nullptr;
}

// The prompt of RunImageCommand that runs dialog (a number prompt or the
// colour chooser) and lets the command go on after OK.
template <class Dialog>
std::function<bool()> Asking(Dialog& dialog) {
  return [&dialog] { return dialog.DoModal() == IDOK; };
}

using ::WaitCursorScope;

inline CRect ToCRect(const ViewRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
inline ViewRect ToViewRect(const CRect& r) { return ViewRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace imageview
