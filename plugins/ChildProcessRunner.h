#pragma once
// Runs one console program with its standard input, output and error on pipes.
// Two reader threads hand what it writes to the hooks in chunks of at most 256
// bytes; a watcher thread notices its end. The program is started from an
// argument vector (no shell, no PATH search) in a session of its own, so that
// Stop can end it together with anything it started in that session. It gets
// standard input, output and error and no other descriptor of this process.
//
// The child is killed when the thread that started it ends, so that a crashed
// editor leaves no plug-in running: call Start from a thread that lives as long
// as the process (the user-interface thread). Processes the child moves into a
// session or process group of their own are not stopped by anything here.
//
// Start, IsRunning and Stop belong to that one thread; the output hooks run on
// the reader threads and OnExited on the watcher thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// How a child ended. code is the exit code of a normal end; a child ended by a
// signal has signal set and code 128 + signal, as a shell would report it.
struct ChildExit {
  bool ended = false;  // false while the child runs or when none was started
  int code = 0;
  int signal = 0;
  bool Succeeded() const { return ended && signal == 0 && code == 0; }
};

class ChildProcessRunner {
 public:
  // Bytes per read, and so the largest chunk a hook receives.
  static constexpr size_t kChunkBytes = 256;

  ChildProcessRunner();
  virtual ~ChildProcessRunner();  // Stop
  ChildProcessRunner(const ChildProcessRunner&) = delete;
  ChildProcessRunner& operator=(const ChildProcessRunner&) = delete;

  // arguments[0] is the program's path, used as it is. True when the child
  // runs; false when it cannot be started, after "Unable to start <command
  // line>\n" went to OnStdout (and is kept in StartFailure()).
  bool Start(const std::vector<std::string>& arguments);
  // True from a successful Start until the child has ended.
  bool IsRunning() const { return running_.load(); }
  // Ends the child and its process group if they still run, reaps the child,
  // lets the readers deliver everything that was written and joins all threads.
  // Afterwards every hook call has returned. Does nothing when idle.
  void Stop();

  // Valid once IsRunning() turned false after a successful Start; kept by Stop.
  ChildExit Exit() const;
  const std::string& StartFailure() const { return startFailure_; }
  pid_t ProcessId() const { return pid_; }

  // The hooks. Each chunk is zero-terminated after its length bytes.
  virtual void OnStarted(const std::string& commandLine);
  virtual void OnStdout(const char* chunk, size_t length);
  virtual void OnStderr(const char* chunk, size_t length);
  virtual void OnExited();

  // The command line shown in messages: the arguments joined by blanks.
  static std::string CommandLine(const std::vector<std::string>& arguments);

 private:
  void ReadPipe(int fd, bool isStderr);
  void WatchChild();
  void CloseFd(int* fd);

  std::atomic<bool> running_{false};
  bool active_ = false;  // a Start succeeded and Stop has not finished it yet
  pid_t pid_ = -1;
  int stdinWrite_ = -1;
  int stdoutRead_ = -1;
  int stderrRead_ = -1;
  int wakePipe_[2] = {-1, -1};  // written by Stop to end readers that never see end of file
  std::thread stdoutReader_;
  std::thread stderrReader_;
  std::thread watcher_;
  std::mutex readersMutex_;
  std::condition_variable readersDone_;
  int readersActive_ = 0;
  mutable std::mutex exitMutex_;
  ChildExit exit_;
  std::string startFailure_;
};

// Appends each stream to a text of bounded length; a capacity of 0 discards the
// stream. The texts may be read once Stop has returned.
class CapturingProcessRunner : public ChildProcessRunner {
 public:
  CapturingProcessRunner(size_t stdoutCapacity, size_t stderrCapacity)
      : stdoutCapacity_(stdoutCapacity), stderrCapacity_(stderrCapacity) {}
  ~CapturingProcessRunner() override { Stop(); }

  void OnStdout(const char* chunk, size_t length) override;
  void OnStderr(const char* chunk, size_t length) override;

  std::string StdoutText() const;
  std::string StderrText() const;

 private:
  mutable std::mutex textMutex_;
  std::string stdout_, stderr_;
  size_t stdoutCapacity_, stderrCapacity_;
};
