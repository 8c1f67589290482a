#pragma once
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "plugins/PluginDiscovery.h"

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

  // The Plug-ins popup: its fixed part, then one item per plug-in found in
  // "plugins" under the start-up folder that others cannot change. The popup
  // is refilled in place, so every menu bar that holds it lists the plug-ins
  // found last.
  void BuildPluginMenu();
  void OnRescanPlugins();
  // Puts the Plug-ins popup into bar at the Plug-ins position.
  void InstallPluginMenu(CMenu* bar);
  // The plug-in of a command from ID_PLUGIN_FIRST on, or null.
  const PluginEntry* PluginOfCommand(UINT id) const;

  CStatusBar m_wndStatusBar;
  CDialogBar m_wndDialogBar;
  CToolBar m_wndToolBar;
  CMenu m_pluginMenu;  // the Plug-ins popup; empty until the plug-ins menu is built
  std::vector<PluginEntry> m_plugins;  // what the items of m_pluginMenu run, from ID_PLUGIN_FIRST on
  // Plug-in files the last scan left out because others may change them: named
  // in the status bar at start-up and in a box after a rescan.
  std::vector<PluginSkipped> m_skippedPlugins;

 private:
  void SetTitleBarTick(bool ticked);
};
