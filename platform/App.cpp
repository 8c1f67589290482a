/*
 * Runs the application from start to exit on top of Qt's event loop. AfxWinMain sets up Qt, hands
 * the arguments to the registered CWinApp and enters Run, which hooks idle work to the event
 * dispatcher and ends in ShutDown. The recent file list lives in memory between its load from the
 * settings and the save in ShutDown. The free functions reach the application and its main frame
 * through one global pointer.
 */
#include "platform/App.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <clocale>
#include <map>
#include <memory>

#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"
#include "platform/Resources.h"

namespace {
// Set by the CWinApp constructor and cleared by its destructor; not owned.
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
// Null when there is no application, no main window, or a main window that is not an MDI frame.
CMDIFrameWnd* AfxGetMainFrame() { return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()); }

std::string AfxGetAppName() {
  if (g_app && !g_app->m_pszAppName.empty()) return g_app->m_pszAppName;
  const std::string* s = res::String(AFX_IDS_APP_TITLE);
  return s ? *s : std::string();
}

bool AfxRunCommand(UINT id) {
  CMDIFrameWnd* frame = AfxGetMainFrame();
  return frame && frame->RunCommand(id);
}

// Must run after the QApplication is constructed, because that constructor is what sets the locale
// from the environment.
void AfxQtStarted() {
  // Qt takes the locale from the environment; the program's "%f", atof and sscanf
  // assume the C number format.
  std::setlocale(LC_NUMERIC, "C");
  KeyState::StartTracking();
}

namespace {
int g_signalPipe[2] = {-1, -1};
// A signal handler may call only async-signal-safe functions, so it just writes a byte; the
// notifier does the closing later, in the event loop.
void OnTerminate(int) {
  char c = 1;
  ssize_t n = write(g_signalPipe[1], &c, 1);
  (void)n;
}
// SIGTERM and SIGINT close the main window as the close box would.
void CloseOnTerminate() {
  // Non-blocking on both ends: the handler cannot stall on a full pipe, and the draining loop
  // below ends once the pipe is empty.
  if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char c;
    while (read(g_signalPipe[0], &c, 1) > 0) {
    }
    if (CMDIFrameWnd* frame = AfxGetMainFrame()) frame->OnClose();
    // If the frame is still there after OnClose, the program keeps running; it quits only when no
    // frame window is left.
    if (!AfxGetMainFrame() || !AfxGetMainFrame()->GetWidget()) QApplication::quit();
  });
  struct sigaction sa = {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}
}  // namespace

// Loads Qt's own texts, for instance qtbase_de for a German locale. Returns null if there is no
// such catalogue; otherwise qApp owns the translator.
QTranslator* AfxInstallQtTranslations(const QLocale& locale) {
  auto* translator = new QTranslator(qApp);
  if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

int AfxWinMain(CWinApp* app, int argc, char** argv) {
  // Outlives the main frame, since both ways out below go through ShutDown, which deletes it;
  // widgets must not outlast the QApplication.
  QApplication qt(argc, argv);
  AfxQtStarted();
  AfxInstallQtTranslations(QLocale::system());
  CloseOnTerminate();
  if (!app) return 1;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  app->SetCommandLine(args);
  if (!app->InitInstance()) {
    app->ShutDown();
    return 1;
  }
  return app->Run();
}

BEGIN_COMMAND_TABLE(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
END_COMMAND_TABLE()

CWinApp::CWinApp(const char* appName) {
  if (appName) m_pszAppName = appName;
  g_app = this;
}

CWinApp::~CWinApp() {
  delete m_pDocManager;
  m_pDocManager = nullptr;
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::OnIdle(long count) { return count <= 0; }

// With three recent files, offsets 0 to 2 reach the command table and offset 3 is refused here.
bool CWinApp::OnCmdMsg(UINT id, UINT code, bool execute) {
  // A recent-file entry exists only while the list holds that many files.
  if (code == BN_CLICKED && id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST &&
      id - ID_FILE_MRU_FILE1 >= recent_.size())
    return false;
  return CCmdTarget::OnCmdMsg(id, code, execute);
}

// Returns the number of OnIdle calls. With the base OnIdle, the first pass after a wake-up calls
// it with 0 (true) and 1 (false) and returns 2; a pass without a wake-up between makes one call.
// Command states are refreshed only when the count starts at 0.
int CWinApp::RunIdle() {
  if (inIdle_) return 0;
  inIdle_ = true;
  if (idleCount_ == 0)
    if (CMDIFrameWnd* frame = AfxGetMainFrame()) frame->UpdateCommandStates();
  int calls = 0;
  while (OnIdle(idleCount_++)) ++calls;
  ++calls;
  inIdle_ = false;
  return calls;
}

int CWinApp::Run() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QMetaObject::Connection block, wake;
  if (dispatcher) {
    block = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
      // Modal loops run on the same dispatcher, so the depth test keeps idle work out of them.
      if (modal::Depth() == 0) RunIdle();
    });
    wake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
      // A wake-up from events processed inside an idle pass must not restart the count that pass
      // is using.
      if (!inIdle_) idleCount_ = 0;
    });
  }
  looping_ = true;
  int code = QApplication::exec();
  looping_ = false;
  // Unhooked before ShutDown, so no idle pass can touch a frame that is being torn down.
  QObject::disconnect(block);
  QObject::disconnect(wake);
  ShutDown();
  return code;
}

