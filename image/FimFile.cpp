// FIM reader and writer. Reads and writes any channel count and all three
// channel types; the image functions use three channels of kFimType16. The
// lossy types round to nearest at their lowest kept bit, so values just below
// the float maximum round up to infinity, and a channel without a sign plane
// reads back with every sign clear (-0.0 comes back as +0.0).
// Refused: another magic or version, unknown channel types, planes that do not
// inflate to exactly their size, sizes the file cannot hold (the image reader
// checks every chunk's length before it allocates), sizes beyond the image
// budget (with a message), and (by the image reader) any channel count but 3.
#include "image/FimFile.h"

#include <cstring>
#include <new>

#include <zlib.h>

#include "image/AtomicFile.h"
#include "image/ByteOrder.h"
#include "image/ImageLimits.h"
#include "image/InputFile.h"

namespace {

// Deflate cannot expand its input more than 1032-fold, so a plane needs at least
// its size / 1032 compressed bytes: that bounds what a file can ask us to allocate.
constexpr uint64_t kMaxInflateRatio = 1032;

bool WriteWord(FILE* f, uint32_t v) {
  unsigned char b[4];
  PutLE32(b, v);
  return std::fwrite(b, 1, 4, f) == 4;
}

bool ReadWord(FILE* f, uint32_t* v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *v = GetLE32(b);
  return true;
}

int PlaneCount(uint32_t type) {
  switch (type) {
    case kFimType16: return 2;
    case kFimType24: return 3;
    case kFimType32: return 4;
    default: return 0;
  }
}

// Lowest bit of each plane in file order; the lowest plane of the exact type
// holds 7 bits, every other plane 8.
template <int Planes>
constexpr int PlaneShift(int i) {
  return Planes == 2 ? 15 + 8 * i : Planes == 3 ? 7 + 8 * i : (i == 0 ? 0 : 7 + 8 * (i - 1));
}
template <int Planes>
constexpr uint32_t PlaneMask(int i) {
  return Planes == 4 && i == 0 ? 0x7F : 0xFF;
}

bool IsNaNBits(uint32_t u) { return (u & 0x7F800000) == 0x7F800000 && (u & 0x007FFFFF) != 0; }

struct FimLayout {
  int width = 0, height = 0, channels = 0;
  std::vector<uint32_t> types;
};

// Magic, version, header tag, width, height and channel count; false unless
// all six words are there and the first three open a FIM file.
bool ReadHeaderWords(FILE* f, uint32_t words[6]) {
  for (int i = 0; i < 6; ++i)
    if (!ReadWord(f, &words[i])) return false;
  return words[0] == kFimMagic && words[1] == kFimVersion && words[2] == kFimHeaderTag;
}

// Header and channel table; the table's size is checked against the file first.
bool ReadFimLayout(FILE* f, FimLayout* layout) {
  uint32_t words[6];
  if (!ReadHeaderWords(f, words)) return false;
  layout->width = int32_t(words[3]);
  layout->height = int32_t(words[4]);
  layout->channels = int32_t(words[5]);
  if (layout->channels <= 0) return false;
  const int64_t remaining = RemainingFileBytes(f);
  if (remaining < 0 || int64_t(layout->channels) * 8 > remaining) return false;
  layout->types.resize(size_t(layout->channels));
  for (uint32_t& type : layout->types) {
    uint32_t tag;
    if (!ReadWord(f, &tag) || !ReadWord(f, &type)) return false;
  }
  return true;
}

// A chunk's length word: false unless the file holds that many more bytes and
// they are enough to inflate to size bytes.
bool ReadChunkLength(FILE* stream, uint64_t size, uint32_t* length) {
  if (!ReadWord(stream, length)) return false;
  const int64_t remaining = RemainingFileBytes(stream);
  const uint64_t fewest = (size + kMaxInflateRatio - 1) / kMaxInflateRatio;
  return remaining >= 0 && *length <= uint64_t(remaining) && *length >= fewest;
}

// Reads one chunk's length and data (its tag already read) and inflates it in
// pieces, handing each piece to take(bytes, n); true when it inflates to exactly
// size bytes. A length the file cannot hold, or too short to give size bytes,
// fails before anything is read.
template <class Take>
bool InflateChunk(FILE* stream, uint64_t size, Take take) {
  uint32_t length;
  if (!ReadChunkLength(stream, size, &length)) return false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  unsigned char in[1 << 16], out[1 << 16];
  uint64_t unread = length, produced = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0 && unread > 0) {
      const size_t n = unread < sizeof in ? size_t(unread) : sizeof in;
      if (std::fread(in, 1, n, stream) != n) break;
      unread -= n;
      z.next_in = in;
      z.avail_in = uInt(n);
    }
    z.next_out = out;
    z.avail_out = sizeof out;
    status = inflate(&z, Z_NO_FLUSH);
    const size_t n = sizeof out - z.avail_out;
    if (status != Z_OK && status != Z_STREAM_END) break;
    // More than the plane holds: refused before it is stored anywhere.
    if (n > size - produced) {
      status = Z_DATA_ERROR;
      break;
    }
    take(out, n);
    produced += n;
    if (status == Z_OK && n == 0 && z.avail_in == 0 && unread == 0) break;  // data ended early
  }
  inflateEnd(&z);
  // The chunk's unused tail is skipped, as a whole-buffer inflate would ignore it.
  if (status != Z_STREAM_END || produced != size) return false;
  return unread == 0 || fseeko(stream, off_t(unread), SEEK_CUR) == 0;
}

