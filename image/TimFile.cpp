// TIM reader (nothing writes TIM). Reads version 1 grey pictures. Nothing in
// the file is trusted: every count is checked against what the file holds, the
// code table against the node pool, and every code walk against the tree and
// the code words. A picture must have at least one code bit for every
// predicted pixel, unless its table has no codes at all (no pixel then uses a
// bit, and any size within the image budget opens); pixels after the code
// words end early stay 0. Rows decode straight into the image.
// Refused: another magic or version, codes longer than 32 bits, a code table
// larger than the node pool, a code no symbol has, a last code cut off, sizes
// beyond the image budget (with a message).
#include "image/TimFile.h"

#include <algorithm>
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

// A file's size, codes and code words, checked against what the file holds.
struct TimCodedPicture {
  int width = 0, height = 0;
  TimDecodeTree tree;
  std::vector<unsigned char> firstColumn;
  std::vector<unsigned char> wordBytes;
  uint32_t wordCount = 0;
};

bool ReadCodedPicture(TimCodedPicture* coded, FILE* f, const char* path) {
  unsigned char header[16];
  if (!ReadBytes(f, header, sizeof header)) return false;
  if (GetLE32(header) != kTimMagic || GetLE32(header + 4) != kTimVersion) return false;
  const int width = int32_t(GetLE32(header + 8));
  const int height = int32_t(GetLE32(header + 12));
  if (!ImageByteCount(width, height, 1)) return false;

  unsigned char lengths[kTimSymbols];
  unsigned char codeBytes[kTimSymbols * 4];
  uint32_t codes[kTimSymbols];
  if (!ReadBytes(f, lengths, sizeof lengths) || !ReadBytes(f, codeBytes, sizeof codeBytes)) return false;
  for (int s = 0; s < kTimSymbols; ++s) codes[s] = GetLE32(codeBytes + 4 * s);
  TimDecodeTree& tree = coded->tree;
  if (!BuildHuffmanTree(codes, lengths, &tree)) return false;

  // Every row's first byte, then the word count and the words, must be in the file.
  int64_t remaining = RemainingFileBytes(f);
  if (remaining < 0 || int64_t(height) + 4 > remaining) return false;
  coded->firstColumn.resize(static_cast<size_t>(height));
  unsigned char countBytes[4];
  if (!ReadBytes(f, coded->firstColumn.data(), coded->firstColumn.size()) || !ReadBytes(f, countBytes, 4))
    return false;
  const uint32_t wordCount = GetLE32(countBytes);
  remaining -= int64_t(height) + 4;
  if (uint64_t(wordCount) * 4 > uint64_t(remaining)) return false;
  // A code of at least one bit per predicted pixel bounds the picture by its
  // words; a table of no codes at all spends no bits, so only the budget does.
  const bool codesUseBits = tree.nodes[0].one || tree.nodes[0].zero;
  if (codesUseBits && uint64_t(width - 1) * uint64_t(height) > uint64_t(wordCount) * 32) return false;
  if (!ImageByteCountToOpen(path, width, height, sizeof(FloatPixel))) return false;
  coded->wordBytes.resize(static_cast<size_t>(wordCount) * 4);
  if (!ReadBytes(f, coded->wordBytes.data(), coded->wordBytes.size())) return false;
  coded->wordCount = wordCount;
  coded->width = width;
  coded->height = height;
  return true;
}

// Decodes row by row from row 0, each row from the previous one alone, handing
// each finished row to take(y, bytes); false for a code no symbol has or a last
// code cut off. Pixels after the code words end are 0.
template <class Take>
bool DecodeRows(const TimCodedPicture& coded, Take take) {
  const int width = coded.width, height = coded.height;
  const TimDecodeTree& tree = coded.tree;
  const size_t w = size_t(width);
  std::vector<unsigned char> rows(2 * w, 0);
  uint32_t wordIndex = 0;
  int bit = 0;
  bool wordsLeft = coded.wordCount > 0;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = &rows[size_t(y & 1) * w];
    const unsigned char* up = y > 0 ? &rows[size_t((y + 1) & 1) * w] : nullptr;
    std::fill(row, row + w, 0);
    row[0] = coded.firstColumn[size_t(y)];
    for (int x = 1; wordsLeft && x < width; ++x) {
      int node = 0;
      while (tree.nodes[node].one || tree.nodes[node].zero) {
        if (wordIndex >= coded.wordCount) return false;  // the last code is cut off
        const uint32_t word = GetLE32(&coded.wordBytes[size_t(wordIndex) * 4]);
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
      wordsLeft = wordIndex < coded.wordCount;
    }
    take(y, row);
  }
  return true;
}

bool ReadPicture(TimPicture* picture, FILE* f, const char* path) {
  TimCodedPicture coded;
  if (!ReadCodedPicture(&coded, f, path)) return false;
  const size_t w = size_t(coded.width);
  std::vector<unsigned char> data(w * size_t(coded.height));
  if (!DecodeRows(coded, [&](int y, const unsigned char* row) { std::copy(row, row + w, &data[size_t(y) * w]); }))
    return false;
  picture->width = coded.width;
  picture->height = coded.height;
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
    return ReadPicture(picture, file.get(), path) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int ReadTimWithCurves(const char* path, FloatImage* image, const float* red, const float* green,
                      const float* blue) {
  // Rows go through the curves straight into the image as they decode: no
  // picture of bytes is held beside it.
  InputFile file(path);
  TimCodedPicture coded;
  bool ok = false;
  try {
    ok = file && ReadCodedPicture(&coded, file.get(), path);
    if (ok) {
      image->SetSize(coded.width, coded.height);
      ok = image->rows && DecodeRows(coded, [&](int y, const unsigned char* v) {
        FloatPixel* out = image->rows[y];
        for (int x = 0; x < coded.width; ++x) out[x] = FloatPixel(red[v[x]], green[v[x]], blue[v[x]]);
      });
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) image->Free();
  return ok ? 1 : 0;
}

int ReadTim(const char* path, FloatImage* image, float gamma) {
  SetGammaTable(gamma);
  return ReadTimWithCurves(path, image, GammaTable.value, GammaTable.value, GammaTable.value);
}
