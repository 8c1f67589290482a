/*
 * Checks the binary PPM readers and writers of FloatImage and ByteImage side by side. Both are fed
 * the same ramp picture, built by the shared fixtures, and must produce identical files and read
 * them back. The two readers accept different header layouts, so the header table records an
 * expected result for each. Failure tests then show that a refused read empties the image, while a
 * refused write leaves both the old file and the image alone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/image/ByteFormatFixtures.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"

using namespace bytefixtures;
using testsupport::ReadFileBytes;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Raw ramp samples, red-green-blue, top row first.
std::vector<uint8_t> RampSamples(int w, int h) {
  // Gives the samples in file order straight from PictureByte, so the expected file does not
  // depend on either writer.
  std::vector<uint8_t> samples;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) samples.push_back(uint8_t(PictureByte(x, y, c, w)));
  return samples;
}

std::vector<uint8_t> PpmFile(const std::string& header, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> bytes = Bytes(header);
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

TEST(PpmFile, WritersGiveTheSameFile) {
  const int w = 3, h = 2;
  const std::string floatPath = TempPath("ramp-float.ppm"), bytePath = TempPath("ramp-byte.ppm");
  ASSERT_EQ(RampImage(w, h).WritePPM(floatPath.c_str(), 1.0f, 1.0f), 1);
  ByteImage image;
  FillRamp(&image, w, h);
  ASSERT_EQ(image.WritePPM(bytePath.c_str()), 1);
  // The image is checked again after writing because it holds blue first in memory while the file
  // holds red first; the writer's reordering must not stay behind in the image.
  EXPECT_TRUE(HoldsRamp(image, w, h)) << "the writer swaps the channels back";
  const std::vector<uint8_t> expected = PpmFile("P6\n3 2\n255\n", RampSamples(w, h));
  for (const std::string& path : {floatPath, bytePath}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, &bytes));
    EXPECT_EQ(bytes, expected) << path;
  }
}

TEST(PpmFile, RoundTripsThroughBothImageTypes) {
  const int w = 4, h = 3;
  const std::string path = TempPath("round.ppm");
  ASSERT_EQ(RampImage(w, h).WritePPM(path.c_str(), 1.0f, 1.0f), 1);
  FloatImage floatBack;
  ASSERT_EQ(floatBack.ReadPPM(path.c_str(), 1.0f), 1);
  EXPECT_TRUE(HoldsRamp(floatBack, w, h));
  ByteImage byteBack;
  ASSERT_EQ(byteBack.ReadPPM(path.c_str()), 1);
  EXPECT_TRUE(HoldsRamp(byteBack, w, h));
  // The picture read into bytes is written once more and compared as a whole file, so a change in
  // the header would show as well as one in the samples.
  const std::string again = TempPath("round-again.ppm");
  ASSERT_EQ(byteBack.WritePPM(again.c_str()), 1);
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(ReadFileBytes(path, &a));
  ASSERT_TRUE(ReadFileBytes(again, &b));
  EXPECT_EQ(a, b);
}

TEST(PpmFile, HeaderVariants) {
  // Whether the FloatImage and the ByteImage readers accept each header.
  struct Case {
    // The same 12 sample bytes follow each header, enough for 2 x 2 pixels. "Larger than the file"
    // therefore claims 20000 * 20000 * 3 = 1.2e9 bytes that are not there. In "no separator" an x
    // stands where the single white space after 255 belongs.
    const char* what;
    std::string header;
    bool floatReads, byteReads;
  } cases[] = {
      {"plain", "P6\n2 2\n255\n", true, true},
      {"two comment lines", "P6\n# one\n#two\n2 2\n255\n", true, false},
      {"all on one line", "P6 2 2 255\n", false, true},
      {"spaces and tabs", "P6\n2\t 2\r\n  255\n", true, true},
      {"maximum 65535", "P6\n2 2\n65535\n", false, false},
      {"maximum 15", "P6\n2 2\n15\n", false, false},
      {"plain pixmap", "P3\n2 2\n255\n", false, false},
      {"longer magic", "P6x\n2 2\n255\n", true, false},
      {"no separator", "P6\n2 2\n255x", false, false},
      {"negative width", "P6\n-2 2\n255\n", false, false},
      {"overflowing width", "P6\n99999999999 2\n255\n", false, false},
      {"absurd size", "P6\n1048576 1048576\n255\n", false, false},
      {"larger than the file", "P6\n20000 20000\n255\n", false, false},
      {"zero height", "P6\n2 0\n255\n", false, false},
      {"long first word", "P6" + std::string(300, 'x') + " 2 2 255\n", false, false},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath("header.ppm");
    ASSERT_TRUE(WriteFileBytes(path, PpmFile(c.header, RampSamples(2, 2))));
    // Starts out non-empty, so IsEmpty after a refused header shows that the reader cleared the
    // old picture.
    FloatImage image = RampImage(1, 1);
    EXPECT_EQ(image.ReadPPM(path.c_str(), 1.0f), c.floatReads ? 1 : 0) << c.what;
    if (c.floatReads) EXPECT_TRUE(HoldsRamp(image, 2, 2)) << c.what;
    else EXPECT_TRUE(image.IsEmpty()) << c.what;
    ByteImage bytes;
    FillRamp(&bytes, 1, 1);
    EXPECT_EQ(bytes.ReadPPM(path.c_str()), c.byteReads ? 1 : 0) << c.what;
    if (c.byteReads) EXPECT_TRUE(HoldsRamp(bytes, 2, 2)) << c.what;
    else EXPECT_TRUE(bytes.IsEmpty()) << c.what;
  }
}

TEST(PpmFile, FirstPixelByteThatLooksLikeSpaceIsKept) {
  // The first three samples are the codes of space, tab and newline. A reader that skipped all
  // white space after 255 would swallow them and start at 200.
  std::vector<uint8_t> samples = {32, 9, 10, 200, 100, 50};
  const std::string path = TempPath("space.ppm");
  ASSERT_TRUE(WriteFileBytes(path, PpmFile("P6\n2 1\n255\n", samples)));
  FloatImage image;
  ASSERT_EQ(image.ReadPPM(path.c_str(), 1.0f), 1);
  EXPECT_EQ(image.rows[0][0].r, 32 / 255.0f);
  EXPECT_EQ(image.rows[0][0].g, 9 / 255.0f);
  EXPECT_EQ(image.rows[0][1].b, 50 / 255.0f);
  ByteImage bytes;
  ASSERT_EQ(bytes.ReadPPM(path.c_str()), 1);
  // ByteImage keeps blue first: red, the first byte in the file, is found at index 2 and blue at
  // index 0.
  EXPECT_EQ(bytes.rows[0][2], 32);
  EXPECT_EQ(bytes.rows[0][1], 9);
  EXPECT_EQ(bytes.rows[0][0], 10);
}

TEST(PpmFile, TruncatedFilesFailWithBothReaders) {
  // The header is 15 bytes and the samples 18. The cuts therefore fall in the magic, the comment
  // (5), the size line (9), the samples (18) and just before the last byte.
  const std::vector<uint8_t> full = PpmFile("P6\n# c\n3 2\n255\n", RampSamples(3, 2));
  for (size_t keep : {size_t(0), size_t(1), size_t(5), size_t(9), size_t(18), full.size() - 1}) {
    const std::string path = TempPath("cut.ppm");
    ASSERT_TRUE(WriteFileBytes(path, std::vector<uint8_t>(full.begin(), full.begin() + long(keep))));
    FloatImage image = RampImage(2, 2);
    EXPECT_EQ(image.ReadPPM(path.c_str(), 2.2f), 0) << keep;
    EXPECT_TRUE(image.IsEmpty());
    ByteImage bytes;
    EXPECT_EQ(bytes.ReadPPM(path.c_str()), 0) << keep;
    EXPECT_TRUE(bytes.IsEmpty());
  }
  FloatImage image;
  EXPECT_EQ(image.ReadPPM(TempPath("missing.ppm").c_str(), 2.2f), 0);
}

TEST(PpmFile, FailedWritesLeaveTheOldFile) {
  const std::string path = TempPath("keep.ppm");
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  // An image without pixels must be refused before the target is opened for writing, or the text
  // "old" would be lost.
  EXPECT_EQ(FloatImage().WritePPM(path.c_str(), 1, 2.2f), 0);
  ByteImage empty;
  EXPECT_EQ(empty.WritePPM(path.c_str()), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  ByteImage image;
  FillRamp(&image, 2, 2);
  // Here the image is valid and the folder is missing, so the failure comes from the path and not
  // from the picture.
  EXPECT_EQ(image.WritePPM(TempPath("no-such-folder/x.ppm").c_str()), 0);
  EXPECT_TRUE(HoldsRamp(image, 2, 2)) << "a failed write leaves the image as it was";
}

}  // namespace
