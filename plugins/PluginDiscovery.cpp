#include "plugins/PluginDiscovery.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "Tone Map.sh" gives "Tone Map"; a name whose only dot leads it (".hidden")
// keeps that dot.
std::string ItemText(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

}  // namespace

std::string PluginMenuText(const std::string& itemText) {
  std::string text;
  for (char c : itemText) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

std::string PluginFolder(const std::string& startupFolder) { return startupFolder + "/plugins"; }

std::string PluginProgramPath(const std::string& startupFolder, const std::string& fileName) {
  return PluginFolder(startupFolder) + "/" + fileName;
}

std::vector<PluginEntry> FindPlugins(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  if (names.size() > size_t(kMaxPluginItems)) names.resize(size_t(kMaxPluginItems));

  std::vector<PluginEntry> plugins;
  for (const std::string& name : names) plugins.push_back({ItemText(name), name});
  return plugins;
}
