/*
 * Asks the user how a raw sample file is laid out and passes the answers to the image readers.
 * While the import dialog is open, its handlers keep the gamma and byte-swap controls in step with
 * the sample type and can work out a height from the file's size. OnOK copies the controls into
 * the public fields, and ReadRawInto picks a reader from those fields, so they must be filled
 * before it is called. The size dialog gathers only dimensions, channels and byte order.
 */
#include "app/RawDialogs.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>

#include "app/NumberText.h"
#include "app/Resource.h"
#include "image/FloatImage.h"

namespace {
// By sample type.
const unsigned kTypeIds[] = {IDC_RAW_IMPORT_BYTE,       IDC_RAW_IMPORT_SIGNED16, IDC_RAW_IMPORT_UNSIGNED16,
                             IDC_RAW_IMPORT_SIGNED32, IDC_RAW_IMPORT_UNSIGNED32, IDC_RAW_IMPORT_FLOAT32};
}

BEGIN_COMMAND_TABLE(CRawImportDlg, CDialog)
ON_COMMAND(IDC_RAW_IMPORT_BYTE, OnByteType)
ON_COMMAND(IDC_RAW_IMPORT_SIGNED32, OnOtherType)
ON_COMMAND(IDC_RAW_IMPORT_SIGNED16, OnOtherType)
ON_COMMAND(IDC_RAW_IMPORT_UNSIGNED16, OnOtherType)
ON_COMMAND(IDC_RAW_IMPORT_UNSIGNED32, OnOtherType)
ON_COMMAND(IDC_RAW_IMPORT_FLOAT32, OnOtherType)
ON_COMMAND(IDC_RAW_IMPORT_CALC, OnCalc)
END_COMMAND_TABLE()

CRawImportDlg::CRawImportDlg(const std::string& path, const std::string& fileName, CWnd* parent)
    : CDialog(IDD_RAW_IMPORT, parent), m_fileName(fileName), m_path(path) {}

BOOL CRawImportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_RAW_IMPORT_RGB, BST_CHECKED);
  SetDlgItemText(IDC_RAW_IMPORT_WIDTH, "720");
  SetDlgItemText(IDC_RAW_IMPORT_HEIGHT, "480");
  SetDlgItemText(IDC_RAW_IMPORT_GAMMA, "1.0");
  CheckDlgButton(IDC_RAW_IMPORT_BYTE, BST_CHECKED);
  SetDlgItemText(IDC_RAW_IMPORT_HEADER_BYTES, "0");
  // The byte type is checked above without OnByteType running, so the swap box has to be disabled
  // here as well.
  if (CControl* swap = GetDlgItem(IDC_RAW_IMPORT_SWAP_BYTES)) swap->EnableWindow(FALSE);
  std::string title = "载入 Raw 数据文件: " + m_fileName;
  SetWindowText(title.c_str());
  return TRUE;
}

void CRawImportDlg::OnByteType() {
  CControl* gamma = GetDlgItem(IDC_RAW_IMPORT_GAMMA);
  if (gamma) {
    gamma->EnableWindow(TRUE);
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", m_gamma);
    gamma->SetWindowText(text);
  }
  if (CControl* swap = GetDlgItem(IDC_RAW_IMPORT_SWAP_BYTES)) swap->EnableWindow(FALSE);
}

void CRawImportDlg::OnOtherType() {
  CControl* gamma = GetDlgItem(IDC_RAW_IMPORT_GAMMA);
  // The field is enabled only while bytes are selected, so this catches the first switch away from
  // them. Without the test, going on from signed 16 to float would overwrite the remembered gamma
  // with the 1.0 set below. A typed 2.2 comes back as 2.20 in OnByteType.
  if (gamma && gamma->IsWindowEnabled()) {
    // Remember what was typed for 8-bit samples.
    m_gamma = TextToFloat(gamma->GetWindowText().c_str());
    gamma->SetWindowText("1.0");
  }
  if (gamma) gamma->EnableWindow(FALSE);
  if (CControl* swap = GetDlgItem(IDC_RAW_IMPORT_SWAP_BYTES)) swap->EnableWindow(TRUE);
}

