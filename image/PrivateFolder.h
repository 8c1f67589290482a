#pragma once
// A folder only this user can enter (mode 0700) for one task's files: made
// fresh under a parent folder ($TMPDIR, or /tmp, unless one is given) and
// removed with everything in it when the object goes, links removed and never
// followed.
//
// While the object lives the folder is locked (flock on its descriptor, which
// goes with the process however it ends), so RemoveStale can tell a folder in
// use from one left behind by a process that died before it could remove it.
#include <string>

class PrivateFolder {
 public:
  // The folder's name is prefix followed by "-" and six random characters.
  // Ok() is false when it could not be made.
  explicit PrivateFolder(const std::string& prefix, const std::string& parent = std::string());
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Path()/name.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Removes the folders of this prefix under parent that no living process
  // holds: only real folders (not links to one) owned by this user, emptied
  // without following any link inside. Returns how many went.
  static int RemoveStale(const std::string& prefix, const std::string& parent = std::string());

  // parent, or $TMPDIR, or /tmp.
  static std::string ParentFolder(const std::string& parent);

 private:
  std::string path_;
  std::string name_;
  int fd_ = -1;        // the folder itself, holding the lock
  int parentFd_ = -1;  // where it was made: removal finds it there even if that folder moved
};
