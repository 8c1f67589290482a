#pragma once
// The application object: start-up, the message loop with idle calls, the
// document manager, the profile with the recent-file list, the command line.
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/DC.h"

class CWnd;
class CDocument;
class CDocTemplate;
class CDocManager;
class CMDIFrameWnd;
class QLocale;
class QTranslator;

class CCommandLineInfo {
 public:
  enum Command { FileNew, FileOpen, FileNothing };
  virtual ~CCommandLineInfo() = default;
  Command m_nShellCommand = FileNew;
  std::string m_strFileName;
  // Each further file named on the command line is opened too.
  std::vector<std::string> m_extraFiles;
};

class CWinApp : public CCmdTarget {
  DECLARE_COMMAND_TABLE()
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  // Base: asks for one more call after the first.
  virtual BOOL OnIdle(long count);
  virtual CDocument* OpenDocumentFile(const char* path);
  bool OnCmdMsg(UINT id, UINT code, bool execute) override;

  // The loop: runs until the main window closes; the idle handler is called with
  // rising counts whenever the queue runs empty.
  int Run();
  // Closes every document and the main frame, writes the profile, ExitInstance.
  int ShutDown();
  // Runs the idle handler as the loop would, once the queue is empty.
  int RunIdle();

  // No 3-D look or shell open requests here; kept so start-up reads as designed.
  void Enable3dControlsStatic() {}
  void EnableShellOpen() {}
  void SetRegistryKey(const char* key);
  void LoadStdProfileSettings(UINT maxRecentFiles = 4);
  void SaveStdProfileSettings();
  void AddToRecentFileList(const char* path);
  const std::vector<std::string>& RecentFiles() const { return recent_; }
  void AddDocTemplate(CDocTemplate* tmpl);
  CDocTemplate* GetFirstDocTemplate() const;
  CDocManager* DocManager() const { return m_pDocManager; }
  bool IsLooping() const { return looping_; }

  // The wait cursor over every window of the application: +1 shows it, −1
  // ends the showing it pairs with; calls nest, and the cursor goes when the
  // last one ends. 0 shows it again while it is on (after something changed
  // the cursor); an unpaired −1 does nothing.
  void DoWaitCursor(int code);
  int WaitCursorDepth() const { return waitCursorDepth_; }

  void SetCommandLine(const std::vector<std::string>& arguments) { arguments_ = arguments; }
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);

  // A 16 x 16 icon of the resources, loaded once; null when there is none.
  HICON LoadIcon(UINT id);

  void OnFileNew();
  void OnAppExit();
  void OnOpenRecentFile(UINT id);

  CWnd* m_pMainWnd = nullptr;
  CDocManager* m_pDocManager = nullptr;
  std::string m_pszAppName;
  std::string m_pszRegistryKey;
  int m_nCmdShow = 1;  // SW_SHOWNORMAL

 private:
  std::vector<std::string> recent_;
  UINT maxRecent_ = 0;
  std::vector<std::string> arguments_;
  bool looping_ = false;
  bool inIdle_ = false;
  long idleCount_ = 0;
  int waitCursorDepth_ = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
CMDIFrameWnd* AfxGetMainFrame();
std::string AfxGetAppName();
// The command entry point of the main frame: runs id only when it is enabled.
bool AfxRunCommand(UINT id);
// Called right after the QApplication is made: resets the number locale.
void AfxQtStarted();
// Qt's own buttons and file dialogs in the language of locale, as the system's
// dialogs follow the user's language; null when Qt has no translation for it.
QTranslator* AfxInstallQtTranslations(const QLocale& locale);
// The program's entry: makes the QApplication, starts the application, runs the loop.
int AfxWinMain(CWinApp* app, int argc, char** argv);
