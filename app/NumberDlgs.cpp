/*
 * Implements modal prompts that show starting numbers, let the user edit them and hand back what
 * was typed. The constructors store texts and values, OnInitDialog writes them into the controls
 * once these are bound, and OnOK parses the edit text back into the same members. DoDataExchange
 * only binds controls; the numbers travel as text, through the Format helpers one way and
 * TextToInt or TextToFloat the other. Callers read the members after DoModal returns IDOK.
 */
#include "app/NumberDlgs.h"

#include <cstdio>

#include "app/NumberText.h"
#include "app/Resource.h"

namespace {
// Building a std::string from a null pointer is undefined, so a null title or label becomes an
// empty one.
std::string OrEmpty(const char* s) { return s ? s : ""; }
std::string Format(const char* format, double v) {
  // Even the largest double fits: %f prints it with 309 digits, a point and six decimals.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}
std::string Format(int v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", v);
  return buffer;
}
}  // namespace

CGetNumberDlg::CGetNumberDlg(const char* title, const char* label, int value, CWnd* parent)
    : CDialog(IDD_GET_NUMBER, parent), m_title(OrEmpty(title)), m_label(OrEmpty(label)), m_intValue(value),
      m_floatValue(float(value)), m_floatMode(FALSE) {}

// The integer member gets the value cut towards zero, 2.7 giving 2, while m_floatMode makes the
// prompt start from the float.
CGetNumberDlg::CGetNumberDlg(const char* title, const char* label, float value, CWnd* parent)
    : CDialog(IDD_GET_NUMBER, parent), m_title(OrEmpty(title)), m_label(OrEmpty(label)), m_intValue(int(value)),
      m_floatValue(value), m_floatMode(TRUE) {}

void CGetNumberDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_GET_NUMBER_LABEL, m_labelText);
  DDX_Control(dx, IDC_GET_NUMBER_VALUE, m_valueEdit);
}

BOOL CGetNumberDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_title.c_str());
  m_labelText.SetWindowText(m_label.c_str());
  // %f shows six decimals, so 0.5 appears as 0.500000, and OK reads this text back rather than the
  // stored number.
  std::string start = m_floatMode ? Format("%f", m_floatValue) : Format(m_intValue);
  m_valueEdit.SetWindowText(start.c_str());
  return TRUE;
}

void CGetNumberDlg::OnOK() {
  std::string text = m_valueEdit.GetWindowText();
  // Both members are filled in either mode: the text 2.7 gives 2 and 2.7. This happens before the
  // refusal test, so they hold the typed number even when the prompt stays open.
  m_intValue = TextToInt(text.c_str());
  m_floatValue = TextToFloat(text.c_str());
  // Calling an empty std::function throws, hence the test; without a refusal the typed text is
  // accepted as it is.
  if (m_refusal)
    if (const char* message = m_refusal(m_floatValue)) {
      MessageBox(message, nullptr, MB_OK);
      return;
    }
  EndDialog(IDOK);
}

CGetTwoNumbersDlg::CGetTwoNumbersDlg(const char* title, const char* description, const char* label1,
                                     const char* label2, int value1, int value2, CWnd* parent)
    : CDialog(IDD_GET_TWO_NUMBERS, parent), m_title(OrEmpty(title)), m_description(OrEmpty(description)),
      m_label2(OrEmpty(label2)), m_label1(OrEmpty(label1)), m_value2(value2), m_value1(value1) {}

void CGetTwoNumbersDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_GET_TWO_NUMBERS_LABEL1, m_label1Text);
  DDX_Control(dx, IDC_GET_TWO_NUMBERS_LABEL2, m_label2Text);
  DDX_Control(dx, IDC_GET_TWO_NUMBERS_VALUE1, m_value1Edit);
  DDX_Control(dx, IDC_GET_TWO_NUMBERS_DESCRIPTION, m_descriptionText);
  DDX_Control(dx, IDC_GET_TWO_NUMBERS_VALUE2, m_value2Edit);
}

BOOL CGetTwoNumbersDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_title.c_str());
  m_descriptionText.SetWindowText(m_description.c_str());
  m_label2Text.SetWindowText(m_label2.c_str());
  m_label1Text.SetWindowText(m_label1.c_str());
  m_value2Edit.SetWindowText(Format(m_value2).c_str());
  m_value1Edit.SetWindowText(Format(m_value1).c_str());
  return TRUE;
}

void CGetTwoNumbersDlg::OnOK() {
  // Text without a leading number gives 0, and a number too large is clamped: 3000000000 becomes
  // 2147483647.
  m_value1 = TextToInt(m_value1Edit.GetWindowText().c_str());
  m_value2 = TextToInt(m_value2Edit.GetWindowText().c_str());
  EndDialog(IDOK);
}

CGetThreeNumbersDlg::CGetThreeNumbersDlg(const char* title, const char* label1, float value1,
                                         const char* label2, float value2, const char* label3,
                                         float value3, CWnd* parent)
    : CDialog(IDD_GET_THREE_NUMBERS, parent), m_title(OrEmpty(title)), m_label1(OrEmpty(label1)), m_label2(OrEmpty(label2)),
      m_label3(OrEmpty(label3)), m_value1(value1), m_value2(value2), m_value3(value3) {}

void CGetThreeNumbersDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_GET_THREE_NUMBERS_VALUE3, m_value3Edit);
  DDX_Control(dx, IDC_GET_THREE_NUMBERS_VALUE2, m_value2Edit);
  DDX_Control(dx, IDC_GET_THREE_NUMBERS_VALUE1, m_value1Edit);
  DDX_Control(dx, IDC_GET_THREE_NUMBERS_LABEL3, m_label3Text);
  DDX_Control(dx, IDC_GET_THREE_NUMBERS_LABEL2, m_label2Text);
  DDX_Control(dx, IDC_GET_THREE_NUMBERS_LABEL1, m_label1Text);
}

BOOL CGetThreeNumbersDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_title.c_str());
  m_label1Text.SetWindowText(m_label1.c_str());
  m_label2Text.SetWindowText(m_label2.c_str());
  m_label3Text.SetWindowText(m_label3.c_str());
  m_value1Edit.SetWindowText(Format("%f", m_value1).c_str());
  m_value2Edit.SetWindowText(Format("%f", m_value2).c_str());
  m_value3Edit.SetWindowText(Format("%f", m_value3).c_str());
  return TRUE;
}

// As in the two-number prompt nothing is refused; text that is no number gives 0. CPanoramaDlg
// reads the results as the X, Y and Z angles.
void CGetThreeNumbersDlg::OnOK() {
  m_value1 = TextToFloat(m_value1Edit.GetWindowText().c_str());
  m_value2 = TextToFloat(m_value2Edit.GetWindowText().c_str());
  m_value3 = TextToFloat(m_value3Edit.GetWindowText().c_str());
  EndDialog(IDOK);
}
