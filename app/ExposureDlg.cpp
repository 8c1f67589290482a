/*
 * Edits the view's exposure multiplier through two edit boxes, a slider and step commands; the
 * view itself holds the value. A handler writes the multiplier, brings the other controls into
 * line and refreshes the view. Setting an edit's text sends its change notice, so the edit
 * handlers return at once while m_ready is 0, as it is until OnInitDialog has filled the controls,
 * and ReadyHold takes the flag for the length of an update.
 */
#include "app/ExposureDlg.h"

#include "app/HDRImageView.h"
#include "platform/KeyInput.h"
#include "app/viewmodel/ExposureMath.h"
#include "app/viewmodel/LiveSlider.h"
#include "app/Resource.h"

BEGIN_COMMAND_TABLE(CExposureDlg, CDialog)
ON_COMMAND(IDC_EXPOSURE_ZERO, OnZeroStops)
ON_COMMAND(IDC_EXPOSURE_STOP_UP, OnStopUp)
ON_COMMAND(IDC_EXPOSURE_STOP_DOWN, OnStopDown)
ON_COMMAND(IDC_EXPOSURE_THIRD_UP, OnThirdUp)
ON_COMMAND(IDC_EXPOSURE_THIRD_DOWN, OnThirdDown)
ON_CONTROL(EN_CHANGE, IDC_EXPOSURE_STOPS, OnStopsChanged)
ON_CONTROL(EN_CHANGE, IDC_EXPOSURE_MULTIPLIER, OnMultiplierChanged)
END_COMMAND_TABLE()

CExposureDlg::CExposureDlg(CHDRImageView* view, CWnd* parent)
    : CDialog(IDD, parent), m_savedMultiplier(view->m_exposureMultiplier), m_view(view) {}

void CExposureDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_EXPOSURE_PREVIEW, m_preview);
  DDX_Control(dx, IDC_EXPOSURE_SLIDER, m_slider);
  DDX_Control(dx, IDC_EXPOSURE_MULTIPLIER, m_multiplierEdit);
  DDX_Control(dx, IDC_EXPOSURE_STOPS, m_stopsEdit);
}

BOOL CExposureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_preview.SetCheck(BST_CHECKED);
  m_preview.EnableWindow(FALSE);
  const float m = m_view->m_exposureMultiplier;
  const float stops = StopsOf(m);
  m_multiplierEdit.SetWindowText(FormatInitial(m).c_str());
  m_stopsEdit.SetWindowText(FormatInitial(stops).c_str());
  m_slider.SetRange(kExposureSliderMin, kExposureSliderMax);
  m_slider.ClearTics();
  // The slider counts 1/16 stops, so a tick every 16 positions marks whole stops, each a factor of
  // 2.
  m_slider.SetTicFreq(16);
  m_slider.SetPos(ExposureSliderPosition(stops));
  // Set last: the texts written above send change notices, which would otherwise put the formatted
  // value back into the view in place of the exact one.
  m_ready = 1;
  return TRUE;
}

// Used by the step commands once they have written the multiplier: all controls are derived from
// the view's value, so none can keep an older one.
void CExposureDlg::SyncControls() {
  ReadyHold hold(m_ready);
  const float m = m_view->m_exposureMultiplier;
  const float stops = StopsOf(m);
  m_stopsEdit.SetWindowText(FormatValue(stops).c_str());
  m_multiplierEdit.SetWindowText(FormatValue(m).c_str());
  m_slider.SetPos(ExposureSliderPosition(stops));
  m_view->RefreshDisplay(FALSE);
}

void CExposureDlg::OnZeroStops() {
  m_view->m_exposureMultiplier = 1.0f;
  SyncControls();
}

void CExposureDlg::OnStopUp() {
  float& m = m_view->m_exposureMultiplier;
  // Shift hands the step to NextWholeStopUp; without it the factor is doubled, which is exactly
  // one stop.
  m = IsKeyDown(VK_SHIFT) ? NextWholeStopUp(m) : MultiplyExposure(m, 2.0);
  SyncControls();
}

void CExposureDlg::OnStopDown() {
  float& m = m_view->m_exposureMultiplier;
  m = IsKeyDown(VK_SHIFT) ? NextWholeStopDown(m) : MultiplyExposure(m, 0.5);
  SyncControls();
}

void CExposureDlg::OnThirdUp() {
  m_view->m_exposureMultiplier = MultiplyExposure(m_view->m_exposureMultiplier, kThirdStopUp);
  SyncControls();
}

void CExposureDlg::OnThirdDown() {
  m_view->m_exposureMultiplier = MultiplyExposure(m_view->m_exposureMultiplier, kThirdStopDown);
  SyncControls();
}

void CExposureDlg::OnStopsChanged() {
  if (!m_ready) return;
  // The edit being typed in is not rewritten, so half-typed text and the caret stay as they are;
  // only the other edit, the slider and the view follow.
  ReadyHold hold(m_ready);
  const double s = ReadNumber(m_stopsEdit.GetWindowText());
  const float m = MultiplierOfStops(s);
  m_multiplierEdit.SetWindowText(FormatValue(m).c_str());
  m_view->m_exposureMultiplier = m;
  m_slider.SetPos(ExposureSliderPosition(s));
  m_view->RefreshDisplay(TRUE);
}

void CExposureDlg::OnMultiplierChanged() {
  if (!m_ready) return;
  ReadyHold hold(m_ready);
  // Taken as typed: 0 or a negative factor shows black until the text is complete.
  const float m = NarrowToFloat(ReadNumber(m_multiplierEdit.GetWindowText()));
  m_view->m_exposureMultiplier = m;
  const float stops = StopsOf(m);
  m_stopsEdit.SetWindowText(FormatValue(stops).c_str());
  m_slider.SetPos(ExposureSliderPosition(stops));
  m_view->RefreshDisplay(TRUE);
}

void CExposureDlg::OnHScroll(UINT code, UINT pos, CControl* control) {
  // Goes from position to stops to multiplier. The slider is not set here, since the position came
  // from it.
  const auto moveTo = [this](int position, bool repaintNow) {
    const double s = StopsOfSliderPosition(position);
    m_stopsEdit.SetWindowText(FormatValue(s).c_str());
    const float m = MultiplierOfStops(s);
    m_multiplierEdit.SetWindowText(FormatValue(m).c_str());
    m_view->m_exposureMultiplier = m;
    m_view->RefreshDisplay(repaintNow);
  };
  if (!FollowLiveSlider(m_ready, code, pos, m_slider.GetPos(), moveTo)) CDialog::OnHScroll(code, pos, control);
}

void CExposureDlg::OnOK() { CDialog::OnOK(); }

void CExposureDlg::OnCancel() {
  // The view has followed live, so cancelling has to undo the changes with the multiplier the
  // constructor saved.
  m_view->m_exposureMultiplier = m_savedMultiplier;
  m_view->RefreshDisplay(TRUE);
  CDialog::OnCancel();
}
