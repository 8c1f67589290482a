/*
 * The tests build plug-in folders under temporary paths and check what FindPlugins lists, what it
 * skips and why, and the texts made from both. A scan has two results: plug-ins in name order, and
 * executables left out because someone else could change them. The ownership and mode rule is
 * first tested alone with made-up ids through PluginDistrustOf, then again on real files, links
 * and the folder itself. Cases that need foreign owners or groups are added only when running as
 * root.
 */
#include "plugins/PluginDiscovery.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/TestSupport.h"

namespace {

// The mode is set with chmod after writing because the umask would strip bits such as 0777 at
// creation. A failing ASSERT here leaves only this helper, not the calling test.
void MakeFile(const std::string& path, mode_t mode) {
  ASSERT_TRUE(testsupport::WriteFileText(path, "#!/bin/sh\n"));
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

std::vector<std::string> ItemTexts(const std::vector<PluginEntry>& entries) {
  std::vector<std::string> texts;
  for (const PluginEntry& e : entries) texts.push_back(e.itemText);
  return texts;
}

TEST(PluginDiscovery, ListsExecutableFilesInNameOrder) {
  const std::string startup = testsupport::TempPath("startup");
  mkdir(startup.c_str(), 0700);
  const std::string folder = PluginFolder(startup);
  ASSERT_EQ(folder, startup + "/plugins");
  EXPECT_TRUE(FindPlugins(folder).plugins.empty()) << "no folder, no plug-ins";
  mkdir(folder.c_str(), 0700);

  MakeFile(folder + "/Tone Map.exe", 0755);
  MakeFile(folder + "/blur", 0700);
  MakeFile(folder + "/Aa.tar.gz", 0755);
  MakeFile(folder + "/&Sharpen.sh", 0755);
  MakeFile(folder + "/readme.txt", 0644);               // not executable
  mkdir((folder + "/subfolder").c_str(), 0755);         // not a file
  ASSERT_EQ(symlink("blur", (folder + "/link").c_str()), 0);  // a link to a plug-in is one

  const std::vector<PluginEntry> found = FindPlugins(folder).plugins;
  // Order is by byte value, not by alphabet: '&' sorts before capitals, and capitals before small
  // letters, so "Tone Map" precedes "blur". Only the last extension is dropped, which turns
  // "Aa.tar.gz" into "Aa.tar".
  EXPECT_EQ(ItemTexts(found), (std::vector<std::string>{"&Sharpen", "Aa.tar", "Tone Map", "blur", "link"}));
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[2].fileName, "Tone Map.exe");
  EXPECT_EQ(found[3].fileName, "blur");
  // A single & in a menu text marks the shortcut letter, so it is doubled to show as itself.
  EXPECT_EQ(PluginMenuText(found[0].itemText), "&&Sharpen");
  EXPECT_EQ(PluginMenuText("R&D & more"), "R&&D && more");
  // The path is built from the file name with its extension; the shortened item text would not
  // name an existing file.
  EXPECT_EQ(PluginProgramPath(startup, found[2].fileName), startup + "/plugins/Tone Map.exe");
}

// Files others may rewrite take no place: with 102 good plug-ins and two bad
// ones that sort first, the first 101 good ones are listed.
TEST(PluginDiscovery, ListsAtMost101TrustedOnes) {
  const std::string folder = testsupport::TempPath("many");
  mkdir(folder.c_str(), 0700);
  for (int i = 0; i < 102; ++i) {
    char name[16];
    // Runs from p101 down to p000, so a result in creation order would fail the checks below.
    std::snprintf(name, sizeof name, "p%03d", 101 - i);  // made in reverse order
    MakeFile(folder + "/" + name, 0755);
  }
  MakeFile(folder + "/a0", 0757);
  MakeFile(folder + "/a1", 0777);
  const PluginScan scan = FindPlugins(folder);
  // Of p000 to p101 the last is cut off. Had a0 and a1 used up places, the list would have ended
  // at p098.
  ASSERT_EQ(scan.plugins.size(), size_t(kMaxPluginItems));
  EXPECT_EQ(scan.plugins.front().fileName, "p000");
  EXPECT_EQ(scan.plugins.back().fileName, "p100");
  ASSERT_EQ(scan.skipped.size(), 2u);
  EXPECT_EQ(scan.skipped[0].fileName, "a0");
}

TEST(PluginDiscovery, TrustRule) {
  const uid_t me = 1000, other = 1001;
  const gid_t mine = 1000, shared = 50;
  using D = PluginDistrust;
  // A foreign owner is refused whatever the mode, since an owner can change it at any time. Group
  // write is accepted only for the user's own primary group, even on root's files. The 0777 row
  // also has a group that is not the user's, which shows that write access for others is reported
  // ahead of the group.
  const struct {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    D expected;
  } cases[] = {
      {"mine", me, mine, 0755, D::None},
      {"root's", 0, 0, 0755, D::None},
      {"another user's, even unwritable", other, mine, 0500, D::Owner},
      {"mine, writable by others", me, mine, 0757, D::OthersMayWrite},
      {"root's, writable by others", 0, 0, 0777, D::OthersMayWrite},
      {"writable by my primary group", me, mine, 0775, D::None},
      {"root's, writable by my primary group", 0, mine, 0775, D::None},
      {"writable by a shared group", me, shared, 0775, D::GroupMayWrite},
      {"root's, writable by root's group", 0, 0, 0775, D::GroupMayWrite},
      {"a shared group that may not write", me, shared, 0755, D::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(int(PluginDistrustOf(c.owner, c.group, S_IFREG | c.mode, me, mine)), int(c.expected)) << c.what;
}

// Takes the primary group from the account's entry, which can differ from the group the process
// runs with; that one is used only if there is no entry.
gid_t MyPrimaryGroup() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? entry->pw_gid : getegid();
}

// Real files: links are judged by their target, and a folder others may write
// lists nothing. Owners and groups other than one's own need root to set up.
TEST(PluginDiscovery, SkipsFilesOthersMayChangeAndNamesThem) {
  const std::string folder = testsupport::TempPath("trust");
  const std::string outside = testsupport::TempPath("trust-outside");
  mkdir(folder.c_str(), 0700);
  mkdir(outside.c_str(), 0755);
  MakeFile(folder + "/good", 0755);
  MakeFile(folder + "/open", 0757);
  MakeFile(folder + "/group-mine", 0775);
  // An owner of -1 leaves the owner alone. The group is set explicitly because a new file may take
  // its group from the parent folder.
  ASSERT_EQ(chown((folder + "/group-mine").c_str(), uid_t(-1), MyPrimaryGroup()), 0);
  MakeFile(outside + "/open-target", 0777);
  MakeFile(outside + "/good-target", 0755);
  // Both links sit in the same good folder and differ only in their target's mode, so a check of
  // the link itself could not tell them apart.
  ASSERT_EQ(symlink((outside + "/open-target").c_str(), (folder + "/link-open").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/good-target").c_str(), (folder + "/link-good").c_str()), 0);
  std::vector<std::string> listed = {"good", "group-mine", "link-good"};
  std::vector<std::string> skipped = {"link-open", "open"};
  if (geteuid() == 0) {
    MakeFile(folder + "/foreign", 0755);
    ASSERT_EQ(chown((folder + "/foreign").c_str(), 12345, uid_t(-1)), 0);
    MakeFile(folder + "/group-shared", 0775);
    ASSERT_EQ(chown((folder + "/group-shared").c_str(), uid_t(-1), 12345), 0);
    // Replaces the whole list rather than appending, because skipped files are compared in name
    // order too.
    skipped = {"foreign", "group-shared", "link-open", "open"};
  }

  const PluginScan scan = FindPlugins(folder);
  std::vector<std::string> found, left;
  for (const PluginEntry& e : scan.plugins) found.push_back(e.fileName);
  for (const PluginSkipped& s : scan.skipped) {
    left.push_back(s.fileName);
    EXPECT_FALSE(s.byFolder);
  }
  EXPECT_EQ(found, listed);
  EXPECT_EQ(left, skipped);
  const std::string message = PluginSkippedMessage(scan.skipped);
  // The message gives each file with its reason in brackets, here that other users may write it.
  EXPECT_NE(message.find("open（其他用户可写）"), std::string::npos) << message;
  EXPECT_NE(message.find("link-open（其他用户可写）"), std::string::npos) << message;
  EXPECT_NE(PluginSkippedStatus(scan.skipped).find("link-open、open"), std::string::npos);
  EXPECT_EQ(PluginSkippedMessage({}), "");

  // The folder itself: writable by others, nothing in it is listed.
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const PluginScan open = FindPlugins(folder);
  EXPECT_TRUE(open.plugins.empty());
  // Every executable now moves to the skipped list: 2 + 3 = 5 as a normal user, 4 + 3 = 7 as root.
  // Files that are bad by themselves are also put down to the folder.
  ASSERT_EQ(open.skipped.size(), skipped.size() + listed.size());
  for (const PluginSkipped& s : open.skipped) EXPECT_TRUE(s.byFolder) << s.fileName;
  EXPECT_NE(PluginSkippedMessage(open.skipped).find("good（plugins 目录其他用户可写）"), std::string::npos);
  // Writable by one's own primary group is fine, for the folder as for a file.
  ASSERT_EQ(chown(folder.c_str(), uid_t(-1), MyPrimaryGroup()), 0);
  // The group was set just before, so the group write bit in 0770 belongs to the user's own group.
  // The files are then judged one by one again, and the same three are listed.
  ASSERT_EQ(chmod(folder.c_str(), 0770), 0);
  EXPECT_EQ(FindPlugins(folder).plugins.size(), listed.size());
}

}  // namespace
