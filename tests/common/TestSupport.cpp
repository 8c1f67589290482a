/*
 * Gives tests a scratch folder, whole-file reads and writes, shell commands and child processes
 * under a resource limit. The first call of TempDir or TempPath makes the folder, registers its
 * removal at exit and redirects XDG_CACHE_HOME, so it must come before code that looks up the
 * cache folder.
 */
#include "tests/common/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <ftw.h>
#include <sys/resource.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {
// A nonzero result stops the nftw walk, so the first entry that cannot be removed leaves the rest
// in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
// Set once; removed when the program exits, unless LUMIVEX_KEEP_TEST_FILES is set.
std::string* g_tempDir = nullptr;
// FTW_DEPTH visits a folder after its contents, because remove() takes only empty folders;
// FTW_PHYS keeps the walk from following links out of the tree.
void RemoveTempDir() {
  if (g_tempDir && !std::getenv("LUMIVEX_KEEP_TEST_FILES"))
    nftw(g_tempDir->c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}
}  // namespace

const std::string& TempDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumivex-test-XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    // Saves written in place may keep backups in the cache folder: the tests'
    // own, never the user's.
    setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
    return pattern;
  }();
  if (!g_tempDir) {
    // Never deleted, so the path is still there when RemoveTempDir runs at exit.
    g_tempDir = new std::string(dir);
    std::atexit(RemoveTempDir);
  }
  return dir;
}

std::string TempPath(const std::string& name) { return TempDir() + "/" + name; }

std::string ReadFileText(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes(path, &bytes)) << path;
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // "a\nb" gives two lines and "a\n" only one; empty text gives none.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushing first brings out errors still hidden by buffering; a failed open also ends up false
  // here.
  return bool(out.flush());
}

bool WriteFileText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  if (output) *output = text;
  // A child killed by a signal counts as -1, but a command the shell cannot find is an ordinary
  // exit status, 127.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ShellQuote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and the quote reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

int ExitStatusWithResourceLimit(int resource, uint64_t limitValue, const std::function<int()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{rlim_t(limitValue), rlim_t(limitValue)};
    if (setrlimit(resource, &limit) != 0) _exit(125);
    // _exit skips the atexit handlers, or the child would delete the parent's scratch folder. It
    // also leaves stdio buffers unflushed, so work() must flush what it writes. Only the low 8
    // bits of its result reach the parent.
    _exit(work());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int ExitStatusWithFileSizeLimit(uint64_t limitBytes, const std::function<int()>& work) {
  return ExitStatusWithResourceLimit(RLIMIT_FSIZE, limitBytes, [&work] {
    // SIGXFSZ would by default kill the child at the limit; ignored, it lets the write fail with
    // an error. This runs after the fork, so the parent's handling is unchanged.
    std::signal(SIGXFSZ, SIG_IGN);
    return work();
  });
}

bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + ShellQuote(name) + " >/dev/null") == 0;
}

}  // namespace testsupport
