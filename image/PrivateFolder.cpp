#include "image/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Deeper trees than this are left: nothing of ours nests, and the descriptors
// a recursion holds stay bounded.
const int kMaxDepth = 64;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::vector<std::string> EntryNames(int folderFd) {
  std::vector<std::string> names;
  const int fd = dup(folderFd);  // closedir closes the descriptor it was given
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return names;
  }
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Removes everything inside the folder open as folderFd. Links and other files
// are unlinked, subfolders emptied through descriptors opened without
// following links; a folder left read-only by its user is made writable first.
void EmptyFolder(int folderFd, int depth) {
  fchmod(folderFd, S_IRWXU);
  for (const std::string& name : EntryNames(folderFd)) {
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      unlinkat(folderFd, name.c_str(), 0);
      continue;
    }
    if (depth >= kMaxDepth) continue;
    const int sub = openat(folderFd, name.c_str(), kOpenFolder);
    if (sub < 0) continue;
    EmptyFolder(sub, depth + 1);
    close(sub);
    unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
  }
}

// Empties the folder open as fd and removes it from parentFd by name, when that
// name still means this folder.
void RemoveFolder(int parentFd, const std::string& name, int fd) {
  EmptyFolder(fd, 0);
  struct stat mine, named;
  if (fstat(fd, &mine) == 0 && fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(mine, named))
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string PrivateFolder::ParentFolder(const std::string& parent) {
  if (!parent.empty()) return parent;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

PrivateFolder::PrivateFolder(const std::string& prefix, const std::string& parent) {
  const std::string base = ParentFolder(parent);
  parentFd_ = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd_ < 0) return;
  // A sweep of another process may lock and remove a folder between its making
  // and its lock here; that folder is then gone or locked, and a new one is made.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(&pattern[0])) break;  // mkdtemp makes it 0700 under a name nobody else has
    const std::string name = pattern.substr(base.size() + 1);
    const int fd = openat(parentFd_, name.c_str(), kOpenFolder);
    if (fd < 0) continue;
    struct stat mine, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
        fstatat(parentFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, named)) {
      fd_ = fd;
      path_ = pattern;
      name_ = name;
      return;
    }
    close(fd);
  }
  close(parentFd_);
  parentFd_ = -1;
}

PrivateFolder::~PrivateFolder() {
  if (fd_ >= 0) {
    // Removed before the lock goes, so no sweep ever sees it unlocked.
    RemoveFolder(parentFd_, name_, fd_);
    close(fd_);
  }
  if (parentFd_ >= 0) close(parentFd_);
}

int PrivateFolder::RemoveStale(const std::string& prefix, const std::string& parent) {
  const int parentFd = open(ParentFolder(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return 0;
  const std::string start = prefix + "-";
  const size_t nameLength = start.size() + 6;
  int removed = 0;
  for (const std::string& name : EntryNames(parentFd)) {
    if (name.size() != nameLength || name.compare(0, start.size(), start) != 0) continue;
    struct stat named, opened;
    if (fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
        named.st_uid != geteuid())
      continue;
    const int fd = openat(parentFd, name.c_str(), kOpenFolder);
    if (fd < 0) continue;
    // The lock fails while the process that made the folder lives.
    if (fstat(fd, &opened) == 0 && SameFile(named, opened) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemoveFolder(parentFd, name, fd);
      struct stat after;
      if (fstatat(parentFd, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0) ++removed;
    }
    close(fd);
  }
  close(parentFd);
  return removed;
}
