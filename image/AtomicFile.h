#pragma once
// A failed save must never damage the file it was replacing, and a save must keep
// what a plain write keeps: the file's owner, group, mode, hard links, and what
// kind of file it is.
//
// Writers put their bytes in a temporary file beside the target and rename it
// over the target only when every write, the flush, the sync and the close
// succeeded. Where the rename would change the file (a FIFO or device, several
// hard links, an owner or group the new file cannot be given, a folder we may
// not create files in) the bytes go to a nameless staging file instead and are
// copied into the target at commit, after the old contents went to a backup and
// the room for the new ones has been reserved, under an exclusive lock that
// reads of the file respect (see SaveGuard.h).
#include <cstdio>
#include <string>
#include <sys/stat.h>

class AtomicFile {
 public:
  // Opens the temporary (or staging) file for binary writing, first removing
  // temporary files earlier saves of the same target left when they were killed.
  // ok() is false when the target cannot be written.
  explicit AtomicFile(const char* target);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return !failed_ && !tempPath_.empty(); }
  FILE* stream() const { return stream_; }
  // A name that opens the file being written: for libraries that open by name.
  const char* tempPath() const { return tempPath_.c_str(); }
  // True when the target is written in place rather than replaced by a rename.
  bool inPlace() const { return targetFd_ >= 0; }

  // For libraries that open the file by name themselves (libtiff): closes our
  // stream so the library can write tempPath(); commit() then only finishes.
  bool releaseStream();

  // Closes the stream (checked) and either syncs and renames the temporary file
  // over the target, or copies the staged bytes into it. False on any failure;
  // the target is untouched then (see AtomicFile.cpp for what an in-place copy
  // that fails midway can leave).
  bool commit();

 private:
  bool openBeside(const struct stat* old);
  bool openInPlace();
  bool openStaging();
  bool copyIntoTarget();
  bool backUp(const struct stat& old);
  void dropBackup();

  std::string target_;
  std::string shownName_;  // the target as the caller named it, for messages
  std::string tempPath_;
  std::string tempName_;  // the temporary file's name in its folder
  FILE* stream_ = nullptr;
  int tempFd_ = -1;    // the temporary or staging file, kept open until the end
  int targetFd_ = -1;  // the target itself, when written in place
  int folderFd_ = -1;  // the folder of a temporary file beside the target
  int backupFd_ = -1;  // the backup of the old contents, until the new ones are durable
  std::string backupPath_, backupLink_;
  bool besideTarget_ = false;  // tempPath_ names a file beside the target
  bool failed_ = false;
  bool committed_ = false;
};
