#include "image/AtomicFile.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

// What an in-place write that fails midway can leave: the room for the new bytes
// is reserved before the first old byte is overwritten, so running out of room
// (or over the file size limit) fails with the old file intact. Only an I/O error
// or a crash during the final copy leaves new bytes over the start of the old
// file; the save is reported as failed then.

namespace {

// Temporary files are named for the file they replace by a hash, not by its
// name, so that they stay short beside names of up to 255 bytes.
const char kTempPrefix[] = ".lumivex-";
const size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

std::string TempPrefixFor(const std::string& base) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : base) hash = (hash ^ c) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08" PRIx32, hash);
  return std::string(kTempPrefix) + hex + "-";
}

// Follows symbolic links to the file a plain open would write, even when that
// file does not exist yet. Empty on a loop or an unreadable link.
std::string FinalPath(const char* target) {
  std::string path = target;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof link);
    if (n <= 0 || size_t(n) >= sizeof link) return std::string();
    const std::string to(link, size_t(n));
    const size_t slash = path.rfind('/');
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return std::string();
}

void SplitPath(const std::string& path, std::string* dir, std::string* base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *base = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

// A save holds a lock on its temporary file while it lives, so one we can lock
// was left by a save that was killed.
void RemoveStaleTemps(const std::string& dir, const std::string& prefix) {
  DIR* folder = opendir(dir.c_str());
  if (!folder) return;
  const int dirFd = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirFd, entry->d_name, 0);
    close(fd);
  }
  closedir(folder);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes all of size bytes, at offset when it is not negative. A FIFO whose
// reader went away gives EPIPE here instead of killing the program.
bool WriteAll(int fd, const char* bytes, size_t size, off_t offset) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  bool ok = true, broken = false;
  while (size > 0) {
    const ssize_t n = offset >= 0 ? pwrite(fd, bytes, size, offset) : write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      broken = n < 0 && errno == EPIPE;
      ok = false;
      break;
    }
    bytes += n;
    size -= size_t(n);
    if (offset >= 0) offset += n;
  }
  if (broken && !sigismember(&old, SIGPIPE)) {
    const timespec now{0, 0};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

}  // namespace

AtomicFile::AtomicFile(const char* target) {
  if (!target || !*target) { failed_ = true; return; }
  // Saving over a symbolic link updates the file it points to, not the link, and
  // a link to nothing yet makes that file, as a plain open would.
  target_ = FinalPath(target);
  if (target_.empty()) { failed_ = true; return; }
  struct stat st;
  const bool exists = stat(target_.c_str(), &st) == 0;
  if ((!exists && errno != ENOENT) || (exists && S_ISDIR(st.st_mode))) { failed_ = true; return; }
  // A file we may not write is refused, as a plain open for writing would
  // refuse it; the rename alone would replace it whenever the folder allows.
  if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) { failed_ = true; return; }
  // A FIFO or device is written, never replaced; hard links only stay together
  // when the file itself is written.
  if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) {
    if (!openInPlace()) failed_ = true;
    return;
  }
  if (openBeside(exists ? &st : nullptr) || failed_) return;
  // No temporary file beside the target, or none that can carry its owner,
  // group and mode: a plain write would still succeed, so write in place.
  if (!exists || !openInPlace()) failed_ = true;
}

bool AtomicFile::openBeside(const struct stat* old) {
  std::string dir, base;
  SplitPath(target_, &dir, &base);
  const std::string prefix = TempPrefixFor(base);
  RemoveStaleTemps(dir, prefix);
  std::string pattern = dir + "/" + prefix + "XXXXXX";
  const int fd = mkostemp(&pattern[0], O_CLOEXEC);
  if (fd < 0) return false;
  flock(fd, LOCK_EX);
  bool carried;
  if (old) {
    // Owner first: changing it clears the set-id bits the mode then restores.
    struct stat now;
    carried = fchown(fd, old->st_uid, old->st_gid) == 0 && fchmod(fd, old->st_mode & 07777) == 0 &&
              fstat(fd, &now) == 0 && now.st_uid == old->st_uid && now.st_gid == old->st_gid &&
              (now.st_mode & 07777) == (old->st_mode & 07777);
  } else {
    carried = fchmod(fd, NewFileMode()) == 0;
  }
  const int streamFd = carried ? dup(fd) : -1;
  stream_ = streamFd >= 0 ? fdopen(streamFd, "wb") : nullptr;
  if (!stream_) {
    if (streamFd >= 0) close(streamFd);
    unlink(pattern.c_str());
    close(fd);
    return false;
  }
  tempFd_ = fd;
  tempPath_ = pattern;
  besideTarget_ = true;
  return true;
}

bool AtomicFile::openInPlace() {
  // Without O_NONBLOCK a FIFO nobody reads would hang the save; the open then fails.
  targetFd_ = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (targetFd_ < 0) return false;
  const int flags = fcntl(targetFd_, F_GETFL);
  if (flags < 0 || fcntl(targetFd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  return openStaging();
}

bool AtomicFile::openStaging() {
  // A nameless file: a killed save leaves nothing behind. Libraries that open by
  // name reach it through our descriptor.
  stream_ = std::tmpfile();
  if (!stream_) return false;
  tempFd_ = dup(fileno(stream_));
  if (tempFd_ < 0) return false;
  tempPath_ = "/proc/self/fd/" + std::to_string(tempFd_);
  return true;
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && besideTarget_) unlink(tempPath_.c_str());
  if (tempFd_ >= 0) close(tempFd_);
  if (targetFd_ >= 0) close(targetFd_);
}

bool AtomicFile::releaseStream() {
  if (!stream_) return false;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!closed) failed_ = true;
  return closed;
}

bool AtomicFile::copyIntoTarget() {
  struct stat staged, old;
  if (fstat(tempFd_, &staged) != 0 || fstat(targetFd_, &old) != 0) return false;
  const bool regular = S_ISREG(old.st_mode);
  if (regular && staged.st_size > old.st_size) {
    // Reserve the growth first; on failure give back what was reserved.
    if (posix_fallocate(targetFd_, old.st_size, staged.st_size - old.st_size) != 0) {
      if (ftruncate(targetFd_, old.st_size) != 0) {}
      return false;
    }
  }
  std::vector<char> buffer(size_t(1) << 20);
  for (off_t at = 0; at < staged.st_size;) {
    const ssize_t n = pread(tempFd_, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!WriteAll(targetFd_, buffer.data(), size_t(n), regular ? at : -1)) return false;
    at += n;
  }
  if (!regular) return true;
  return ftruncate(targetFd_, staged.st_size) == 0 && fsync(targetFd_) == 0;
}

bool AtomicFile::commit() {
  if (failed_ || committed_ || tempPath_.empty()) return false;
  if (stream_) {
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed || !closed) { failed_ = true; return false; }
  }
  if (inPlace()) {
    if (!copyIntoTarget()) { failed_ = true; return false; }
    committed_ = true;
    return true;
  }
  if (fsync(tempFd_) != 0) { failed_ = true; return false; }
  if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
    // A target that is a mount point (a file bound into a container) cannot be
    // renamed over; it can still be written.
    if (errno != EBUSY || (targetFd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC)) < 0 || !copyIntoTarget()) {
      failed_ = true;
      return false;
    }
    unlink(tempPath_.c_str());
    committed_ = true;
    return true;
  }
  committed_ = true;
  // The rename is only durable once the folder that holds it is.
  std::string dir, base;
  SplitPath(target_, &dir, &base);
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    const bool synced = fsync(dirFd) == 0 || errno != EIO;
    close(dirFd);
    if (!synced) return false;
  }
  return true;
}
