#pragma once
// Everything modal (message boxes, file dialogs, the colour chooser, popup
// menus, template dialogs, shell open) goes through here. In test mode each
// modal takes the next queued expectation: message boxes, file dialogs, the
// colour chooser and popup menus are answered from it, dialogs run its script.
// A modal that no test expected is reported as a failure and answered with
// Cancel, so a test run never waits for a person.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

class DialogDriver;
class QWidget;

namespace modal {

struct MessageBoxRecord {
  std::string text, caption;
  UINT type = 0;
  int answer = 0;
};

struct FileDialogRecord {
  bool open = true;
  std::string defaultExtension, fileName, filter;
  UINT flags = 0;
  bool answered = false;
  std::vector<std::string> paths;
};

struct ColourChooserRecord {
  COLORREF initial = 0;
  UINT flags = 0;
  COLORREF customColours[16] = {};  // as the chooser was opened with them
  bool answered = false;
  COLORREF chosen = 0;
};

struct PopupMenuRecord {
  int x = 0, y = 0;  // screen position
  UINT flags = 0;
  struct Item {
    UINT id;
    std::string text;
    bool enabled;
  };
  std::vector<Item> items;  // the commands offered, separators and sub-popups left out
  UINT chosen = 0;          // 0: dismissed
};

using DialogScript = std::function<void(DialogDriver&)>;
// Acts on the real file dialog (a QFileDialog) once it is up, as a user would,
// and ends it.
using FileDialogScript = std::function<void(QWidget* dialog)>;

struct ProgressRecord {
  std::string caption, label;
  int maximum = 0;
  int position = 0;  // where the work stood when it ended
  bool cancelled = false;
};
// What a user does while a progress display is up; returns IDOK to wait for
// the end or IDCANCEL to press Cancel.
using ProgressScript = std::function<int()>;

// Test side.
void SetTesting(bool on);
bool Testing();
void SetFailureReporter(std::function<void(const std::string&)> report);
void ExpectMessageBox(int answer);
// The next message box is the real one, shown and driven by drive (which
// presses one of its buttons); the button pressed is its answer.
void ExpectRealMessageBox(std::function<void(QWidget* box)> drive);
// An empty list cancels the dialog.
void ExpectFileDialog(const std::vector<std::string>& paths);
// The next file dialog is the real one, driven by drive; what it returns is recorded.
void ExpectRealFileDialog(FileDialogScript drive);
// The colour chooser ends with OK and colour; customEdits are (index, colour)
// pairs the user set among the custom colours before closing.
void ExpectColourChooser(COLORREF colour,
                         const std::vector<std::pair<int, COLORREF>>& customEdits = {});
void ExpectColourChooserCancel();
// The user picks command from the popup menu; 0 dismisses it. Picking a
// command the menu does not offer enabled fails the test.
void ExpectPopupMenu(UINT command);
void ExpectDialog(int templateId, DialogScript script);
// The next shell open; with opens false no program could open the target.
void ExpectShellOpen(bool opens = true);
// The progress display waits for its work to end (IDOK) or is cancelled at
// once (IDCANCEL); whileRunning runs first, while the work goes on.
void ExpectProgress(int answer, std::function<void()> whileRunning = nullptr);
// Describes the expectations nobody consumed (empty when all were met).
std::string Unmet();
// Forgets expectations and records.
void Reset();
const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<FileDialogRecord>& FileDialogs();
const std::vector<ColourChooserRecord>& ColourChoosers();
const std::vector<PopupMenuRecord>& PopupMenus();
const std::vector<std::string>& ShellOpens();
const std::vector<ProgressRecord>& Progresses();

// Layer side.
void ReportFailure(const std::string& what);
// owner: the window the box belongs to (centred on it); null means the main window.
int RunMessageBox(const char* text, const char* caption, UINT type, QWidget* owner = nullptr);
// Fills request->paths; false when cancelled.
bool RunFileDialog(FileDialogRecord* request);
// The platform's colour chooser over owner; customColours (16 entries) are shown
// and take back what the user changed. False when cancelled.
bool RunColourChooser(QWidget* owner, COLORREF* colour, UINT flags, COLORREF* customColours);
// Records the request; in test mode answers it from the expectation and returns
// the chosen command (0 when dismissed), otherwise returns false so the caller
// runs the real menu.
bool AnswerPopupMenu(PopupMenuRecord* request);
// The script for a dialog about to run; false (after reporting) when none was expected.
bool TakeDialogScript(int templateId, DialogScript* script);
// Opens target (a file or an address) with the program the desktop associates
// with it; false when none could.
bool ShellOpen(const std::string& target);
// The script for a progress display about to run; false (after reporting) when none was expected.
bool TakeProgressScript(ProgressScript* script, const std::string& what);
void RecordProgress(const ProgressRecord& record);

// While a modal runs the frame and the tool windows report themselves disabled.
int Depth();
struct Scope {
  Scope();
  ~Scope();
};

// "desc|*.a;*.b|desc2|*.c||" becomes "desc (*.a *.b);;desc2 (*.c)".
std::string QtFilterFromWindows(const std::string& filter);

}  // namespace modal

// A message box without owner: the text and caption, the buttons of type.
int MessageBoxA(const char* text, const char* caption, UINT type);

class CWnd;
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_NOASSOC = 31;
constexpr intptr_t kShellExecuteOk = 42;
// Opens file with its associated program through the modal seam (verb,
// parameters, folder and show state are the default ones here). Above 32 when
// it started; SE_ERR_FNF for a local file that is not there, SE_ERR_NOASSOC
// when no program would open it.
intptr_t ShellExecuteA(CWnd* owner, const char* verb, const char* file, const char* parameters,
                       const char* folder, int show);

constexpr UINT OFN_READONLY = 0x1;
constexpr UINT OFN_OVERWRITEPROMPT = 0x2;
constexpr UINT OFN_HIDEREADONLY = 0x4;
constexpr UINT OFN_ALLOWMULTISELECT = 0x200;
constexpr UINT OFN_FILEMUSTEXIST = 0x1000;
constexpr UINT OFN_EXPLORER = 0x80000;

class CWnd;

constexpr UINT CC_RGBINIT = 0x1;
constexpr UINT CC_FULLOPEN = 0x2;
constexpr UINT CC_ANYCOLOR = 0x100;

// The colour chooser: opened at the initial colour, with sixteen custom colours
// the caller keeps (and that the chooser updates) between uses.
class CColorDialog {
 public:
  CColorDialog(COLORREF initial = 0, UINT flags = 0, CWnd* parent = nullptr);
  void SetCustomColours(COLORREF* sixteen) { customColours_ = sixteen; }
  int DoModal();
  COLORREF GetColor() const { return colour_; }

 private:
  COLORREF colour_;
  UINT flags_;
  CWnd* parent_;
  COLORREF* customColours_ = nullptr;
};

// The open and save dialog. The selection has no length limit.
class CFileDialog {
 public:
  CFileDialog(BOOL open, const char* defaultExtension = nullptr, const char* fileName = nullptr,
              UINT flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  int DoModal();
  std::string GetPathName() const { return paths_.empty() ? std::string() : paths_[0]; }
  std::string GetFileName() const;
  const std::vector<std::string>& GetPathNames() const { return paths_; }

 private:
  modal::FileDialogRecord request_;
  std::vector<std::string> paths_;
};
