// FLX files.
//
// Reads: a "FORM" of type "FPBM" whose header chunk holds 3, 1, 1 after the
// size (the layout written here), a "FLEX" chunk of 3 layers, then layer header
// and layer data pairs; layers numbered 1 to 3 fill red, green and blue, others
// are skipped. Damaged PackBits data does not fail the read (what it leaves
// unfilled stays 0).
// Refused: other forms or header fields, a side of 0 or above 32767, sizes the
// file cannot hold, layer data longer than the file.
// Writes: three layers of 32-bit floats, sides up to 32767.
#include "image/FlxFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "image/AtomicFile.h"
#include "image/ByteOrder.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"
#include "image/PackBits.h"
#include "image/ParallelRows.h"

namespace {

float& Channel(FloatPixel& p, int c) { return c == 0 ? p.r : c == 1 ? p.g : p.b; }

bool Put(FILE* f, const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, f) == n; }

bool PutChunkHeader(FILE* f, const char* id, uint32_t size) {
  unsigned char b[8];
  std::memcpy(b, id, 4);
  PutBE32(b + 4, size);
  return Put(f, b, 8);
}

bool GetChunkHeader(FILE* f, const char* id, uint64_t* paddedSize, uint32_t* size = nullptr) {
  unsigned char b[8];
  if (std::fread(b, 1, 8, f) != 8 || std::memcmp(b, id, 4) != 0) return false;
  const uint32_t s = GetBE32(b + 4);
  if (size) *size = s;
  *paddedSize = (uint64_t(s) + 1) & ~uint64_t(1);
  return true;
}

bool Skip(FILE* f, uint64_t n) { return n == 0 || (n <= 0x7FFFFFFF && std::fseek(f, long(n), SEEK_CUR) == 0); }

bool WriteImage(FILE* f, const FloatImage& image) {
  const int w = image.width, h = image.height;
  unsigned char head[12 + 8 + 28 + 8 + 2];
  std::memcpy(head, "FORM\0\0\0\0FPBMFPHD", 16);
  PutBE32(head + 16, 28);
  unsigned char* p = head + 20;
  const uint16_t fields[8] = {uint16_t(w), uint16_t(h), 3, 1, 1, 1, 4, 0};
  for (uint16_t v : fields) { PutBE16(p, v); p += 2; }
  PutBE32(p, FloatBits(1.0f));
  PutBE32(p + 4, 0);
  PutBE32(p + 8, 0);
  p += 12;
  std::memcpy(p, "FLEX", 4);
  PutBE32(p + 4, 2);
  PutBE16(p + 8, 3);
  if (!Put(f, head, sizeof head)) return false;

  std::vector<unsigned char> column[4], packed;
  for (std::vector<unsigned char>& bytes : column) bytes.resize(size_t(h));
  for (int layer = 1; layer <= 3; ++layer) {
    unsigned char lyhd[8 + 20];
    std::memcpy(lyhd, "LYHD", 4);
    PutBE32(lyhd + 4, 20);
    PutBE16(lyhd + 8, 1);
    PutBE16(lyhd + 10, uint16_t(layer));
    PutBE16(lyhd + 12, 4);
    PutBE16(lyhd + 14, 3);
    PutBE32(lyhd + 16, 0);
    PutBE32(lyhd + 20, FloatBits(1.0f));
    PutBE32(lyhd + 24, FloatBits(1.0f));
    if (!Put(f, lyhd, sizeof lyhd)) return false;
    const long sizeAt = std::ftell(f) + 4;
    if (sizeAt < 4 || !PutChunkHeader(f, "LAYR", 0)) return false;
    uint64_t length = 0;
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        const uint32_t bits = FloatBits(Channel(image.rows[y][x], layer - 1));
        for (int k = 0; k < 4; ++k) column[k][size_t(y)] = uint8_t(bits >> (24 - 8 * k));
      }
      packed.clear();
      for (int k = 0; k < 4; ++k) PackBitsEncode(&packed, column[k].data(), size_t(h), 1);
      if (!Put(f, packed.data(), packed.size())) return false;
      length += packed.size();
    }
    if (length > 0xFFFFFFFEu) return false;
    if (length & 1) {
      const unsigned char pad = 0;
      if (!Put(f, &pad, 1)) return false;
    }
    const long end = std::ftell(f);
    unsigned char b[4];
    PutBE32(b, uint32_t(length));
    if (end < 0 || std::fseek(f, sizeAt, SEEK_SET) != 0 || !Put(f, b, 4) || std::fseek(f, end, SEEK_SET) != 0)
      return false;
  }
  const long total = std::ftell(f);
  if (total < 8 || uint64_t(total) - 8 > 0xFFFFFFFFu) return false;
  unsigned char b[4];
  PutBE32(b, uint32_t(total - 8));
  return std::fseek(f, 4, SEEK_SET) == 0 && Put(f, b, 4);
}

