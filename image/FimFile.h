#pragma once
// FIM float image files: each channel of 32-bit floats split into zlib-compressed
// byte planes, with the sign bits in a separate bit plane stored only when the
// channel holds negative values or NaNs. Integers are little-endian.
// Every codec function returns 0 for success and 1 for failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "image/FloatImage.h"

constexpr uint32_t kFimMagic = 0x5D0C822A;
constexpr uint32_t kFimVersion = 2;
constexpr uint32_t kFimHeaderTag = 0x55555501;
constexpr uint32_t kFimChannelTag = 0x11111102;
constexpr uint32_t kFimChunkTag = 0x33333302;
constexpr uint32_t kFimNoSignPlane = 0x44444401;
constexpr uint32_t kFimSignPlane = 0x44444404;
// Channel types by the float bits they keep: 16 (rounded at bit 15), 24 (rounded
// at bit 7) or all 31 bits below the sign.
constexpr uint32_t kFimType16 = 0x11110202;
constexpr uint32_t kFimType24 = 0x11110203;
constexpr uint32_t kFimType32 = 0x11110204;

// A byte plane (width × height bytes) or a sign plane (width = its byte count,
// height 1).
struct FimPlane {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;
};

int ReadFimImage(FloatImage* image, const char* path);
int WriteFimImage(const FloatImage* image, const char* path);
// Outputs may be null. A file that opens but is no FIM file sets them to 0.
int ReadFimHeader(const char* path, int* width, int* height, int* channels);
// data: width × height pixels of `channels` interleaved floats, row 0 at the top.
// types: one per channel; null means all kFimType16.
int WriteFimFile(const char* path, const float* data, int width, int height, int channels,
                 const uint32_t* types);
// Reads into data, which holds floatCapacity floats; fails when the file's
// width × height × channels does not fit.
int ReadFimFile(const char* path, float* data, size_t floatCapacity);

// The codec of one channel type; Planes is its number of byte planes (2, 3 or 4).
// first points at the channel's first value, step is the distance between values.
template <int Planes>
struct FimChannel {
  static int WriteFimChannel(FILE* stream, const float* first, int width, int height, int step);
  static int ReadFimChannel(FILE* stream, float* first, int width, int height, int step);
};
using FimChannel16 = FimChannel<2>;
using FimChannel24 = FimChannel<3>;
using FimChannel32 = FimChannel<4>;

int WriteFimChunk(FILE* stream, const FimPlane& plane);
// Reads one chunk's length and data (its tag already read) and inflates it into
// plane, sized width × height; fails unless it inflates to exactly that many bytes.
int ReadFimChunk(FILE* stream, FimPlane* plane, int width, int height);
int WriteFimSignPlane(FILE* stream, const float* first, int width, int height, int step);
int ReadFimSignPlane(FILE* stream, float* first, int width, int height, int step);
// Value k of the channel goes to bit 31 - k % 32 of word k / 32. Returns the word
// count, or -1 when the words cannot be allocated.
int64_t PackSignBits(const float* first, std::vector<uint32_t>* words, int width, int height, int step);
