// Test plug-in: prints its usage for "--help"; otherwise prints the number of
// its arguments and each one in brackets on standard error, so a test can see
// exactly what arrived. "-exit<n>" ends it with code n, "-abort" by SIGABRT;
// "-fds" prints "fds" and the numbers of its open descriptors instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

void PrintOpenDescriptors() {
  std::vector<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != dirfd(dir)) fds.push_back(fd);
  }
  closedir(dir);
  std::sort(fds.begin(), fds.end());
  std::string line = "fds";
  for (int fd : fds) line += " " + std::to_string(fd);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(
        "Echo test plug-in\n"
        "USAGE: EchoPlugin [options]\n"
        "OPTIONS:\n"
        "-s[s] Any text\n"
        "-v Verbose output\n"
        "\n",
        stderr);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "-fds") == 0) {
    PrintOpenDescriptors();
    return 0;
  }
  std::fprintf(stderr, "%d\n", argc - 1);
  int code = 0;
  for (int i = 1; i < argc; ++i) {
    std::fprintf(stderr, "[%s]\n", argv[i]);
    if (std::strncmp(argv[i], "-exit", 5) == 0) code = std::atoi(argv[i] + 5);
    if (std::strcmp(argv[i], "-abort") == 0) {
      std::fflush(stderr);
      std::abort();
    }
  }
  return code;
}
