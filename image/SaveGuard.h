#pragma once
// What a save written in place (see AtomicFile.h) and the reads of the same
// file share: the locks that keep them apart, and the backup of the old
// contents that such a save leaves when it is interrupted.
//
// Locks: the save holds an exclusive flock on the file from its backup to its
// end; every read holds a shared one on a descriptor of its own. A waiting save
// first takes a write lock on one far byte of the file (an open file
// description's fcntl lock, separate from the flock), which every read must
// briefly pass, so that a stream of reads cannot keep a save out for ever.
// Waits are bounded: the save gives up, the read goes on without its lock.
//
// Backups: named by the file's device and inode, so every name of a hard-linked
// file finds them. Beside the file when its folder may be written
// (".lumivex-backup-<device>-<inode>-XXXXXX"), otherwise in the cache folder
// ($XDG_CACHE_HOME/lumivex or ~/.cache/lumivex, mode 0700, "<device>-<inode>-
// XXXXXX"), where a backup beside a file of several names also leaves a
// symbolic link to it. The save holds a lock on its backup while it runs, so a
// backup that can be locked was left by a save that did not finish; nothing
// but the user removes it.
#include <string>
#include <sys/stat.h>
#include <vector>

// How long a save waits for its lock before it is refused, and a read before it
// goes on without one. 10 s unless changed (tests shorten it).
void SetFileLockWait(int milliseconds);
int FileLockWait();

// Takes the lock described above on fd within FileLockWait(); false when the
// wait ran out. An exclusive lock needs fd open for writing, a shared one fd
// open for reading. Where the file system has no such locks, an exclusive
// request succeeds without them and a shared one fails at once.
bool LockFileWithin(int fd, bool exclusive);

// The file a plain open of path reaches, symbolic links followed, even when it
// does not exist yet. Empty on a loop or an unreadable link.
std::string FinalPath(const char* path);

// The start of the names of file's backups: beside it, or in the cache folder.
std::string SaveBackupPrefix(const struct stat& file, bool beside);

// The backups of file (its stat; finalPath names it) that interrupted saves
// left, beside it and in the cache folder; includeRunning adds those of saves
// still running.
std::vector<std::string> FindSaveBackups(const std::string& finalPath, const struct stat& file,
                                         bool includeRunning);

// Tells the user that path has the backups of an interrupted save, naming them,
// on an open (saving false) or a save.
void ReportSaveBackups(const std::string& path, const std::vector<std::string>& backups, bool saving);

// The cache folder for backups, made (0700) when create is set; empty when
// there is none.
std::string SaveBackupCacheFolder(bool create);

// Held by every read of a file the user opens, for as long as the read runs:
// the shared lock on a descriptor of its own, and the message when a backup of
// an interrupted save exists. Dropped on destruction, before the reader
// returns, so a process never waits for itself.
class ReadGuard {
 public:
  explicit ReadGuard(const char* path);
  ~ReadGuard();
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;

  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};
