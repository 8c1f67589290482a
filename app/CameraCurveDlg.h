#pragma once
// The camera calibration: the user picks a bracket of photographs, runs the
// response-curve solver from a timer, watches the three curves and the pairs
// behind them in a plot drawn on the dialog, drags the cut-offs and the plot's
// anchor, and saves the curves as a curve file. What the dialog holds and
// computes is CameraCurveSession's; the plot's geometry is camera_curve_plot's.
#include "hdr/CameraCurveSession.h"
#include "platform/DC.h"
#include "platform/Dialog.h"
#include "app/Resource.h"

class CCameraCurveDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_CAMERA_CURVE };
  // The solver's timer and its period.
  static constexpr UINT kTimerId = 1, kTimerMilliseconds = 50;

  explicit CCameraCurveDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnTimer(UINT id) override;
  void OnHScroll(UINT code, UINT pos, CControl* control) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

  void OnSelectSequence();
  void OnStartStop();
  void OnReset();
  void OnDrawSolution();
  void OnSaveCurve();

  const CameraCurveSession& Session() const { return m_session; }
  // Whether the guide lines are on the plot now, and where.
  bool GuideLinesShown() const { return m_guideX >= 0; }
  CPoint GuideLines() const { return CPoint(m_guideX, m_guideY); }

  CStatic m_readout, m_byteLabel, m_iterationLabel;
  CSliderCtrl m_smoothing;
  CButton m_smooth, m_start, m_drawCurves;

 private:
  // Background, grid, cut-offs and anchor; the curves when asked for; the
  // pairs when overlay. dc is clipped to the plot here.
  void Redraw(CDC& dc, bool overlay);
  // The full redraw outside a paint: the guide lines are gone with it.
  void RedrawNow();
  void DrawBackground(CDC& dc);
  void DrawCurves(CDC& dc);
  void DrawPairOverlay(CDC& dc);
  // By inversion: drawn twice at the same place they are gone.
  void DrawGuideLines(CDC& dc);

  CameraCurveSession m_session;
  HICON m_lowIcon = nullptr, m_highIcon = nullptr, m_anchorIcon = nullptr;
  int m_guideX = -1, m_guideY = 0;
};

// The main frame's Create command: the dialog, modal, without a parent.
void CalibrateCamera();
