#include "Diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMessageBufferSize = 1024;

void FormatInto(char (&buffer)[kMessageBufferSize], const char* format, va_list args) {
  // vsnprintf never writes past the buffer; an encoding error leaves it empty.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
}

}  // namespace

void ErrorPrintf(const char* format, ...) {
  char buffer[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  std::fputs(buffer, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void FatalErrorPrintf(const char* format, ...) {
  // Taken before formatting, which may itself change errno.
  const int error = errno;
  char buffer[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  FormatInto(buffer, format, args);
  va_end(args);
  std::fputs(buffer, stderr);
  std::fputs(": ", stderr);
  std::fputs(std::strerror(error), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::exit(1);
}
