/*
 * Declares the about box, whose one command opens the project page.
 */
#pragma once
#include "platform/Dialog.h"

class CAboutDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  CAboutDlg();
  BOOL OnInitDialog() override;
  void OnWebPage();
};
