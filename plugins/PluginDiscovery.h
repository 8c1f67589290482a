#pragma once
// Finds the plug-ins in a folder: every executable regular file (a link to one
// counts), in name order because a folder's own order is arbitrary.
//
// Opening a plug-in's dialog already runs it, as this user: a file that anyone
// else could rewrite, or one in a folder where anyone else could put or swap
// files, is not listed. The file (a link at its target) and the folder must be
// owned by this user or by root and not writable by others; writable by their
// group only when that group is this user's primary group.
#include <string>
#include <sys/types.h>
#include <vector>

// The Plug-ins menu has room for this many items.
constexpr int kMaxPluginItems = 101;

struct PluginEntry {
  std::string itemText;  // the file name less its final extension
  std::string fileName;  // the full file name, which is what is run
};

// Why a file or folder is not trusted.
enum class PluginDistrust {
  None,
  Owner,           // owned by another user than this one or root
  OthersMayWrite,  // writable by others
  GroupMayWrite,   // writable by a group that is not this user's primary group
};

struct PluginSkipped {
  std::string fileName;
  PluginDistrust why = PluginDistrust::None;
  bool byFolder = false;  // the folder is the reason, not the file
};

struct PluginScan {
  std::vector<PluginEntry> plugins;    // at most kMaxPluginItems, by file name byte by byte
  std::vector<PluginSkipped> skipped;  // executable files left out, by file name; they take no place in the menu
};

// None when the folder does not exist.
PluginScan FindPlugins(const std::string& folder);

// The same rule for one listed file, checked again when it is about to run
// (files and folders may have changed since the scan): true when it still holds,
// else false with the reason in skipped.
bool PluginStillTrusted(const std::string& folder, const std::string& fileName, PluginSkipped* skipped);

// The rule for one file or folder of the given owner, group and mode, for a
// user of the given id and primary group.
PluginDistrust PluginDistrustOf(uid_t owner, gid_t group, mode_t mode, uid_t user, gid_t primaryGroup);

// What the editor shows for skipped files: the full text of the box shown on a
// rescan, and one line for the status bar at start-up. Both empty when none.
std::string PluginSkippedMessage(const std::vector<PluginSkipped>& skipped);
std::string PluginSkippedStatus(const std::vector<PluginSkipped>& skipped);
// The box shown instead of the dialog of a plug-in PluginStillTrusted refused.
std::string PluginNotRunMessage(const PluginSkipped& skipped);

// A menu item's text for itemText: every '&' doubled, so that it shows as "&"
// instead of marking a mnemonic.
std::string PluginMenuText(const std::string& itemText);

// "plugins" under the start-up folder.
std::string PluginFolder(const std::string& startupFolder);
// The program a menu entry runs: its file in the plug-in folder.
std::string PluginProgramPath(const std::string& startupFolder, const std::string& fileName);
