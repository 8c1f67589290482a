#include "plugins/PluginTempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;  // go on: remove as much as can be removed
}

}  // namespace

PluginTempFolder::PluginTempFolder(const std::string& parent) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string pattern = base + "/lumivex-plugin-XXXXXX";
  if (mkdtemp(&pattern[0])) path_ = pattern;  // mkdtemp makes it 0700
}

PluginTempFolder::~PluginTempFolder() {
  // FTW_PHYS: a link a plug-in left is removed, never followed.
  if (ok()) nftw(path_.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}
