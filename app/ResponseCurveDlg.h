#pragma once
// How the bytes of 8-bit pictures become linear light: a gamma curve with a
// live preview, a camera response curve read from a curve file, or a help page.
// Used for the first draw of an 8-bit picture opened by name, for File/Import
// LDR images and for the HDR assembly.
#include <string>

#include "platform/Dialog.h"
#include "app/Resource.h"

class CHDRImageView;

class CResponseCurveDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_RESPONSE_CURVE };
  enum Page { kGammaPage = 0, kCurveFilePage = 1, kHelpPage = 2 };

  // With a view the edited value is the view's display gamma (gamma is not
  // used); without one it is *gamma, and the curves are built from it at once.
  // In reciprocal mode (the view's first draw) the edited value is 1 / the
  // gamma the user sees, and Cancel becomes "apply to all".
  CResponseCurveDlg(CHDRImageView* view, BOOL reciprocal, const char* title, CWnd* parent,
                    float* gamma);
  ~CResponseCurveDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnHScroll(UINT code, UINT pos, CControl* control) override;
  void OnPaint() override;

  float m_savedValue;
  CHDRImageView* m_view;
  BOOL m_ready = FALSE;
  BOOL m_reciprocal;
  std::string m_caption;
  BOOL m_paintedOnce = FALSE;
  int m_chosenPage = 0;
  float& m_editedValue;
  std::string m_curveFileName;

  CStatic m_helpText;
  CButton m_renormalise;
  CButton m_browse;
  CEdit m_fileEdit;
  CStatic m_curveLabel;
  CButton m_preset220, m_preset175, m_preset100;
  CTabCtrl m_tab;
  CButton m_cancel;
  CButton m_preview;
  CSliderCtrl m_slider;
  CEdit m_gammaEdit;

 private:
  void OnGammaEditChange();
  void Preset(float gamma, float reciprocalGamma);
  void OnPreset100() { Preset(1.0f, 1.0f); }
  void OnPreset175() { Preset(1.75f, 0.5714286f); }
  void OnPreset220() { Preset(2.2f, 0.45454544f); }
  void OnTabChanging();
  void OnTabChanged();
  void OnBrowse();
  void LoadCurveFile();
  void ShowPage(int page, int show);
  void SetEditedValue(float value);

  // Reads the file named in the edit unless its curves are the ones held;
  // true when the curves are that file's.
  bool CurveFileReady();

  float m_ownValue = 2.2f;  // stands in when there is neither a view nor a gamma
  // The curves hold the file m_loadedCurvePath's, not a gamma's.
  bool m_curvesFromFile = false;
  std::string m_loadedCurvePath;
};

// The view's paint found its document waiting for a response curve: clears the
// flag and posts the question, which must not run inside the paint.
void BeginFirstDrawOfPendingImage(CHDRImageView* view);

// File/Import LDR images: one curve choice for every chosen 8-bit file, each
// opened in a window of its own without a path name.
void ImportLDRImages();
