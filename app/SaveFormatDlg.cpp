#include "app/SaveFormatDlg.h"

#include <cstdio>

namespace {
struct Button {
  int id;
  int code;
};
const Button kButtons[] = {{1014, 1}, {1015, 2}, {1016, 3},  {1020, 4}, {1025, 5},  {1026, 11},
                           {1017, 6}, {1023, 7}, {1024, 8}, {1022, 10}, {1018, 9}};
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
  m_saveFormatCode = 0;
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
      m_saveFormatCode = b.code;
      EndDialog(IDOK);
      return;
    }
}
