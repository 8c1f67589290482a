#pragma once
// A modal progress display for work that runs on other threads: a label, a bar
// and Cancel. The user-interface thread keeps handling events (repaints
// included) while the display is up; the rest of the program takes no input.
// In test mode the modal seam answers it (modal::ExpectProgress).
#include <functional>
#include <string>

class CWnd;

struct ProgressWork {
  // Polled from the user-interface thread: how far the work is (0 to maximum)
  // and whether it has ended. Both must be safe to call while it runs.
  std::function<int()> position;
  std::function<bool()> finished;
  // Asks the work to stop; called once, on the user-interface thread.
  std::function<void()> cancel;
  int maximum = 100;
};

// Shows the display over owner until work.finished() is true. Cancel (the
// button, Escape or the close box) asks the work to stop and keeps the display
// until it has. IDOK when the work ended by itself, IDCANCEL after a cancel.
int RunProgressDialog(const char* caption, const char* label, const ProgressWork& work,
                      CWnd* owner = nullptr);

// True while a progress display is up.
bool ProgressDialogRunning();
// The main frame asks here before it closes: with no display up it may close
// at once (true). Otherwise the user is asked whether to cancel the work; on
// Yes the work is cancelled and closeLater runs, posted for frame, once the
// display has gone.
// Either way the frame does not close now (false).
bool ProgressAllowsClose(CWnd* frame, std::function<void()> closeLater);
extern const char kProgressCloseQuestion[];
