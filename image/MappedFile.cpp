/*
 * Exposes the rest of a stream as one block of bytes by one of two routes. The constructor tries
 * to map a regular file and falls through to a read loop when that fails; the destructor releases
 * whichever was used, since mapping_ and buffer_ stay null otherwise.
 */
#include "image/MappedFile.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr unsigned char kNoBytes = 0;
}

MappedFile::MappedFile(FILE* stream, size_t maxReadBytes) {
  if (!stream) return;
  const off_t position = ftello(stream);
  struct stat info;
  if (position >= 0 && fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode)) {
    if (info.st_size <= position) {
      data_ = &kNoBytes;
      ok_ = true;
      return;
    }
    const long page = sysconf(_SC_PAGESIZE);
    // mmap wants an offset on a page boundary: with 4096-byte pages, position 5000 maps from 4096
    // and data_ starts 904 bytes in.
    const off_t start = page > 0 ? position - position % page : 0;
    mappingBytes_ = size_t(info.st_size - start);
    // Populated in one go: cheaper than a fault for every page of a cached file.
    void* mapped = mmap(nullptr, mappingBytes_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(stream), start);
    if (mapped != MAP_FAILED) {
      mapping_ = mapped;
      data_ = static_cast<const unsigned char*>(mapped) + (position - start);
      size_ = size_t(info.st_size - position);
      ok_ = true;
      return;
    }
    mappingBytes_ = 0;
  }
  // A pipe or a file that does not map: read what is left, growing the buffer.
  size_t capacity = 0;
  while (size_ < maxReadBytes) {
    if (size_ == capacity) {
      size_t grown = capacity ? capacity * 2 : size_t(1) << 20;
      if (grown > maxReadBytes) grown = maxReadBytes;
      void* bigger = std::realloc(buffer_, grown);
      // A failed realloc keeps the old block, so buffer_ still owns it and the destructor frees
      // it.
      if (!bigger) return;
      buffer_ = static_cast<unsigned char*>(bigger);
      capacity = grown;
    }
    const size_t got = std::fread(buffer_ + size_, 1, capacity - size_, stream);
    size_ += got;
    if (got == 0) break;
  }
  // fread returns 0 at the end of input and on an error alike; ferror tells them apart.
  if (std::ferror(stream)) return;
  data_ = buffer_ ? buffer_ : &kNoBytes;
  ok_ = true;
}

MappedFile::~MappedFile() {
  if (mapping_) munmap(mapping_, mappingBytes_);
  std::free(buffer_);
}
