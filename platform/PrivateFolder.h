#pragma once
// A temporary folder that only this user can enter (mode 0700), made under
// $TMPDIR (or /tmp) for one task and removed with everything in it when the
// object goes.
#include <string>

class PrivateFolder {
 public:
  // prefix begins the folder's name; Ok() is false when it could not be made.
  explicit PrivateFolder(const char* prefix);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool Ok() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  // Path()/name.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
