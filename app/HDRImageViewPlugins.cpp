// The image view's part of the Plug-ins menu: its items open the plug-in
// dialog on this view, and the view brings the main frame's popup into the
// document menu bar.
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/MainFrm.h"
#include "app/PluginDlg.h"
#include "app/Resource.h"

void CHDRImageView::ShowPluginMenu() {
  CMainFrame* frame = theApp.m_pMainFrame;
  CDocument* doc = GetDocument();
  // The bar shown while this view is active is its document template's; the
  // frame switches to it right after telling the view.
  CMenu* bar = doc && doc->GetDocTemplate() ? doc->GetDocTemplate()->Menu() : nullptr;
  if (frame && bar) frame->InstallPluginMenu(bar);
}

void CHDRImageView::OnPluginCommand(UINT id) {
  CMainFrame* frame = theApp.m_pMainFrame;
  const PluginEntry* plugin = frame ? frame->PluginOfCommand(id) : nullptr;
  if (!plugin) return;
  // Its dialog runs it at once: the file must still be one others cannot change.
  PluginSkipped changed;
  if (!PluginStillTrusted(PluginFolder(theApp.m_startupDirectory), plugin->fileName, &changed)) {
    MessageBox(PluginNotRunMessage(changed).c_str(), nullptr, MB_OK);
    return;
  }
  CPluginDlg dlg(PluginProgramPath(theApp.m_startupDirectory, plugin->fileName));
  dlg.m_pView = this;
  dlg.DoModal();
}
