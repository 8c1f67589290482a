/*
 * Measures what a regular file still holds from its size and the current position; a pipe gives
 * -1.
 */
#include "image/InputFile.h"

#include <sys/stat.h>

int64_t RemainingFileBytes(FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long position = std::ftell(stream);
  if (position < 0) return -1;
  const int64_t left = int64_t(st.st_size) - int64_t(position);
  return left < 0 ? 0 : left;
}
