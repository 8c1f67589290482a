#include "plugins/PluginDiscovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/TestSupport.h"

namespace {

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
  EXPECT_TRUE(FindPlugins(folder).empty()) << "no folder, no plug-ins";
  mkdir(folder.c_str(), 0700);

  MakeFile(folder + "/Tone Map.exe", 0755);
  MakeFile(folder + "/blur", 0700);
  MakeFile(folder + "/Aa.tar.gz", 0755);
  MakeFile(folder + "/&Sharpen.sh", 0755);
  MakeFile(folder + "/readme.txt", 0644);               // not executable
  mkdir((folder + "/subfolder").c_str(), 0755);         // not a file
  ASSERT_EQ(symlink("blur", (folder + "/link").c_str()), 0);  // a link to a plug-in is one

  const std::vector<PluginEntry> found = FindPlugins(folder);
  EXPECT_EQ(ItemTexts(found), (std::vector<std::string>{"&Sharpen", "Aa.tar", "Tone Map", "blur", "link"}));
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[2].fileName, "Tone Map.exe");
  EXPECT_EQ(found[3].fileName, "blur");
  EXPECT_EQ(PluginMenuText(found[0].itemText), "&&Sharpen");
  EXPECT_EQ(PluginMenuText("R&D & more"), "R&&D && more");
  EXPECT_EQ(PluginProgramPath(startup, found[2].fileName), startup + "/plugins/Tone Map.exe");
}

TEST(PluginDiscovery, ListsAtMost101) {
  const std::string folder = testsupport::TempPath("many");
  mkdir(folder.c_str(), 0700);
  for (int i = 0; i < 102; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", 101 - i);  // made in reverse order
    MakeFile(folder + "/" + name, 0755);
  }
  const std::vector<PluginEntry> found = FindPlugins(folder);
  ASSERT_EQ(found.size(), size_t(kMaxPluginItems));
  EXPECT_EQ(found.front().fileName, "p000");
  EXPECT_EQ(found.back().fileName, "p100");
}

}  // namespace
