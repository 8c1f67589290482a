#pragma once
// A zero-filled heap buffer of a reader's or writer's rows, freed on every
// return path; get() is null when the memory could not be had.
#include <cstddef>
#include <cstdlib>

class ScratchBuffer {
 public:
  explicit ScratchBuffer(size_t bytes) : bytes_(static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1))) {}
  ~ScratchBuffer() { std::free(bytes_); }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  unsigned char* get() const { return bytes_; }

 private:
  unsigned char* bytes_;
};