// Walks the chunk lengths of every channel without inflating anything: true
// when each chunk is in the file and long enough to give its plane, so that a
// header cannot make us allocate what its data could never fill.
bool ChunksCanFill(FILE* f, const FimLayout& layout) {
  const off_t start = ftello(f);
  const uint64_t planeBytes = uint64_t(layout.width) * uint64_t(layout.height);
  const uint64_t signBytes = (planeBytes + 31) / 32 * 4;
  bool ok = start >= 0;
  auto skipChunk = [&](uint64_t size) {
    uint32_t tag, length;
    if (!ReadWord(f, &tag) || tag != kFimChunkTag || !ReadChunkLength(f, size, &length)) return false;
    return fseeko(f, off_t(length), SEEK_CUR) == 0;
  };
  for (int c = 0; ok && c < layout.channels; ++c) {
    const int planes = PlaneCount(layout.types[size_t(c)]);
    ok = planes > 0;
    for (int i = 0; ok && i < planes; ++i) ok = skipChunk(planeBytes);
    uint32_t signWord = 0;
    ok = ok && ReadWord(f, &signWord) && (signWord == kFimSignPlane || signWord == kFimNoSignPlane);
    if (ok && signWord == kFimSignPlane) ok = skipChunk(signBytes);
  }
  return start >= 0 && fseeko(f, start, SEEK_SET) == 0 && ok;
}

}  // namespace

