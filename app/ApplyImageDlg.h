#pragma once
// Image arithmetic: combines up to four open images A, B, C and D with one of
// the operations of ops/Arithmetic into a new document window or into one of
// the four. A failed check leaves the dialog open with the user's choices.
#include "platform/Dialog.h"

class CHDRDoc;

class CApplyImageDlg : public CDialog {
 public:
  // defaultA is selected as image A; B, C and D start at the first document.
  explicit CApplyImageDlg(CHDRDoc* defaultA, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The presets of A, B, C and D; only A is ever set.
  CHDRDoc* m_presets[4] = {};
  CComboBox m_imageLists[4];  // A, B, C, D
  CComboBox m_operationList, m_targetList;
};
