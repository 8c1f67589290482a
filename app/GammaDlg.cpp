/*
 * Edits the view's display gamma from an edit box, a slider and three presets, refreshing the view
 * after each accepted change. The constructor saves the gamma that OnCancel restores. A preset
 * writes the edit's text and relies on the change notice, through OnGammaChanged, to move the
 * slider.
 */
#include "app/GammaDlg.h"

#include "app/HDRImageView.h"
#include "app/viewmodel/ExposureMath.h"
#include "app/viewmodel/LiveSlider.h"
#include "app/Resource.h"

BEGIN_COMMAND_TABLE(CGammaDlg, CDialog)
ON_COMMAND(IDC_GAMMA_100, OnPreset10)
ON_COMMAND(IDC_GAMMA_175, OnPreset175)
ON_COMMAND(IDC_GAMMA_220, OnPreset22)
ON_CONTROL(EN_CHANGE, IDC_GAMMA_VALUE, OnGammaChanged)
END_COMMAND_TABLE()

CGammaDlg::CGammaDlg(CHDRImageView* view, const char* title, CWnd* parent)
    : CDialog(IDD, parent), m_savedGamma(view->m_displayGamma), m_view(view),
      m_caption(title ? title : "") {}

void CGammaDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDCANCEL, m_cancel);
  DDX_Control(dx, IDC_GAMMA_PREVIEW, m_preview);
  DDX_Control(dx, IDC_GAMMA_SLIDER, m_slider);
  DDX_Control(dx, IDC_GAMMA_VALUE, m_gammaEdit);
}

BOOL CGammaDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_caption.c_str());
  m_preview.SetCheck(BST_CHECKED);
  m_preview.EnableWindow(FALSE);
  m_gammaEdit.SetWindowText(FormatGamma(m_view->m_displayGamma).c_str());
  m_slider.SetRange(kGammaSliderMin, kGammaSliderMax, FALSE);
  m_slider.SetPos(GammaSliderPosition(m_view->m_displayGamma));
  // Until this is set OnGammaChanged ignores notices, so filling the edit above cannot replace the
  // view's exact gamma with its formatted text.
  m_ready = 1;
  return TRUE;
}

void CGammaDlg::OnGammaChanged() {
  if (!m_ready) return;
  const double v = ReadNumber(m_gammaEdit.GetWindowText());
  // A refused value leaves the view and the slider at the last accepted gamma, and the typed text
  // stays for the user to complete.
  if (!AcceptsGamma(v)) return;
  m_view->m_displayGamma = NarrowToFloat(v);
  m_slider.SetPos(GammaSliderPosition(v));
  m_view->RefreshDisplay(TRUE);
}

void CGammaDlg::OnHScroll(UINT code, UINT pos, CControl* control) {
  const auto moveTo = [this](int position, bool repaintNow) {
    const double v = GammaOfSliderPosition(position);
    m_gammaEdit.SetWindowText(FormatGamma(v).c_str());
    m_view->m_displayGamma = float(v);
    m_view->RefreshDisplay(repaintNow);
  };
  if (!FollowLiveSlider(m_ready, code, pos, m_slider.GetPos(), moveTo)) CDialog::OnHScroll(code, pos, control);
}

void CGammaDlg::Preset(float gamma) {
  // The edit's change notice moves the slider; the exact preset is set after it.
  m_gammaEdit.SetWindowText(FormatGamma(gamma).c_str());
  m_view->m_displayGamma = gamma;
  m_view->RefreshDisplay(TRUE);
}

void CGammaDlg::OnCancel() {
  m_view->m_displayGamma = m_savedGamma;
  m_view->RefreshDisplay(TRUE);
  CDialog::OnCancel();
}
