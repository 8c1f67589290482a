#pragma once
// The raw data import dialog and the size dialog of ".float" files.
#include <cstdint>
#include <string>

#include "platform/Dialog.h"

class CRawImportDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  CRawImportDlg(const std::string& path, const std::string& fileName, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnByteType();
  void OnOtherType();
  void OnCalc();

  std::string m_fileName, m_path;
  int m_width = 0, m_height = 0;
  BOOL m_rgb = FALSE;
  BOOL m_swapBytes = FALSE;
  int m_sampleType = 0;  // 0 u8, 1 s16, 2 u16, 3 s32, 4 u32, 5 float
  int m_headerBytes = 0;
  float m_gamma = 1.0f;
};

// Height for a file of fileBytes bytes: bytes / (bytes per sample × samples × width),
// the header not subtracted. False (height left alone) for a width that is not positive.
bool RawHeightFor(uint64_t fileBytes, int sampleType, bool rgb, int width, int* height);

class CRawImageSizeDlg : public CDialog {
 public:
  explicit CRawImageSizeDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_width = 0, m_height = 0;
  BOOL m_rgb = FALSE;
  BOOL m_swapBytes = FALSE;
};

class FloatImage;
// Reads the file chosen in the import dialog with the reader of its sample type.
int ReadRawInto(FloatImage* image, const CRawImportDlg& dlg);