// The layer holds, column after column, four PackBits streams of h bytes (the
// floats' bytes, most significant first). Where each stream starts is found
// first (a quick walk over the run headers); then bands of columns are decoded
// into streams of their own, on several threads, and put together row by row,
// so the picture is walked along its rows instead of down its columns. A stream
// that is damaged or ends early leaves the rest of its bytes as they were: 0, or
// what an earlier layer of the same number put there. Each band decodes the
// same streams from the same places as one pass would, so the result does not
// depend on the threads.
constexpr int kBandColumns = 64;

void ReadBand(const unsigned char* const* starts, const unsigned char* end, FloatImage* image, int channel,
              bool filledBefore, int x0, int columns, unsigned char* band) {
  const int h = image->height;
  const size_t stream = size_t(h);
  if (filledBefore) {
    for (int y = 0; y < h; ++y) {
      FloatPixel* row = image->rows[y] + x0;
      for (int i = 0; i < columns; ++i) {
        const uint32_t bits = FloatBits(Channel(row[i], channel));
        unsigned char* at = band + size_t(i) * 4 * stream + size_t(y);
        for (int k = 0; k < 4; ++k) at[size_t(k) * stream] = uint8_t(bits >> (24 - 8 * k));
      }
    }
  } else {
    std::memset(band, 0, size_t(columns) * 4 * stream);
  }
  for (int i = 0; i < columns * 4; ++i) {
    const unsigned char* cursor = starts[i];
    PackBitsDecode(&cursor, band + size_t(i) * stream, size_t(end - cursor), stream, 1);
  }
  for (int y = 0; y < h; ++y) {
    FloatPixel* row = image->rows[y] + x0;
    for (int i = 0; i < columns; ++i) {
      const unsigned char* at = band + size_t(i) * 4 * stream + size_t(y);
      const uint32_t bits = uint32_t(at[0]) << 24 | uint32_t(at[stream]) << 16 | uint32_t(at[2 * stream]) << 8 |
                            uint32_t(at[3 * stream]);
      Channel(row[i], channel) = BitsToFloat(bits);
    }
  }
}

void ReadLayerColumns(const unsigned char* cursor, const unsigned char* end, FloatImage* image, int channel,
                      bool filledBefore) {
  const int w = image->width, h = image->height;
  std::vector<const unsigned char*> starts(size_t(w) * 4);
  // A damaged stream does not stop the read: the next starts where it stopped.
  for (const unsigned char*& start : starts) {
    start = cursor;
    PackBitsSkip(&cursor, size_t(end - cursor), size_t(h));
  }
  const int bands = (w + kBandColumns - 1) / kBandColumns;
  const int minBands = MinRowsForWork(int64_t(kBandColumns) * h, 1 << 16);
  ParallelRows(bands, minBands, [&](int first, int last) {
    std::vector<unsigned char> band(size_t(kBandColumns) * 4 * size_t(h));
    for (int b = first; b < last; ++b) {
      const int x0 = b * kBandColumns;
      const int columns = w - x0 < kBandColumns ? w - x0 : kBandColumns;
      ReadBand(starts.data() + size_t(x0) * 4, end, image, channel, filledBefore, x0, columns, band.data());
    }
  });
}

bool ReadLayers(FILE* f, FloatImage* image, bool filled[3]);

