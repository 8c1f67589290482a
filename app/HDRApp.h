#pragma once
#include <string>

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/View.h"

class CMainFrame;
class CHDRImageView;
class CSelectRangeDlg;
class CPointsDlg;

class CHDRApp : public CWinApp {
  DECLARE_COMMAND_TABLE()
 public:
  CHDRApp();
  ~CHDRApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(long count) override;

  void OnAppAbout();
  void OnSelectionWindow();  // SelectRangeDlg.cpp
  void OnFileOpen();
  void OnPointEditor();  // PointsDlg.cpp

  CMultiDocTemplate* m_pDocTemplate = nullptr;
  CMainFrame* m_pMainFrame = nullptr;
  CSelectRangeDlg* m_pSelectRangeDlg = nullptr;
  CPointsDlg* m_pPointsDlg = nullptr;  // the point editor, once it exists
  CHDRImageView* m_pActiveView = nullptr;
  std::string m_startupDirectory;  // where the plug-ins are looked for, whatever the directory becomes
};

extern CHDRApp theApp;

// The stock sizing cursors the view shows over a selection's corners and edges.
extern HCURSOR g_cursorSizeNWSE, g_cursorSizeNESW, g_cursorSizeNS, g_cursorSizeWE;

// The resources in res/, compiled into the program.
void RegisterAppResources();

// The address the about box opens.
extern const char* const kProjectWebPage;
