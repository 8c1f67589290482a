// A save keeps what a plain write keeps (the kind of file, its links, owner,
// group and mode) and never damages the old file when it fails.
#include "image/AtomicFile.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"
#include "tests/image/SaveFixtures.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempPath;

namespace {

const uid_t kNobody = 65534;
const gid_t kNogroup = 65534;
const int kCouldNotDropPrivileges = 77;

bool Save(const std::string& path, const std::string& text) {
  AtomicFile f(path.c_str());
  if (!f.ok()) return false;
  std::fwrite(text.data(), 1, text.size(), f.stream());
  return f.commit();
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!testsupport::ReadFileBytes(path, &bytes)) return "<unreadable>";
  return std::string(bytes.begin(), bytes.end());
}

std::string Listing(const std::string& dir) {
  std::string listing;
  testsupport::RunCommand("ls -A " + testsupport::ShellQuote(dir), &listing);
  return listing;
}

std::string NewFolder(const std::string& name, mode_t mode = 0777) {
  const std::string dir = TempPath(name);
  EXPECT_EQ(mkdir(dir.c_str(), 0777), 0) << dir;
  EXPECT_EQ(chmod(dir.c_str(), mode), 0);
  return dir;
}

// Runs work() in a child as an ordinary user (nobody, with extraGroup as its
// only supplementary group when given) and returns its exit status. When the
// tests do not run as root they already run as an ordinary user.
int ExitStatusAsOrdinaryUser(const std::function<int()>& work, gid_t extraGroup = 0) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0) {
      // Folders on the way must let nobody through, and nobody needs a cache
      // folder of its own for the backups of saves written in place.
      chmod(testsupport::TempDir().c_str(), 0755);
      const std::string cache = TempPath("cache-of-nobody");
      mkdir(cache.c_str(), 0700);
      if (chown(cache.c_str(), kNobody, kNogroup) != 0) _exit(kCouldNotDropPrivileges);
      setenv("XDG_CACHE_HOME", cache.c_str(), 1);
      const int groups = extraGroup ? 1 : 0;
      if (setgroups(size_t(groups), &extraGroup) != 0 || setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
          setresuid(kNobody, kNobody, kNobody) != 0)
        _exit(kCouldNotDropPrivileges);
    } else if (extraGroup && getegid() != extraGroup) {
      _exit(kCouldNotDropPrivileges);
    }
    _exit(work());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#define SKIP_UNLESS_ORDINARY_USER_POSSIBLE(status)                                               \
  if ((status) == kCouldNotDropPrivileges)                                                       \
  GTEST_SKIP() << "not root, so this case cannot run as a user with the groups it needs"

// A small tmpfs of its own, when we may mount one; empty otherwise.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& name) : dir_(NewFolder(name)) {
    if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=1m") == 0) mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount(dir_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST(AtomicFileTest, CommitReplacesAndAbandonKeepsOld) {
  const std::string path = TempPath("atomic.bin");
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  {
    AtomicFile f(path.c_str());
    ASSERT_TRUE(f.ok());
    EXPECT_FALSE(f.inPlace());
    fputs("new contents", f.stream());
    // Not committed: the old file stays and the temporary file goes.
  }
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_TRUE(Save(path, "new"));
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(Listing(testsupport::TempDir()).find(".lumivex-"), std::string::npos);

  AtomicFile nowhere("/nonexistent-folder/x.bin");
  EXPECT_FALSE(nowhere.ok());
  EXPECT_FALSE(nowhere.commit());
}

