#pragma once
#include "platform/Dialog.h"
#include "platform/Frame.h"

class CMainFrame : public CMDIFrameWnd {
  DECLARE_COMMAND_TABLE()
 public:
  CMainFrame();
  ~CMainFrame() override;
  int OnCreate() override;
  // The tool windows go with the frame; the point editor releases its points.
  void DestroyWindow() override;

  void OnAbout();
  void OnDialogBarOK();
  void OnImportRaw();
  void OnImportLDRImages();
  void OnCalibrateCamera();
  void OnAssembleHDR();
  void OnToggleTitleBar();
  void OnFullScreen();
  void OnDoNothing();

  CStatusBar m_wndStatusBar;
  CDialogBar m_wndDialogBar;
  CToolBar m_wndToolBar;
  CMenu m_pluginMenu;  // the Plug-ins popup; empty until the plug-ins menu is built

 private:
  void SetTitleBarTick(bool ticked);
};
