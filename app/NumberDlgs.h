/*
 * Declares three dialogs that share one pattern: the constructor sets texts and starting values,
 * DoModal runs the prompt, and after IDOK the caller reads the typed values from the public
 * members. The one-number prompt also offers a check that can refuse a value; it has to be set
 * before OK is pressed.
 */
#pragma once
// Modal prompts for one, two or three numbers.
#include <functional>
#include <string>

#include "platform/Dialog.h"

class CGetNumberDlg : public CDialog {
 public:
  CGetNumberDlg(const char* title, const char* label, int value, CWnd* parent = nullptr);
  CGetNumberDlg(const char* title, const char* label, float value, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::string m_title, m_label;
  // OK fills this and m_floatValue from the same text, so either can be read whatever the mode.
  int m_intValue = 0;
  float m_floatValue = 0.0f;
  // Set by the constructor chosen; it decides only how the starting value is written.
  BOOL m_floatMode = FALSE;
  // When set, OK shows the message it returns for the typed float and keeps
  // the prompt open; null lets it close.
  std::function<const char*(float value)> m_refusal;
  CStatic m_labelText;
  CEdit m_valueEdit;
};

class CGetTwoNumbersDlg : public CDialog {
 public:
  CGetTwoNumbersDlg(const char* title, const char* description, const char* label1,
                    const char* label2, int value1, int value2, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::string m_title, m_description, m_label2, m_label1;
  int m_value2 = 0, m_value1 = 0;
  CStatic m_label1Text, m_label2Text, m_descriptionText;
  CEdit m_value1Edit, m_value2Edit;
};

class CGetThreeNumbersDlg : public CDialog {
 public:
  CGetThreeNumbersDlg(const char* title, const char* label1, float value1, const char* label2,
                      float value2, const char* label3, float value3, CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::string m_title, m_label1, m_label2, m_label3;
  // These have no default values; the constructor sets all three.
  float m_value1, m_value2, m_value3;
  CEdit m_value3Edit, m_value2Edit, m_value1Edit;
  CStatic m_label3Text, m_label2Text, m_label1Text;
};
