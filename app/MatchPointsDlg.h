#pragma once
// The rotation of a panorama conversion from two features seen in a source
// image and in a match image, each picture with the format it is assumed to
// have (ops/panorama/MatchPointsRotation.h). OK refuses points that name no
// direction and a missing match image, with a message, and stays open.
#include "image/Vector.h"
#include "platform/Dialog.h"

class CHDRDoc;

class CMatchPointsDlg : public CDialog {
 public:
  explicit CMatchPointsDlg(CHDRDoc* viewDocument, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CHDRDoc* m_viewDocument;
  Matrix3 m_result;  // the identity until OK

  CEdit m_source1X, m_source1Y, m_source2X, m_source2Y;
  CEdit m_match1X, m_match1Y, m_match2X, m_match2Y;
  CComboBox m_sourceFormatList, m_matchFormatList, m_sourceImageList, m_matchImageList;
};
