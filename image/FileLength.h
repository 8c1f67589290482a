#pragma once
// Readers bound what they allocate by what the file can still deliver.
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

// Bytes between the stream's position and the end of the file; -1 when unknown.
inline int64_t RemainingFileBytes(FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long position = std::ftell(stream);
  if (position < 0) return -1;
  return int64_t(st.st_size) - int64_t(position);
}

// Closes a stream opened for reading when the reader returns.
class ReadStream {
 public:
  explicit ReadStream(const char* path) : stream_(path ? std::fopen(path, "rb") : nullptr) {}
  ~ReadStream() {
    if (stream_) std::fclose(stream_);
  }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;
  FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }

 private:
  FILE* stream_;
};
