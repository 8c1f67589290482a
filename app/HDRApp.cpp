/*
 * Runs the application from start to exit. The constructor registers the resources and records the
 * start directory; InitInstance builds the document template and the main frame, then handles the
 * command line, which needs both when it names a file. OnFileOpen gives each chosen file a
 * document window of its own, and ExitInstance clears the shared pointers before the base class
 * cleans up.
 */
#include "app/HDRApp.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/AboutDlg.h"
#include "app/ChildFrm.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/MainFrm.h"
#include "app/Resource.h"
#include "image/ImageMessages.h"
#include "platform/Dialog.h"
#include "platform/ModalSeam.h"

// Constructed during static initialisation, so its constructor must not count on globals of other
// source files being ready.
CHDRApp theApp;
// These stay 0 until the end of InitInstance, after the main window has been shown.
HCURSOR g_cursorSizeNWSE = 0, g_cursorSizeNESW = 0, g_cursorSizeNS = 0, g_cursorSizeWE = 0;
const char* const kProjectWebPage = "https://example.org/lumivex";

BEGIN_COMMAND_TABLE(CHDRApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_SELECT_WINDOW, OnSelectionWindow)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_WINDOW_POINTEDITOR, OnPointEditor)
END_COMMAND_TABLE()

CHDRApp::CHDRApp() : CWinApp(nullptr) {
  RegisterAppResources();
  // Ask for the length first; the directory can be longer than any fixed buffer.
  std::vector<char> buffer(256);
  // getcwd reports ERANGE when the buffer is too small, so the size doubles, 256, 512, 1024, until
  // the path fits. After another error, such as a directory that was removed, the start directory
  // is an empty string.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) {
      buffer.assign(1, '\0');
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  m_startupDirectory = buffer.data();
}

CHDRApp::~CHDRApp() = default;

namespace {
// libjpeg's and libtiff's messages reach the user in a box: errors with the
// warning icon, libtiff's warnings ("... Warning") with the information icon.
void ShowImageLibraryMessage(const char* text, const char* caption) {
  // The suffix has 8 characters with its leading space, so n >= 8 keeps caption + n - 8 inside the
  // string. A null caption counts as length 0 and gets the warning icon.
  const size_t n = caption ? std::strlen(caption) : 0;
  const bool warning = n >= 8 && std::strcmp(caption + n - 8, " Warning") == 0;
  MessageBoxA(text, caption, MB_OK | (warning ? MB_ICONINFORMATION : MB_ICONWARNING));
}
}  // namespace

BOOL CHDRApp::InitInstance() {
  // Installed before the command line is processed, so messages about a file opened there already
  // reach the user.
  SetImageMessageHandler(ShowImageLibraryMessage);
  Enable3dControlsStatic();
  // The platform's own document manager.
  m_pDocManager = new CDocManager;
  SetRegistryKey("Local AppWizard-Generated Applications");
  LoadStdProfileSettings(8);

  m_pDocTemplate = new CMultiDocTemplate(
      IDR_HDRTYPE, [] { return new CHDRDoc; }, [] { return new CChildFrame; },
      [] { return new CHDRImageView; });
  AddDocTemplate(m_pDocTemplate);

  auto* frame = new CMainFrame;
  m_pMainFrame = frame;
  m_pMainWnd = frame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;

  frame->DragAcceptFiles();
  EnableShellOpen();

  CCommandLineInfo info;
  ParseCommandLine(info);
  // No empty document at start.
  if (info.m_nShellCommand == CCommandLineInfo::FileNew) info.m_nShellCommand = CCommandLineInfo::FileNothing;
  if (!ProcessShellCommand(info)) return FALSE;
  frame->ShowWindow(m_nCmdShow);
  frame->UpdateWindow();

  g_cursorSizeNWSE = LoadStockCursor(IDC_SIZENWSE);
  g_cursorSizeNESW = LoadStockCursor(IDC_SIZENESW);
  g_cursorSizeNS = LoadStockCursor(IDC_SIZENS);
  g_cursorSizeWE = LoadStockCursor(IDC_SIZEWE);
  return TRUE;
}

int CHDRApp::ExitInstance() {
  m_pDocTemplate = nullptr;  // the document manager deletes it
  m_pMainFrame = nullptr;
  m_pSelectRangeDlg = nullptr;
  // A document destroyed after this finds no point editor, and its destructor does not call into
  // the dialog.
  m_pPointsDlg = nullptr;
  m_pActiveView = nullptr;
  return CWinApp::ExitInstance();
}

BOOL CHDRApp::OnIdle(long count) {
  BOOL more = CWinApp::OnIdle(count);
  // Asks for further idle calls until count reaches 50, even when the base class has finished;
  // from then on the base class's answer decides.
  if (count < 50) return TRUE;
  return more;
}

// Label and pattern list alternate between single bars, and two bars end the string. The first
// pair is the one the dialog starts with.
static const char kOpenFilter[] =
    "Supported Formats|*.hdr;*.pic;*.tif;*.tiff;*.pfm;*.raw;*.float;*.flx;*.bmp;*.jpg;*.jpeg;*.ppm;*.tim;*.tga|"
    "Radiance Files (*.hdr, *.pic)|*.hdr;*.pic|"
    "TIFF Files (*.tif, *.tiff)|*.tif;*.tiff|"
    "Portable Floatmap Files (*.pfm)|*.pfm|"
    "Raw Binary Files (*.raw, *.float)|*.raw;*.float|"
    "FLX Files (*.flx)|*.flx|"
    "Windows BMP Files (*.bmp)|*.bmp|"
    "JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg|"
    "Portable Pixmap Files (*.ppm)|*.ppm|"
    "Targa Files (*.tga)|*.tga|"
    "Terse Image Files (*.tim)|*.tim|"
    "All Files (*.*)|*.*||";

void CHDRApp::OnFileOpen() {
  // The selection has no length limit here.
  CFileDialog dlg(TRUE, "hdr", nullptr, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                  kOpenFilter);
  if (dlg.DoModal() != IDOK) return;
  for (const std::string& path : dlg.GetPathNames()) {
    CMDIChildWnd* frame = nullptr;
    CHDRDoc* doc = NewDocumentWindow(&frame);
    // A failure concerns only its own file; the loop goes on with the rest of the selection.
    if (!doc) continue;
    doc->SetTitle(AfxFileName(path).c_str());
    if (!doc->OnOpenDocument(path.c_str())) {
      frame->DestroyWindow();  // ends the document too
      continue;
    }
    // Only a file that loaded enters the recent-file list.
    doc->SetPathName(path.c_str());
    // Comes after loading, so the first update of the views finds the image and the path in place.
    doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  }
}

void CHDRApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}
