/*
 * Lets the user calibrate a camera's response curves: photographs go into m_session, a timer
 * advances its solver, and the plot is drawn straight onto the dialog. The session holds the
 * histogram, curves, cut-offs and anchor; the handlers pass it input and redraw from its state. A
 * full redraw paints the background, then the curves, then the pairs. The guide lines are inverted
 * on top of that, so m_guideX must tell whether they are on screen, with -1 for not shown.
 */
#include "app/CameraCurveDlg.h"

#include <vector>

#include "app/HDRApp.h"
#include "app/SequenceDlg.h"
#include "hdr/CameraCurvePlot.h"
#include "platform/ModalSeam.h"

namespace plot = camera_curve_plot;

namespace {

const char kCurveFilter[] = "M Files (*.m)|*.m|All Files (*.*)|*.*||";

COLORREF ColourOf(plot::Rgb c) { return RGB(c.r, c.g, c.b); }

// Why a chosen sequence gives no pairs, for the user.
const char* RefusalText(PairHistogramResult result) {
  switch (result) {
    case PairHistogramResult::SizeMismatch: return "图片大小不匹配！";
    case PairHistogramResult::BadScale: return "尺度无效：尺度必须是大于 0 的有限数";
    case PairHistogramResult::OutOfMemory: return "内存不足";
    case PairHistogramResult::NoImages:
    case PairHistogramResult::BadComponent: return "无法读取图片文件";
    case PairHistogramResult::Success: break;
  }
  return "";
}

}  // namespace

BEGIN_COMMAND_TABLE(CCameraCurveDlg, CDialog)
ON_COMMAND(IDC_CAMERA_CURVE_SELECT_SEQUENCE, OnSelectSequence)
ON_COMMAND(IDC_CAMERA_CURVE_START, OnStartStop)
ON_COMMAND(IDC_CAMERA_CURVE_RESET, OnReset)
ON_COMMAND(IDC_CAMERA_CURVE_DRAW_CURVES, OnDrawSolution)
ON_COMMAND(IDC_CAMERA_CURVE_SAVE, OnSaveCurve)
END_COMMAND_TABLE()

CCameraCurveDlg::CCameraCurveDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CCameraCurveDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_CAMERA_CURVE_READOUT, m_readout);
  DDX_Control(dx, IDC_CAMERA_CURVE_BYTE_LABEL, m_byteLabel);
  DDX_Control(dx, IDC_CAMERA_CURVE_ITERATIONS, m_iterationLabel);
  DDX_Control(dx, IDC_CAMERA_CURVE_SMOOTHING, m_smoothing);
  DDX_Control(dx, IDC_CAMERA_CURVE_SMOOTH, m_smooth);
  DDX_Control(dx, IDC_CAMERA_CURVE_START, m_start);
  DDX_Control(dx, IDC_CAMERA_CURVE_DRAW_CURVES, m_drawCurves);
}

BOOL CCameraCurveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a working session the dialog ends here, before the icons are loaded and the timer is
  // started.
  if (!m_session.Ok()) {
    MessageBox("内存不足", "Error", MB_OK);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_lowIcon = theApp.LoadIcon(IDI_LOW_CUTOFF);
  m_highIcon = theApp.LoadIcon(IDI_HIGH_CUTOFF);
  m_anchorIcon = theApp.LoadIcon(IDI_ANCHOR);
  m_drawCurves.SetCheck(BST_CHECKED);
  // Runs from here on, whether or not the solver has been started: 50 ms gives up to 20 ticks a
  // second, and the session's Tick decides whether there is anything new to show.
  SetTimer(kTimerId, kTimerMilliseconds);
  return TRUE;
}

// ---- drawing

