#pragma once
// A private folder for one plug-in run's files: made fresh with mode 0700 (so no
// other user can place or swap a file in it) and removed with everything in it
// when the run ends, whichever way it ends.
#include <string>

class PluginTempFolder {
 public:
  // Made under parent; "" means $TMPDIR, or /tmp without it.
  explicit PluginTempFolder(const std::string& parent = std::string());
  ~PluginTempFolder();
  PluginTempFolder(const PluginTempFolder&) = delete;
  PluginTempFolder& operator=(const PluginTempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
