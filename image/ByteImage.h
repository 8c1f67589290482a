#pragma once
// The 8-bit image, laid out as a bottom-up 24-bit device-independent bitmap:
// stored row 0 is the picture's bottom row, pixels blue-green-red, rows padded
// to 4 bytes. Its readers and writers move bytes only.
#include <cstdint>

#include "image/BitmapInfoHeader.h"
#include "image/FloatImage.h"

class ByteImage {
 public:
  unsigned char** rows = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  BITMAPINFOHEADER header;

  ByteImage() = default;
  // With a path, reads it as BMP; a failed read leaves the image empty.
  explicit ByteImage(const char* path);
  ~ByteImage();
  ByteImage(const ByteImage&) = delete;
  ByteImage& operator=(const ByteImage&) = delete;

  bool IsEmpty() const { return rows == nullptr; }
  unsigned char* Bits() const { return rows ? rows[0] : nullptr; }
  // 3 × width rounded up to a multiple of 4.
  static int64_t StrideFor(int64_t width) { return (3 * width + 3) & ~int64_t(3); }

  // Nothing when the size is unchanged; refuses negative or overflowing sizes.
  void Allocate(int width, int height);
  void Free();
  void InitHeader();
  void Fill(unsigned char red, unsigned char blue, unsigned char green);
  void ShowChannelAsGrey(int mask);

  // Display conversion (DisplayConversion.cpp); each returns 1, or 0 when no image could
  // be allocated. scale is the exposure multiplier, mask the ChannelMask bits.
  int FromFloat(const FloatPixel* pixels, int width, int height, float scale, float gamma);
  int FromFloatChannels(const FloatPixel* pixels, int width, int height, float scale, float gamma,
                        int mask);
  int FromFloatNegColour(const FloatPixel* pixels, int width, int height, float scale, float gamma,
                         COLORREF colour);
  int FromFloatNegColourChannels(const FloatPixel* pixels, int width, int height, float scale,
                                 float gamma, COLORREF colour, int mask);
  int FromFloatOffset(const FloatPixel* pixels, int width, int height, float scale, float gamma);
  int FromFloatOffsetChannels(const FloatPixel* pixels, int width, int height, float scale,
                              float gamma, int mask);
  int FromFloatComplementary(const FloatPixel* pixels, int width, int height, float scale,
                             float gamma);
  int FromFloatComplementaryChannels(const FloatPixel* pixels, int width, int height, float scale,
                                     float gamma, int mask);

  int ReadBMP(const char* path);    // BmpFile.cpp
  int WriteBMP(const char* path) const;
  int ReadPPM(const char* path);    // PpmFile.cpp
  int WritePPM(const char* path);
  int ReadJPEG(const char* path);   // JpegFile.cpp
  int WriteJPEG(const char* path) const;
  int ReadTIFF(const char* path);   // TiffByteFile.cpp
  int WriteTIFF(const char* path) const;
};

enum NegativeDisplayMode { Absolute = 0, Colour = 1, OffsetGrey = 2, Negative = 3 };

// Channels the views show: 1 red, 2 green, 4 blue; one bit alone shows that
// channel as grey. Process-wide, user-interface thread only; initially 7.
extern int ChannelMask;

// Fills table[65536] for exposure multiplier scale and gamma: entry k is the
// display byte of the float whose bits are k << 15 (sign ignored).
void BuildFloatToByteTable(unsigned char* table, float scale, float gamma);
// One entry of that rule: the display byte of value × scale through 1/gamma
// (inverseGamma = 1.0 / double(gamma)).
unsigned char FloatToDisplayByte(float value, float scale, double inverseGamma);
// The table index of v: bits 15 to 30 of its pattern.
inline unsigned FloatToByteIndex(float v) {
  uint32_t u;
  __builtin_memcpy(&u, &v, 4);
  return (u >> 15) & 0xFFFF;
}
// width pixels of row through such a table into 3 × width bytes of out, in the
// channel order of the name.
void FloatRowToBgrBytes(const unsigned char* table, const FloatPixel* row, int width, unsigned char* out);
void FloatRowToRgbBytes(const unsigned char* table, const FloatPixel* row, int width, unsigned char* out);
