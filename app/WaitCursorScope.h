#pragma once
// The application's wait cursor for the life of a scope.
#include "app/HDRApp.h"

// Ends the wait cursor also when the work throws (a failed allocation).
class WaitCursorScope {
 public:
  explicit WaitCursorScope(bool on = true) : on_(on) {
    if (on_) theApp.DoWaitCursor(1);
  }
  ~WaitCursorScope() {
    if (on_) theApp.DoWaitCursor(-1);
  }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  bool on_;
};
