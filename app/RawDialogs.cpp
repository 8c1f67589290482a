#include "app/RawDialogs.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>

#include "app/NumberText.h"
#include "image/FloatImage.h"

namespace {
const int kTypeIds[] = {1545, 1547, 1548, 1546, 1549, 1550};  // by sample type
}

BEGIN_COMMAND_TABLE(CRawImportDlg, CDialog)
ON_COMMAND(1545, OnByteType)
ON_COMMAND(1546, OnOtherType)
ON_COMMAND(1547, OnOtherType)
ON_COMMAND(1548, OnOtherType)
ON_COMMAND(1549, OnOtherType)
ON_COMMAND(1550, OnOtherType)
ON_COMMAND(1551, OnCalc)
END_COMMAND_TABLE()

CRawImportDlg::CRawImportDlg(const std::string& path, const std::string& fileName, CWnd* parent)
    : CDialog(144, parent), m_fileName(fileName), m_path(path) {}

BOOL CRawImportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(1011, BST_CHECKED);
  SetDlgItemText(1009, "720");
  SetDlgItemText(1010, "480");
  SetDlgItemText(1321, "1.0");
  CheckDlgButton(1545, BST_CHECKED);
  SetDlgItemText(1319, "0");
  if (CControl* swap = GetDlgItem(1013)) swap->EnableWindow(FALSE);
  std::string title = "载入 Raw 数据文件: " + m_fileName;
  SetWindowText(title.c_str());
  return TRUE;
}

void CRawImportDlg::OnByteType() {
  CControl* gamma = GetDlgItem(1321);
  if (gamma) {
    gamma->EnableWindow(TRUE);
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", m_gamma);
    gamma->SetWindowText(text);
  }
  if (CControl* swap = GetDlgItem(1013)) swap->EnableWindow(FALSE);
}

void CRawImportDlg::OnOtherType() {
  CControl* gamma = GetDlgItem(1321);
  if (gamma && gamma->IsWindowEnabled()) {
    // Remember what was typed for 8-bit samples.
    m_gamma = TextToFloat(gamma->GetWindowText().c_str());
    gamma->SetWindowText("1.0");
  }
  if (gamma) gamma->EnableWindow(FALSE);
  if (CControl* swap = GetDlgItem(1013)) swap->EnableWindow(TRUE);
}

bool RawHeightFor(uint64_t fileBytes, int sampleType, bool rgb, int width, int* height) {
  if (width <= 0) return false;
  uint64_t bytesPerSample = sampleType == 0 ? 1 : sampleType <= 2 ? 2 : 4;
  uint64_t perRow = bytesPerSample * (rgb ? 3 : 1) * uint64_t(width);
  uint64_t rows = fileBytes / perRow;
  *height = rows > uint64_t(INT_MAX) ? INT_MAX : int(rows);
  return true;
}

void CRawImportDlg::OnCalc() {
  int type = 0;
  for (int i = 0; i < 6; ++i)
    if (IsDlgButtonChecked(kTypeIds[i])) type = i;
  m_rgb = IsDlgButtonChecked(1011) ? TRUE : FALSE;
  m_width = TextToInt(GetDlgItemText(1009).c_str());
  struct stat st;
  // An unreadable file or a width of 0 leaves the height as it is.
  if (stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int height;
  if (!RawHeightFor(uint64_t(st.st_size), type, m_rgb != FALSE, m_width, &height)) return;
  m_height = height;
  char text[32];
  std::snprintf(text, sizeof text, "%d", m_height);
  SetDlgItemText(1010, text);
}

void CRawImportDlg::OnOK() {
  m_height = TextToInt(GetDlgItemText(1010).c_str());
  m_width = TextToInt(GetDlgItemText(1009).c_str());
  m_gamma = TextToFloat(GetDlgItemText(1321).c_str());
  m_swapBytes = IsDlgButtonChecked(1013) ? TRUE : FALSE;
  m_rgb = IsDlgButtonChecked(1011) ? TRUE : FALSE;
  m_sampleType = 0;
  for (int i = 0; i < 6; ++i)
    if (IsDlgButtonChecked(kTypeIds[i])) m_sampleType = i;
  m_headerBytes = TextToInt(GetDlgItemText(1319).c_str());
  EndDialog(IDOK);
}

CRawImageSizeDlg::CRawImageSizeDlg(CWnd* parent) : CDialog(135, parent) {}

BOOL CRawImageSizeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(1011, BST_CHECKED);
  SetDlgItemText(1009, "720");
  SetDlgItemText(1010, "480");
  return TRUE;
}

void CRawImageSizeDlg::OnOK() {
  m_height = TextToInt(GetDlgItemText(1010).c_str());
  m_width = TextToInt(GetDlgItemText(1009).c_str());
  m_swapBytes = IsDlgButtonChecked(1013) ? TRUE : FALSE;
  m_rgb = IsDlgButtonChecked(1011) ? TRUE : FALSE;
  EndDialog(IDOK);
}

int ReadRawInto(FloatImage* image, const CRawImportDlg& d) {
  const char* p = d.m_path.c_str();
  switch (d.m_sampleType) {
    case 0: return image->ReadRaw8(p, d.m_width, d.m_height, d.m_rgb, d.m_gamma, d.m_headerBytes);
    case 1: return image->ReadRawS16(p, d.m_width, d.m_height, d.m_rgb, d.m_swapBytes, d.m_headerBytes);
    case 2: return image->ReadRawU16(p, d.m_width, d.m_height, d.m_rgb, d.m_swapBytes, d.m_headerBytes);
    case 3: return image->ReadRawS32(p, d.m_width, d.m_height, d.m_rgb, d.m_swapBytes, d.m_headerBytes);
    case 4: return image->ReadRawU32(p, d.m_width, d.m_height, d.m_rgb, d.m_swapBytes, d.m_headerBytes);
    case 5: return image->ReadRawFloat(p, d.m_width, d.m_height, d.m_rgb, d.m_swapBytes, d.m_headerBytes);
    default: return 0;
  }
}
