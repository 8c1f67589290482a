#pragma once
// Fuzz targets hand the readers a real file: one scratch file per process.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline const char* WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/lumivex-" + name + "-" + std::to_string(getpid());
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !ok) return nullptr;
  return path.c_str();
}
