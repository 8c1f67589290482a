// Test plug-in: writes "<bytes>" bytes (the letters a to z over and over) to
// standard error, and as many to standard output, in single large writes, then
// ends at once.
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000;
  std::string text;
  for (long i = 0; i < count; ++i) text += char('a' + i % 26);
  return WriteAll(2, text) && WriteAll(1, text) ? 0 : 1;
}
