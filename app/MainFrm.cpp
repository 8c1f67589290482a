/*
 * Runs the main window: it builds the bars at creation, answers menu commands and keeps the
 * plug-in list. OnCreate sets up the tool, status and dialog bars, then calls BuildPluginMenu,
 * which scans the plug-in folder, refills one shared popup and hangs it into the current menu bar.
 * An item's command number is its index in m_plugins plus ID_PLUGIN_FIRST, and PluginOfCommand
 * reverses that, so popup and list have to change together. The title bar commands read the window
 * style and set the menu ticks to match.
 */
#include "app/MainFrm.h"

#include "app/CameraCurveDlg.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/PointsDlg.h"
#include "app/RawDialogs.h"
#include "app/ResponseCurveDlg.h"
#include "app/SelectRangeDlg.h"
#include "app/SequenceDlg.h"
#include "platform/ModalSeam.h"
#include "app/Resource.h"

BEGIN_COMMAND_TABLE(CMainFrame, CMDIFrameWnd)
ON_COMMAND(IDC_DIALOGBAR_ABOUT, OnAbout)
ON_COMMAND(IDC_DIALOGBAR_OK, OnDialogBarOK)
ON_COMMAND(ID_FILE_IMPORTRAW, OnImportRaw)
ON_COMMAND(ID_FILE_IMPORTLDR, OnImportLDRImages)
ON_COMMAND(ID_CREATE_CALIBRATE, OnCalibrateCamera)
ON_COMMAND(ID_CREATE_ASSEMBLEHDR, OnAssembleHDR)
ON_COMMAND(ID_WINDOW_TITLEBAR, OnToggleTitleBar)
ON_COMMAND(ID_WINDOW_FULLSCREEN, OnFullScreen)
ON_COMMAND(ID_CREATE_SPHERICAL, OnDoNothing)
ON_COMMAND(ID_WINDOW_INFO, OnDoNothing)
ON_COMMAND(ID_FILTER_IDENTITY, OnDoNothing)
ON_COMMAND(ID_PLUGINS_RESCAN, OnRescanPlugins)
END_COMMAND_TABLE()

// In the order of the StatusPane positions of app/Resource.h.
static const UINT kIndicators[] = {ID_SEPARATOR,       ID_INDICATOR_PIXEL, ID_INDICATOR_X,
                                   ID_INDICATOR_Y,     ID_INDICATOR_COLOUR, ID_INDICATOR_R,
                                   ID_INDICATOR_G,     ID_INDICATOR_B,     ID_INDICATOR_STOPS};

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

void CMainFrame::DestroyWindow() {
  // The tool windows go with the frame they belong to.
  delete theApp.m_pPointsDlg;
  // ConvertPanorama, for one, tests this pointer before using the window, so it must not keep the
  // deleted address.
  theApp.m_pPointsDlg = nullptr;
  delete theApp.m_pSelectRangeDlg;
  theApp.m_pSelectRangeDlg = nullptr;
  CMDIFrameWnd::DestroyWindow();
}

int CMainFrame::OnCreate() {
  if (CMDIFrameWnd::OnCreate() == -1) return -1;
  if (!m_wndToolBar.CreateEx(this) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) return -1;
  if (!m_wndStatusBar.Create(this) ||
      !m_wndStatusBar.SetIndicators(kIndicators, sizeof(kIndicators) / sizeof(kIndicators[0])))
    return -1;
  struct PaneSetting {
    int pane;
    UINT style;
    int width;
  };
  // The colour label keeps the status bar's default look.
  static const PaneSetting panes[] = {
      {kPaneMessage, SBPS_NOBORDERS | SBPS_STRETCH, 50}, {kPanePixelLabel, SBPS_NOBORDERS, 50},
      {kPaneColumn, SBPS_NOBORDERS, 35},                 {kPaneRow, SBPS_NOBORDERS, 35},
      {kPaneRed, SBPS_NOBORDERS, 45},                    {kPaneGreen, SBPS_NOBORDERS, 45},
      {kPaneBlue, SBPS_NOBORDERS, 45},                   {kPaneExposureZoom, SBPS_NORMAL, 120}};
  for (const PaneSetting& p : panes) {
    UINT id, style;
    int width;
    // Reading the pane first fetches its id, which SetPaneInfo needs back unchanged; the style and
    // width read with it are replaced from the table.
    m_wndStatusBar.GetPaneInfo(p.pane, id, style, width);
    m_wndStatusBar.SetPaneInfo(p.pane, id, p.style, p.width);
  }
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  m_wndDialogBar.Create(this, IDD_DIALOGBAR, CBRS_BOTTOM, IDW_DIALOGBAR);
  AddBottomBar(&m_wndDialogBar);
  RegisterDialogBar(&m_wndDialogBar);
  m_wndDialogBar.SetDlgItemText(IDC_DIALOGBAR_TEXT,
                                "Lumivex：按 + 和 - 调整曝光，Ctrl + 和 Ctrl - 缩放。");
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  ShowControlBar(&m_wndToolBar, FALSE, FALSE);
  BuildPluginMenu();
  // No box before the window is up: the status bar names what was left out.
  if (!m_skippedPlugins.empty()) SetMessageText(PluginSkippedStatus(m_skippedPlugins).c_str());
  return 0;
}

