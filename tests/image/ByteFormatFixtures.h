#pragma once
// Small pictures and hand-made files for the tests of the 8-bit formats.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"

namespace bytefixtures {

// Distinct bytes for every channel of every pixel, so that swapped channels,
// rows or columns all show.
inline int PictureByte(int x, int y, int channel, int width) {
  return (37 * (y * width + x) + 89 * channel + 11) % 256;
}

// A FloatImage of values byte / 255 (red channel 0, green 1, blue 2).
inline FloatImage RampImage(int width, int height) {
  FloatImage image;
  image.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.rows[y][x] = FloatPixel(PictureByte(x, y, 0, width) / 255.0f, PictureByte(x, y, 1, width) / 255.0f,
                                    PictureByte(x, y, 2, width) / 255.0f);
  return image;
}

// Gamma-1 curve: byte k → k / 255.
inline std::vector<float> LinearCurve() {
  std::vector<float> curve(256);
  for (int i = 0; i < 256; ++i) curve[i] = i / 255.0f;
  return curve;
}

// Expects image to hold PictureByte / 255 in every channel (a gamma-1 read of a ramp).
inline ::testing::AssertionResult HoldsRamp(const FloatImage& image, int width, int height) {
  if (image.width != width || image.height != height)
    return ::testing::AssertionFailure() << "size " << image.width << " x " << image.height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const FloatPixel& p = image.rows[y][x];
      const float want[3] = {PictureByte(x, y, 0, width) / 255.0f, PictureByte(x, y, 1, width) / 255.0f,
                             PictureByte(x, y, 2, width) / 255.0f};
      const float got[3] = {p.r, p.g, p.b};
      for (int c = 0; c < 3; ++c)
        if (got[c] != want[c])
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << c << ": " << got[c] * 255
                                               << " for " << want[c] * 255;
    }
  return ::testing::AssertionSuccess();
}

// A ByteImage holding the ramp's bytes (picture row y = stored row height − 1 − y).
inline void FillRamp(ByteImage* image, int width, int height) {
  image->Allocate(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) image->rows[height - 1 - y][3 * x + 2 - c] = uint8_t(PictureByte(x, y, c, width));
}

inline ::testing::AssertionResult HoldsRamp(const ByteImage& image, int width, int height) {
  if (image.width != width || image.height != height)
    return ::testing::AssertionFailure() << "size " << image.width << " x " << image.height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        if (image.rows[height - 1 - y][3 * x + 2 - c] != PictureByte(x, y, c, width))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << c;
  return ::testing::AssertionSuccess();
}

// Bytes of a BMP file: headers with the given fields, then `pixels` as they are.
struct BmpLayout {
  int32_t width = 2, height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  uint32_t coloursUsed = 0;
  uint32_t paletteBytes = 0;  // bytes between the info header and the rows
};

inline std::vector<uint8_t> BmpBytes(const BmpLayout& s, const std::vector<uint8_t>& pixels) {
  // Room for all 40 bytes of fields even when infoSize claims fewer.
  std::vector<uint8_t> out(std::max<size_t>(14 + s.infoSize + s.paletteBytes, 54), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLE32(&out[2], uint32_t(out.size() + pixels.size()));
  PutLE32(&out[10], uint32_t(14 + s.infoSize + s.paletteBytes));
  uint8_t* info = &out[14];
  PutLE32(info, s.infoSize);
  PutLE32(info + 4, uint32_t(s.width));
  PutLE32(info + 8, uint32_t(s.height));
  PutLE16(info + 12, 1);
  PutLE16(info + 14, s.bits);
  PutLE32(info + 16, s.compression);
  PutLE32(info + 24, 1000);
  PutLE32(info + 28, 1000);
  PutLE32(info + 32, s.coloursUsed);
  for (uint32_t i = 0; i < s.paletteBytes; ++i) out[14 + s.infoSize + i] = uint8_t(200 + i);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// Rows of a bottom-up 24-bit bitmap of the ramp, padded to 4 bytes.
inline std::vector<uint8_t> RampRows24(int width, int height, int bytesPerPixel = 3) {
  const int stride = (width * bytesPerPixel + 3) & ~3;
  std::vector<uint8_t> rows(size_t(stride) * height, 0);
  for (int i = 0; i < height; ++i) {
    const int y = height - 1 - i;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rows[size_t(i) * stride + bytesPerPixel * x + 2 - c] = uint8_t(PictureByte(x, y, c, width));
  }
  return rows;
}

// Parses a plain (P3) pixmap with maximum 255 into red-green-blue bytes, top row first.
inline bool ParsePlainPpm(const std::string& text, int* width, int* height, std::vector<int>* samples) {
  size_t pos = 0;
  auto next = [&](std::string* word) {
    while (pos < text.size()) {
      if (text[pos] == '#') {
        while (pos < text.size() && text[pos] != '\n') ++pos;
      } else if (isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    const size_t start = pos;
    while (pos < text.size() && !isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    *word = text.substr(start, pos - start);
    return !word->empty();
  };
  std::string word;
  if (!next(&word) || word != "P3") return false;
  if (!next(&word)) return false;
  *width = std::stoi(word);
  if (!next(&word)) return false;
  *height = std::stoi(word);
  if (!next(&word) || word != "255") return false;
  samples->clear();
  while (next(&word)) samples->push_back(std::stoi(word));
  return samples->size() == size_t(*width) * size_t(*height) * 3;
}

// Runs command (which writes a plain pixmap to out) and checks it shows the ramp;
// flipped: the tool sees the rows in the other order.
inline ::testing::AssertionResult ToolSeesRamp(const std::string& command, const std::string& out, int width,
                                               int height, bool flipped = false) {
  std::string log;
  if (testsupport::RunCommand(command, &log) != 0) return ::testing::AssertionFailure() << command << ": " << log;
  std::vector<uint8_t> bytes;
  if (!testsupport::ReadFileBytes(out, &bytes)) return ::testing::AssertionFailure() << "no output of " << command;
  int w = 0, h = 0;
  std::vector<int> samples;
  if (!ParsePlainPpm(std::string(bytes.begin(), bytes.end()), &w, &h, &samples))
    return ::testing::AssertionFailure() << "unreadable output of " << command;
  if (w != width || h != height) return ::testing::AssertionFailure() << "size " << w << " x " << h;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sourceRow = flipped ? height - 1 - y : y;
        const int got = samples[size_t(y * width + x) * 3 + c];
        if (got != PictureByte(x, sourceRow, c, width))
          return ::testing::AssertionFailure() << command << ": pixel " << x << "," << y << " channel " << c << " is "
                                               << got;
      }
  return ::testing::AssertionSuccess();
}

// A plain pixmap of the ramp, for the tools to convert.
inline std::string RampPlainPpm(int width, int height) {
  std::string text = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) text += std::to_string(PictureByte(x, y, c, width)) + " ";
    text += "\n";
  }
  return text;
}

}  // namespace bytefixtures
