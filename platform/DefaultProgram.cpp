/*
 * Runs xdg-open as a child process on one path and polls for its end until a deadline, then
 * reports either ok or a short problem text.
 */
#include "platform/DefaultProgram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

DefaultProgramStart OpenWithDefaultProgram(const std::string& path, int waitSeconds) {
  DefaultProgramStart result;
  // argv needs writable characters, so these locals own them while the child is being started.
  std::string program = "xdg-open";
  std::string argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns the error number itself, so errno is not read here.
  const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    result.problem = std::strerror(error);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    // An interrupted poll is no failure: it goes on to the deadline check and polls again.
    if (done < 0 && errno != EINTR) {
      result.problem = std::strerror(errno);
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Still starting the program (or it is the program): count it as
      // started and reap it whenever it ends.
      std::thread([child] {
        // child is captured by value because this thread outlives the call that made it.
        int ignored = 0;
        while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      result.ok = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Exit status 3 gives the problem "3"; an end by signal 9 gives "signal 9".
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.ok = true;
  } else if (WIFEXITED(status)) {
    // 127: the shell of a wrapper found no program of that name.
    result.problem = std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    result.problem = std::string("signal ") + std::to_string(WTERMSIG(status));
  }
  return result;
}