// The order matters: documents close while the frame still exists, and the recent list is saved
// before it is cleared, as a maxRecent_ of 0 turns saving off.
int CWinApp::ShutDown() {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments();
  if (CMDIFrameWnd* frame = AfxGetMainFrame()) {
    frame->DestroyWindow();
    delete frame;
  }
  m_pMainWnd = nullptr;
  SaveStdProfileSettings();
  int code = ExitInstance();
  delete m_pDocManager;
  m_pDocManager = nullptr;
  recent_.clear();
  maxRecent_ = 0;
  idleCount_ = 0;
  return code;
}

void CWinApp::SetRegistryKey(const char* key) { m_pszRegistryKey = key ? key : ""; }

// The caller owns the result. The registry key serves as the organization name.
static QSettings* Profile(const CWinApp* app) {
  return new QSettings(QString::fromStdString(app->m_pszRegistryKey),
                       QString::fromStdString(AfxGetAppName()));
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
  // Set even when there is no registry key, so the list still works in memory for the session.
  maxRecent_ = maxRecentFiles;
  recent_.clear();
  if (m_pszRegistryKey.empty() || maxRecent_ == 0) return;
  std::unique_ptr<QSettings> s(Profile(this));
  s->beginGroup("Recent File List");
  for (UINT i = 1; i <= maxRecent_; ++i) {
    QString v = s->value(QString("File%1").arg(i)).toString();
    // Empty entries are skipped and gaps close up: File1 and File3 become positions 0 and 1.
    if (!v.isEmpty()) recent_.push_back(v.toStdString());
  }
  s->endGroup();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pszRegistryKey.empty() || maxRecent_ == 0) return;
  std::unique_ptr<QSettings> s(Profile(this));
  s->beginGroup("Recent File List");
  // An empty key removes the whole group, so a shorter list leaves no old entries behind.
  s->remove("");
  for (size_t i = 0; i < recent_.size(); ++i)
    s->setValue(QString("File%1").arg(i + 1), QString::fromStdString(recent_[i]));
  s->endGroup();
  s->sync();
}

// Moves or adds the full path to the front. With a limit of 3, adding b to a, b, c gives b, a, c;
// adding d then gives d, b, a.
void CWinApp::AddToRecentFileList(const char* path) {
  if (!path || !*path || maxRecent_ == 0) return;
  std::string full = AfxFullPath(path);
  for (size_t i = 0; i < recent_.size(); ++i)
    if (recent_[i] == full) {
      recent_.erase(recent_.begin() + long(i));
      break;
    }
  recent_.insert(recent_.begin(), full);
  if (recent_.size() > maxRecent_) recent_.resize(maxRecent_);
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(tmpl);
}

CDocTemplate* CWinApp::GetFirstDocTemplate() const {
  if (!m_pDocManager || m_pDocManager->Templates().empty()) return nullptr;
  return m_pDocManager->Templates().front();
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

// There are no switches: the first non-empty argument is the file to open and the others are extra
// files. Without arguments, info keeps its default command.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  info = CCommandLineInfo();
  for (const std::string& a : arguments_) {
    if (a.empty()) continue;
    if (info.m_strFileName.empty()) {
      info.m_strFileName = a;
      info.m_nShellCommand = CCommandLineInfo::FileOpen;
    } else {
      info.m_extraFiles.push_back(a);
    }
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      return TRUE;
    case CCommandLineInfo::FileNothing:
      return TRUE;
    // Stops at the first file that fails; those opened before it are not closed here.
    case CCommandLineInfo::FileOpen: {
      if (!OpenDocumentFile(info.m_strFileName.c_str())) return FALSE;
      for (const std::string& f : info.m_extraFiles)
        if (!OpenDocumentFile(f.c_str())) return FALSE;
      return TRUE;
    }
  }
  return FALSE;
}

HICON CWinApp::LoadIcon(UINT id) {
  // Keeps ownership of the icons, so callers must not delete them. A failed load is stored as null
  // and not tried again.
  static std::map<UINT, std::unique_ptr<raster::Picture>> loaded;
  auto it = loaded.find(id);
  if (it == loaded.end()) {
    auto icon = std::make_unique<raster::Picture>();
    if (!res::LoadIcon(id, icon.get())) icon.reset();
    it = loaded.emplace(id, std::move(icon)).first;
  }
  return it->second.get();
}

void CWinApp::OnFileNew() {
  if (CDocTemplate* t = GetFirstDocTemplate()) t->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit() {
  if (CMDIFrameWnd* frame = AfxGetMainFrame()) frame->OnClose();
}

void CWinApp::OnOpenRecentFile(UINT id) {
  size_t index = id - ID_FILE_MRU_FILE1;
  if (index >= recent_.size()) return;
  // A copy, and searched for by value below, so that changes to the list during opening cannot
  // make it point at another entry.
  std::string path = recent_[index];
  if (!OpenDocumentFile(path.c_str())) {
    // A file that no longer opens leaves the list.
    for (size_t i = 0; i < recent_.size(); ++i)
      if (recent_[i] == path) {
        recent_.erase(recent_.begin() + long(i));
        break;
      }
  }
}

// Positive codes nest and negative ones undo them: only the step from 0 to 1 sets the cursor and
// only the step back to 0 restores it. Surplus negative calls do nothing; zero shows the wait
// cursor again while one is active.
void CWinApp::DoWaitCursor(int code) {
  if (code > 0) {
    if (waitCursorDepth_++ == 0 && qApp) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (code < 0 && waitCursorDepth_ > 0) {
    if (--waitCursorDepth_ == 0 && qApp) QApplication::restoreOverrideCursor();
  } else if (code == 0 && waitCursorDepth_ > 0 && qApp) {
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  }
}
