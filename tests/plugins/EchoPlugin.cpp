// Test plug-in: prints its usage for "--help"; otherwise prints the number of
// its arguments and each one in brackets on standard error, so a test can see
// exactly what arrived. "-exit<n>" ends it with code n, "-abort" by SIGABRT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