bool ReadImage(FILE* f, FloatImage* image) {
  const int64_t fileLength = RemainingFileBytes(f);
  uint64_t padded;
  unsigned char form[12];
  if (std::fread(form, 1, 12, f) != 12 || std::memcmp(form, "FORM", 4) != 0 ||
      std::memcmp(form + 8, "FPBM", 4) != 0)
    return false;
  unsigned char fphd[28];
  if (!GetChunkHeader(f, "FPHD", &padded) || padded < 28 || std::fread(fphd, 1, 28, f) != 28 ||
      !Skip(f, padded - 28))
    return false;
  if (GetBE16(fphd + 4) != 3 || GetBE16(fphd + 6) != 1 || GetBE16(fphd + 8) != 1) return false;
  const int w = int16_t(GetBE16(fphd)), h = int16_t(GetBE16(fphd + 2));
  if (w <= 0 || h <= 0) return false;
  // Each PackBits stream of h bytes takes at least 2 bytes per 129: refuse a size
  // the file could not hold before allocating the image.
  const uint64_t minimumData = 3 * uint64_t(w) * 4 * 2 * ((uint64_t(h) + 128) / 129);
  if (fileLength < 0 || uint64_t(fileLength) < minimumData) return false;
  image->SetSize(w, h);
  if (!image->rows) return false;
  // Every layer writes each pixel of its channel, so only the channels no layer
  // filled are cleared afterwards; a refused file leaves nothing of a reused
  // image behind.
  bool filled[3] = {false, false, false};
  FloatPixel* const pixels = image->rows[0];
  const size_t count = size_t(image->PixelCount());
  bool read;
  try {
    read = ReadLayers(f, image, filled);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    std::memset(pixels, 0, count * sizeof(FloatPixel));
    return false;
  }
  for (int c = 0; c < 3; ++c)
    if (!filled[c])
      for (size_t i = 0; i < count; ++i) Channel(pixels[i], c) = 0.0f;
  return true;
}

bool ReadLayers(FILE* f, FloatImage* image, bool filled[3]) {
  uint64_t padded;
  unsigned char count[2];
  if (!GetChunkHeader(f, "FLEX", &padded) || padded < 2 || std::fread(count, 1, 2, f) != 2 ||
      !Skip(f, padded - 2) || GetBE16(count) != 3)
    return false;

  std::vector<unsigned char> data;
  for (int i = 0; i < 3; ++i) {
    unsigned char lyhd[20];
    if (!GetChunkHeader(f, "LYHD", &padded) || padded < 20 || std::fread(lyhd, 1, 20, f) != 20 ||
        !Skip(f, padded - 20))
      return false;
    if (!(GetBE16(lyhd) & 1) || !(GetBE16(lyhd + 6) & 3)) return false;
    const int layer = GetBE16(lyhd + 2);
    uint32_t size;
    if (!GetChunkHeader(f, "LAYR", &padded, &size)) return false;
    if (layer < 1 || layer > 3) {
      if (!Skip(f, padded)) return false;
      continue;
    }
    const int64_t remaining = RemainingFileBytes(f);
    if (remaining < 0 || size > uint64_t(remaining)) return false;
    data.resize(size);
    if (std::fread(data.data(), 1, size, f) != size) return false;
    if (padded > size) std::fgetc(f);  // the pad byte; the last chunk may lack it
    const int channel = layer - 1;
    ReadLayerColumns(data.data(), data.data() + size, image, channel, filled[channel]);
    filled[channel] = true;
  }
  return true;
}

}  // namespace

int ReadFLX(const char* path, FloatImage* image) {
  if (!image) return 0;
  InputFile file(path);
  if (!file) return 0;
  try {
    return ReadImage(file.get(), image) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int WriteFLX(const char* path, const FloatImage* image) {
  if (!image || !image->rows || image->width > kFlxMaxDimension || image->height > kFlxMaxDimension)
    return 0;
  AtomicFile out(path);
  if (!out.ok()) return 0;
  try {
    if (!WriteImage(out.stream(), *image)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return out.commit() ? 1 : 0;
}
