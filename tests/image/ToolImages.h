#pragma once
// Pictures decoded by ImageMagick, the independent reader the round trips are
// checked against: any file it reads comes back as binary PPM samples.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/TestSupport.h"

struct ToolPicture {
  int width = 0, height = 0, maxval = 0;
  std::vector<unsigned> samples;  // red, green, blue per pixel, top row first
  unsigned at(int x, int y, int c) const { return samples[(size_t(y) * width + x) * 3 + c]; }
};

// Decodes path with ImageMagick at the given depth (8 or 16); false on any failure.
inline bool ToolDecode(const std::string& path, int depth, ToolPicture* out) {
  const std::string ppm = path + ".tool.ppm";
  if (testsupport::RunCommand("convert-im6.q16 " + testsupport::ShellQuote(path) + " -depth " +
                              std::to_string(depth) + " " + testsupport::ShellQuote("ppm:" + ppm)) != 0)
    return false;
  std::vector<uint8_t> bytes;
  if (!testsupport::ReadFileBytes(ppm, &bytes)) return false;
  std::remove(ppm.c_str());
  bytes.push_back(0);
  int consumed = 0;
  if (std::sscanf(reinterpret_cast<const char*>(bytes.data()), "P6 %d %d %d%n", &out->width,
                  &out->height, &out->maxval, &consumed) != 3)
    return false;
  const size_t start = size_t(consumed) + 1, wide = out->maxval > 255 ? 2 : 1;
  const size_t count = size_t(out->width) * out->height * 3;
  if (bytes.size() - 1 < start + count * wide) return false;
  out->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &bytes[start + i * wide];
    out->samples[i] = wide == 2 ? (unsigned(p[0]) << 8 | p[1]) : p[0];
  }
  return true;
}

// Writes a binary PPM of 8- or 16-bit samples, for ImageMagick to convert.
inline bool WriteToolPpm(const std::string& path, int width, int height, int maxval,
                         const std::vector<unsigned>& samples) {
  std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
                       std::to_string(maxval) + "\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (unsigned v : samples) {
    if (maxval > 255) bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
  }
  return testsupport::WriteFileBytes(path, bytes);
}
