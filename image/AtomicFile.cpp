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
#include <sys/random.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "image/ImageMessages.h"
#include "image/SaveGuard.h"

// What an in-place write that fails midway can leave: the old contents are first
// copied to a backup (see SaveGuard.h) and made durable, and the room for the new
// bytes is reserved, before the first old byte is overwritten; running out of
// room for either fails the save with the old file intact. An I/O error or a
// crash during the copy into the file leaves new bytes over the start of the old
// ones, and the backup, which every later open and save of the file names.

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
void RemoveStaleTemps(int folderFd, const std::string& prefix) {
  const int listFd = dup(folderFd);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!folder) {
    if (listFd >= 0) close(listFd);
    return;
  }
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

void Say(const std::string& text) { ImageMessage(text.c_str(), "Brannox"); }

bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Copies size bytes of from into to, both from their start.
bool CopyBytes(int from, int to, off_t size) {
  std::vector<char> buffer;
  for (off_t at = 0; at < size;) {
    off_t in = at, out = at;
    const ssize_t n = buffer.empty() ? copy_file_range(from, &in, to, &out, size_t(size - at), 0) : -1;
    if (n > 0) {
      at += n;
      continue;
    }
    if (n == 0) return false;  // the file got shorter
    if (buffer.empty() && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      buffer.resize(size_t(1) << 20);
    } else if (buffer.empty()) {
      if (errno == EINTR) continue;
      return false;
    }
    const ssize_t r = pread(from, buffer.data(), std::min(buffer.size(), size_t(size - at)), at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !WriteAll(to, buffer.data(), size_t(r), at)) return false;
    at += r;
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno != EIO;
  close(fd);
  return synced;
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
  shownName_ = target;
  // A backup an interrupted save left stays; the user is told of it on every save.
  if (exists && S_ISREG(st.st_mode)) ReportSaveBackups(shownName_, FindSaveBackups(target_, st, false), true);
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
  // The folder's descriptor serves the clean-up: it still finds the temporary
  // file when the folder is renamed meanwhile.
  const int folderFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  RemoveStaleTemps(folderFd, prefix);
  std::string pattern = dir + "/" + prefix + "XXXXXX";
  const int fd = mkostemp(&pattern[0], O_CLOEXEC);
  if (fd < 0) {
    close(folderFd);
    return false;
  }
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
    unlinkat(folderFd, pattern.c_str() + dir.size() + 1, 0);
    close(fd);
    close(folderFd);
    return false;
  }
  tempFd_ = fd;
  tempPath_ = pattern;
  folderFd_ = folderFd;
  tempName_ = pattern.substr(dir.size() + 1);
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
  if (!committed_ && besideTarget_) unlinkat(folderFd_, tempName_.c_str(), 0);
  if (tempFd_ >= 0) close(tempFd_);
  // A backup still here holds the old contents of a file the copy did not
  // finish: it stays, and closing it lets the next open find it.
  if (backupFd_ >= 0) close(backupFd_);
  if (targetFd_ >= 0) close(targetFd_);
  if (folderFd_ >= 0) close(folderFd_);
}

bool AtomicFile::releaseStream() {
  if (!stream_) return false;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!closed) failed_ = true;
  return closed;
}

namespace {

// The backup is written nameless where the file system allows it and named only
// once it is whole and durable, so a crash while it is written leaves no backup
// that looks complete. Elsewhere it is written under its name.
int NewBackup(const std::string& folder, const std::string& prefix, std::string* path) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    path->clear();
    return fd;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  *path = folder + "/" + prefix + "XXXXXX";
  return mkostemp(&(*path)[0], O_CLOEXEC);
}

// The file's other names may be in other folders: they find a backup beside
// this one through a link in the cache folder (linkPrefix there), made before
// the backup gets its name so that no named backup lacks it.
void LinkFromCache(const std::string& backup, const std::string& linkPrefix, std::string* link) {
  const std::string cache = SaveBackupCacheFolder(true);
  if (cache.empty()) return;
  std::string absolute = backup;
  if (absolute[0] != '/') {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return;
    absolute = std::string(here) + "/" + absolute;
  }
  const std::string name = cache + "/" + linkPrefix + backup.substr(backup.size() - 6);
  if (symlink(absolute.c_str(), name.c_str()) == 0) {
    *link = name;
    SyncFolder(cache);
  }
}

