/*
 * Answers each modal either by running a Qt window or, in test mode, from a queue held in one
 * shared state. The Expect functions append to the queue, and the functions that run or answer a
 * modal take from its front through Take, which compares only that front entry, so expectations
 * must be queued in the order the modals will appear. Most outcomes are appended to record lists
 * that a test reads afterwards. A message box or file dialog whose expectation carries a script
 * still runs the real window, driven by a timer. The Windows-style functions and dialog classes at
 * the end translate their arguments and results to and from these calls.
 */
#include "platform/ModalSeam.h"

#include <unistd.h>

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <deque>

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/MessageBoxWindow.h"
#include "platform/QtText.h"
#include "platform/Wnd.h"
#include "platform/WindowPlacement.h"

namespace modal {
namespace {

enum class Kind { MessageBox, FileDialog, ColourChooser, PopupMenu, Dialog, ShellOpen, Progress };
const char* KindName(Kind k) {
  switch (k) {
    case Kind::MessageBox: return "message box";
    case Kind::FileDialog: return "file dialog";
    case Kind::ColourChooser: return "colour chooser";
    case Kind::PopupMenu: return "popup menu";
    case Kind::Dialog: return "dialog";
    case Kind::ShellOpen: return "shell open";
    case Kind::Progress: return "progress display";
  }
  return "?";
}

// One queued answer; kind decides which other fields count. The meaning of answer varies too: a
// button id for message boxes, IDOK or IDCANCEL for the colour chooser and progress display, a
// command id for popup menus, 1 or 0 for a shell open.
struct Expectation {
  Kind kind = Kind::MessageBox;
  int answer = 0;
  std::vector<std::string> paths;
  COLORREF colour = 0;
  std::vector<std::pair<int, COLORREF>> customEdits;
  int templateId = 0;
  DialogScript script;
  FileDialogScript fileScript;  // set: the real file dialog runs, driven by it
  std::function<void(QWidget*)> boxScript;  // set: the real message box runs, driven by it
  std::function<void()> whileRunning;
};

struct State {
  bool testing = false;
  std::function<void(const std::string&)> report;
  std::deque<Expectation> queue;
  std::vector<MessageBoxRecord> boxes;
  std::vector<FileDialogRecord> files;
  std::vector<ColourChooserRecord> colours;
  std::vector<PopupMenuRecord> popups;
  std::vector<std::string> shellOpens;
  std::vector<ProgressRecord> progresses;
  // Number of live Scope objects, so nested modals count separately.
  int depth = 0;
};
// The state is built on first use, so a call made during static initialisation elsewhere still
// finds it constructed.
State& SeamState() {
  static State s;
  return s;
}

// Pops the next expectation when it is of kind (and dialog id); reports otherwise.
bool Take(Kind kind, int templateId, Expectation* out, const std::string& what) {
  State& s = SeamState();
  if (s.queue.empty()) {
    ReportFailure("unexpected " + std::string(KindName(kind)) + ": " + what);
    return false;
  }
  Expectation& e = s.queue.front();
  // Template ids are compared for dialogs only; the other callers pass 0. On a mismatch the front
  // entry stays queued, so the next modal is compared with it again and Unmet still lists it.
  if (e.kind != kind || (kind == Kind::Dialog && e.templateId != templateId)) {
    std::string want = KindName(e.kind);
    if (e.kind == Kind::Dialog) want += " " + std::to_string(e.templateId);
    ReportFailure("expected " + want + " but got " + KindName(kind) + ": " + what);
    return false;
  }
  *out = std::move(e);
  // e refers to the front element, so it must be moved out before this pop destroys it.
  s.queue.pop_front();
  return true;
}

}  // namespace

void SetTesting(bool on) { SeamState().testing = on; }
bool Testing() { return SeamState().testing; }
void SetFailureReporter(std::function<void(const std::string&)> report) { SeamState().report = report; }

void ExpectMessageBox(int answer) {
  Expectation e;
  e.kind = Kind::MessageBox;
  e.answer = answer;
  SeamState().queue.push_back(e);
}
void ExpectRealMessageBox(std::function<void(QWidget* box)> drive) {
  Expectation e;
  e.kind = Kind::MessageBox;
  e.boxScript = std::move(drive);
  SeamState().queue.push_back(std::move(e));
}
void ExpectFileDialog(const std::vector<std::string>& paths) {
  Expectation e;
  e.kind = Kind::FileDialog;
  e.paths = paths;
  SeamState().queue.push_back(e);
}
void ExpectRealFileDialog(FileDialogScript drive) {
  Expectation e;
  e.kind = Kind::FileDialog;
  e.fileScript = std::move(drive);
  SeamState().queue.push_back(std::move(e));
}
void ExpectColourChooser(COLORREF colour, const std::vector<std::pair<int, COLORREF>>& customEdits) {
  Expectation e;
  e.kind = Kind::ColourChooser;
  e.answer = IDOK;
  e.colour = colour;
  e.customEdits = customEdits;
  SeamState().queue.push_back(e);
}
void ExpectColourChooserCancel() {
  Expectation e;
  e.kind = Kind::ColourChooser;
  e.answer = IDCANCEL;
  SeamState().queue.push_back(e);
}
void ExpectPopupMenu(UINT command) {
  Expectation e;
  e.kind = Kind::PopupMenu;
  e.answer = int(command);
  SeamState().queue.push_back(e);
}
void ExpectDialog(int templateId, DialogScript script) {
  Expectation e;
  e.kind = Kind::Dialog;
  e.templateId = templateId;
  e.script = std::move(script);
  SeamState().queue.push_back(std::move(e));
}
void ExpectShellOpen(bool opens) {
  Expectation e;
  e.kind = Kind::ShellOpen;
  e.answer = opens ? 1 : 0;
  SeamState().queue.push_back(e);
}

void ExpectProgress(int answer, std::function<void()> whileRunning) {
  Expectation e;
  e.kind = Kind::Progress;
  e.answer = answer;
  e.whileRunning = std::move(whileRunning);
  SeamState().queue.push_back(std::move(e));
}

// Lists the leftovers in queue order: a dialog with template 7 followed by a popup menu gives
// "dialog 7, popup menu".
std::string Unmet() {
  std::string out;
  for (const Expectation& e : SeamState().queue) {
    if (!out.empty()) out += ", ";
    out += KindName(e.kind);
    if (e.kind == Kind::Dialog) out += " " + std::to_string(e.templateId);
  }
  return out;
}

// Leaves the testing flag, the reporter and depth alone. Depth belongs to the live Scope objects:
// zeroing it under one would make it negative when that Scope ends.
void Reset() {
  State& s = SeamState();
  s.queue.clear();
  s.boxes.clear();
  s.files.clear();
  s.colours.clear();
  s.popups.clear();
  s.shellOpens.clear();
  s.progresses.clear();
}
const std::vector<MessageBoxRecord>& MessageBoxes() { return SeamState().boxes; }
const std::vector<FileDialogRecord>& FileDialogs() { return SeamState().files; }
const std::vector<ColourChooserRecord>& ColourChoosers() { return SeamState().colours; }
const std::vector<PopupMenuRecord>& PopupMenus() { return SeamState().popups; }
const std::vector<std::string>& ShellOpens() { return SeamState().shellOpens; }
const std::vector<ProgressRecord>& Progresses() { return SeamState().progresses; }

// With no reporter set, a failure is only printed to stderr.
void ReportFailure(const std::string& what) {
  if (SeamState().report)
    SeamState().report(what);
  else
    std::fprintf(stderr, "modal: %s\n", what.c_str());
}

int Depth() { return SeamState().depth; }
Scope::Scope() { ++SeamState().depth; }
Scope::~Scope() { --SeamState().depth; }

// The answer for a box that no expectation matched. The mask drops the icon bits first, so
// MB_YESNO combined with an icon still gives IDNO; a box with only OK can give nothing but IDOK.
static int CancelAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
  }
}