int64_t PackSignBits(const float* first, std::vector<uint32_t>* words, int width, int height, int step) {
  const int64_t count = int64_t(width) * height;
  const int64_t wordCount = (count + 31) / 32;
  try {
    words->assign(size_t(wordCount), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  uint32_t* out = words->data();
  for (int64_t k = 0; k < count; ++k)
    if (FloatBits(first[k * step]) & 0x80000000u) out[k >> 5] |= 0x80000000u >> (k & 31);
  return wordCount;
}

int WriteFimChunk(FILE* stream, const FimPlane& plane) {
  const uint64_t size = uint64_t(plane.width) * uint64_t(plane.height);
  if (size != plane.bytes.size()) return 1;
  // Room for data that does not shrink at all.
  uLongf capacity = uLongf(20 + size + size / 50);
  if (capacity < compressBound(uLong(size))) capacity = compressBound(uLong(size));
  std::vector<unsigned char> out;
  try {
    out.resize(capacity);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (compress(out.data(), &capacity, plane.bytes.data(), uLong(size)) != Z_OK) return 1;
  if (capacity > 0xFFFFFFFFu) return 1;
  if (!WriteWord(stream, kFimChunkTag) || !WriteWord(stream, uint32_t(capacity))) return 1;
  return std::fwrite(out.data(), 1, capacity, stream) == capacity ? 0 : 1;
}

int ReadFimChunk(FILE* stream, FimPlane* plane, int width, int height) {
  if (width <= 0 || height <= 0) return 1;
  plane->width = width;
  plane->height = height;
  plane->bytes.clear();
  // Grown as the data inflates, so the plane costs what the chunk produces.
  const bool ok = InflateChunk(stream, uint64_t(width) * uint64_t(height), [plane](const unsigned char* b, size_t n) {
    plane->bytes.insert(plane->bytes.end(), b, b + n);
  });
  // A short plane would leave values undefined: refuse the file.
  return ok ? 0 : 1;
}

int WriteFimSignPlane(FILE* stream, const float* first, int width, int height, int step) {
  std::vector<uint32_t> words;
  const int64_t wordCount = PackSignBits(first, &words, width, height, step);
  if (wordCount < 0 || wordCount * 4 > INT32_MAX) return 1;
  FimPlane plane;
  try {
    plane.bytes.resize(size_t(wordCount) * 4);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int64_t w = 0; w < wordCount; ++w) PutLE32(&plane.bytes[size_t(w) * 4], words[size_t(w)]);
  plane.width = int(wordCount * 4);
  plane.height = 1;
  return WriteFimChunk(stream, plane);
}

int ReadFimSignPlane(FILE* stream, float* first, int width, int height, int step) {
  const int64_t count = int64_t(width) * height;
  const int64_t bytes = (count + 31) / 32 * 4;
  uint32_t tag;
  if (bytes > INT32_MAX || !ReadWord(stream, &tag) || tag != kFimChunkTag) return 1;
  FimPlane plane;
  if (ReadFimChunk(stream, &plane, int(bytes), 1) != 0) return 1;
  const unsigned char* p = plane.bytes.data();
  for (int64_t k = 0; k < count; ++k) {
    const uint32_t word = GetLE32(p + (k >> 5) * 4);
    if (word & (0x80000000u >> (k & 31))) {
      float& v = first[k * step];
      v = BitsToFloat(FloatBits(v) | 0x80000000u);
    }
  }
  return 0;
}

template <int Planes>
int FimChannel<Planes>::WriteFimChannel(FILE* stream, const float* first, int width, int height,
                                        int step) {
  if (!ImageByteCount(width, height, 1)) return 1;
  const int64_t count = int64_t(width) * height;
  FimPlane planes[Planes];
  try {
    for (FimPlane& plane : planes) {
      plane.width = width;
      plane.height = height;
      plane.bytes.resize(size_t(count));
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  constexpr uint32_t round = Planes == 2 ? 0x4000 : Planes == 3 ? 0x40 : 0;
  bool needSigns = false;
  for (int64_t k = 0; k < count; ++k) {
    const uint32_t bits = FloatBits(first[k * step]);
    if (IsNaNBits(bits) || (bits & 0x80000000u && (bits & 0x7FFFFFFF) != 0)) needSigns = true;
    uint32_t u = bits & 0x7FFFFFFF;
    if ((u & 0x7F800000) != 0x7F800000)
      u += round;
    else if (u & 0x007FFFFF)
      u |= 0x00400000;  // keeps a NaN's mantissa non-zero after truncation
    for (int i = 0; i < Planes; ++i)
      planes[i].bytes[size_t(k)] = uint8_t((u >> PlaneShift<Planes>(i)) & PlaneMask<Planes>(i));
  }
  for (const FimPlane& plane : planes)
    if (WriteFimChunk(stream, plane) != 0) return 1;
  if (!WriteWord(stream, needSigns ? kFimSignPlane : kFimNoSignPlane)) return 1;
  return needSigns ? WriteFimSignPlane(stream, first, width, height, step) : 0;
}

template <int Planes>
int FimChannel<Planes>::ReadFimChannel(FILE* stream, float* first, int width, int height, int step) {
  if (!ImageByteCount(width, height, 1)) return 1;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  // Each plane inflates straight into the channel's values, the first one
  // setting them and the others adding their bits: no plane is held whole, and
  // memory is written only as the data produces it.
  for (int i = 0; i < Planes; ++i) {
    uint32_t tag;
    if (!ReadWord(stream, &tag) || tag != kFimChunkTag) return 1;
    const int shift = PlaneShift<Planes>(i);
    const bool firstPlane = i == 0;
    uint64_t k = 0;
    const bool ok = InflateChunk(stream, count, [&](const unsigned char* bytes, size_t n) {
      for (size_t j = 0; j < n; ++j, ++k) {
        float& v = first[k * uint64_t(step)];
        const uint32_t bits = uint32_t(bytes[j]) << shift;
        v = BitsToFloat(firstPlane ? bits : FloatBits(v) | bits);
      }
    });
    if (!ok) return 1;
  }
  uint32_t signWord;
  if (!ReadWord(stream, &signWord)) return 1;
  if (signWord != kFimSignPlane && signWord != kFimNoSignPlane) return 1;
  if (signWord == kFimSignPlane) return ReadFimSignPlane(stream, first, width, height, step);
  return 0;
}

template struct FimChannel<2>;
template struct FimChannel<3>;
template struct FimChannel<4>;

int WriteFimFile(const char* path, const float* data, int width, int height, int channels,
                 const uint32_t* types) {
  if (!data || channels <= 0 || !ImageByteCount(width, height, int64_t(channels) * 4)) return 1;
  std::vector<uint32_t> channelTypes;
  try {
    channelTypes.assign(size_t(channels), kFimType16);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (types) std::memcpy(channelTypes.data(), types, size_t(channels) * sizeof(uint32_t));
  for (uint32_t type : channelTypes)
    if (PlaneCount(type) == 0) return 1;

  AtomicFile out(path);
  if (!out.ok()) return 1;
  FILE* f = out.stream();
  const uint32_t header[6] = {kFimMagic, kFimVersion, kFimHeaderTag, uint32_t(width), uint32_t(height),
                              uint32_t(channels)};
  for (uint32_t w : header)
    if (!WriteWord(f, w)) return 1;
  for (uint32_t type : channelTypes)
    if (!WriteWord(f, kFimChannelTag) || !WriteWord(f, type)) return 1;
  for (int c = 0; c < channels; ++c) {
    int failed = 1;
    switch (PlaneCount(channelTypes[size_t(c)])) {
      case 2: failed = FimChannel16::WriteFimChannel(f, data + c, width, height, channels); break;
      case 3: failed = FimChannel24::WriteFimChannel(f, data + c, width, height, channels); break;
      case 4: failed = FimChannel32::WriteFimChannel(f, data + c, width, height, channels); break;
    }
    if (failed) return 1;
  }
  return out.commit() ? 0 : 1;
}

namespace {

// Every channel of the file, from the stream's position after the channel table.
int ReadChannels(FILE* f, const FimLayout& layout, float* data) {
  const int n = layout.channels;
  try {
    for (int c = 0; c < n; ++c) {
      int failed = 1;
      switch (PlaneCount(layout.types[size_t(c)])) {
        case 2: failed = FimChannel16::ReadFimChannel(f, data + c, layout.width, layout.height, n); break;
        case 3: failed = FimChannel24::ReadFimChannel(f, data + c, layout.width, layout.height, n); break;
        case 4: failed = FimChannel32::ReadFimChannel(f, data + c, layout.width, layout.height, n); break;
      }
      if (failed) return 1;
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

bool ReadLayout(FILE* f, FimLayout* layout) {
  try {
    return ReadFimLayout(f, layout);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int ReadFimFile(const char* path, float* data, size_t floatCapacity) {
  InputFile file(path);
  FimLayout layout;
  if (!file || !data || !ReadLayout(file.get(), &layout)) return 1;
  uint64_t bytes = 0;
  if (!ImageByteCount(layout.width, layout.height, int64_t(layout.channels) * 4, &bytes)) return 1;
  if (bytes / 4 > floatCapacity) return 1;
  return ReadChannels(file.get(), layout, data);
}

int ReadFimHeader(const char* path, int* width, int* height, int* channels) {
  InputFile file(path);
  if (!file) return 1;
  uint32_t words[6];
  const bool ok = ReadHeaderWords(file.get(), words);
  if (width) *width = ok ? int32_t(words[3]) : 0;
  if (height) *height = ok ? int32_t(words[4]) : 0;
  if (channels) *channels = ok ? int32_t(words[5]) : 0;
  return ok ? 0 : 1;
}

int ReadFimImage(FloatImage* image, const char* path) {
  if (!image) return 1;
  InputFile file(path);
  FimLayout layout;
  if (!file || !ReadLayout(file.get(), &layout) || layout.channels != 3) return 1;
  // Refuse a size the file could not possibly hold before allocating the image:
  // every plane's chunk must be long enough to inflate to the plane.
  if (!ImageByteCount(layout.width, layout.height, 1) || !ChunksCanFill(file.get(), layout)) return 1;
  if (!ImageByteCountToOpen(path, layout.width, layout.height, sizeof(FloatPixel))) return 1;
  image->SetSize(layout.width, layout.height);
  if (!image->rows) return 1;
  if (ReadChannels(file.get(), layout, &image->rows[0][0].r) != 0) {
    image->Free();
    return 1;
  }
  return 0;
}

int WriteFimImage(const FloatImage* image, const char* path) {
  if (!image || !image->rows) return 1;
  return WriteFimFile(path, &image->rows[0][0].r, image->width, image->height, 3, nullptr);
}
