#pragma once
// The Save As chooser: one button per row of the format table that Save As
// offers; m_saveFormat stays None when the chooser closes without a choice.
#include "image/FileFormats.h"
#include "platform/Dialog.h"

class CSaveFormatDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  CSaveFormatDlg(int width, int height, CWnd* parent);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnFormatButton(UINT id);

  int m_width, m_height;
  SaveFormat m_saveFormat = SaveFormat::None;
  CStatic m_widthText, m_heightText;
};
