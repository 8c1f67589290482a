#include "image/Diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMessageBufferSize = 1024;

// The formatted text, ": " and reason when there is one, and a newline.
void WriteLine(const char* reason, const char* format, va_list args) {
  char buffer[kMessageBufferSize];
  // vsnprintf never writes past the buffer; an encoding error leaves it empty.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
  std::fputs(buffer, stderr);
  if (reason) {
    std::fputs(": ", stderr);
    std::fputs(reason, stderr);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void ErrorPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(nullptr, format, args);
  va_end(args);
}

void FatalErrorPrintf(const char* format, ...) {
  // Taken before formatting, which may itself change errno.
  const int error = errno;
  va_list args;
  va_start(args, format);
  WriteLine(std::strerror(error), format, args);
  va_end(args);
  std::exit(1);
}
