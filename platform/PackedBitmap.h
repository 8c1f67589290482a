#pragma once
// Packed 24-bit bitmaps as the clipboard holds them: the 40-byte info header,
// then the rows, each padded to four bytes, the bottom row first, pixels blue,
// green, red. Free of Qt; the clipboard converts them to and from Qt's
// top-down RGB images with these.
#include <cstddef>
#include <string>
#include <vector>

namespace packed {

// Top-down rows of 3-byte red, green, blue pixels, without padding.
struct RgbRows {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
};

// The packed bitmap of an image; empty when it has no pixels or is too large
// for the header's fields.
std::vector<unsigned char> FromRgbRows(const RgbRows& image);

// The image of a packed bitmap. The header is checked against length before
// any pixel is read: anything but an uncompressed 24-bit bitmap with a
// positive size, or rows that need more bytes than length holds, is refused
// (false, with the reason in why). A top-down bitmap (negative height) is read
// as such.
bool ToRgbRows(const unsigned char* data, size_t length, RgbRows* image, std::string* why = nullptr);

}  // namespace packed
