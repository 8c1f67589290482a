#include "image/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/TestSupport.h"

namespace {

std::string FreshFolder(const std::string& name) {
  const std::string path = testsupport::TempPath(name);
  EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
  return path;
}

// What a task leaves in its folder: files, a read-only subfolder with a file,
// a FIFO, and links out of the folder, which must be removed and not followed.
void FillLikeATask(const std::string& folder, const std::string& outsideFile, const std::string& outsideFolder) {
  ASSERT_TRUE(testsupport::WriteFileText(folder + "/image.pfm", "PF\n1 1\n-1\n"));
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
  ASSERT_TRUE(testsupport::WriteFileText(folder + "/sub/deep.txt", "x"));
  ASSERT_EQ(chmod((folder + "/sub").c_str(), 0500), 0);
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(outsideFile.c_str(), (folder + "/to-file").c_str()), 0);
  ASSERT_EQ(symlink(outsideFolder.c_str(), (folder + "/to-folder").c_str()), 0);
}

TEST(PrivateFolder, IsPrivateAndGoesWithEverythingInItButWhatLinksPointAt) {
  const std::string parent = FreshFolder("made");
  const std::string outside = FreshFolder("made-outside");
  ASSERT_TRUE(testsupport::WriteFileText(outside + "/keep.txt", "keep"));
  std::string path;
  {
    PrivateFolder folder("lumivex-task", parent);
    ASSERT_TRUE(folder.Ok());
    path = folder.Path();
    EXPECT_EQ(path.rfind(parent + "/lumivex-task-", 0), 0u) << path;
    EXPECT_EQ(path.size(), parent.size() + std::string("/lumivex-task-XXXXXX").size());
    EXPECT_EQ(folder.File("a.pfm"), path + "/a.pfm");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    FillLikeATask(path, outside + "/keep.txt", outside);
    // Held by this object: a sweep keeps it, contents and all.
    EXPECT_EQ(PrivateFolder::RemoveStale("lumivex-task", parent), 0);
    EXPECT_TRUE(testsupport::FileExists(path + "/image.pfm"));
  }
  EXPECT_TRUE(testsupport::FolderEntries(parent).empty());
  EXPECT_EQ(testsupport::ReadFileText(outside + "/keep.txt"), "keep");
}

TEST(PrivateFolder, UnusableParentGivesNoFolder) {
  PrivateFolder folder("lumivex-task", testsupport::TempPath("no-such-folder"));
  EXPECT_FALSE(folder.Ok());
}

// Folders left by a process that died are found by name and removed, unless
// they are in use, are no folder of this user or are not the folder they name.
TEST(PrivateFolder, RemoveStaleTakesOnlyUnlockedFoldersOfThisUser) {
  const std::string parent = FreshFolder("stale");
  const std::string outside = FreshFolder("stale-outside");
  ASSERT_TRUE(testsupport::WriteFileText(outside + "/keep.txt", "keep"));

  const std::string left = parent + "/lumivex-task-Abc123";  // made by an editor that died
  ASSERT_EQ(mkdir(left.c_str(), 0700), 0);
  FillLikeATask(left, outside + "/keep.txt", outside);
  const std::string emptyLeft = parent + "/lumivex-task-zzzzzz";
  ASSERT_EQ(mkdir(emptyLeft.c_str(), 0700), 0);
  PrivateFolder live("lumivex-task", parent);
  ASSERT_TRUE(live.Ok());
  ASSERT_TRUE(testsupport::WriteFileText(live.File("in-use.pfm"), "x"));

  struct Kept {
    const char* why;
    std::string name;
  };
  const std::vector<Kept> kept = {
      {"a link named like a folder", "lumivex-task-link00"},
      {"another prefix", "lumivex-other-Abc123"},
      {"a longer name", "lumivex-task-Abc1234"},
      {"a file", "lumivex-task-file00"},
  };
  ASSERT_EQ(symlink(outside.c_str(), (parent + "/" + kept[0].name).c_str()), 0);
  ASSERT_EQ(mkdir((parent + "/" + kept[1].name).c_str(), 0700), 0);
  ASSERT_EQ(mkdir((parent + "/" + kept[2].name).c_str(), 0700), 0);
  ASSERT_TRUE(testsupport::WriteFileText(parent + "/" + kept[3].name, "x"));
  std::string foreign;
  if (geteuid() == 0) {  // only root can give a folder to another user
    foreign = parent + "/lumivex-task-other0";
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
  }

  EXPECT_EQ(PrivateFolder::RemoveStale("lumivex-task", parent), 2);
  EXPECT_FALSE(testsupport::FileExists(left));
  EXPECT_FALSE(testsupport::FileExists(emptyLeft));
  EXPECT_TRUE(testsupport::FileExists(live.File("in-use.pfm")));
  for (const Kept& k : kept) EXPECT_TRUE(testsupport::FileExists(parent + "/" + k.name)) << k.why;
  if (!foreign.empty()) {
    EXPECT_TRUE(testsupport::FileExists(foreign)) << "another user's folder";
  }
  EXPECT_EQ(testsupport::FolderEntries(outside), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(testsupport::ReadFileText(outside + "/keep.txt"), "keep");
  EXPECT_EQ(PrivateFolder::RemoveStale("lumivex-task", parent), 0);
}

}  // namespace
