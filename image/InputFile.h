#pragma once
// A file opened for reading that closes itself on every return path, and knows
// how many bytes it can still deliver, so that readers bound their allocations
// by the file instead of by what its header claims.
#include <cstdint>
#include <cstdio>

// Bytes from the stream's position to the end of the file (0 when the position
// is past the end); -1 when that cannot be known (not a regular file).
int64_t RemainingFileBytes(FILE* stream);

class InputFile {
 public:
  explicit InputFile(const char* path) : stream_(path ? std::fopen(path, "rb") : nullptr) {}
  ~InputFile() {
    if (stream_) std::fclose(stream_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }

  // RemainingFileBytes of the open file; -1 when it did not open.
  int64_t BytesLeft() const { return stream_ ? RemainingFileBytes(stream_) : -1; }
  // False only when the file is known to hold fewer than count further bytes.
  bool MayHold(uint64_t count) const {
    const int64_t left = BytesLeft();
    return left < 0 || count <= uint64_t(left);
  }

 private:
  FILE* stream_;
};
