#pragma once
// The display-gamma dialog: the view's gamma as a number, on a slider of
// 1/8192 steps and by three presets, with the view following live; Cancel
// puts the gamma from before the dialog back.
#include <string>

#include "platform/Dialog.h"
#include "app/Resource.h"

class CHDRImageView;

class CGammaDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_GAMMA };
  CGammaDlg(CHDRImageView* view, const char* title, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnHScroll(UINT code, UINT pos, CControl* control) override;

  float m_savedGamma;
  CHDRImageView* m_view;
  int m_ready = 0;
  std::string m_caption;
  CButton m_cancel;
  CButton m_preview;
  CSliderCtrl m_slider;
  CEdit m_gammaEdit;

 private:
  void OnGammaChanged();
  void Preset(float gamma);
  void OnPreset10() { Preset(1.0f); }
  void OnPreset175() { Preset(1.75f); }
  void OnPreset22() { Preset(2.2f); }
};
