#pragma once
// The exposure dialog: the view's multiplier as stops, as a factor and on a
// slider of 1/16 stops, with the view following live; Cancel puts the
// multiplier from before the dialog back.
#include "platform/Dialog.h"
#include "app/Resource.h"

class CHDRImageView;

class CExposureDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_EXPOSURE };
  CExposureDlg(CHDRImageView* view, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnHScroll(UINT code, UINT pos, CControl* control) override;

  float m_savedMultiplier;
  CHDRImageView* m_view;
  int m_ready = 0;
  CButton m_preview;
  CSliderCtrl m_slider;
  CEdit m_multiplierEdit;
  CEdit m_stopsEdit;

 private:
  void SyncControls();
  void OnZeroStops();
  void OnStopUp();
  void OnStopDown();
  void OnThirdUp();
  void OnThirdDown();
  void OnStopsChanged();
  void OnMultiplierChanged();
};
