/*
 * Checks the TGA reader and writer against files built byte by byte. A TgaLayout is turned into a
 * header, pixel bytes are joined to it, and the result goes through a temporary file into LoadTGA;
 * the decoded image is then compared with a ramp picture whose bytes the shared fixtures define.
 * In the other direction, the bytes SaveTGA wrote are read back and compared with the same
 * hand-built rows. Both functions answer 1 for success and 0 for failure.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/image/ByteFormatFixtures.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"
#include "image/TgaFile.h"

using namespace bytefixtures;
using testsupport::ReadFileBytes;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

// Header values for a test file. The defaults describe an uncompressed 3 by 2 picture of 24 bits
// without a map, so a test sets only what it varies. mapLength counts entries, while mapEntryBits
// is the size of one entry in bits.
struct TgaLayout {
  int idLength = 0;
  int mapType = 0;
  int type = 2;
  int mapLength = 0;
  int mapEntryBits = 0;
  int width = 3, height = 2;
  int pixelBits = 24;
  int descriptor = 0;
};

// Builds the 18 header bytes plus idLength filler bytes for the ID field. Bytes not set here stay
// 0. A colour map is only announced, so the caller must append its entries before the pixels.
std::vector<uint8_t> TgaHeader(const TgaLayout& s) {
  std::vector<uint8_t> h(18, 0);
  h[0] = uint8_t(s.idLength);
  h[1] = uint8_t(s.mapType);
  h[2] = uint8_t(s.type);
  PutLE16(&h[5], uint16_t(s.mapLength));
  h[7] = uint8_t(s.mapEntryBits);
  PutLE16(&h[12], uint16_t(s.width));
  PutLE16(&h[14], uint16_t(s.height));
  h[16] = uint8_t(s.pixelBits);
  h[17] = uint8_t(s.descriptor);
  for (int i = 0; i < s.idLength; ++i) h.push_back('i');
  return h;
}

// True-colour rows of the ramp, bottom row first unless topDown.
std::vector<uint8_t> RampPixels(int w, int h, int bytesPerPixel, bool topDown = false) {
  std::vector<uint8_t> out;
  for (int i = 0; i < h; ++i) {
    // With two rows stored bottom first, i = 0 gives y = 1, the lower row of the picture.
    const int y = topDown ? i : h - 1 - i;
    for (int x = 0; x < w; ++x) {
      // Channels go out as 2, 1, 0, which is blue, green, red in the file.
      out.push_back(uint8_t(PictureByte(x, y, 2, w)));
      out.push_back(uint8_t(PictureByte(x, y, 1, w)));
      out.push_back(uint8_t(PictureByte(x, y, 0, w)));
      // A value other than 0 or 255, so a reader that mixed the fourth byte into the colour would
      // not return the ramp.
      if (bytesPerPixel == 4) out.push_back(0xA5);
    }
  }
  return out;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Answers -1 when the temporary file could not be written, so a broken setup matches neither the 1
// nor the 0 that tests expect from LoadTGA. The last argument of 1 leaves samples at byte / 255,
// which the exact comparisons rely on. Each call overwrites the same in.tga.
int Load(const std::vector<uint8_t>& file, FloatImage* image) {
  const std::string path = TempPath("in.tga");
  if (!WriteFileBytes(path, file)) return -1;
  return LoadTGA(path.c_str(), image, 1.0f);
}

TEST(TgaFile, WrittenHeaderCommentAndRows) {
  const std::string path = TempPath("ramp.tga");
  const int w = 3, h = 2;
  FloatImage image = RampImage(w, h);
  ASSERT_EQ(SaveTGA(path.c_str(), &image, 1.0f, 1.0f), 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  const std::string comment = "SaveTGA by Dervalk, source(" + path + ") scale(1.000) gamma(1.000)";
  ASSERT_EQ(bytes.size(), 18 + comment.size() + 3 * w * h);
  // Byte 0 is the comment length, so this test needs a temporary path short enough to keep the
  // comment within 255 characters. Byte 7 says 32 bits per map entry although the map length is 0;
  // the read below shows that no map bytes are then skipped.
  const uint8_t header[18] = {uint8_t(comment.size()), 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), std::vector<uint8_t>(header, header + 18));
  EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 18 + long(comment.size())), comment);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18 + long(comment.size()), bytes.end()), RampPixels(w, h, 3));

  FloatImage back;
  ASSERT_EQ(LoadTGA(path.c_str(), &back, 1.0f), 1);
  EXPECT_TRUE(HoldsRamp(back, w, h));
}

TEST(TgaFile, CommentOfTheDocumentsSaveAndLongPathsAreCut) {
  FloatImage image = RampImage(1, 1);
  const std::string path = TempPath("doc.tga");
  ASSERT_EQ(SaveTGA(path.c_str(), &image, 1.0f, 2.2f), 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  const std::string comment = "SaveTGA by Dervalk, source(" + path + ") scale(1.000) gamma(2.200)";
  EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 18 + bytes[0]), comment);

  // The text before the path has 27 characters and the file name 244, so the comment passes 255
  // whatever the folder is. The length has a single byte in the header, so the text itself must be
  // cut to match it.
  const std::string longPath = TempPath(std::string(240, 'n') + ".tga");
  ASSERT_EQ(SaveTGA(longPath.c_str(), &image, 12.5f, 2.2f), 1);
  ASSERT_TRUE(ReadFileBytes(longPath, &bytes));
  EXPECT_EQ(bytes[0], 255);
  const std::string full = "SaveTGA by Dervalk, source(" + longPath + ") scale(12.500) gamma(2.200)";
  EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 18 + 255), full.substr(0, 255));
  // One 24-bit pixel follows the cut comment: 18 + 255 + 3 = 276 bytes. A comment written in full
  // would push the pixel away from where the length byte places it.
  ASSERT_EQ(bytes.size(), 18u + 255 + 3);
  FloatImage back;
  EXPECT_EQ(LoadTGA(longPath.c_str(), &back, 2.2f), 1);
}

TEST(TgaFile, ReadsEachAcceptedLayout) {
  const int w = 3, h = 2;
  TgaLayout plain;
  TgaLayout rgba = plain;
  rgba.pixelBits = 32;
  TgaLayout withId = plain;
  withId.idLength = 7;
  TgaLayout topLeft = plain;
  // Bit 0x20 marks the top row as stored first, so this case pairs with pixels built with topDown
  // set.
  topLeft.descriptor = 0x20;
  TgaLayout unusedMap = plain;  // a true-colour file may still carry a map: skipped
  unusedMap.mapType = 1;
  unusedMap.mapLength = 3;
  // An entry of 15 bits occupies two whole bytes, so three entries make the 6 filler bytes used
  // below. Dividing 45 bits by 8 would skip only 5 and shift the pixels.
  unusedMap.mapEntryBits = 15;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"24 bits", Join(TgaHeader(plain), RampPixels(w, h, 3))},
      {"32 bits, fourth byte ignored", Join(TgaHeader(rgba), RampPixels(w, h, 4))},
      {"ID field skipped", Join(TgaHeader(withId), RampPixels(w, h, 3))},
      {"top-left origin", Join(TgaHeader(topLeft), RampPixels(w, h, 3, true))},
      {"unused colour map", Join(Join(TgaHeader(unusedMap), std::vector<uint8_t>(6, 0xCC)), RampPixels(w, h, 3))},
  };
  for (const Case& c : cases) {
    FloatImage image;
    ASSERT_EQ(Load(c.file, &image), 1) << c.what;
    EXPECT_TRUE(HoldsRamp(image, w, h)) << c.what;
  }
}

TEST(TgaFile, ReadsColourMappedPictures) {
  for (int entryBits : {24, 32}) {
    TgaLayout s;
    s.type = 1;
    s.mapType = 1;
    s.mapLength = 3;
    s.mapEntryBits = entryBits;
    s.width = 2;
    s.height = 2;
    s.pixelBits = 8;
    std::vector<uint8_t> file = TgaHeader(s);
    const uint8_t entries[3][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};  // blue, green, red
    for (const auto& e : entries) {
      file.insert(file.end(), e, e + 3);
      if (entryBits == 32) file.push_back(0xFF);
    }
    const std::vector<uint8_t> indices = {0, 1, 2, 2};  // bottom row first
    file.insert(file.end(), indices.begin(), indices.end());
    FloatImage image;
    ASSERT_EQ(Load(file, &image), 1) << entryBits;
    // Indices 0 and 1 fill the bottom row, rows[1], and 2 and 2 the top one. Entry 0 is stored as
    // 10, 20, 30, so red is 30 and blue is 10.
    EXPECT_EQ(image.rows[1][0].r, 30 / 255.0f);
    EXPECT_EQ(image.rows[1][0].b, 10 / 255.0f);
    EXPECT_EQ(image.rows[1][1].g, 50 / 255.0f);
    EXPECT_EQ(image.rows[0][0].r, 90 / 255.0f);
  }
}

TEST(TgaFile, BadFilesFail) {
  auto mapped = [](int mapLength, int entryBits, int pixelBits, int mapType = 1) {
    TgaLayout s;
    s.type = 1;
    s.mapType = mapType;
    s.mapLength = mapLength;
    s.mapEntryBits = entryBits;
    s.width = 2;
    s.height = 1;
    s.pixelBits = pixelBits;
    return s;
  };
  auto trueColour = [](int type, int pixelBits, int w = 3, int h = 2) {
    TgaLayout s;
    s.type = type;
    s.pixelBits = pixelBits;
    s.width = w;
    s.height = h;
    return s;
  };
  // Where possible a file is wrong in one respect only. The 3 by 2 picture needs 18 pixel bytes
  // and gets 17; a map of two entries makes index 2 the first invalid one; the 16-bit map is
  // complete with its 4 bytes and two indices, so just its depth can refuse it. The 65535 by 65535
  // picture would need 17179344900 bytes, more than 32 bits can count.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"run-length", Join(TgaHeader(trueColour(10, 24)), std::vector<uint8_t>(64, 0))},
      {"grey", Join(TgaHeader(trueColour(3, 8)), std::vector<uint8_t>(64, 0))},
      {"16 bits", Join(TgaHeader(trueColour(2, 16)), std::vector<uint8_t>(64, 0))},
      {"zero width", Join(TgaHeader(trueColour(2, 24, 0, 2)), std::vector<uint8_t>(64, 0))},
      {"larger than the file", Join(TgaHeader(trueColour(2, 32, 65535, 65535)), std::vector<uint8_t>(64, 0))},
      {"rows cut short", Join(TgaHeader(trueColour(2, 24)), std::vector<uint8_t>(17, 0))},
      {"header cut short", std::vector<uint8_t>(10, 0)},
      {"index beyond the map", Join(TgaHeader(mapped(2, 24, 8)), {1, 2, 3, 4, 5, 6, 0, 2})},
      {"no colour map", Join(TgaHeader(mapped(2, 24, 8, 0)), {0, 0})},
      {"map cut short", Join(TgaHeader(mapped(4, 24, 8)), {1, 2, 3})},
      {"pixels below 8 bits", Join(TgaHeader(mapped(2, 24, 4)), {1, 2, 3, 4, 5, 6, 0})},
      {"16-bit map entries", Join(TgaHeader(mapped(2, 16, 8)), {1, 2, 3, 4, 0, 1})},
  };
  for (const Case& c : cases) {
    FloatImage image;
    EXPECT_EQ(Load(c.file, &image), 0) << c.what;
  }
  FloatImage image;
  EXPECT_EQ(LoadTGA(TempPath("missing.tga").c_str(), &image, 2.2f), 0);
  EXPECT_EQ(LoadTGA(TempPath("in.tga").c_str(), nullptr, 2.2f), 0);
}

TEST(TgaFile, WriterRefusesWhatTheHeaderCannotHold) {
  const std::string path = TempPath("keep.tga");
  ASSERT_TRUE(testsupport::WriteFileText(path, "old"));
  FloatImage wide;
  // Width has 16 bits in the header, where 65536 would be stored as 0.
  wide.SetSize(65536, 1);
  // Makes sure the picture really was allocated, so the refusal below comes from its width and not
  // from being empty.
  ASSERT_FALSE(wide.IsEmpty());
  EXPECT_EQ(SaveTGA(path.c_str(), &wide, 1, 2.2f), 0);
  FloatImage empty;
  EXPECT_EQ(SaveTGA(path.c_str(), &empty, 1, 2.2f), 0);
  EXPECT_EQ(SaveTGA(path.c_str(), nullptr, 1, 2.2f), 0);
  std::vector<uint8_t> bytes;
  // The three refused saves must leave the earlier file alone, neither emptied nor replaced.
  ASSERT_TRUE(ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  FloatImage image = RampImage(2, 2);
  EXPECT_EQ(SaveTGA(TempPath("no-such-folder/x.tga").c_str(), &image, 1, 2.2f), 0);
}

}  // namespace
