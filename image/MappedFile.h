#pragma once
// The rest of an open file, from the stream's position to its end, as bytes in
// memory that several threads may read at once: mapped when the file allows it
// (a regular file), read into a buffer otherwise (which reads the stream to
// its end).
#include <cstddef>
#include <cstdio>

class MappedFile {
 public:
  // A stream that is read takes at most maxReadBytes (what lies beyond is
  // left unread), so an endless pipe cannot take all memory.
  MappedFile(FILE* stream, size_t maxReadBytes);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False when neither mapping nor reading worked.
  bool ok() const { return ok_; }
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  void* mapping_ = nullptr;
  size_t mappingBytes_ = 0;
  unsigned char* buffer_ = nullptr;
  bool ok_ = false;
};
