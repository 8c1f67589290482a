#include "image/SaveGuard.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "image/ImageMessages.h"

namespace {

std::atomic<int> g_lockWaitMs{10000};

// The far byte a waiting save locks for writing and every read passes.
constexpr off_t kTurnstileByte = off_t(INT64_MAX - 1);

bool Turnstile(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kTurnstileByte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Short naps first: the holders are usually done within milliseconds.
void Nap(int* microseconds) {
  const timespec t{0, long(*microseconds) * 1000};
  nanosleep(&t, nullptr);
  if (*microseconds < 5000) *microseconds *= 2;
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%" PRIx64, v);
  return text;
}

std::string BackupKey(const struct stat& file) {
  return Hex(uint64_t(file.st_dev)) + "-" + Hex(uint64_t(file.st_ino)) + "-";
}

const char kBesidePrefix[] = ".lumivex-backup-";
const size_t kSuffixLength = 6;  // mkstemp's XXXXXX

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A backup of a running save is locked by it; one we can lock is left over.
// One we may not open (another user's) counts as left over.
bool Running(int dirFd, const char* name) {
  const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool running = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return running;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void Collect(const std::string& folder, const std::string& prefix, bool includeRunning,
             std::vector<std::string>* found) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    std::string path = folder + "/" + name;
    if (S_ISLNK(st.st_mode)) {
      // The cache's pointer to a backup beside one of the file's names.
      char to[PATH_MAX];
      const ssize_t n = readlinkat(dirFd, entry->d_name, to, sizeof to - 1);
      if (n <= 0) continue;
      const std::string target(to, size_t(n));
      struct stat tt;
      if (lstat(target.c_str(), &tt) != 0 || !S_ISREG(tt.st_mode)) continue;
      bool known = false;
      for (const std::string& f : *found) known = known || SameFile(f, target);
      if (known) continue;
      const std::string targetFolder = FolderOf(target);
      const int targetDir = open(targetFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const std::string base = target.substr(target.rfind('/') + 1);
      const bool running = targetDir >= 0 && Running(targetDir, base.c_str());
      if (targetDir >= 0) close(targetDir);
      if (!running || includeRunning) found->push_back(target);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    bool known = false;
    for (const std::string& f : *found) known = known || SameFile(f, path);
    if (known) continue;
    if (includeRunning || !Running(dirFd, entry->d_name)) found->push_back(path);
  }
  closedir(dir);
}

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetFileLockWait(int milliseconds) { g_lockWaitMs = milliseconds < 0 ? 0 : milliseconds; }
int FileLockWait() { return g_lockWaitMs; }

// A file system without these locks (some network and user-space ones) gives
// no protection, but must not stop a save: it goes on as before.
bool Contended(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

bool LockFileWithin(int fd, bool exclusive) {
  const int64_t deadline = NowMs() + FileLockWait();
  int nap = 100;
  if (exclusive) {
    // The turnstile first: reads that come after it wait for this save.
    bool turnstile;
    while (!(turnstile = Turnstile(fd, F_WRLCK)) && Contended(errno)) {
      if (NowMs() >= deadline) return false;
      Nap(&nap);
    }
    nap = 100;
    bool locked;
    while (!(locked = flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK && NowMs() < deadline) Nap(&nap);
    const bool unsupported = !locked && errno != EWOULDBLOCK;
    if (turnstile) Turnstile(fd, F_UNLCK);
    return locked || unsupported;
  }
  for (;;) {
    // Never hold the turnstile while waiting, so a save gets it at once.
    const bool turnstile = Turnstile(fd, F_RDLCK);
    if (turnstile || !Contended(errno)) {
      const bool locked = flock(fd, LOCK_SH | LOCK_NB) == 0;
      const int error = errno;
      if (turnstile) Turnstile(fd, F_UNLCK);
      if (locked) return true;
      if (error != EWOULDBLOCK) return false;
    }
    if (NowMs() >= deadline) return false;
    Nap(&nap);
  }
}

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

std::string SaveBackupCacheFolder(bool create) {
  std::string base;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = getpwuid(geteuid());
      home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (!home) return std::string();
    base = std::string(home) + "/.cache";
  }
  const std::string folder = base + "/lumivex";
  if (!create) return folder;
  if (!MakeFolder(base) || !MakeFolder(folder)) return std::string();
  // Backups hold the user's pictures: nobody else may list or read them.
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return std::string();
  if ((st.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) return std::string();
  return folder;
}

std::string SaveBackupPrefix(const struct stat& file, bool beside) {
  return (beside ? kBesidePrefix : "") + BackupKey(file);
}

std::vector<std::string> FindSaveBackups(const std::string& finalPath, const struct stat& file,
                                         bool includeRunning) {
  std::vector<std::string> found;
  if (!S_ISREG(file.st_mode)) return found;
  Collect(FolderOf(finalPath), SaveBackupPrefix(file, true), includeRunning, &found);
  const std::string cache = SaveBackupCacheFolder(false);
  if (!cache.empty()) Collect(cache, SaveBackupPrefix(file, false), includeRunning, &found);
  return found;
}

void ReportSaveBackups(const std::string& path, const std::vector<std::string>& backups, bool saving) {
  if (backups.empty()) return;
  std::string names;
  for (const std::string& b : backups) names += (names.empty() ? "" : "、") + b;
  const std::string text =
      path + " 上次保存被中断，原来的内容保存在 " + names +
      (saving ? "。这次保存不会覆盖或删除它，它会一直保留，直到您删除它。"
              : "。文件可能不完整；备份会一直保留，直到您删除它。");
  ImageMessage(text.c_str(), "Brannox");
}

ReadGuard::ReadGuard(const char* path) {
  struct stat st;
  // Only regular files are written in place with a backup; opening a FIFO or a
  // device here could block or disturb it.
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
  fd_ = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  locked_ = LockFileWithin(fd_, false);
  if (fstat(fd_, &st) != 0) return;
  const std::string final = FinalPath(path);
  // Without the lock a save may be running: its backup is worth naming too.
  if (!final.empty()) ReportSaveBackups(path, FindSaveBackups(final, st, !locked_), false);
}

ReadGuard::~ReadGuard() {
  if (fd_ >= 0) close(fd_);
}
