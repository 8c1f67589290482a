#pragma once
// Opens a file with the desktop's default program for it, through xdg-open
// started with an argument vector (never a shell). xdg-open ends once the
// program it starts is running; its exit status says whether it could.
#include <string>

struct DefaultProgramStart {
  bool ok = false;
  // When not ok: xdg-open's exit status, or the error of a start that failed.
  std::string problem;
};

// Waits for xdg-open up to waitSeconds; one still running then counts as
// started (it is reaped in the background).
DefaultProgramStart OpenWithDefaultProgram(const std::string& path, int waitSeconds = 10);