int RunMessageBox(const char* text, const char* caption, UINT type, QWidget* owner) {
  MessageBoxRecord rec;
  rec.text = text ? text : "";
  rec.caption = caption ? caption : "";
  rec.type = type;
  std::function<void(QWidget*)> drive;
  if (Testing()) {
    Expectation e;
    const bool taken = Take(Kind::MessageBox, 0, &e, "\"" + rec.text + "\" / \"" + rec.caption + "\"");
    // Without a script the box is answered here and no window or Scope is created, so Depth does
    // not rise. An unexpected box is recorded as well, with its cancel answer.
    if (!taken || !e.boxScript) {
      rec.answer = taken ? e.answer : CancelAnswer(type);
      SeamState().boxes.push_back(rec);
      return rec.answer;
    }
    drive = std::move(e.boxScript);
  }
  // Held until the function returns, so Depth counts this box while exec runs.
  Scope scope;
  // Above whatever modal window is up, so it can be answered; centred on its owner.
  QWidget* above = QApplication::activeModalWidget();
  if (!above) above = owner ? owner->window() : nullptr;
  if (!above)
    if (CWnd* main = AfxGetMainWnd()) above = main->GetWidget();
  MessageBoxWindow box(rec.text, rec.caption, type, above);
  box.Place(owner);
  if (drive) {
    // A zero timer fires only once exec below is running its event loop, when the box is up. The
    // box is the context object of both timers, so neither can fire after it is destroyed, and
    // drive, captured by reference, outlives exec.
    QTimer::singleShot(0, &box, [&box, &drive] { drive(&box); });
    // A script that leaves the box up must not hang the run.
    QTimer::singleShot(20000, &box, [&box] {
      ReportFailure("the message box was left open by its script");
      box.done(0);
    });
  }
  box.exec();
  rec.answer = box.Answer();
  // drive is set only in test mode, so boxes shown to a user are not recorded.
  if (drive) SeamState().boxes.push_back(rec);
  return rec.answer;
}

