/*
 * Shows the picture's size and turns a click on a format button into a SaveFormat. The handler
 * looks the button's id up in kButtons, stores the format and closes with IDOK, so the caller
 * reads m_saveFormat after the modal loop ends.
 */
#include "app/SaveFormatDlg.h"

#include <cstdio>

#include "app/Resource.h"

namespace {
struct Button {
  unsigned id;
  SaveFormat format;
};
const Button kButtons[] = {
    {IDC_SAVE_FORMAT_RADIANCE, SaveFormat::Radiance}, {IDC_SAVE_FORMAT_FLOAT_TIFF, SaveFormat::FloatTiff},
    {IDC_SAVE_FORMAT_PFM, SaveFormat::Pfm},           {IDC_SAVE_FORMAT_RAW_FLOAT, SaveFormat::RawFloat},
    {IDC_SAVE_FORMAT_FLX, SaveFormat::Flx},           {IDC_SAVE_FORMAT_FIM, SaveFormat::Fim},
    {IDC_SAVE_FORMAT_BMP, SaveFormat::Bmp},           {IDC_SAVE_FORMAT_JPEG, SaveFormat::Jpeg},
    {IDC_SAVE_FORMAT_BYTE_TIFF, SaveFormat::ByteTiff}, {IDC_SAVE_FORMAT_TGA, SaveFormat::Tga},
    {IDC_SAVE_FORMAT_PPM, SaveFormat::Ppm}};
}  // namespace

BEGIN_COMMAND_TABLE(CSaveFormatDlg, CDialog)
ON_COMMAND_RANGE(IDC_SAVE_FORMAT_RADIANCE, IDC_SAVE_FORMAT_FIM, OnFormatButton)
END_COMMAND_TABLE()

CSaveFormatDlg::CSaveFormatDlg(int width, int height, CWnd* parent)
    : CDialog(IDD_SAVE_FORMAT, parent), m_width(width), m_height(height) {}

void CSaveFormatDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SAVE_FORMAT_WIDTH, m_widthText);
  DDX_Control(dx, IDC_SAVE_FORMAT_HEIGHT, m_heightText);
}

BOOL CSaveFormatDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Cleared on each opening, so a reused dialog object cannot report the format of an earlier run.
  m_saveFormat = SaveFormat::None;
  char text[64];
  std::snprintf(text, sizeof text, "宽度: %d", m_width);
  m_widthText.SetWindowText(text);
  std::snprintf(text, sizeof text, "高度: %d", m_height);
  m_heightText.SetWindowText(text);
  return TRUE;
}

// An id inside the command range but absent from kButtons changes nothing and leaves the chooser
// open.
void CSaveFormatDlg::OnFormatButton(UINT id) {
  for (const Button& b : kButtons)
    if (b.id == id) {
      m_saveFormat = b.format;
      EndDialog(IDOK);
      return;
    }
}
