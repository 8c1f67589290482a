#pragma once
// Finds the plug-ins in a folder: every executable regular file (a link to one
// counts), in name order because a folder's own order is arbitrary.
#include <string>
#include <vector>

// The Plug-ins menu has room for this many items.
constexpr int kMaxPluginItems = 101;

struct PluginEntry {
  std::string itemText;  // the file name less its final extension
  std::string fileName;  // the full file name, which is what is run
};

// At most kMaxPluginItems entries, sorted by file name byte by byte; none when
// the folder does not exist.
std::vector<PluginEntry> FindPlugins(const std::string& folder);

// A menu item's text for itemText: every '&' doubled, so that it shows as "&"
// instead of marking a mnemonic.
std::string PluginMenuText(const std::string& itemText);

// "plugins" under the start-up folder.
std::string PluginFolder(const std::string& startupFolder);
// The program a menu entry runs: its file in the plug-in folder.
std::string PluginProgramPath(const std::string& startupFolder, const std::string& fileName);
