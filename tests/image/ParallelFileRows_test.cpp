// Every reader and writer that splits rows over threads gives the same file
// bytes and the same pixels for every thread limit. The picture is large enough
// for several bands and several threads per band in every format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/FlxFile.h"
#include "image/ParallelRows.h"
#include "image/TgaFile.h"
#include "tests/common/TestSupport.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempPath;

// Builds the same picture on each call, from formulas and no random source. Green runs from about
// 0.11 to 20, so the float formats get values well above 1. Blue takes seven levels from 0 to 1.8:
// at x = 40, y = 12 the divisions give 1 and 2, so it is 3 · 0.3 = 0.9.
FloatImage Picture() {
  FloatImage image;
  image.SetSize(1500, 1100);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      FloatPixel& p = image.rows[y][x];
      p.r = std::sin(x * 0.01f) * 2.0f + y * 0.001f;
      p.g = std::exp((x - y) * 0.002f);
      // Flat stretches, so that the run-length coders take their runs too.
      p.b = float((x / 37 + y / 5) % 7) * 0.3f;
    }
  return image;
}

// Compares the pixels bit for bit, without a tolerance. The sizes and row tables are tested first,
// and the short circuit keeps memcmp from running on images of different size or without pixels.
bool SamePixels(const FloatImage& a, const FloatImage& b) {
  return a.width == b.width && a.height == b.height && a.rows && b.rows &&
         std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

// One file format as a pair of functions with a common signature, so that the test can loop over
// library calls whose arguments differ. The extension also ends the name of the temporary file.
struct Format {
  const char* extension;
  std::function<bool(const FloatImage&, const std::string&)> write;
  std::function<bool(FloatImage*, const std::string&)> read;
};

// The table is built on the first call and shared afterwards. Its lambdas capture nothing and turn
// the library's result of 1 into true; any other value counts as failure.
const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {".hdr", [](const FloatImage& i, const std::string& p) { return i.WriteRadiance(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadRadiance(p.c_str()) == 1; }},
      {".pfm", [](const FloatImage& i, const std::string& p) { return i.WritePFM(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadPFM(p.c_str()) == 1; }},
      {".tif", [](const FloatImage& i, const std::string& p) { return i.WriteTIFF(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadTIFF(p.c_str(), 2.2f, nullptr) == 1; }},
      {".bmp", [](const FloatImage& i, const std::string& p) { return i.WriteBMP(p.c_str(), 1.5f, 2.2f) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadBMP(p.c_str(), 2.2f) == 1; }},
      {".ppm", [](const FloatImage& i, const std::string& p) { return i.WritePPM(p.c_str(), 1.5f, 2.2f) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadPPM(p.c_str(), 2.2f) == 1; }},
      {".jpg", [](const FloatImage& i, const std::string& p) { return i.WriteJPEG(p.c_str(), 1.5f, 2.2f) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadJPEG(p.c_str(), 2.2f) == 1; }},
      {".tga", [](const FloatImage& i, const std::string& p) { return SaveTGA(p.c_str(), &i, 1.0f, 2.2f) == 1; },
       [](FloatImage* i, const std::string& p) { return LoadTGA(p.c_str(), i, 2.2f) == 1; }},
      {".flx", [](const FloatImage& i, const std::string& p) { return WriteFLX(p.c_str(), &i) == 1; },
       [](FloatImage* i, const std::string& p) { return ReadFLX(p.c_str(), i) == 1; }},
  };
  return formats;
}

TEST(ParallelFileRows, EveryThreadLimitWritesAndReadsTheSame) {
  const FloatImage picture = Picture();
  for (const Format& f : Formats()) {
    std::vector<unsigned char> firstBytes;
    FloatImage firstRead;
    // The limit of 1 has to come first, because its pass fills the reference that the later passes
    // are compared with.
    for (int limit : {1, 3, 0}) {
      // Covers both the write and the read below, and puts the previous limit back at the end of
      // each pass.
      const ScopedParallelThreadLimit threads(limit);
      const std::string path = TempPath(std::string("parallel") + f.extension);
      ASSERT_TRUE(f.write(picture, path)) << f.extension << " limit " << limit;
      FloatImage read;
      ASSERT_TRUE(f.read(&read, path)) << f.extension << " limit " << limit;
      std::vector<unsigned char> bytes;
      ASSERT_TRUE(ReadFileBytes(path, &bytes));
      // Every limit uses the same path, so the file is removed before the next pass and cannot be
      // mistaken for its output.
      std::remove(path.c_str());
      if (limit == 1) {
        firstBytes = bytes;
        firstRead = read;
        continue;
      }
      EXPECT_EQ(bytes, firstBytes) << f.extension << " written with limit " << limit;
      // The reference is what the first pass read back, not the original picture: JPEG and the
      // 8-bit formats lose precision, so comparing with the source would fail even when all
      // threads agree.
      EXPECT_TRUE(SamePixels(read, firstRead)) << f.extension << " read with limit " << limit;
    }
  }
}

// The 8-bit image's JPEG and TIFF writers and readers, the same way.
TEST(ParallelFileRows, ByteImageJpegAndTiffAgreeForEveryThreadLimit) {
  const FloatImage picture = Picture();
  ByteImage bytes;
  // The conversion to 8 bits happens once, before the loops. Every pass then writes identical
  // input, and a difference can only come from writing or reading the file.
  ASSERT_TRUE(bytes.FromFloat(picture.Pixels(), picture.width, picture.height, 1.0f, 2.2f));
  for (const char* extension : {".jpg", ".tif"}) {
    std::vector<unsigned char> first, firstPixels;
    for (int limit : {1, 3, 0}) {
      const ScopedParallelThreadLimit threads(limit);
      const std::string path = TempPath(std::string("parallel8") + extension);
      const bool jpeg = std::string(extension) == ".jpg";
      ASSERT_TRUE(jpeg ? bytes.WriteJPEG(path.c_str()) : bytes.WriteTIFF(path.c_str()));
      ByteImage read;
      ASSERT_TRUE(jpeg ? read.ReadJPEG(path.c_str()) : read.ReadTIFF(path.c_str()));
      std::vector<unsigned char> file;
      ASSERT_TRUE(ReadFileBytes(path, &file));
      // Copies whole rows by stride, so any padding bytes at the end of a row must match between
      // limits as well. Widening both factors first keeps the product from being computed in int.
      std::vector<unsigned char> pixels(read.Bits(), read.Bits() + size_t(read.stride) * size_t(read.height));
      std::remove(path.c_str());
      if (limit == 1) {
        first = file;
        firstPixels = pixels;
        continue;
      }
      // The file is compared apart from the pixels, so a failure tells whether the bytes written
      // changed or only what was read back.
      EXPECT_EQ(file, first) << extension << " written with limit " << limit;
      EXPECT_EQ(pixels, firstPixels) << extension << " read with limit " << limit;
    }
  }
}

}  // namespace
