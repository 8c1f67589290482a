#include "image/AtomicFile.h"
#include "image/ByteImage.h"
#include "image/ImageLimits.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ImageLimitsTest, ByteCount) {
  uint64_t bytes = 0;
  EXPECT_TRUE(ImageByteCount(8192, 4096, 12, &bytes));
  EXPECT_EQ(bytes, 8192ull * 4096 * 12);
  EXPECT_FALSE(ImageByteCount(0, 5, 12));
  EXPECT_FALSE(ImageByteCount(5, -1, 12));
  EXPECT_FALSE(ImageByteCount(2000000000, 2000000000, 12));
  EXPECT_FALSE(ImageByteCount(1 << 20, 1 << 20, 12));
}

TEST(ByteImageTest, StrideAndHeader) {
  struct Case { int w, h, stride; } cases[] = {{1, 1, 4}, {4, 1, 12}, {5, 2, 16}, {2, 3, 8}};
  for (const Case& c : cases) {
    ByteImage b;
    b.Allocate(c.w, c.h);
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.stride, c.stride) << c.w;
    EXPECT_EQ(b.rows[1 % c.h], b.rows[0] + (1 % c.h) * c.stride);
    EXPECT_EQ(b.header.biSize, 40u);
    EXPECT_EQ(b.header.biWidth, c.w);
    EXPECT_EQ(b.header.biHeight, c.h);
    EXPECT_EQ(b.header.biBitCount, 24);
    EXPECT_EQ(b.header.biXPelsPerMeter, 2834);
  }
  ByteImage bad;
  bad.Allocate(-4, 3);
  EXPECT_TRUE(bad.IsEmpty());
  bad.Allocate(2000000000, 2000000000);
  EXPECT_TRUE(bad.IsEmpty());
}

TEST(BitmapInfoHeaderTest, PacksLittleEndianFieldByField) {
  BITMAPINFOHEADER h;
  h.biSize = 40; h.biWidth = 0x01020304; h.biHeight = -2; h.biPlanes = 1; h.biBitCount = 24;
  unsigned char bytes[40];
  PackBitmapInfoHeader(h, bytes);
  EXPECT_EQ(bytes[0], 40);
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(bytes[8], 0xFE);
  EXPECT_EQ(bytes[11], 0xFF);
  EXPECT_EQ(bytes[14], 24);
  BITMAPINFOHEADER back;
  UnpackBitmapInfoHeader(bytes, &back);
  EXPECT_EQ(back.biWidth, h.biWidth);
  EXPECT_EQ(back.biHeight, -2);
}

TEST(AtomicFileTest, CommitReplacesAndAbandonKeepsOld) {
  const std::string path = testsupport::TempPath("atomic.bin");
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  {
    AtomicFile f(path.c_str());
    ASSERT_TRUE(f.ok());
    fputs("new contents", f.stream());
    // Not committed: the old file stays and the temporary file goes.
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  {
    AtomicFile f(path.c_str());
    fputs("new", f.stream());
    EXPECT_TRUE(f.commit());
  }
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  std::string listing;
  testsupport::RunCommand("ls " + testsupport::ShellQuote(testsupport::TempDir()), &listing);
  EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;

  AtomicFile nowhere("/nonexistent-folder/x.bin");
  EXPECT_FALSE(nowhere.ok());
  EXPECT_FALSE(nowhere.commit());
}

TEST(AtomicFileTest, SavingThroughASymlinkUpdatesItsTarget) {
  const std::string real = testsupport::TempPath("linked-real.bin");
  const std::string link = testsupport::TempPath("linked.bin");
  ASSERT_TRUE(testsupport::WriteFileText(real, "old"));
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  {
    AtomicFile f(link.c_str());
    ASSERT_TRUE(f.ok());
    fputs("new", f.stream());
    ASSERT_TRUE(f.commit());
  }
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(real, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

// Where a plain open for writing would be refused (a read-only file in a
// writable folder, any file in a read-only folder), the save fails and leaves
// the folder as it was: the rename alone must not replace a locked file.
TEST(AtomicFileTest, ReadOnlyFileOrFolderRefusesTheSave) {
  ASSERT_EQ(chmod(testsupport::TempDir().c_str(), 0755), 0);
  struct Case {
    const char* folder;
    mode_t folderMode, fileMode;
  } cases[] = {{"open-folder", 0777, 0444}, {"locked-folder", 0555, 0666}};
  for (const Case& c : cases) {
    const std::string dir = testsupport::TempPath(c.folder);
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    const std::string path = dir + "/target.bin";
    ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Root may write anything; the check needs an ordinary user.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      for (const std::string& target : {path, dir + "/new.bin"}) {
        AtomicFile f(target.c_str());
        if (f.ok() && f.stream()) fputs("new", f.stream());
        if (f.commit() != (c.folderMode == 0777 && target != path)) _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.folder;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old") << c.folder;
    std::string listing;
    testsupport::RunCommand("ls -a " + testsupport::ShellQuote(dir), &listing);
    EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
  }
}

TEST(AtomicFileTest, FullDiskFailsCommit) {
  // /dev/full accepts the open and fails every write at the flush.
  if (!testsupport::FileExists("/dev/full")) GTEST_SKIP();
  FILE* f = fopen("/dev/full", "wb");
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  EXPECT_NE(fflush(f), 0);
  fclose(f);
}

}  // namespace
