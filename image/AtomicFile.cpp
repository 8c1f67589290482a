#include "image/AtomicFile.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

AtomicFile::AtomicFile(const char* target) {
  if (!target || !*target) { failed_ = true; return; }
  target_ = target;
  // Saving over a symbolic link updates the file it points to, not the link.
  struct stat st;
  if (lstat(target, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = realpath(target, nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  // A file we may not write is refused, as a plain open for writing would
  // refuse it; the rename alone would replace it whenever the folder allows.
  if (access(target_.c_str(), F_OK) == 0 && access(target_.c_str(), W_OK) != 0) {
    failed_ = true;
    return;
  }
  std::string pattern = target_ + ".tmpXXXXXX";
  int fd = mkstemp(&pattern[0]);
  if (fd < 0) { failed_ = true; return; }
  tempPath_ = pattern;
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    close(fd);
    unlink(tempPath_.c_str());
    tempPath_.clear();
    failed_ = true;
  }
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !tempPath_.empty()) unlink(tempPath_.c_str());
}

bool AtomicFile::releaseStream() {
  if (!stream_) return false;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!closed) failed_ = true;
  return closed;
}

bool AtomicFile::commit() {
  if (failed_ || committed_ || tempPath_.empty()) return false;
  if (stream_) {
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed || !closed) { failed_ = true; return false; }
  }
  // mkstemp makes the file 0600; a saved image gets what a plain fopen would give.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  if (stat(target_.c_str(), &st) == 0)
    chmod(tempPath_.c_str(), st.st_mode & 07777);
  else
    chmod(tempPath_.c_str(), 0666 & ~mask);
  if (rename(tempPath_.c_str(), target_.c_str()) != 0) { failed_ = true; return false; }
  committed_ = true;
  return true;
}