void CCameraCurveDlg::DrawBackground(CDC& dc) {
  dc.FillSolidRect(CRect(plot::kLeft, plot::kTop, plot::kRight, plot::kBottom),
                   ColourOf(plot::kBackgroundColour));
  CPen grid(PS_SOLID, 1, ColourOf(plot::kGridColour));
  CPen* old = dc.SelectObject(&grid);
  // Each pass draws one vertical and one horizontal line. x grows from kOriginX while y shrinks
  // from kZeroY, because device y runs downwards.
  for (int j = 0; j < plot::kGridLines; ++j) {
    const int x = plot::kOriginX + plot::kGridStep * j, y = plot::kZeroY - plot::kGridStep * j;
    dc.MoveTo(x, plot::kTop);
    dc.LineTo(x, plot::kGridBottom);
    dc.MoveTo(plot::kLeft, y);
    dc.LineTo(plot::kRight, y);
  }
  CPen cutoff(PS_SOLID, 1, ColourOf(plot::kCutoffColour));
  dc.SelectObject(&cutoff);
  const int cutoffs[2] = {m_session.LowCutoff(), m_session.HighCutoff()};
  const HICON icons[2] = {m_lowIcon, m_highIcon};
  for (int i = 0; i < 2; ++i) {
    dc.MoveTo(plot::ByteX(cutoffs[i]), plot::kTop);
    dc.LineTo(plot::ByteX(cutoffs[i]), plot::kGridBottom);
    const plot::Point at = plot::CutoffIconAt(cutoffs[i]);
    dc.DrawIcon(at.x, at.y, icons[i]);
  }
  // The pens are local to this function, so the old one goes back before they are destroyed; GDI
  // does not delete a pen that is still selected.
  dc.SelectObject(old);
  const plot::Point anchor = plot::AnchorIconAt(m_session.AnchorX(), m_session.AnchorY());
  dc.DrawIcon(anchor.x, anchor.y, m_anchorIcon);
}

void CCameraCurveDlg::DrawCurves(CDC& dc) {
  if (m_drawCurves.GetCheck() != BST_CHECKED) return;
  const float gref = m_session.Gref();
  CPen pens[3];
  for (int p = 0; p < 3; ++p) pens[p].CreatePen(PS_SOLID, 1, ColourOf(plot::kCurveColour[p]));
  // Under XOR a pixel shared by two curves shows both colours combined instead of the last one
  // drawn. Drawing the same curve twice would erase it, so DrawBackground has to run before each
  // call.
  const int oldMode = dc.SetROP2(R2_XORPEN);
  CPen* old = dc.SelectObject(&pens[0]);
  for (int p = 0; p < 3; ++p) {
    plot::Point points[kCurveLevels];
    plot::CurvePoints(m_session.Curve(p), m_session.AnchorY(), gref, points);
    dc.SelectObject(&pens[p]);
    dc.MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < kCurveLevels; ++i) dc.LineTo(points[i].x, points[i].y);
  }
  dc.SelectObject(old);
  dc.SetROP2(oldMode);
}

void CCameraCurveDlg::DrawPairOverlay(CDC& dc) {
  // Only component 0 is plotted: its pairs against its own curve.
  plot::ForEachOverlayDot(m_session.Histogram(0), m_session.Curve(0), m_session.AnchorY(),
                          m_session.Gref(), [&](int x, int y, float count) {
                            // Each dot brightens the colour already there, so grid and curves show
                            // through, and the overlay must therefore be drawn after them.
                            // GetPixel gives CLR_INVALID outside the clipping region, and those
                            // dots are skipped.
                            const COLORREF was = dc.GetPixel(x, y);
                            if (was == raster::CLR_INVALID) return;
                            const plot::Rgb lit = plot::BrightenOverlay(
                                {GetRValue(was), GetGValue(was), GetBValue(was)}, count);
                            dc.SetPixel(x, y, ColourOf(lit));
                          });
}

void CCameraCurveDlg::DrawGuideLines(CDC& dc) {
  // White under XOR flips the colour bits, so a second call with the same m_guideX and m_guideY
  // restores the pixels. Erase at the old position before changing either field.
  const int oldMode = dc.SetROP2(R2_XORPEN);
  CPen* old = dc.SelectStockObject(WHITE_PEN);
  dc.MoveTo(m_guideX, plot::kTop);
  dc.LineTo(m_guideX, plot::kGridBottom);
  dc.MoveTo(plot::kLeft, m_guideY);
  dc.LineTo(plot::kRight, m_guideY);
  dc.SelectObject(old);
  dc.SetROP2(oldMode);
}

void CCameraCurveDlg::Redraw(CDC& dc, bool overlay) {
  // The clip stays on dc after the return, so the guide lines that OnPaint adds are cut to the
  // plot as well.
  dc.IntersectClipRect(plot::kLeft, plot::kTop, plot::kRight, plot::kBottom);
  DrawBackground(dc);
  DrawCurves(dc);
  if (overlay) DrawPairOverlay(dc);
}

void CCameraCurveDlg::RedrawNow() {
  CClientDC dc(this);
  Redraw(dc, true);
  // The background has just covered the lines. Were the old position kept, the next mouse move
  // would draw them while meaning to erase them.
  m_guideX = -1;
}

void CCameraCurveDlg::OnPaint() {
  CPaintDC dc(this);
  Redraw(dc, true);
  // The redraw has wiped the lines, so inverting once puts them back at the stored position.
  if (GuideLinesShown()) DrawGuideLines(dc);
}

// ---- the solver and the buttons