// Cuts the filter at the bars, then reads the pieces in pairs of description and patterns.
// "Text|*.txt;*.*||" yields the pieces "Text", "*.txt;*.*" and an empty one, and returns "Text
// (*.txt *)".
std::string QtFilterFromWindows(const std::string& filter) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Keeps a last piece that has no closing bar.
  if (!cur.empty()) parts.push_back(cur);
  std::string out;
  // The bound i + 1 drops a trailing description that has no patterns after it.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the list
    // ";" separates patterns; "*.*" means every file there, with or without a point.
    std::string patterns, one;
    // Runs one step past the end and supplies a ";" there, so the last pattern is flushed by the
    // same code as the others.
    for (size_t k = 0; k <= parts[i + 1].size(); ++k) {
      char c = k < parts[i + 1].size() ? parts[i + 1][k] : ';';
      if (c != ';') {
        one += c;
        continue;
      }
      // Doubled or trailing semicolons leave empty patterns, which are skipped.
      if (one.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += one == "*.*" ? "*" : one;
      one.clear();
    }
    if (!out.empty()) out += ";;";
    out += parts[i] + " (" + patterns + ")";
  }
  return out;
}

namespace {

// The names typed into the file-name field: one name, or several each in
// double quotes; relative names are in the dialog's folder. Qt's own answer
// takes the names selected in its list instead when there are any, so a typed
// name the filter hides or in another folder would be lost.
QStringList TypedNames(const QString& text, const QDir& folder) {
  QStringList names;
  if (text.contains(u'"')) {
    const QStringList parts = text.split(u'"');
    // Splitting at the quotes leaves the quoted names at the odd positions: "a.txt" "b.txt"
    // becomes an empty part, a.txt, a space, b.txt and an empty part, so 1 and 3 are taken.
    for (qsizetype i = 1; i < parts.size(); i += 2)
      if (!parts[i].isEmpty()) names << parts[i];
  } else if (!text.trimmed().isEmpty()) {
    names << text.trimmed();
  }
  QStringList paths;
  for (const QString& n : names) {
    QString name = n;
    // mid(1) keeps the slash, so "~/x" becomes the home path followed by "/x". A form such as
    // "~name" is not expanded and counts as relative.
    if (name == "~" || name.startsWith("~/")) name = QDir::homePath() + name.mid(1);
    paths << QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder.absoluteFilePath(name));
  }
  return paths;
}

// request carries the settings in and the chosen paths out; a cancelled dialog returns before its
// paths are touched. drive is empty outside test mode.
bool RunRealFileDialog(FileDialogRecord* request, const FileDialogScript& drive) {
  Scope scope;
  QFileDialog dlg(QApplication::activeWindow());
  // The lookup of "fileNameEdit" after the dialog closes relies on Qt's own widgets, which a
  // native dialog would not show.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  // The descriptions already name their patterns, as the program's filters are written.
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setNameFilter(QString::fromStdString(QtFilterFromWindows(request->filter)));
  if (!request->defaultExtension.empty())
    dlg.setDefaultSuffix(QString::fromStdString(request->defaultExtension));
  if (request->open) {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files can be chosen only when opening; the save branch does not look at this flag.
    dlg.setFileMode(request->flags & OFN_ALLOWMULTISELECT ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The Qt option is the reverse of the Windows flag, hence the negation.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !(request->flags & OFN_OVERWRITEPROMPT));
  }
  // Like the system's dialogs, start in the current directory (a proposed
  // name with a folder moves there); Qt would start where its last dialog was.
  dlg.setDirectory(QDir::currentPath());
  if (!request->fileName.empty()) dlg.selectFile(QString::fromStdString(request->fileName));
  CentreWhenShown(&dlg, dlg.parentWidget());
  if (drive) {
    // Starts the script once exec is processing events; drive is the caller's object and outlives
    // the dialog.
    QTimer::singleShot(0, &dlg, [&dlg, &drive] { drive(&dlg); });
    // A script that leaves the dialog up must not hang the run.
    QTimer::singleShot(20000, &dlg, [&dlg] {
      ReportFailure("the file dialog was left open by its script");
      dlg.reject();
    });
  }
  if (dlg.exec() != QDialog::Accepted) return false;
  QStringList chosen = dlg.selectedFiles();
  // Only opening prefers the typed text. Saving keeps Qt's list, to which the default suffix set
  // above applies, whereas TypedNames adds no suffix.
  if (request->open)
    if (auto* edit = dlg.findChild<QLineEdit*>("fileNameEdit")) {
      // Relative names are resolved against the folder the dialog shows at the end, which may
      // differ from the one it started in.
      const QStringList typed = TypedNames(edit->text(), dlg.directory());
      if (!typed.isEmpty()) chosen = typed;
    }
  request->paths.clear();
  for (const QString& f : chosen) request->paths.push_back(f.toStdString());
  request->answered = !request->paths.empty();
  return request->answered;
}

}  // namespace