bool NameBackup(int fd, const std::string& folder, const std::string& prefix, const std::string& linkPrefix,
                std::string* path, std::string* link) {
  if (!path->empty()) {
    if (!linkPrefix.empty()) LinkFromCache(*path, linkPrefix, link);
    return true;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return false;
    std::string name = folder + "/" + prefix;
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    if (!linkPrefix.empty()) LinkFromCache(name, linkPrefix, link);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *path = name;
      return true;
    }
    const int error = errno;
    if (!link->empty()) unlink(link->c_str());
    link->clear();
    errno = error;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool AtomicFile::backUp(const struct stat& old) {
  std::string dir, base;
  SplitPath(target_, &dir, &base);
  std::string path, folder, prefix;
  int fd = -1;
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) == 0) {
    folder = dir;
    prefix = SaveBackupPrefix(old, true);
    fd = NewBackup(folder, prefix, &path);
  }
  if (fd < 0) {
    folder = SaveBackupCacheFolder(true);
    prefix = SaveBackupPrefix(old, false);
    if (!folder.empty()) fd = NewBackup(folder, prefix, &path);
  }
  if (fd < 0) {
    Say("无法为 " + shownName_ + " 保存原来内容的备份" + (NoRoom(errno) ? "：空间不足" : "") +
        "。文件没有被保存，原来的内容保持不变。");
    return false;
  }
  // Locked while this save runs: a backup nobody holds was left by one that did not finish.
  flock(fd, LOCK_EX);
  const int source = open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat now;
  bool written = source >= 0 && fstat(source, &now) == 0 && now.st_dev == old.st_dev && now.st_ino == old.st_ino &&
                 fchmod(fd, 0600) == 0 && CopyBytes(source, fd, old.st_size) && fsync(fd) == 0 &&
                 NameBackup(fd, folder, prefix, folder == dir && old.st_nlink > 1 ? SaveBackupPrefix(old, false) : "",
                            &path, &backupLink_);
  const int error = errno;
  if (source >= 0) close(source);
  written = written && SyncFolder(folder);
  if (!written) {
    if (!path.empty()) unlink(path.c_str());
    if (!backupLink_.empty()) unlink(backupLink_.c_str());
    backupLink_.clear();
    close(fd);
    Say("无法为 " + shownName_ + " 保存原来内容的备份 (" + folder + ")" + (NoRoom(error) ? "：空间不足" : "") +
        "。文件没有被保存，原来的内容保持不变。");
    return false;
  }
  backupFd_ = fd;
  backupPath_ = path;
  return true;
}

void AtomicFile::dropBackup() {
  if (backupFd_ < 0) return;
  unlink(backupPath_.c_str());
  if (!backupLink_.empty()) unlink(backupLink_.c_str());
  close(backupFd_);
  backupFd_ = -1;
}

bool AtomicFile::copyIntoTarget() {
  struct stat staged, old;
  if (fstat(tempFd_, &staged) != 0 || fstat(targetFd_, &old) != 0) return false;
  const bool regular = S_ISREG(old.st_mode);
  if (regular) {
    // From the backup to the end, no other save and no read gets in between.
    if (!LockFileWithin(targetFd_, true)) {
      Say(shownName_ + " 正被另一处读写，" + std::to_string((FileLockWait() + 999) / 1000) +
          " 秒内没能锁定它。文件没有被保存。");
      return false;
    }
    // What the file holds now, after any save we waited for.
    if (fstat(targetFd_, &old) != 0) return false;
    if (old.st_size > 0 && !backUp(old)) return false;
  }
  if (regular && staged.st_size > old.st_size) {
    // Reserve the growth first; on failure give back what was reserved.
    if (posix_fallocate(targetFd_, old.st_size, staged.st_size - old.st_size) != 0) {
      if (ftruncate(targetFd_, old.st_size) != 0) {}
      dropBackup();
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
  if (ftruncate(targetFd_, staged.st_size) != 0 || fsync(targetFd_) != 0) return false;
  // The new contents are durable: the old ones are no longer needed.
  dropBackup();
  flock(targetFd_, LOCK_UN);
  return true;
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
    unlinkat(folderFd_, tempName_.c_str(), 0);
    committed_ = true;
    return true;
  }
  committed_ = true;
  // The rename is only durable once the folder that holds it is.
  std::string dir, base;
  SplitPath(target_, &dir, &base);
  return SyncFolder(dir) || errno != EIO;
}