TEST(AtomicFileTest, SymbolicLinksStayLinksEvenToNothingYet) {
  const std::string dir = NewFolder("links");
  const std::string real = dir + "/real.bin";
  ASSERT_TRUE(testsupport::WriteFileText(real, "old"));
  ASSERT_EQ(symlink("real.bin", (dir + "/to-real").c_str()), 0);
  ASSERT_EQ(symlink("to-real", (dir + "/to-link").c_str()), 0);
  ASSERT_EQ(symlink("made.bin", (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("no-folder/made.bin", (dir + "/dangling-nowhere").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);
  struct Case {
    const char* link;
    bool saves;
    const char* file;  // what the save wrote
  } cases[] = {{"to-real", true, "real.bin"},
               {"to-link", true, "real.bin"},
               {"dangling", true, "made.bin"},
               {"dangling-nowhere", false, nullptr},
               {"loop", false, nullptr}};
  for (const Case& c : cases) {
    const std::string link = dir + "/" + c.link;
    EXPECT_EQ(Save(link, std::string("via ") + c.link), c.saves) << c.link;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link << ": the link stays a link";
    if (c.file) {
      EXPECT_EQ(ReadText(dir + "/" + c.file), std::string("via ") + c.link);
    }
  }
  EXPECT_EQ(Listing(dir), "dangling\ndangling-nowhere\nloop\nmade.bin\nreal.bin\nto-link\nto-real\n");
}

// A FIFO or a device is written, never replaced by a regular file.
TEST(AtomicFileTest, FifosAndDevicesAreWrittenNotReplaced) {
  const std::string dir = NewFolder("special");
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    AtomicFile f(fifo.c_str());
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f.inPlace());
    fputs("through the pipe", f.stream());
    EXPECT_TRUE(f.commit());
  }
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got - 1), 16);
  EXPECT_STREQ(got, "through the pipe");
  close(reader);
  // Nobody reads: the save is refused at once instead of hanging or replacing.
  EXPECT_FALSE(Save(fifo, "nobody listens"));
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  const std::string null = dir + "/null";
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
  const int probe = open(null.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "device nodes do not open here (nodev)";
  close(probe);
  EXPECT_TRUE(Save(null, "into nothing"));
  ASSERT_EQ(lstat(null.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(Listing(dir), "null\npipe\n");
}

TEST(AtomicFileTest, HardLinksStayTogether) {
  const std::string dir = NewFolder("hard-links");
  const std::string a = dir + "/a.bin", b = dir + "/b.bin";
  ASSERT_TRUE(testsupport::WriteFileText(a, "old"));
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  EXPECT_TRUE(Save(a, "new through a"));
  struct stat sa, sb;
  ASSERT_EQ(stat(a.c_str(), &sa), 0);
  ASSERT_EQ(stat(b.c_str(), &sb), 0);
  EXPECT_EQ(sa.st_ino, sb.st_ino);
  EXPECT_EQ(sa.st_nlink, 2u);
  EXPECT_EQ(ReadText(b), "new through a");
  // Shorter than before: the rest of the old bytes go.
  EXPECT_TRUE(Save(b, "short"));
  EXPECT_EQ(ReadText(a), "short");

  // Libraries that open the file by name (libtiff) write in place too.
  FloatImage image;
  image.SetSize(3, 2);
  image.rows[1][2] = FloatPixel(0.25f, 4.0f, -1.5f);
  ASSERT_EQ(image.WriteTIFF(a.c_str()), 1);
  FloatImage back;
  int bits = 0;
  ASSERT_EQ(back.ReadTIFF(b.c_str(), 1.0f, &bits), 1);
  ASSERT_EQ(back.width, 3);
  EXPECT_EQ(back.rows[1][2].b, -1.5f);
  ASSERT_EQ(stat(b.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_ino, sa.st_ino);
  EXPECT_EQ(Listing(dir), "a.bin\nb.bin\n");
}

// The new file gets the old one's owner, group and mode; where it cannot (an
// ordinary user saving a file of a group they share), the file is written in place.
TEST(AtomicFileTest, OwnerGroupAndModeAreKept) {
  const std::string dir = NewFolder("owners");
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool asOrdinaryUser;
  } cases[] = {
      {"own-file", getuid(), getgid(), 0640, false},
      {"root-saves-nobodys", kNobody, kNogroup, 0604, false},
      {"shared-by-group", 0, 4242, 02664, true},
  };
  for (const Case& c : cases) {
    if (geteuid() != 0 && c.owner != getuid()) continue;  // cannot set the case up
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0) << c.name;
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (c.asOrdinaryUser) {
      const int status = ExitStatusAsOrdinaryUser([&] { return Save(path, "new") ? 0 : 1; }, c.group);
      SKIP_UNLESS_ORDINARY_USER_POSSIBLE(status);
      EXPECT_EQ(status, 0) << c.name;
    } else {
      EXPECT_TRUE(Save(path, "new")) << c.name;
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner) << c.name;
    EXPECT_EQ(st.st_gid, c.group) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(ReadText(path), "new") << c.name;
  }
  EXPECT_EQ(Listing(dir).find(".lumivex-"), std::string::npos);
}

// Where a plain open for writing succeeds, the save does; where it is refused
// (a read-only file, a new file in a read-only folder), the save fails and
// leaves the folder as it was: the rename alone must not replace a locked file.
TEST(AtomicFileTest, SavesWhereAPlainWriteCan) {
  struct Case {
    const char* folder;
    mode_t folderMode, fileMode;
    bool existingSaves, newSaves;
  } cases[] = {{"open-folder", 0777, 0444, false, true},
               {"locked-folder", 0555, 0666, true, false},
               {"locked-folder-and-file", 0555, 0444, false, false}};
  for (const Case& c : cases) {
    const std::string dir = NewFolder(c.folder);
    const std::string path = dir + "/target.bin", fresh = dir + "/new.bin";
    ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);
    const int status = ExitStatusAsOrdinaryUser([&] {
      return (Save(path, "new") == c.existingSaves ? 0 : 1) | (Save(fresh, "new") == c.newSaves ? 0 : 2);
    });
    SKIP_UNLESS_ORDINARY_USER_POSSIBLE(status);
    EXPECT_EQ(status, 0) << c.folder;
    EXPECT_EQ(ReadText(path), c.existingSaves ? "new" : "old") << c.folder;
    EXPECT_EQ(Listing(dir), c.newSaves ? "new.bin\ntarget.bin\n" : "target.bin\n") << c.folder;
  }
}