bool RunFileDialog(FileDialogRecord* request) {
  if (Testing()) {
    Expectation e;
    bool ok = Take(Kind::FileDialog, 0, &e, request->filter);
    if (ok && e.fileScript) {
      // The request is recorded after the dialog has run, so the record holds its paths, or its
      // cancelled state.
      ok = RunRealFileDialog(request, e.fileScript);
      SeamState().files.push_back(*request);
      return ok;
    }
    // An unexpected dialog and an expected one with an empty path list both end as cancelled.
    ok = ok && !e.paths.empty();
    request->answered = ok;
    request->paths = ok ? e.paths : std::vector<std::string>();
    SeamState().files.push_back(*request);
    return ok;
  }
  return RunRealFileDialog(request, nullptr);
}

// COLORREF holds red in its lowest byte, so the parts are taken out one by one instead of passing
// the number to QColor.
static QColor QtColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// colour is the starting value and, after OK, the result; cancelling leaves it unchanged.
// customColours may be null, otherwise it must have 16 entries.
bool RunColourChooser(QWidget* owner, COLORREF* colour, UINT flags, COLORREF* customColours) {
  ColourChooserRecord rec;
  // The starting values are copied before anything is written back through the pointers.
  rec.initial = *colour;
  rec.flags = flags;
  if (customColours)
    for (int i = 0; i < 16; ++i) rec.customColours[i] = customColours[i];
  if (Testing()) {
    Expectation e;
    char initial[16];
    std::snprintf(initial, sizeof initial, "#%02x%02x%02x", GetRValue(*colour), GetGValue(*colour),
                  GetBValue(*colour));
    rec.answered = Take(Kind::ColourChooser, 0, &e, std::string("initial colour ") + initial) &&
                   e.answer == IDOK;
    if (rec.answered) {
      rec.chosen = e.colour;
      *colour = e.colour;
      // Edits with an index outside 0 to 15 are skipped; of two for the same index, the later one
      // stands.
      if (customColours)
        for (const auto& [index, c] : e.customEdits)
          if (index >= 0 && index < 16) customColours[index] = c;
    }
    SeamState().colours.push_back(rec);
    return rec.answered;
  }
  Scope scope;
  // Qt keeps one set of custom colours per process; the caller's set is the one shown.
  if (customColours)
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, QtColour(customColours[i]));
  QColorDialog dialog(owner ? owner->window() : QApplication::activeWindow());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  CentreWhenShown(&dialog, dialog.parentWidget());
  dialog.setCurrentColor(QtColour(*colour));
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Read back before the result is checked, so custom colours changed in a chooser that is then
  // cancelled still reach the caller.
  if (customColours)
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
      const QColor c = QColorDialog::customColor(i);
      customColours[i] = RGB(c.red(), c.green(), c.blue());
    }
  if (!ok) return false;
  const QColor chosen = dialog.selectedColor();
  *colour = RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

// The return value says whether the menu was answered here, not whether a command was picked. In
// test mode it is true even for an unexpected menu, whose chosen stays 0, so the caller does not
// open a real one.
bool AnswerPopupMenu(PopupMenuRecord* request) {
  if (!Testing()) return false;
  Expectation e;
  request->chosen = 0;
  if (Take(Kind::PopupMenu, 0, &e, std::to_string(request->items.size()) + " items")) {
    const UINT want = UINT(e.answer);
    // 0 stands for dismissal and needs no matching item.
    bool offered = want == 0;
    for (const PopupMenuRecord::Item& it : request->items)
      if (it.id == want && it.enabled) offered = true;
    if (offered)
      request->chosen = want;
    else
      ReportFailure("popup menu has no enabled command " + std::to_string(want));
  }
  SeamState().popups.push_back(*request);
  return true;
}