void CMainFrame::BuildPluginMenu() {
  if (!m_pluginMenu.Popup()) m_pluginMenu.CreatePopupMenu();
  while (m_pluginMenu.GetMenuItemCount() > 0) m_pluginMenu.DeleteMenu(0, MF_BYPOSITION);
  std::vector<res::MenuItem> fixed;
  // Only the first popup of the resource is used, and a nested popup inside it is passed over,
  // since just separators and plain items are copied.
  if (res::LoadMenu(IDR_PLUGINS, &fixed) && !fixed.empty()) {
    for (const res::MenuItem& item : fixed[0].children) {
      if (item.kind == res::MenuItem::Separator)
        m_pluginMenu.AppendMenu(MF_SEPARATOR);
      else if (item.kind == res::MenuItem::Item)
        m_pluginMenu.AppendMenu(MF_STRING, item.id, item.text.c_str());
    }
  }
  PluginScan scan = FindPlugins(PluginFolder(theApp.m_startupDirectory));
  m_plugins = std::move(scan.plugins);
  m_skippedPlugins = std::move(scan.skipped);
  // Commands follow the list order: the third plug-in gets ID_PLUGIN_FIRST + 2, which
  // PluginOfCommand turns back into index 2.
  for (size_t i = 0; i < m_plugins.size(); ++i)
    m_pluginMenu.AppendMenu(MF_STRING, ID_PLUGIN_FIRST + i, PluginMenuText(m_plugins[i].itemText).c_str());
  // During creation no bar is shown yet; the frame's own comes up first.
  InstallPluginMenu(GetMenu() ? GetMenu() : OwnMenu());
}

void CMainFrame::InstallPluginMenu(CMenu* bar) {
  // The Plug-ins popup is the fourth item from the end of either bar.
  const int position = bar ? bar->GetMenuItemCount() - 4 : -1;
  // A bar of nine items gives position 5; a bar with fewer than four, or none at all, gives a
  // negative number and is left as it is.
  if (position < 0 || !m_pluginMenu.Popup()) return;
  bar->ModifyMenu(UINT(position), MF_BYPOSITION | MF_POPUP | MF_SHAREDPOPUP, uintptr_t(&m_pluginMenu), "插件(&P)");
  if (bar == GetMenu()) DrawMenuBar();
}

void CMainFrame::OnRescanPlugins() {
  BuildPluginMenu();
  if (!m_skippedPlugins.empty()) MessageBox(PluginSkippedMessage(m_skippedPlugins).c_str(), nullptr, MB_OK);
}

// The pointer leads into m_plugins and holds until the next BuildPluginMenu replaces that list.
// With three plug-ins, ID_PLUGIN_FIRST + 2 is the last command answered and ID_PLUGIN_FIRST + 3
// gives null.
const PluginEntry* CMainFrame::PluginOfCommand(UINT id) const {
  if (id < ID_PLUGIN_FIRST || id - ID_PLUGIN_FIRST >= m_plugins.size()) return nullptr;
  return &m_plugins[id - ID_PLUGIN_FIRST];
}

void CMainFrame::OnAbout() { theApp.OnAppAbout(); }

void CMainFrame::OnDialogBarOK() {
  ShowControlBar(&m_wndDialogBar, FALSE, FALSE);
  // The views get the room of the hidden bar only when the layout is computed again.
  RecalcLayout();
}

// The tick follows the window's real state in both menu bars, so it is right in
// whichever bar shows after the next swap.
void CMainFrame::SetTitleBarTick(bool ticked) {
  UINT flag = ticked ? MF_CHECKED : MF_UNCHECKED;
  OwnMenu()->CheckMenuItem(ID_WINDOW_TITLEBAR, flag);
  if (theApp.m_pDocTemplate && theApp.m_pDocTemplate->Menu())
    theApp.m_pDocTemplate->Menu()->CheckMenuItem(ID_WINDOW_TITLEBAR, flag);
}

void CMainFrame::OnToggleTitleBar() {
  if (GetStyle() & WS_CAPTION) {
    // Windows caches the frame's measurements, so the style change shows properly only with
    // SWP_FRAMECHANGED.
    ModifyStyle(WS_CAPTION, WS_POPUP, SWP_FRAMECHANGED);
    SetTitleBarTick(false);
  } else {
    ModifyStyle(WS_POPUP, WS_CAPTION, SWP_FRAMECHANGED);
    SetTitleBarTick(true);
  }
}

// Drops the title bar and maximises; it is no toggle, and OnToggleTitleBar brings the caption
// back. Restoring first makes the last call a fresh maximise, measured without the caption even if
// the frame was maximised before.
void CMainFrame::OnFullScreen() {
  ShowWindow(SW_RESTORE);
  if (GetStyle() & WS_CAPTION) {
    ModifyStyle(WS_CAPTION, WS_POPUP, SWP_FRAMECHANGED);
    SetTitleBarTick(false);
  }
  ShowWindow(SW_SHOWMAXIMIZED);
}

void CMainFrame::OnDoNothing() {}

void CMainFrame::OnImportRaw() {
  CFileDialog open(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST,
                   "所有文件 (*.*)|*.*|RAW 文件 (*.raw)|*.raw||");
  if (open.DoModal() != IDOK) return;
  std::string path = open.GetPathName(), name = open.GetFileName();
  CRawImportDlg dlg(path, name, nullptr);
  if (dlg.DoModal() != IDOK) return;
  CMDIChildWnd* frame = nullptr;
  // Cancelling either dialog has returned by now, so it leaves no empty window behind.
  CHDRDoc* doc = NewDocumentWindow(&frame);
  if (!doc) return;
  // The window opens with whatever the reader left; the readers zero-fill what
  // a short file does not hold.
  ReadRawInto(doc->m_image, dlg);
  doc->SetTitle(name.c_str());
  // The views are first updated here, once the pixels and the title are in place.
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
}

void CMainFrame::OnImportLDRImages() { ImportLDRImages(); }

void CMainFrame::OnCalibrateCamera() { CalibrateCamera(); }

void CMainFrame::OnAssembleHDR() { AssembleHDRFromSequence(); }
