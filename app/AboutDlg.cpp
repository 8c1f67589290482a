/*
 * Shows the about box: its text is set once the dialog's controls exist, and one command opens the
 * project's web page through the shell.
 */
#include "app/AboutDlg.h"

#include "app/HDRApp.h"
#include "app/Resource.h"
#include "platform/ModalSeam.h"

BEGIN_COMMAND_TABLE(CAboutDlg, CDialog)
ON_COMMAND(IDC_ABOUT_WEBPAGE, OnWebPage)
END_COMMAND_TABLE()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUT) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_ABOUT_INFO,
                 "Lumivex 打开、显示和编辑高动态范围图像。\n"
                 "Radiance、PFM、TIFF、FIM、FLX 以及 8 位图像格式。\n"
                 "曝光以光圈档计，显示伽玛可调。");
  return TRUE;
}

void CAboutDlg::OnWebPage() { modal::ShellOpen(kProjectWebPage); }
