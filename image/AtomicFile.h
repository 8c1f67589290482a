#pragma once
// A failed save must never damage the file it was replacing: writers put their
// bytes in a temporary file beside the target and rename it over the target only
// when every write, the flush and the close succeeded.
#include <cstdio>
#include <string>

class AtomicFile {
 public:
  // Creates "<target>.tmpXXXXXX" in the target's folder and opens it for binary
  // writing. ok() is false when that failed.
  explicit AtomicFile(const char* target);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return !failed_ && !tempPath_.empty(); }
  FILE* stream() const { return stream_; }
  const char* tempPath() const { return tempPath_.c_str(); }

  // For libraries that open the file by name themselves (libtiff): closes our
  // stream so the library can write tempPath(); commit() then only renames.
  bool releaseStream();

  // Closes the stream (checked), gives the file the usual permissions and
  // renames it over the target. False on any failure; the target is untouched then.
  bool commit();

 private:
  std::string target_;
  std::string tempPath_;
  FILE* stream_ = nullptr;
  bool failed_ = false;
  bool committed_ = false;
};