bool RawHeightFor(uint64_t fileBytes, int sampleType, bool rgb, int width, int* height) {
  // This also keeps perRow above zero for the division below.
  if (width <= 0) return false;
  uint64_t bytesPerSample = sampleType == 0 ? 1 : sampleType <= 2 ? 2 : 4;
  uint64_t perRow = bytesPerSample * (rgb ? 3 : 1) * uint64_t(width);
  // A partial last row is dropped. For 1036800 bytes of 8-bit RGB at width 720, a row is 1 * 3 *
  // 720 = 2160 bytes, giving 480 rows; 1000 bytes more still give 480.
  uint64_t rows = fileBytes / perRow;
  *height = rows > uint64_t(INT_MAX) ? INT_MAX : int(rows);
  return true;
}

void CRawImportDlg::OnCalc() {
  int type = 0;
  for (int i = 0; i < 6; ++i)
    if (IsDlgButtonChecked(kTypeIds[i])) type = i;
  m_rgb = IsDlgButtonChecked(IDC_RAW_IMPORT_RGB) ? TRUE : FALSE;
  m_width = TextToInt(GetDlgItemText(IDC_RAW_IMPORT_WIDTH).c_str());
  struct stat st;
  // An unreadable file or a width of 0 leaves the height as it is.
  if (stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int height;
  if (!RawHeightFor(uint64_t(st.st_size), type, m_rgb != FALSE, m_width, &height)) return;
  m_height = height;
  char text[32];
  std::snprintf(text, sizeof text, "%d", m_height);
  SetDlgItemText(IDC_RAW_IMPORT_HEIGHT, text);
}

void CRawImportDlg::OnOK() {
  // Everything is read again from the controls, so a height edited after OnCalc wins over the
  // calculated one.
  m_height = TextToInt(GetDlgItemText(IDC_RAW_IMPORT_HEIGHT).c_str());
  m_width = TextToInt(GetDlgItemText(IDC_RAW_IMPORT_WIDTH).c_str());
  m_gamma = TextToFloat(GetDlgItemText(IDC_RAW_IMPORT_GAMMA).c_str());
  m_swapBytes = IsDlgButtonChecked(IDC_RAW_IMPORT_SWAP_BYTES) ? TRUE : FALSE;
  m_rgb = IsDlgButtonChecked(IDC_RAW_IMPORT_RGB) ? TRUE : FALSE;
  // Stays 0, the byte type, if no type button is checked.
  m_sampleType = 0;
  for (int i = 0; i < 6; ++i)
    if (IsDlgButtonChecked(kTypeIds[i])) m_sampleType = i;
  m_headerBytes = TextToInt(GetDlgItemText(IDC_RAW_IMPORT_HEADER_BYTES).c_str());
  EndDialog(IDOK);
}

CRawImageSizeDlg::CRawImageSizeDlg(CWnd* parent) : CDialog(IDD_RAW_SIZE, parent) {}

BOOL CRawImageSizeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_RAW_SIZE_RGB, BST_CHECKED);
  SetDlgItemText(IDC_RAW_SIZE_WIDTH, "720");
  SetDlgItemText(IDC_RAW_SIZE_HEIGHT, "480");
  return TRUE;
}

void CRawImageSizeDlg::OnOK() {
  m_height = TextToInt(GetDlgItemText(IDC_RAW_SIZE_HEIGHT).c_str());
  m_width = TextToInt(GetDlgItemText(IDC_RAW_SIZE_WIDTH).c_str());
  m_swapBytes = IsDlgButtonChecked(IDC_RAW_SIZE_SWAP_BYTES) ? TRUE : FALSE;
  m_rgb = IsDlgButtonChecked(IDC_RAW_SIZE_RGB) ? TRUE : FALSE;
  EndDialog(IDOK);
}

int ReadRawInto(FloatImage* image, const CRawImportDlg& d) {
  const char* p = d.m_path.c_str();
  // Gamma goes only to the 8-bit reader and the swap flag only to the wider ones, so a swap box
  // left checked before a return to bytes has no effect. An unknown type returns 0 without
  // touching the image.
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
