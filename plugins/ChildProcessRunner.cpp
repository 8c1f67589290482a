#include "plugins/ChildProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How long Stop lets the readers reach end of file by themselves once the
// child's process group is gone; only a process that left the group can keep a
// pipe open that long.
const auto kReaderGrace = std::chrono::milliseconds(1000);
// What a reader still takes from its pipe after being woken.
const size_t kDrainLimitBytes = size_t(1) << 20;

bool MakePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) {
      close(fds[i]);
      fds[i] = -1;
    }
}

ChildExit ExitFromInfo(const siginfo_t& info) {
  ChildExit e;
  e.ended = true;
  if (info.si_code == CLD_EXITED) {
    e.code = info.si_status;
  } else {
    e.signal = info.si_status;
    e.code = 128 + info.si_status;
  }
  return e;
}

ChildExit ExitFromStatus(int status) {
  ChildExit e;
  e.ended = true;
  if (WIFEXITED(status)) {
    e.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    e.signal = WTERMSIG(status);
    e.code = 128 + e.signal;
  }
  return e;
}

// Spawns the child on the given ends in a session of its own, with default
// signal handling and an empty signal mask whatever this process uses.
int Spawn(pid_t* pid, const std::vector<std::string>& arguments, int in, int out, int err) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (int e = posix_spawn_file_actions_init(&actions)) return e;
  if (int e = posix_spawnattr_init(&attr)) {
    posix_spawn_file_actions_destroy(&actions);
    return e;
  }
  // dup2 clears close-on-exec on the copies, so the child keeps exactly these three.
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);

  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#else
  // Without a new session a new process group (its id the child's pid) still
  // lets Stop end everything the child started.
  flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setpgroup(&attr, 0);
#endif
  posix_spawnattr_setflags(&attr, flags);

  const int e = posix_spawn(pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return e;
}

}  // namespace

ChildProcessRunner::ChildProcessRunner() = default;

ChildProcessRunner::~ChildProcessRunner() { Stop(); }

void ChildProcessRunner::OnStarted(const std::string&) {}
void ChildProcessRunner::OnStdout(const char*, size_t) {}
void ChildProcessRunner::OnStderr(const char*, size_t) {}
void ChildProcessRunner::OnExited() {}

std::string ChildProcessRunner::CommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& a : arguments) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line;
}

ChildExit ChildProcessRunner::Exit() const {
  std::lock_guard<std::mutex> lock(exitMutex_);
  return exit_;
}

void ChildProcessRunner::CloseFd(int* fd) {
  if (*fd >= 0) {
    close(*fd);
    *fd = -1;
  }
}

bool ChildProcessRunner::Start(const std::vector<std::string>& arguments) {
  Stop();
  startFailure_.clear();
  {
    std::lock_guard<std::mutex> lock(exitMutex_);
    exit_ = ChildExit();
  }
  const std::string commandLine = CommandLine(arguments);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int spawnError = EINVAL;
  if (!arguments.empty() && MakePipe(in) && MakePipe(out) && MakePipe(err) && MakePipe(wakePipe_))
    spawnError = Spawn(&pid_, arguments, in[0], out[1], err[1]);
  // The child's ends must go at once: the readers see end of file only when no
  // process holds a write end any more.
  CloseFd(&in[0]);
  CloseFd(&out[1]);
  CloseFd(&err[1]);
  stdinWrite_ = in[1];
  stdoutRead_ = out[0];
  stderrRead_ = err[0];

  if (spawnError != 0) {
    pid_ = -1;
    CloseFd(&stdinWrite_);
    CloseFd(&stdoutRead_);
    CloseFd(&stderrRead_);
    CloseBoth(wakePipe_);
    startFailure_ = "Unable to start " + commandLine + "\n";
    OnStdout(startFailure_.c_str(), startFailure_.size());
    return false;
  }

  active_ = true;
  running_ = true;
  readersActive_ = 2;
  stdoutReader_ = std::thread(&ChildProcessRunner::ReadPipe, this, stdoutRead_, false);
  stderrReader_ = std::thread(&ChildProcessRunner::ReadPipe, this, stderrRead_, true);
  watcher_ = std::thread(&ChildProcessRunner::WatchChild, this);
  OnStarted(commandLine);
  return true;
}

void ChildProcessRunner::ReadPipe(int fd, bool isStderr) {
  char buffer[kChunkBytes + 1];
  auto deliver = [&](size_t n) {
    buffer[n] = '\0';
    if (isStderr)
      OnStderr(buffer, n);
    else
      OnStdout(buffer, n);
  };
  // Reads to end of file, so that everything the child wrote before its end is
  // delivered; the wake pipe only ends a reader whose pipe a stray process holds.
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      const ssize_t n = read(fd, buffer, kChunkBytes);
      if (n > 0) {
        deliver(size_t(n));
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;  // end of file or a broken pipe
    }
    if (fds[1].revents) {
      // Take what is already there without waiting for more.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      size_t taken = 0;
      ssize_t n;
      while (taken < kDrainLimitBytes && (n = read(fd, buffer, kChunkBytes)) > 0) {
        deliver(size_t(n));
        taken += size_t(n);
      }
      break;
    }
  }
  std::lock_guard<std::mutex> lock(readersMutex_);
  if (--readersActive_ == 0) readersDone_.notify_all();
}

void ChildProcessRunner::WatchChild() {
  // WNOWAIT leaves the child a zombie until Stop reaps it, so its pid (and the
  // process group id Stop signals) cannot be given to another process meanwhile.
  siginfo_t info{};
  int result;
  do {
    result = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    std::lock_guard<std::mutex> lock(exitMutex_);
    exit_ = ExitFromInfo(info);
  }
  running_ = false;
  OnExited();
}

void ChildProcessRunner::Stop() {
  if (!active_) return;
  // Nothing is ever written to the child; closing its input ends a read it waits in.
  CloseFd(&stdinWrite_);
  // The child leads its own process group: this also ends whatever it started.
  killpg(pid_, SIGKILL);
  kill(pid_, SIGKILL);
  if (watcher_.joinable()) watcher_.join();
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  {
    std::lock_guard<std::mutex> lock(exitMutex_);
    if (!exit_.ended && reaped == pid_) exit_ = ExitFromStatus(status);
  }
  running_ = false;

  {
    std::unique_lock<std::mutex> lock(readersMutex_);
    if (!readersDone_.wait_for(lock, kReaderGrace, [this] { return readersActive_ == 0; })) {
      const char wake = 1;
      if (write(wakePipe_[1], &wake, 1) < 0) {
        // Nothing more to try: the readers end with the pipe's end of file.
      }
    }
  }
  if (stdoutReader_.joinable()) stdoutReader_.join();
  if (stderrReader_.joinable()) stderrReader_.join();
  CloseFd(&stdoutRead_);
  CloseFd(&stderrRead_);
  CloseBoth(wakePipe_);
  active_ = false;
}

void CapturingProcessRunner::OnStdout(const char* chunk, size_t length) {
  std::lock_guard<std::mutex> lock(textMutex_);
  stdout_.append(chunk, std::min(length, stdoutCapacity_ - stdout_.size()));
}

void CapturingProcessRunner::OnStderr(const char* chunk, size_t length) {
  std::lock_guard<std::mutex> lock(textMutex_);
  stderr_.append(chunk, std::min(length, stderrCapacity_ - stderr_.size()));
}

std::string CapturingProcessRunner::StdoutText() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return stdout_;
}

std::string CapturingProcessRunner::StderrText() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return stderr_;
}
