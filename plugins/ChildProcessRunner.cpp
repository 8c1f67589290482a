#include "plugins/ChildProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// The child runs on a stack that the address sanitizer does not know of, so
// its few functions stay out of the sanitizer's view.
#define LUMIVEX_CHILD_CODE __attribute__((no_sanitize_address))

// Tells the editor through report why the child could not become the program.
[[noreturn]] LUMIVEX_CHILD_CODE void FailChild(int report) {
  const int e = errno;
  if (write(report, &e, sizeof e) < 0) {
    // The editor then sees the report pipe end early: a failure all the same.
  }
  _exit(127);
}

// What the child does between its start and exec: only async-signal-safe
// calls, on data prepared before it started. Any failure is written as an
// errno to report and ends the child with 127.
[[noreturn]] LUMIVEX_CHILD_CODE void BecomeChild(char* const* argv, int in, int out, int err, int report,
                                                 pid_t editor) {
  // A session of its own, so that Stop can end the child with whatever it starts.
  if (setsid() < 0) FailChild(report);
  // The child ends when the thread that started it does; that thread is the
  // user-interface thread, which lives as long as the editor.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailChild(report);
  if (getppid() != editor) _exit(127);  // the editor died before the line above

  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) sigaction(s, &byDefault, nullptr);

  // Lift every end above 2 first: when the editor runs with a standard stream
  // closed, one of them is itself 0, 1 or 2.
  int fds[4] = {in, out, err, report};
  for (int& fd : fds) {
    fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) FailChild(report);
  }
  report = fds[3];
  // dup2 clears close-on-exec on the copies it makes.
  for (int i = 0; i < 3; ++i)
    if (dup2(fds[i], i) < 0) FailChild(report);
  if (report != 3) {
    if (dup3(report, 3, O_CLOEXEC) < 0) FailChild(report);
    report = 3;
  }
  // Nothing else this process holds, inherited or its own, reaches the child.
  if (close_range(4, ~0U, 0) != 0) {
    struct rlimit limit;
    const rlim_t top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                           ? limit.rlim_cur
                           : rlim_t(65536);
    for (rlim_t fd = 4; fd < top; ++fd) close(int(fd));
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(argv[0], argv, environ);
  FailChild(report);
}

struct ChildStart {
  char* const* argv;
  int in, out, err, report;
  pid_t editor;
};

LUMIVEX_CHILD_CODE int ChildMain(void* arg) {
  const ChildStart* start = static_cast<const ChildStart*>(arg);
  BecomeChild(start->argv, start->in, start->out, start->err, start->report, start->editor);
}

// Starts the child on the given ends; 0 or the errno of what failed. The child
// is made as vfork makes one: it borrows this process's memory on a stack of
// its own until its exec, while the calling thread waits. A plain fork would
// copy the page tables of every image held (about 100 ms for 2 GB) and leave
// the editor's pages copy-on-write behind it.
int Spawn(pid_t* pid, const std::vector<std::string>& arguments, int in, int out, int err) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (!MakePipe(report)) return errno;
  const size_t stackBytes = size_t(256) << 10;
  void* stack = mmap(nullptr, stackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) {
    const int e = errno;
    CloseBoth(report);
    return e;
  }

  // No handler of this process may run in the child before it resets them.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  ChildStart start{argv.data(), in, out, err, report[1], getpid()};
  const pid_t child =
      clone(ChildMain, static_cast<char*>(stack) + stackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  const int cloneError = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  munmap(stack, stackBytes);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return cloneError;
  }
  // The report pipe closes on exec: end of file means the program runs.
  int childError = 0;
  ssize_t n;
  do {
    n = read(report[0], &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == 0) {
    *pid = child;
    return 0;
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return n == ssize_t(sizeof childError) && childError != 0 ? childError : ECHILD;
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
