#include "app/SaveFormatDlg.h"

#include <cstdio>

namespace {
struct Button {
  int id;
  SaveFormat format;
};
const Button kButtons[] = {{1014, SaveFormat::Radiance}, {1015, SaveFormat::FloatTiff}, {1016, SaveFormat::Pfm},
                           {1020, SaveFormat::RawFloat}, {1025, SaveFormat::Flx},       {1026, SaveFormat::Fim},
                           {1017, SaveFormat::Bmp},      {1023, SaveFormat::Jpeg},      {1024, SaveFormat::ByteTiff},
                           {1022, SaveFormat::Tga},      {1018, SaveFormat::Ppm}};
}  // namespace

BEGIN_COMMAND_TABLE(CSaveFormatDlg, CDialog)
ON_COMMAND_RANGE(1014, 1026, OnFormatButton)
END_COMMAND_TABLE()

CSaveFormatDlg::CSaveFormatDlg(int width, int height, CWnd* parent)
    : CDialog(153, parent), m_width(width), m_height(height) {}

void CSaveFormatDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1019, m_widthText);
  DDX_Control(dx, 1021, m_heightText);
}

BOOL CSaveFormatDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_saveFormat = SaveFormat::None;
  char text[64];
  std::snprintf(text, sizeof text, "宽度: %d", m_width);
  m_widthText.SetWindowText(text);
  std::snprintf(text, sizeof text, "高度: %d", m_height);
  m_heightText.SetWindowText(text);
  return TRUE;
}

void CSaveFormatDlg::OnFormatButton(UINT id) {
  for (const Button& b : kButtons)
    if (b.id == int(id)) {
      m_saveFormat = b.format;
      EndDialog(IDOK);
      return;
    }
}