void CCameraCurveDlg::OnTimer(UINT) {
  // The smoothing controls are read at each tick, so the session gets their current state even
  // while the solver runs.
  if (!m_session.Tick(m_smooth.GetCheck() == BST_CHECKED, m_smoothing.GetPos())) return;
  RedrawNow();
  m_iterationLabel.SetWindowText(IterationLabel(m_session.Iterations()).c_str());
}

void CCameraCurveDlg::OnSelectSequence() {
  CCalibSequenceDlg choose(nullptr);
  if (choose.DoModal() != IDOK) return;
  const ExposureSequence& sequence = choose.Sequence();
  // photos points into the rows owned by choose, which must therefore outlive the SelectSequence
  // call. Entry r of both vectors describes the same photograph.
  std::vector<const ByteImage*> photos;
  std::vector<float> scales;
  for (int r = 0; r < sequence.RowCount(); ++r) {
    photos.push_back(&sequence.Row(r).image);
    scales.push_back(sequence.Scale(r));
  }
  const PairHistogramResult result = m_session.SelectSequence(photos.data(), scales.data(), int(photos.size()));
  if (result != PairHistogramResult::Success) MessageBox(RefusalText(result), "Error", MB_OK);
  // Asks the session and not the result: a refused choice never disables the button, and it is
  // enabled whenever a sequence is held.
  if (m_session.HasSequence()) m_start.EnableWindow(TRUE);
}

void CCameraCurveDlg::OnStartStop() {
  m_start.SetWindowText(StartStopText(m_session.StartStop()));
}

void CCameraCurveDlg::OnReset() {
  m_session.Reset();
  RedrawNow();
  m_iterationLabel.SetWindowText(IterationLabel(m_session.Iterations()).c_str());
}

void CCameraCurveDlg::OnDrawSolution() { RedrawNow(); }

void CCameraCurveDlg::OnHScroll(UINT code, UINT pos, CControl* control) {
  RedrawNow();
  CDialog::OnHScroll(code, pos, control);
}

void CCameraCurveDlg::OnSaveCurve() {
  CFileDialog save(FALSE, "m", "curve.m", OFN_EXPLORER | OFN_OVERWRITEPROMPT, kCurveFilter, this);
  if (save.DoModal() != IDOK) return;
  const std::string path = save.GetPathName();
  // A calibration the user believes saved would be lost: say when it is not.
  if (!m_session.Save(path.c_str())) MessageBox(("无法写入文件 " + path).c_str(), "Error", MB_OK);
}

// ---- the mouse

void CCameraCurveDlg::OnLButtonDown(UINT flags, CPoint point) {
  m_session.Press(point.x, point.y);
  // With the capture, moves and the release still arrive when the pointer leaves the dialog during
  // a drag; OnLButtonUp gives it back.
  SetCapture();
  CDialog::OnLButtonDown(flags, point);
}

void CCameraCurveDlg::OnMouseMove(UINT flags, CPoint point) {
  CClientDC dc(this);
  dc.IntersectClipRect(plot::kLeft, plot::kTop, plot::kRight, plot::kBottom);
  // The old lines go first, while the pixels under them are unchanged. After a redraw, inverting
  // them would draw them anew.
  if (GuideLinesShown()) {
    DrawGuideLines(dc);
    m_guideX = -1;
  }
  const int b = plot::ByteAtX(point.x);
  // Redraws made during a move leave out the pair overlay; the full redraw in OnLButtonUp brings
  // it back.
  if (m_session.DragTo(point.x, point.y)) {
    Redraw(dc, false);
  } else if (plot::InReadoutArea(point.x, point.y)) {
    m_byteLabel.SetWindowText(ByteLabel(b).c_str());
    m_readout.SetWindowText(ValuesReadout(m_session.Red(b), m_session.Green(b), m_session.Blue(b)).c_str());
    if (m_session.ButtonPressed()) {
      Redraw(dc, false);
    } else {
      m_guideX = point.x;
      // The horizontal line sits at the blue curve's value for byte b, not at the pointer's
      // height.
      m_guideY = plot::ValueY(m_session.Blue(b), m_session.AnchorY(), m_session.Gref());
      DrawGuideLines(dc);
    }
  }
  CDialog::OnMouseMove(flags, point);
}

void CCameraCurveDlg::OnLButtonUp(UINT flags, CPoint point) {
  m_session.Release();
  ReleaseCapture();
  RedrawNow();
  CDialog::OnLButtonUp(flags, point);
}

void CalibrateCamera() {
  CCameraCurveDlg dlg(nullptr);
  dlg.DoModal();
}
