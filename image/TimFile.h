#pragma once
// TIM compressed 8-bit grey pictures (read only): each pixel but the first of its
// row is predicted from decoded neighbours and the prediction error is Huffman
// coded. Integers are little-endian.
#include <cstdint>
#include <vector>

#include "image/FloatImage.h"

constexpr uint32_t kTimMagic = 0x5D0C822A;
constexpr uint32_t kTimVersion = 1;
constexpr int kTimSymbols = 520;  // symbol s stands for the prediction error s - 255
constexpr int kTimTreeNodes = 1500;

struct TimPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> data;  // width × height bytes, row 0 first
};

struct TimDecodeTree {
  struct Node {
    int error = -1;  // prediction error of the node's symbol
    int one = 0;     // child on a 1 bit; 0 = none (the root is never a child)
    int zero = 0;    // child on a 0 bit
  };
  Node nodes[kTimTreeNodes];
  int used = 1;  // node 0 is the root
};

// 1 when the whole file was read and decoded, else 0 (the picture is then empty).
// Nothing calls it: ReadTimWithCurves decodes the rows straight into the float image.
int ReadTimPicture(TimPicture* picture, const char* path);
// Walks bit 0 to length - 1 of each used symbol's code. Returns 0 (refused) for a
// code longer than 32 bits or a table that needs more nodes than the pool holds.
int BuildHuffmanTree(const uint32_t codes[kTimSymbols], const unsigned char lengths[kTimSymbols],
                     TimDecodeTree* tree);
// Maps every byte v to (red[v], green[v], blue[v]). 1 on success; 0 leaves the
// image empty.
int ReadTimWithCurves(const char* path, FloatImage* image, const float* red, const float* green,
                      const float* blue);
int ReadTim(const char* path, FloatImage* image, float gamma);
