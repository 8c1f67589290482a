// TIM reader (nothing writes TIM). Reads version 1 grey pictures. Nothing in
// the file is trusted: every count is checked against what the file holds, the
// code table against the node pool, and every code walk against the tree and
// the code words. A picture must have at least one code bit for every
// predicted pixel; pixels after the code words end early stay 0.
// Refused: another magic or version, codes longer than 32 bits, a code table
// larger than the node pool, a code no symbol has, a last code cut off.
#include "image/TimFile.h"

#include <cstdio>
#include <new>

#include "image/ByteOrder.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"

int BuildHuffmanTree(const uint32_t codes[kTimSymbols], const unsigned char lengths[kTimSymbols],
                     TimDecodeTree* tree) {
  *tree = TimDecodeTree();
  for (int s = 0; s < kTimSymbols; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    if (length > 32) return 0;
    int node = 0;
    for (int i = 0; i < length; ++i) {
      int& child = (codes[s] >> i) & 1 ? tree->nodes[node].one : tree->nodes[node].zero;
      if (child == 0) {
        if (tree->used == kTimTreeNodes) return 0;
        child = tree->used++;
      }
      node = child;
    }
    tree->nodes[node].error = s - 255;
  }
  return 1;
}

namespace {

bool ReadBytes(FILE* f, void* out, size_t n) { return std::fread(out, 1, n, f) == n; }

bool ReadPicture(TimPicture* picture, FILE* f) {
  unsigned char header[16];
  if (!ReadBytes(f, header, sizeof header)) return false;
  if (GetLE32(header) != kTimMagic || GetLE32(header + 4) != kTimVersion) return false;
  const int width = int32_t(GetLE32(header + 8));
  const int height = int32_t(GetLE32(header + 12));
  if (!ImageByteCount(width, height, sizeof(FloatPixel))) return false;

  unsigned char lengths[kTimSymbols];
  unsigned char codeBytes[kTimSymbols * 4];
  uint32_t codes[kTimSymbols];
  if (!ReadBytes(f, lengths, sizeof lengths) || !ReadBytes(f, codeBytes, sizeof codeBytes)) return false;
  for (int s = 0; s < kTimSymbols; ++s) codes[s] = GetLE32(codeBytes + 4 * s);
  TimDecodeTree tree;
  if (!BuildHuffmanTree(codes, lengths, &tree)) return false;

  // Every row's first byte, then the word count and the words, must be in the file.
  int64_t remaining = RemainingFileBytes(f);
  if (remaining < 0 || int64_t(height) + 4 > remaining) return false;
  std::vector<unsigned char> firstColumn(static_cast<size_t>(height));
  unsigned char countBytes[4];
  if (!ReadBytes(f, firstColumn.data(), firstColumn.size()) || !ReadBytes(f, countBytes, 4)) return false;
  const uint32_t wordCount = GetLE32(countBytes);
  remaining -= int64_t(height) + 4;
  if (uint64_t(wordCount) * 4 > uint64_t(remaining)) return false;
  if (uint64_t(width - 1) * uint64_t(height) > uint64_t(wordCount) * 32) return false;
  std::vector<unsigned char> wordBytes(static_cast<size_t>(wordCount) * 4);
  if (!ReadBytes(f, wordBytes.data(), wordBytes.size())) return false;

  const size_t w = size_t(width);
  std::vector<unsigned char> data(w * size_t(height), 0);
  for (int y = 0; y < height; ++y) data[size_t(y) * w] = firstColumn[size_t(y)];

  uint32_t wordIndex = 0;
  int bit = 0;
  bool wordsLeft = wordCount > 0;
  for (int y = 0; wordsLeft && y < height; ++y) {
    unsigned char* row = &data[size_t(y) * w];
    const unsigned char* up = y > 0 ? row - w : nullptr;
    for (int x = 1; wordsLeft && x < width; ++x) {
      int node = 0;
      while (tree.nodes[node].one || tree.nodes[node].zero) {
        if (wordIndex >= wordCount) return false;  // the last code is cut off
        const uint32_t word = GetLE32(&wordBytes[size_t(wordIndex) * 4]);
        const bool one = (word >> bit) & 1;
        if (++bit == 32) {
          bit = 0;
          ++wordIndex;
        }
        const int next = one ? tree.nodes[node].one : tree.nodes[node].zero;
        if (next == 0) return false;  // no symbol has this code
        node = next;
      }
      const int error = tree.nodes[node].error;
      int p = row[x - 1];
      if (up && x < width - 1) p = ((row[x - 1] + up[x]) * 2 + up[x + 1] - up[x - 1] + 2) / 4;
      if (p < 0) p = 0;
      if (p > 255) p = 255;
      row[x] = static_cast<unsigned char>(((p + error) % 256 + 256) % 256);
      wordsLeft = wordIndex < wordCount;
    }
  }
  picture->width = width;
  picture->height = height;
  picture->data.swap(data);
  return true;
}

}  // namespace

int ReadTimPicture(TimPicture* picture, const char* path) {
  picture->width = picture->height = 0;
  picture->data.clear();
  InputFile file(path);
  if (!file) return 0;
  try {
    return ReadPicture(picture, file.get()) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int ReadTimWithCurves(const char* path, FloatImage* image, const float* red, const float* green,
                      const float* blue) {
  TimPicture picture;
  if (!ReadTimPicture(&picture, path)) {
    image->Free();
    return 0;
  }
  image->SetSize(picture.width, picture.height);
  if (!image->rows) return 0;
  const unsigned char* v = picture.data.data();
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x, ++v) image->rows[y][x] = FloatPixel(red[*v], green[*v], blue[*v]);
  return 1;
}

int ReadTim(const char* path, FloatImage* image, float gamma) {
  SetGammaTable(gamma);
  return ReadTimWithCurves(path, image, GammaTable.value, GammaTable.value, GammaTable.value);
}
