/*
 * These tests start real helper programs through ChildProcessRunner, or feed callbacks straight to
 * CapturingProcessRunner, and check the output, exit status and clean-up that result. The usual
 * path is Start, then WaitUntilEnded polling IsRunning, then Stop, and only then a look at the
 * collected text, because Stop is the point by which all output has been delivered.
 * RecordingRunner keeps everything it is handed, chunk sizes included, so tests can check both
 * content and delivery. The helper programs are found through TestPluginPath and must be built
 * before these tests run.
 */
#include "plugins/ChildProcessRunner.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>

#include "tests/plugins/TestPlugins.h"

namespace {

// Records every chunk as it arrives.
class RecordingRunner : public ChildProcessRunner {
 public:
  // Stop has to run here, while the strings and the mutex still exist; once the base destructor
  // runs, virtual calls no longer reach these overrides.
  ~RecordingRunner() override { Stop(); }
  void OnStarted(const std::string& commandLine) override { started = commandLine; }
  void OnStdout(const char* chunk, size_t length) override { Record(&out, &outChunks, chunk, length); }
  void OnStderr(const char* chunk, size_t length) override { Record(&err, &errChunks, chunk, length); }
  void OnExited() override { exited = true; }

  std::string started, out, err;
  std::vector<size_t> outChunks, errChunks;
  // Atomic because it is written in a callback and, unlike the texts, is not guarded by mutex_.
  std::atomic<bool> exited{false};

