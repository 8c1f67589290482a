#pragma once
// Everything modal (message boxes, file dialogs, template dialogs, shell open)
// goes through here. In test mode each modal takes the next queued expectation:
// message boxes and file dialogs are answered from it, dialogs run its script.
// A modal that no test expected is reported as a failure and answered with
// Cancel, so a test run never waits for a person.
#include <functional>
#include <string>
#include <vector>

#include "Types.h"

class DialogDriver;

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

using DialogScript = std::function<void(DialogDriver&)>;

// Test side.
void SetTesting(bool on);
bool Testing();
void SetFailureReporter(std::function<void(const std::string&)> report);
void ExpectMessageBox(int answer);
// An empty list cancels the dialog.
void ExpectFileDialog(const std::vector<std::string>& paths);
void ExpectDialog(int templateId, DialogScript script);
void ExpectShellOpen();
// Describes the expectations nobody consumed (empty when all were met).
std::string Unmet();
// Forgets expectations and records.
void Reset();
const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<FileDialogRecord>& FileDialogs();
const std::vector<std::string>& ShellOpens();

// Layer side.
void ReportFailure(const std::string& what);
int RunMessageBox(const char* text, const char* caption, UINT type);
// Fills request->paths; false when cancelled.
bool RunFileDialog(FileDialogRecord* request);
// The script for a dialog about to run; false (after reporting) when none was expected.
bool TakeDialogScript(int templateId, DialogScript* script);
void ShellOpen(const std::string& target);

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

constexpr UINT OFN_READONLY = 0x1;
constexpr UINT OFN_OVERWRITEPROMPT = 0x2;
constexpr UINT OFN_HIDEREADONLY = 0x4;
constexpr UINT OFN_ALLOWMULTISELECT = 0x200;
constexpr UINT OFN_FILEMUSTEXIST = 0x1000;
constexpr UINT OFN_EXPLORER = 0x80000;

class CWnd;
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