// Does not look at Testing() itself: called outside a test run with an empty queue, it reports a
// failure and returns false.
bool TakeDialogScript(int templateId, DialogScript* script) {
  Expectation e;
  if (!Take(Kind::Dialog, templateId, &e, "dialog " + std::to_string(templateId))) return false;
  *script = std::move(e.script);
  return true;
}

bool ShellOpen(const std::string& target) {
  if (Testing()) {
    Expectation e;
    const bool expected = Take(Kind::ShellOpen, 0, &e, target);
    // Recorded whether or not the opening was expected.
    SeamState().shellOpens.push_back(target);
    return expected && e.answer != 0;
  }
  return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(target)));
}

// The script built here owns copies of the answer and the callback, since e is gone by the time it
// is called.
bool TakeProgressScript(ProgressScript* script, const std::string& what) {
  Expectation e;
  if (!Take(Kind::Progress, 0, &e, what)) return false;
  *script = [answer = e.answer, whileRunning = std::move(e.whileRunning)] {
    if (whileRunning) whileRunning();
    return answer;
  };
  return true;
}

void RecordProgress(const ProgressRecord& record) { SeamState().progresses.push_back(record); }

}  // namespace modal

int MessageBoxA(const char* text, const char* caption, UINT type) {
  return modal::RunMessageBox(text, caption, type);
}

intptr_t ShellExecuteA(CWnd*, const char*, const char* file, const char*, const char*, int) {
  // Returns before the seam is reached, so no expectation is used up.
  if (!file || !*file) return SE_ERR_FNF;
  // A local file that is not there cannot be opened by any program.
  const bool local = QUrl::fromUserInput(QtText(file)).isLocalFile();
  // In test mode a missing file still goes on to ShellOpen, so a test can expect the opening of a
  // path that does not exist on disk.
  if (local && access(file, F_OK) != 0 && !modal::Testing()) return SE_ERR_FNF;
  return modal::ShellOpen(file) ? kShellExecuteOk : SE_ERR_NOASSOC;
}

CColorDialog::CColorDialog(COLORREF initial, UINT flags, CWnd* parent)
    : colour_(initial), flags_(flags), parent_(parent) {}

int CColorDialog::DoModal() {
  // The chooser works on a copy, so GetColor keeps its old value after a cancel. The custom
  // colours are passed by pointer and are not protected in this way.
  COLORREF colour = colour_;
  if (!modal::RunColourChooser(parent_ ? parent_->GetWidget() : nullptr, &colour, flags_, customColours_))
    return IDCANCEL;
  colour_ = colour;
  return IDOK;
}

CFileDialog::CFileDialog(BOOL open, const char* defaultExtension, const char* fileName, UINT flags,
                         const char* filter, CWnd*) {
  // Null strings are replaced by empty ones, because a std::string cannot be built from null.
  request_.open = open != FALSE;
  request_.defaultExtension = defaultExtension ? defaultExtension : "";
  request_.fileName = fileName ? fileName : "";
  request_.flags = flags;
  request_.filter = filter ? filter : "";
}

int CFileDialog::DoModal() {
  // Cleared first, so after a cancel the getters do not return the previous selection.
  paths_.clear();
  // Running on a copy keeps request_ as constructed, and a second DoModal begins with the same
  // proposed name and flags.
  modal::FileDialogRecord request = request_;
  if (!modal::RunFileDialog(&request)) return IDCANCEL;
  // RunFileDialog returns true only with at least one path, which front() below depends on.
  paths_ = request.paths;
  // As the system's dialogs do, the chosen folder becomes the current
  // directory, so the next dialog starts there.
  const std::string& first = paths_.front();
  const size_t slash = first.find_last_of('/');
  if (slash != std::string::npos) {
    // "/a.txt" has its last slash at 0 and gives "/", where substr would give an empty name;
    // "/home/x/a.txt" gives "/home/x".
    const std::string folder = slash == 0 ? "/" : first.substr(0, slash);
    // A folder we cannot enter leaves the current directory as it was.
    const int entered = chdir(folder.c_str());
    (void)entered;
  }
  return IDOK;
}

std::string CFileDialog::GetFileName() const { return AfxFileName(GetPathName()); }