 private:
  void Record(std::string* text, std::vector<size_t>* chunks, const char* chunk, size_t length) {
    // Reads one char past the counted bytes: a chunk must be followed by a terminator that length
    // leaves out.
    EXPECT_EQ(chunk[length], '\0');
    std::lock_guard<std::mutex> lock(mutex_);
    text->append(chunk, length);
    chunks->push_back(length);
  }
  std::mutex mutex_;
};

// Polls instead of blocking, so a stuck child fails the test after about 5 seconds (500 sleeps of
// 10 ms) rather than hanging it.
bool WaitUntilEnded(const ChildProcessRunner& runner, int sleeps = 500) {
  for (int i = 0; i < sleeps && runner.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !runner.IsRunning();
}

std::string Letters(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += char('a' + i % 26);
  return text;
}

// Signal 0 delivers nothing and only checks that the process exists. An unreaped zombie still
// exists, so ESRCH also shows that the child was waited for.
bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST(ChildProcessRunner, DeliversStandardErrorInChunksOfAtMost256Bytes) {
  RecordingRunner runner;
  ASSERT_TRUE(runner.Start({TestPluginPath("FloodPlugin"), "1000"}));
  EXPECT_EQ(runner.started, TestPluginPath("FloodPlugin") + " 1000");
  ASSERT_TRUE(WaitUntilEnded(runner));
  runner.Stop();
  EXPECT_TRUE(runner.exited);
  EXPECT_EQ(runner.err, Letters(1000));
  EXPECT_EQ(runner.out, Letters(1000));
  // Three chunks of 256 hold only 768 bytes, so 1000 bytes need at least four; reads may also come
  // back shorter and give more.
  ASSERT_GE(runner.errChunks.size(), 4u);
  for (size_t n : runner.errChunks) EXPECT_LE(n, ChildProcessRunner::kChunkBytes);
  EXPECT_TRUE(runner.Exit().Succeeded());
}

// 200 KB on each stream, far beyond a pipe's buffer, written right before the
// child ends: the child must not block, and every byte must be delivered
// before Stop returns; the capture keeps the first 16,384.
TEST(ChildProcessRunner, DrainsEverythingWrittenJustBeforeExit) {
  const size_t total = 200 * 1024;
  RecordingRunner all;
  ASSERT_TRUE(all.Start({TestPluginPath("FloodPlugin"), std::to_string(total)}));
  ASSERT_TRUE(WaitUntilEnded(all)) << "the child blocked on a full pipe";
  all.Stop();
  EXPECT_EQ(all.err.size(), total);
  EXPECT_EQ(all.out.size(), total);
  EXPECT_EQ(all.err, Letters(total));

  // The first capacity is for standard output and the second for standard error. With 0 for output
  // the text stays empty, yet the pipe must still be drained or the child would never end.
  CapturingProcessRunner capture(0, 16384);
  ASSERT_TRUE(capture.Start({TestPluginPath("FloodPlugin"), std::to_string(total)}));
  ASSERT_TRUE(WaitUntilEnded(capture));
  capture.Stop();
  EXPECT_EQ(capture.StderrText(), Letters(16384));
  EXPECT_EQ(capture.StdoutText(), "");
  EXPECT_EQ(capture.Exit().code, 0);
}

TEST(CapturingProcessRunner, KeepsTheFirstCapacityCharacters) {
  CapturingProcessRunner runner(10, 0);
  // No process is needed here: the callbacks are called directly. The first 6 characters fit
  // whole, then 4 of the next 7, which makes 10.
  runner.OnStdout("abcdef", 6);
  runner.OnStdout("ghijklm", 7);
  runner.OnStderr("xyz", 3);
  EXPECT_EQ(runner.StdoutText(), "abcdefghij");
  EXPECT_EQ(runner.StderrText(), "");
}

TEST(ChildProcessRunner, StopEndsAChildWaitingOnItsInput) {
  RecordingRunner runner;
  ASSERT_TRUE(runner.Start({TestPluginPath("HangPlugin"), "-stdin"}));
  const pid_t pid = runner.ProcessId();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(runner.IsRunning()) << "nothing may reach its input before Stop";
  const auto before = std::chrono::steady_clock::now();
  runner.Stop();
  // With "-stdin" the helper returns once it reads end of file, so Stop has to end that input and
  // be done within 900 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_TRUE(runner.Exit().ended);
  EXPECT_TRUE(ProcessGone(pid));
  EXPECT_EQ(runner.err, "hanging\n");
}

TEST(ChildProcessRunner, StopKillsTheWholeProcessGroup) {
  RecordingRunner runner;
  ASSERT_TRUE(runner.Start({TestPluginPath("HangPlugin")}));
  const pid_t pid = runner.ProcessId();
  // Gives the helper time to fork, so that a second process holding the same output pipes exists
  // when Stop is called.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(getpgid(pid), pid) << "the child leads a group of its own";
  EXPECT_EQ(getsid(pid), pid) << "and a session of its own";
  runner.Stop();
  // The helper waits in pause and ignores its input, so only a signal ends it. The code follows
  // the shell convention of 128 plus the signal, here 128 + 9 = 137.
  EXPECT_EQ(runner.Exit().signal, SIGKILL);
  EXPECT_EQ(runner.Exit().code, 128 + SIGKILL);
  EXPECT_FALSE(runner.Exit().Succeeded());
  EXPECT_TRUE(ProcessGone(pid));
}

// Descriptors this process holds without close-on-exec (as ones inherited from
// whatever started the editor) stay here: the child gets its three standard
// streams and nothing else, also when this process runs with its standard
// input closed, so that a pipe of the runner itself is descriptor 0.
TEST(ChildProcessRunner, ChildGetsOnlyItsThreeStandardStreams) {
  int stray[2];
  ASSERT_EQ(pipe(stray), 0);
  // Neither pipe nor dup2 sets close-on-exec, so without action by the runner the child would
  // inherit 200 and both pipe ends.
  ASSERT_EQ(dup2(stray[0], 200), 200);
  for (bool closeStdin : {false, true}) {
    SCOPED_TRACE(closeStdin ? "standard input closed" : "stray descriptors");
    int savedStdin = -1;
    if (closeStdin) {
      // The copy is placed at 10 or above, clear of the standard numbers, and is close-on-exec so
      // that it cannot show up in the child's list itself.
      savedStdin = fcntl(0, F_DUPFD_CLOEXEC, 10);
      ASSERT_GE(savedStdin, 0);
      close(0);
    }
    CapturingProcessRunner runner(0, 1024);
    const bool started = runner.Start({TestPluginPath("EchoPlugin"), "-fds"});
    // Standard input is put back before any ASSERT, since a failing one returns from the test and
    // would leave later tests without it.
    if (closeStdin) {
      dup2(savedStdin, 0);
      close(savedStdin);
    }
    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitUntilEnded(runner));
    runner.Stop();
    EXPECT_EQ(runner.StderrText(), "fds 0 1 2\n");
  }
  close(200);
  close(stray[0]);
  close(stray[1]);
}

TEST(ChildProcessRunner, MissingProgramIsReported) {
  RecordingRunner runner;
  const std::string missing = TestPluginPath("NoSuchPlugin");
  EXPECT_FALSE(runner.Start({missing, "--help"}));
  EXPECT_FALSE(runner.IsRunning());
  // A failed start is reported as text through OnStdout and kept in StartFailure, while OnStarted
  // is not called and no exit is recorded.
  EXPECT_EQ(runner.out, "Unable to start " + missing + " --help\n");
  EXPECT_EQ(runner.StartFailure(), runner.out);
  EXPECT_FALSE(runner.Exit().ended);
  EXPECT_EQ(runner.started, "");
  runner.Stop();
}

// No shell and no PATH search: a bare name is a file in the current folder.
TEST(ChildProcessRunner, NeverSearchesPathOrUsesAShell) {
  RecordingRunner runner;
  EXPECT_FALSE(runner.Start({"true"}));
  // The whole string is taken as one file name, blank included; a shell would have split it and
  // run echo.
  EXPECT_FALSE(runner.Start({"/bin/echo hello"}));
}

TEST(ChildProcessRunner, SignalledChildIsNotASuccess) {
  RecordingRunner runner;
  ASSERT_TRUE(runner.Start({TestPluginPath("EchoPlugin"), "-abort"}));
  ASSERT_TRUE(WaitUntilEnded(runner));
  EXPECT_EQ(runner.Exit().signal, SIGABRT);
  runner.Stop();
  // Stop on a child that has already ended must keep the recorded signal and not replace it with
  // one of its own.
  EXPECT_EQ(runner.Exit().signal, SIGABRT);
  EXPECT_FALSE(runner.Exit().Succeeded());
}

TEST(ChildProcessRunner, RunsAgainAfterStop) {
  RecordingRunner runner;
  // The failing code comes first, so a result left over from the first run would show up as 3 in
  // the second.
  for (int code : {3, 0}) {
    ASSERT_TRUE(runner.Start({TestPluginPath("EchoPlugin"), "-exit" + std::to_string(code)}));
    ASSERT_TRUE(WaitUntilEnded(runner));
    runner.Stop();
    EXPECT_EQ(runner.Exit().code, code);
    EXPECT_EQ(runner.Exit().signal, 0);
  }
}

}  // namespace
