#pragma once
#include "platform/Dialog.h"

// 0 none, 1 Radiance, 2 float TIFF, 3 PFM, 4 raw float, 5 FLX, 6 BMP, 7 JPEG,
// 8 8-bit TIFF, 9 PPM, 10 TGA, 11 FIM.
using SaveFormatCode = int;

class CSaveFormatDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  CSaveFormatDlg(int width, int height, CWnd* parent);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnFormatButton(UINT id);

  int m_width, m_height;
  SaveFormatCode m_saveFormatCode = 0;
  CStatic m_widthText, m_heightText;
};
