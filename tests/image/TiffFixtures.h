#pragma once
// Small TIFF files of any layout, written straight through libtiff so that the
// readers can be fed what our own writers never produce.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "tests/common/TestSupport.h"

struct TiffLayout {
  uint32_t width = 2, height = 2;
  uint16_t samples = 1, bits = 8, format = SAMPLEFORMAT_UINT;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE;
  int logDataFormat = -1;  // SGILOGDATAFMT to hand the SGILOG encoder, when >= 0
  uint32_t rowsPerStrip = 0;  // 0: all rows in one strip
};

// The tag lines of tiffdump, e.g. "ImageWidth (256) SHORT (3) 1<4>" → "1<4>".
inline std::string DumpedTag(const std::string& dump, const std::string& tag) {
  const size_t at = dump.find(tag + " (");
  if (at == std::string::npos) return "missing";
  const size_t end = dump.find('\n', at);
  const std::string line = dump.substr(at, end - at);
  const size_t value = line.rfind(") ");
  return line.substr(value + 2);
}

template <typename T>
std::vector<uint8_t> SampleBytes(const std::vector<T>& samples) {
  std::vector<uint8_t> bytes(samples.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// data holds height scanlines (per plane for separate planes) of the size libtiff
// gives the layout; false when libtiff refused any of it.
inline bool WriteTiffFixture(const std::string& path, const TiffLayout& l,
                             const std::vector<uint8_t>& data) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, l.width) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, l.height) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
  if (ok && l.logDataFormat >= 0) {
    ok = TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, l.logDataFormat);
  } else if (ok) {
    ok = TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits) &&
         TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, l.format);
  }
  if (ok && l.samples == 4)
    ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA}.data());
  ok = ok && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip ? l.rowsPerStrip : l.height);
  const tmsize_t line = ok ? TIFFScanlineSize(tif) : 0;
  const uint16_t planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
  ok = ok && line > 0 && data.size() == size_t(line) * l.height * planes;
  std::vector<uint8_t> row(size_t(line > 0 ? line : 0));
  for (uint16_t s = 0; ok && s < planes; ++s) {
    for (uint32_t y = 0; ok && y < l.height; ++y) {
      std::memcpy(row.data(), data.data() + (size_t(s) * l.height + y) * size_t(line), row.size());
      ok = TIFFWriteScanline(tif, row.data(), y, s) == 1;
    }
  }
  ok = ok && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok;
}

// Overwrites the first 8 bytes of the given strip, so that a deflated strip no
// longer decodes; false when the file cannot be read, parsed or written.
inline bool DamageTiffStrip(const std::string& path, uint32_t strip) {
  std::vector<uint8_t> bytes;
  if (!testsupport::ReadFileBytes(path, &bytes)) return false;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  const uint64_t offset = TIFFGetStrileOffset(tif, strip);
  TIFFClose(tif);
  if (offset == 0 || offset + 8 > bytes.size()) return false;
  for (size_t i = 0; i < 8; ++i) bytes[offset + i] = 0xFF;
  return testsupport::WriteFileBytes(path, bytes);
}

// A little-endian 8-bit TIFF of one strip (grey unless told) whose header claims
// width × height pixels while the strip holds only data, as a hostile file would.
inline std::vector<uint8_t> ClaimingTiff(uint32_t width, uint32_t height, uint16_t compression,
                                         const std::vector<uint8_t>& data, uint16_t samples = 1,
                                         uint16_t photometric = PHOTOMETRIC_MINISBLACK) {
  std::vector<uint8_t> bytes(8 + data.size(), 0);
  bytes[0] = bytes[1] = 'I';
  bytes[2] = 42;
  if (!data.empty()) std::memcpy(&bytes[8], data.data(), data.size());
  const uint32_t dataBytes = uint32_t(data.size());
  const uint32_t dir = uint32_t(bytes.size());
  bytes[4] = uint8_t(dir), bytes[5] = uint8_t(dir >> 8), bytes[6] = uint8_t(dir >> 16), bytes[7] = uint8_t(dir >> 24);
  const uint32_t entries[][3] = {{256, 4, width},  {257, 4, height},     {258, 3, 8},
                                 {259, 3, compression}, {262, 3, photometric}, {273, 4, 8},
                                 {277, 3, samples}, {278, 4, height},    {279, 4, dataBytes}};
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
  };
  put(uint32_t(sizeof entries / sizeof entries[0]), 2);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(1, 4);
    put(e[2], e[1] == 3 ? 2 : 4);
    if (e[1] == 3) put(0, 2);
  }
  put(0, 4);
  return bytes;
}

// Sets entry strip of the StripOffsets (273) or StripByteCounts (279) array of a
// little-endian file's first directory; false when the file has no such entry.
inline bool SetStripEntry(std::vector<uint8_t>* bytes, uint16_t tag, uint32_t strip, uint32_t value) {
  std::vector<uint8_t>& b = *bytes;
  auto get = [&b](size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
    return v;
  };
  if (b.size() < 8 || b[0] != 'I') return false;
  const size_t dir = get(4, 4);
  if (dir + 2 > b.size()) return false;
  for (uint32_t e = 0, n = get(dir, 2); e < n; ++e) {
    const size_t entry = dir + 2 + 12 * size_t(e);
    if (entry + 12 > b.size() || get(entry, 2) != tag) continue;
    const int size = get(entry + 2, 2) == 3 ? 2 : 4;
    const uint32_t count = get(entry + 4, 4);
    if (strip >= count || (size == 2 && value > 0xFFFF)) return false;
    const size_t array = uint64_t(count) * size <= 4 ? entry + 8 : get(entry + 8, 4);
    const size_t at = array + size_t(strip) * size_t(size);
    if (at + size_t(size) > b.size()) return false;
    for (int i = 0; i < size; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
    return true;
  }
  return false;
}