TEST(AtomicFileTest, LongestFileNamesSave) {
  const std::string dir = NewFolder("long-names");
  for (size_t length : {246u, 250u, 255u}) {
    const std::string path = dir + "/" + std::string(length - 4, 'n') + ".hdr";
    EXPECT_TRUE(Save(path, "first")) << length;
    EXPECT_TRUE(Save(path, "second")) << length;
    EXPECT_EQ(ReadText(path), "second") << length;
    EXPECT_EQ(Listing(dir).find(".lumivex-"), std::string::npos) << length;
  }
}

// A save killed midway leaves its temporary file; the next save of that file
// removes it, but not the temporary file of a save still running, nor another
// file's.
TEST(AtomicFileTest, NextSaveRemovesWhatAKilledSaveLeft) {
  const std::string dir = NewFolder("killed");
  const std::string path = dir + "/picture.hdr", other = dir + "/other.hdr";
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  for (const std::string& target : {path, other}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AtomicFile f(target.c_str());
      fputs("half a picture", f.stream());
      fflush(f.stream());
      kill(getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  const std::string leftovers = Listing(dir);
  // picture.hdr and the two leftovers (other.hdr was never made).
  ASSERT_EQ(std::count(leftovers.begin(), leftovers.end(), '\n'), 3) << leftovers;
  EXPECT_EQ(ReadText(path), "old");

  AtomicFile running(path.c_str());
  ASSERT_TRUE(running.ok());
  EXPECT_TRUE(Save(path, "next"));
  const std::string after = Listing(dir);
  // picture.hdr, the other file's leftover and the running save's file.
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 3) << after;
  const std::string runningName = running.tempPath() + dir.size() + 1;
  const size_t killed = leftovers.find(runningName.substr(0, runningName.size() - 6));
  ASSERT_NE(killed, std::string::npos) << leftovers;
  EXPECT_EQ(after.find(leftovers.substr(killed, runningName.size())), std::string::npos) << after;
  EXPECT_NE(after.find(runningName), std::string::npos) << after;
  fputs("still running", running.stream());
  EXPECT_TRUE(running.commit());
  EXPECT_EQ(ReadText(path), "still running");
  // Only the other file's leftover remains, until that file is saved.
  EXPECT_TRUE(Save(other, "other"));
  EXPECT_EQ(Listing(dir), "other.hdr\npicture.hdr\n");
}

// Running out of room fails the save, whether it replaces the file or writes it
// in place, and leaves the old file whole: on a full device, a full tmpfs and
// past the file size limit.
TEST(AtomicFileTest, FullDiskFailsCommit) {
  const std::string dir = NewFolder("full");
  const std::string full = dir + "/full";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    const int probe = open(full.c_str(), O_WRONLY);
    if (probe >= 0) {
      close(probe);
      EXPECT_FALSE(Save(full, "x"));
      struct stat st;
      ASSERT_EQ(lstat(full.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    unlink(full.c_str());
  }

  const std::string big(2 << 20, 'b');
  const std::string old = "the old picture";
  auto check = [&](const std::string& folder, const std::function<bool(const std::string&)>& save, const char* how) {
    const std::string single = folder + "/single.bin", linked = folder + "/linked.bin";
    ASSERT_TRUE(testsupport::WriteFileText(single, old));
    ASSERT_TRUE(testsupport::WriteFileText(linked, old));
    ASSERT_EQ(link(linked.c_str(), (folder + "/second-link.bin").c_str()), 0);
    for (const std::string& path : {single, linked}) {
      EXPECT_FALSE(save(path)) << how << " " << path;
      EXPECT_EQ(ReadText(path), old) << how << " " << path;
    }
    EXPECT_EQ(Listing(folder), "linked.bin\nsecond-link.bin\nsingle.bin\n") << how;
  };
  const std::string limited = NewFolder("size-limit");
  check(limited, [&](const std::string& path) {
    return testsupport::ExitStatusWithFileSizeLimit(4096, [&] { return Save(path, big) ? 1 : 0; }) == 1;
  }, "file size limit");
  SmallDisk disk("small-disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here; the file size limit stood in for it";
  check(disk.dir(), [&](const std::string& path) { return Save(path, big); }, "full tmpfs");
}

}  // namespace

namespace {

// A folder renamed while a save runs: the rename into the old path fails, so
// the save does, and the finished temporary file goes from the folder under its
// new name.
TEST(AtomicFileTest, FolderRenamedDuringASaveFailsAndLeavesNoTemporaryFile) {
  const std::string dir = NewFolder("renamed-before"), moved = TempPath("renamed-after");
  const std::string path = dir + "/picture.hdr";
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  {
    AtomicFile f(path.c_str());
    ASSERT_TRUE(f.ok());
    const std::string big(4 << 20, 'n');
    ASSERT_EQ(std::fwrite(big.data(), 1, big.size(), f.stream()), big.size());
    ASSERT_EQ(rename(dir.c_str(), moved.c_str()), 0);
    EXPECT_FALSE(f.commit());
  }
  EXPECT_EQ(Listing(moved), "picture.hdr\n");
  EXPECT_EQ(ReadText(moved + "/picture.hdr"), "old");
}

}  // namespace

namespace {

// In a folder the user may not write, the backup of a save written in place
// goes to the user's cache folder, made 0700; a finished save leaves none, an
// interrupted one leaves it there, found from the file.
TEST(AtomicFileTest, BackupInTheCacheFolderWhenTheFileFolderIsLocked) {
  const std::string dir = NewFolder("locked-for-backup");
  const std::string path = dir + "/target.bin";
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  const int status = ExitStatusAsOrdinaryUser([&] {
    const std::string cache = SaveBackupCacheFolder(false);
    if (!Save(path, "new")) return 1;
    struct stat st;
    if (stat(cache.c_str(), &st) != 0 || (st.st_mode & 07777) != 0700) return 2;
    if (!testsupport::FolderEntries(cache).empty()) return 3;
    if (!savefixtures::LeaveInterruptedSave(path, std::string(16 << 20, 'n'))) return 4;
    const std::vector<std::string> backups = savefixtures::BackupsOf(path);
    if (backups.size() != 1 || backups[0].compare(0, cache.size() + 1, cache + "/") != 0) return 5;
    if (ReadText(backups[0]) != "new") return 6;
    return 0;
  });
  SKIP_UNLESS_ORDINARY_USER_POSSIBLE(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Listing(dir), "target.bin\n");
}

}  // namespace
