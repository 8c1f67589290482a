/*
 * Sorts the executable files of a folder into those to list and those to leave out, and words the
 * messages about the latter. The scan and the check before a run put fresh stat results through
 * one shared ownership and mode test, so both apply the same rule. The folder is judged before its
 * files, and its failure rules out whatever it holds. No state is kept between calls.
 */
#include "plugins/PluginDiscovery.h"

#include <algorithm>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "Tone Map.sh" gives "Tone Map"; a name whose only dot leads it (".hidden")
// keeps that dot.
std::string ItemText(const std::string& fileName) {
  // Only the last dot counts: "a.b.sh" gives "a.b". Two files may therefore share one text, as
  // "blur.py" and "blur.sh" do, and only the file name tells them apart.
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

// Takes the group from the user database, because the process may currently run under another one,
// as after newgrp. The effective group stands in when the user has no entry.
gid_t PrimaryGroup(uid_t user) {
  const passwd* entry = getpwuid(user);
  return entry ? entry->pw_gid : getegid();
}

PluginDistrust DistrustOf(const struct stat& st, uid_t user, gid_t primaryGroup) {
  return PluginDistrustOf(st.st_uid, st.st_gid, st.st_mode, user, primaryGroup);
}

const char* ReasonText(const PluginSkipped& s) {
  switch (s.why) {
    case PluginDistrust::Owner:
      return s.byFolder ? "plugins 目录属于其他用户" : "属于其他用户";
    case PluginDistrust::OthersMayWrite:
      return s.byFolder ? "plugins 目录其他用户可写" : "其他用户可写";
    case PluginDistrust::GroupMayWrite:
      return s.byFolder ? "plugins 目录的组可写，而该组不是你的主组" : "组可写，而该组不是你的主组";
    case PluginDistrust::None:
      break;
  }
  return "";
}

const char kRuleText[] = "插件文件和 plugins 目录须属于你或 root，且其他用户不可写；组可写仅当该组是你的主组。";

}  // namespace

PluginDistrust PluginDistrustOf(uid_t owner, gid_t group, mode_t mode, uid_t user, gid_t primaryGroup) {
  // The first failing test gives the reason. For user 1000 with primary group 1000, an own file of
  // mode 0775 passes in group 1000 but gives GroupMayWrite in group 50; mode 0777 gives
  // OthersMayWrite in either.
  if (owner != user && owner != 0) return PluginDistrust::Owner;
  if (mode & S_IWOTH) return PluginDistrust::OthersMayWrite;
  if ((mode & S_IWGRP) && group != primaryGroup) return PluginDistrust::GroupMayWrite;
  return PluginDistrust::None;
}

bool PluginStillTrusted(const std::string& folder, const std::string& fileName, PluginSkipped* skipped) {
  const uid_t user = geteuid();
  const gid_t primaryGroup = PrimaryGroup(user);
  *skipped = {fileName, PluginDistrust::None, true};
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) skipped->why = DistrustOf(st, user, primaryGroup);
  if (skipped->why != PluginDistrust::None) return false;
  // Set to true at the start so that a refusal because of the folder returns with the right blame;
  // from here on the file itself is the reason.
  skipped->byFolder = false;
  // A file that is gone is left to the run to report.
  if (stat((folder + "/" + fileName).c_str(), &st) == 0) skipped->why = DistrustOf(st, user, primaryGroup);
  return skipped->why == PluginDistrust::None;
}

std::string PluginSkippedMessage(const std::vector<PluginSkipped>& skipped) {
  if (skipped.empty()) return std::string();
  std::string text = "以下插件没有列出，因为别的用户可以修改它们：\n";
  for (const PluginSkipped& s : skipped) text += s.fileName + "（" + ReasonText(s) + "）\n";
  return text + "\n" + kRuleText;
}

std::string PluginNotRunMessage(const PluginSkipped& skipped) {
  return "插件 " + skipped.fileName + " 没有运行，因为别的用户可以修改它（" + ReasonText(skipped) + "）。\n" + kRuleText;
}

std::string PluginSkippedStatus(const std::vector<PluginSkipped>& skipped) {
  if (skipped.empty()) return std::string();
  std::string text = std::to_string(skipped.size()) + " 个插件没有列出，因为别的用户可以修改它们：";
  for (size_t i = 0; i < skipped.size(); ++i) text += (i ? "、" : "") + skipped[i].fileName;
  return text;
}

std::string PluginMenuText(const std::string& itemText) {
  std::string text;
  // Going byte by byte is fine for UTF-8 names, as no byte of a multibyte character equals '&'.
  // "R&D" becomes "R&&D".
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

PluginScan FindPlugins(const std::string& folder) {
  PluginScan scan;
  // A link to the folder is checked at its target, as a link to a file is.
  struct stat folderStat;
  if (stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) return scan;
  const uid_t user = geteuid();
  const gid_t primaryGroup = PrimaryGroup(user);
  const PluginDistrust folderDistrust = DistrustOf(folderStat, user, primaryGroup);

  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      // Copied because a later readdir may overwrite the entry.
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat st;
      // stat follows links, so a dangling link drops out here. The regular file test is needed
      // besides access, which also grants X_OK on a folder that can be searched.
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) continue;
      // A failing folder overrides the file's own state: each executable in it goes to skipped
      // with byFolder set, and the plug-in list stays empty.
      const PluginDistrust why = folderDistrust != PluginDistrust::None ? folderDistrust : DistrustOf(st, user, primaryGroup);
      if (why == PluginDistrust::None)
        names.push_back(name);
      else
        scan.skipped.push_back({name, why, folderDistrust != PluginDistrust::None});
    }
    closedir(dir);
  }
  // Sorting must come before the cut, or the folder's own order would decide which names survive.
  // Of 103 names the last two in byte order go, where "Zoom" precedes "blur".
  std::sort(names.begin(), names.end());
  if (names.size() > size_t(kMaxPluginItems)) names.resize(size_t(kMaxPluginItems));
  std::sort(scan.skipped.begin(), scan.skipped.end(),
            [](const PluginSkipped& a, const PluginSkipped& b) { return a.fileName < b.fileName; });

  for (const std::string& name : names) scan.plugins.push_back({ItemText(name), name});
  return scan;
}
