#pragma once
// What a save written in place leaves when it is killed, made on purpose: the
// saving child is killed as soon as its backup exists.
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "image/AtomicFile.h"
#include "image/SaveGuard.h"

namespace savefixtures {

// The backups of the file at path that interrupted saves left (with
// includeRunning, those of saves still running too).
inline std::vector<std::string> BackupsOf(const std::string& path, bool includeRunning = false) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return FindSaveBackups(FinalPath(path.c_str()), st, includeRunning);
}

inline bool SaveBytes(const std::string& path, const std::string& bytes) {
  AtomicFile f(path.c_str());
  return f.ok() && std::fwrite(bytes.data(), 1, bytes.size(), f.stream()) == bytes.size() && f.commit();
}

// Saves bytes over path (a file written in place: several links, say) in a
// child that is killed once its backup exists. True when a backup was left.
inline bool LeaveInterruptedSave(const std::string& path, const std::string& bytes) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(SaveBytes(path, bytes) ? 0 : 1);
    bool finished = false;
    while (BackupsOf(path, true).empty()) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        finished = true;
        break;
      }
    }
    if (!finished) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (!BackupsOf(path).empty()) return true;
  }
  return false;
}

}  // namespace savefixtures
