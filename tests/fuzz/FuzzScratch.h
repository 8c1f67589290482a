#pragma once
// Fuzz targets hand the readers a real file: one scratch file per process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string& FuzzScratchPath() {
  static std::string path;
  return path;
}

inline void RemoveFuzzScratch() { unlink(FuzzScratchPath().c_str()); }

// The file is removed when the fuzzer exits normally; one that crashed leaves
// it behind next to its artifact.
inline const char* WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
  std::string& path = FuzzScratchPath();
  if (path.empty()) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/lumivex-" + name + "-" + std::to_string(getpid());
    std::atexit(RemoveFuzzScratch);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !ok) return nullptr;
  return path.c_str();
}
