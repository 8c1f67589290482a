#pragma once
// The panorama conversion dialog: source document and format, target (a new
// image or an open document) and format, the new image's size coupled through
// the format's usual shape, the sub-sampling and the rotation of a new image.
// Its choices live in a PanoramaSettings (ops/panorama/PanoramaConversion.h).
#include "ops/panorama/PanoramaConversion.h"
#include "platform/Dialog.h"

class CHDRDoc;

class CPanoramaDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  explicit CPanoramaDlg(CHDRDoc* viewDocument, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CHDRDoc* m_viewDocument;
  // Results, read after DoModal returns IDOK.
  CHDRDoc* m_sourceDocument = nullptr;
  CHDRDoc* m_targetDocument = nullptr;  // null: a new image
  PanoramaSettings m_settings;

  CButton m_keepAspectCheck, m_anglesRadio, m_matchPointsRadio, m_bilinearCheck, m_noneRadio,
      m_setButton;
  CEdit m_sourceWidthEdit, m_sourceHeightEdit, m_targetWidthEdit, m_targetHeightEdit, m_samplesEdit;
  CComboBox m_sourceFormatList, m_targetFormatList, m_sourceImageList, m_targetImageList;

 private:
  void OnSelchangeTargetImage();
  void OnSelchangeSourceImage();
  void OnRotationChosen();
  void OnRotationNone();
  void OnSetRotation();
  void OnKeepAspect();
  void OnChangeTargetWidth();
  void OnChangeTargetHeight();
  void OnSelchangeTargetFormat();
  void OnSelchangeSourceFormat();
  PanoramaFormat SelectedTargetFormat() const;

  bool m_keepAspect = false;  // off while a coupling handler writes the other edit
};

// Converts as the dialog's choices say, from the chosen source into the chosen
// target or a new document window. False when nothing was converted (the
// source is gone or empty, no memory for the new image).
bool ConvertPanorama(const CPanoramaDlg& dialog);
