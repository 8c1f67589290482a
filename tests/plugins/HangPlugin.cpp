// Test plug-in that never ends by itself, with a second process in its group
// that holds its output pipes open too. "-pid<path>" writes its process id to
// path first; "-stdin" waits reading standard input instead, and ends at its
// end of file.
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  bool readInput = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-pid", 4) == 0) {
      if (FILE* f = std::fopen(argv[i] + 4, "w")) {
        std::fprintf(f, "%d\n", int(getpid()));
        std::fclose(f);
      }
    }
    if (std::strcmp(argv[i], "-stdin") == 0) readInput = true;
  }
  std::fputs("hanging\n", stderr);
  if (readInput) {
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
  }
  fork();  // both the plug-in and its child wait forever
  for (;;) pause();
}
