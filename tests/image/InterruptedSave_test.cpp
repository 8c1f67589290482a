// Saves written in place (a file of several names): a save killed at any moment
// leaves the old contents, the new ones, or a backup of the old ones that every
// later open and save names and none removes; two saves and the reads between
// them never mix; a save that cannot lock the file or back it up writes nothing.
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "image/CurveFile.h"
#include "image/FileFormats.h"
#include "image/FloatImage.h"
#include "image/SaveGuard.h"
#include "tests/common/TestSupport.h"
#include "tests/image/MessageCapture.h"
#include "tests/image/SaveFixtures.h"

using savefixtures::BackupsOf;
using savefixtures::SaveBytes;
using testsupport::TempPath;

namespace {

// Read whole, quickly: the sanitizer build makes byte-wise reads of pictures slow.
std::string Bytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<unreadable>";
  std::string bytes;
  char chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// Puts bytes into the file itself, keeping its inode and links.
void Overwrite(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
}

std::string NewFolder(const std::string& name) {
  const std::string dir = TempPath(name);
  EXPECT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
  return dir;
}

FloatImage Picture(int w, int h, float seed) {
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.rows[y][x] = FloatPixel(seed + float(x) * 0.001f, seed * float(y + 1), -seed + float(x ^ y));
  return image;
}

// The bytes a writer gives a picture, from a save that replaces its file.
std::string WrittenBytes(const FileFormat& format, const FloatImage& image, const std::string& path) {
  EXPECT_EQ(format.write(image, path.c_str()), 1) << path;
  return Bytes(path);
}

bool Mentions(const MessageCapture& capture, const std::string& what) {
  for (const CapturedMessage& m : capture.messages())
    if (m.text.find(what) != std::string::npos) return true;
  return false;
}

int OpenThroughTable(const std::string& path) {
  const FileFormat* format = FindFileFormatByExtension(path.substr(path.rfind('.') + 1).c_str());
  FloatImage image;
  LoadOptions options;
  bool eightBit = false;
  return format ? ReadFileFormat(*format, &image, path.c_str(), options, &eightBit) : 0;
}

void RemoveBackups(const std::string& path) {
  for (const std::string& b : BackupsOf(path, true)) unlink(b.c_str());
  // The cache's links to them go too.
  const std::string cache = SaveBackupCacheFolder(false);
  for (const std::string& name : testsupport::FolderEntries(cache)) unlink((cache + "/" + name).c_str());
}

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Over a hundred saves killed at random moments, by three writers (a stream, a
// library that opens by name, a header rewritten at the end): the file is the
// old picture or the new one, or a backup holds the old one and the next open
// names it, through either of the file's names in their two folders.
TEST(InterruptedSave, KilledAtRandomMomentsLeavesOldNewOrANamedBackup) {
  const std::string pictures = NewFolder("kills"), elsewhere = NewFolder("kills-elsewhere");
  const FloatImage before = Picture(640, 480, 0.5f), after = Picture(640, 480, 2.0f);
  struct Outcome {
    int old = 0, fresh = 0, backupWithOld = 0, backupWithNew = 0, backupWithTorn = 0;
  };
  int rounds = 0, killed = 0;
  Outcome total;
  bool checkedLaterSave = false;
  std::mt19937 random(20261230);
  for (const char* extension : {"pfm", "tif", "hdr"}) {
    const FileFormat* format = FindFileFormatByExtension(extension);
    ASSERT_NE(format, nullptr);
    const std::string target = pictures + "/picture." + extension;
    const std::string second = elsewhere + "/second-name." + extension;
    const std::string oldBytes = WrittenBytes(*format, before, TempPath(std::string("old.") + extension));
    const std::string newBytes = WrittenBytes(*format, after, TempPath(std::string("new.") + extension));
    ASSERT_NE(oldBytes, newBytes);
    ASSERT_TRUE(testsupport::WriteFileText(target, oldBytes));
    ASSERT_EQ(link(target.c_str(), second.c_str()), 0);

    // A child that says when it starts, then saves.
    auto startSave = [&](pid_t* child) {
      int pipeFds[2];
      ASSERT_EQ(pipe(pipeFds), 0);
      *child = fork();
      ASSERT_GE(*child, 0);
      if (*child == 0) {
        close(pipeFds[0]);
        if (write(pipeFds[1], "s", 1) != 1) _exit(3);
        _exit(format->write(after, target.c_str()) == 1 ? 0 : 1);
      }
      close(pipeFds[1]);
      char started;
      ASSERT_EQ(read(pipeFds[0], &started, 1), 1);
      close(pipeFds[0]);
    };
    // How long one whole save takes here, and when it starts on the file itself
    // (its backup appears), so the kills fall across all of it and half of them
    // across the copy into the file. On a loaded machine the watcher can miss
    // the backup's short life, so the measurement is taken again until it sees it.
    pid_t child;
    double backedUp = -1.0, duration = 0.0;
    int status = 0;
    for (int attempt = 0; attempt < 20 && backedUp < 0; ++attempt) {
      Overwrite(target, oldBytes);
      const double start = Seconds();
      startSave(&child);
      while (waitpid(child, &status, WNOHANG) != child)
        if (backedUp < 0 && !BackupsOf(target, true).empty()) backedUp = Seconds() - start;
      duration = Seconds() - start;
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_GT(backedUp, 0.0);
    ASSERT_EQ(Bytes(second), newBytes);

    // Until 40 saves of this writer were killed before they finished.
    for (int round = 0, killedHere = 0; killedHere < 40 && round < 400; ++round, ++rounds) {
      Overwrite(target, oldBytes);
      std::uniform_real_distribution<double> moment(round % 2 ? backedUp : 0.0, round % 2 ? duration : 1.2 * duration);
      const timespec wait{0, long(moment(random) * 1e9)};
      startSave(&child);
      nanosleep(&wait, nullptr);
      kill(child, SIGKILL);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (WIFSIGNALED(status)) ++killed, ++killedHere;

      const std::string now = Bytes(target);
      const std::vector<std::string> backups = BackupsOf(target);
      if (backups.empty()) {
        ASSERT_TRUE(now == oldBytes || now == newBytes) << extension << " round " << round
                                                        << ": a torn file and no backup";
        ++(now == oldBytes ? total.old : total.fresh);
        MessageCapture quiet;
        EXPECT_EQ(OpenThroughTable(target), 1);
        EXPECT_TRUE(quiet.messages().empty()) << quiet.dump();
        continue;
      }
      ASSERT_EQ(backups.size(), 1u);
      EXPECT_EQ(Bytes(backups[0]), oldBytes) << extension << " round " << round;
      struct stat st;
      ASSERT_EQ(stat(backups[0].c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      ++(now == oldBytes ? total.backupWithOld : now == newBytes ? total.backupWithNew : total.backupWithTorn);
      for (const std::string& name : {target, second}) {
        MessageCapture capture;
        OpenThroughTable(name);
        EXPECT_TRUE(Mentions(capture, "上次保存被中断") && Mentions(capture, backups[0])) << name << "\n"
                                                                                   << capture.dump();
      }
      if (!checkedLaterSave) {
        // A later save says so too, finishes, and leaves the backup to the user.
        checkedLaterSave = true;
        MessageCapture capture;
        ASSERT_EQ(format->write(after, second.c_str()), 1);
        EXPECT_TRUE(Mentions(capture, backups[0]) && Mentions(capture, "不会覆盖或删除")) << capture.dump();
        EXPECT_EQ(Bytes(target), newBytes);
        EXPECT_EQ(BackupsOf(target), backups);
        EXPECT_EQ(Bytes(backups[0]), oldBytes);
      }
      RemoveBackups(target);
    }
    unlink(second.c_str());
    unlink(target.c_str());
  }
  std::printf("%d rounds, %d killed mid-save: old %d, new %d, backup with the old file %d, with the new %d, "
              "with a torn file %d\n",
              rounds, killed, total.old, total.fresh, total.backupWithOld, total.backupWithNew,
              total.backupWithTorn);
  EXPECT_GE(killed, 100);
  // The kills must have reached the part of the save that writes the file itself.
  EXPECT_GT(total.backupWithOld + total.backupWithNew + total.backupWithTorn, 0);
  EXPECT_TRUE(checkedLaterSave);
}

// Points and curve files are opened through the same guard as pictures.
TEST(InterruptedSave, CurveFileOpenNamesTheBackup) {
  const std::string dir = NewFolder("curve-backup");
  const std::string path = dir + "/curve.m", second = dir + "/curve-link.m";
  std::string text = "C = [\n";
  for (int i = 0; i < 256; ++i) text += "-1.0 -1.0 -1.0\n";
  text += "];\n";
  ASSERT_TRUE(testsupport::WriteFileText(path, text));
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  ASSERT_TRUE(savefixtures::LeaveInterruptedSave(path, std::string(16 << 20, '7')));
  const std::vector<std::string> backups = BackupsOf(path);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(Bytes(backups[0]), text);
  MessageCapture capture;
  float curves[768];
  ReadCurveFile(second.c_str(), curves, 0);
  EXPECT_TRUE(Mentions(capture, backups[0])) << capture.dump();
}

// A save that cannot lock the file within the wait is refused and writes
// nothing; a read that cannot goes on without its lock.
TEST(SaveLocks, BoundedWaits) {
  const std::string dir = NewFolder("locks");
  const std::string path = dir + "/locked.pfm", second = dir + "/second.pfm";
  const FloatImage picture = Picture(8, 4, 1.0f);
  ASSERT_EQ(picture.WritePFM(path.c_str()), 1);
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  const std::string old = Bytes(path);
  SetFileLockWait(300);
  {
    const int reader = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(flock(reader, LOCK_SH), 0);
    MessageCapture capture;
    EXPECT_FALSE(SaveBytes(second, "new"));
    EXPECT_TRUE(Mentions(capture, "没能锁定")) << capture.dump();
    EXPECT_EQ(Bytes(path), old);
    EXPECT_TRUE(BackupsOf(path, true).empty());
    close(reader);
  }
  {
    const int writer = open(path.c_str(), O_RDWR);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    EXPECT_EQ(OpenThroughTable(second), 1);
    close(writer);
  }
  SetFileLockWait(10000);
  EXPECT_TRUE(SaveBytes(second, "new"));
  EXPECT_EQ(Bytes(path), "new");
  EXPECT_EQ(testsupport::FolderEntries(dir).size(), 2u);
}

// No room for the backup: the save is refused with a message and the old file
// stays as it was, with no backup left.
TEST(SaveLocks, NoRoomForTheBackupRefusesTheSave) {
  const std::string dir = NewFolder("no-room");
  const std::string path = dir + "/big.bin", second = dir + "/big-link.bin";
  const std::string old(1 << 20, 'o');
  ASSERT_TRUE(testsupport::WriteFileText(path, old));
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  const int status = testsupport::ExitStatusWithFileSizeLimit(64 << 10, [&] {
    MessageCapture capture;
    const bool saved = SaveBytes(path, "small new contents");
    return (saved ? 1 : 0) | (Mentions(capture, "空间不足") ? 0 : 2);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Bytes(second), old);
  EXPECT_TRUE(BackupsOf(path, true).empty());
  EXPECT_EQ(testsupport::FolderEntries(dir).size(), 2u);
}

// Two saves at once onto one file of two names, and a reader opening it over
// and over: every open that succeeds shows one whole picture, and the file ends
// as one of the two.
TEST(SaveLocks, TwoSavesAndALoopingOpenerNeverMix) {
  const std::string dir = NewFolder("two-saves");
  const std::string path = dir + "/shared.pfm", second = dir + "/shared-link.pfm";
  const FileFormat* pfm = FindFileFormatByExtension("pfm");
  const FloatImage pictures[3] = {Picture(512, 512, 0.25f), Picture(512, 512, 4.0f), Picture(512, 512, 9.0f)};
  std::string bytes[3];
  for (int i = 0; i < 3; ++i) bytes[i] = WrittenBytes(*pfm, pictures[i], TempPath("two-" + std::to_string(i) + ".pfm"));
  ASSERT_TRUE(testsupport::WriteFileText(path, bytes[0]));
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);

  struct Shared {
    std::atomic<int> stop;
    std::atomic<int> whole, torn, failed, messages;
  };
  auto* shared = static_cast<Shared*>(
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  new (shared) Shared{};
  int rounds = 0, bothSaved = 0, refused = 0, wrongEnd = 0;
  for (int round = 0; round < 80; ++round, ++rounds) {
    Overwrite(path, bytes[0]);
    shared->stop = 0;
    const pid_t opener = fork();
    ASSERT_GE(opener, 0);
    if (opener == 0) {
      SetImageMessageHandler([](const char*, const char*) {});
      while (!shared->stop) {
        FloatImage image;
        LoadOptions options;
        bool eightBit;
        if (!ReadFileFormat(*pfm, &image, second.c_str(), options, &eightBit)) {
          ++shared->failed;
          continue;
        }
        bool whole = false;
        for (const FloatImage& p : pictures)
          whole = whole || (image.width == p.width && image.height == p.height &&
                            std::memcmp(image.Pixels(), p.Pixels(), size_t(p.PixelCount()) * sizeof(FloatPixel)) == 0);
        ++(whole ? shared->whole : shared->torn);
      }
      _exit(0);
    }
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t savers[2];
    for (int s = 0; s < 2; ++s) {
      savers[s] = fork();
      ASSERT_GE(savers[s], 0);
      if (savers[s] == 0) {
        close(gate[1]);
        char go;
        if (read(gate[0], &go, 1) != 0) _exit(3);
        _exit(pfm->write(pictures[s + 1], (s == 0 ? path : second).c_str()) == 1 ? 0 : 1);
      }
    }
    close(gate[0]);
    close(gate[1]);  // both start now
    int saved = 0;
    for (pid_t saver : savers) {
      int status = 0;
      ASSERT_EQ(waitpid(saver, &status, 0), saver);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++saved;
    }
    shared->stop = 1;
    ASSERT_EQ(waitpid(opener, nullptr, 0), opener);
    if (saved == 2) ++bothSaved;
    refused += 2 - saved;
    const std::string end = Bytes(path);
    if (end != bytes[1] && end != bytes[2]) ++wrongEnd;
  }
  std::printf("%d rounds: both saves succeeded in %d, %d refused, %d mixed endings; opens: %d whole, %d torn, "
              "%d failed, %d messages\n",
              rounds, bothSaved, refused, wrongEnd, shared->whole.load(), shared->torn.load(),
              shared->failed.load(), shared->messages.load());
  EXPECT_EQ(shared->torn.load(), 0);
  EXPECT_EQ(wrongEnd, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_GT(shared->whole.load(), rounds);
  EXPECT_EQ(testsupport::FolderEntries(dir).size(), 2u);
  munmap(shared, sizeof(Shared));
}

}  // namespace
