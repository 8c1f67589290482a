#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "image/FileFormats.h"
#include "tests/common/TestSupport.h"

using testsupport::TempPath;

namespace {

std::string Lower(const char* s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Loading and saving by name take the first row that names the extension, so
// two rows naming one would leave the second unreachable.
TEST(FileFormats, EachExtensionAndEachSaveAsCodeNamesOneRow) {
  std::set<std::string> extensions;
  std::set<int> codes;
  for (const FileFormat* f = FileFormatsBegin(); f != FileFormatsEnd(); ++f) {
    for (const char* ext : f->extensions)
      if (ext) {
        EXPECT_TRUE(extensions.insert(Lower(ext)).second) << ext;
      }
    if (f->saveFormat != SaveFormat::None) {
      EXPECT_TRUE(codes.insert(int(f->saveFormat)).second) << int(f->saveFormat);
      EXPECT_TRUE(f->saveAsExtension && f->saveAsFilter) << int(f->saveFormat);
      EXPECT_EQ(FindFileFormat(f->saveFormat), f);
    }
    // Only 8-bit formats can write the picture as shown.
    if (f->writeShown) {
      EXPECT_TRUE(f->eightBit) << int(f->saveFormat);
    }
  }
  for (int code = 1; code <= int(kLastSaveFormat); ++code) EXPECT_EQ(codes.count(code), 1u) << code;
  EXPECT_EQ(FindFileFormat(SaveFormat::None), nullptr);
  EXPECT_EQ(FindFileFormat(SaveFormat(int(kLastSaveFormat) + 1)), nullptr);
}

TEST(FileFormats, ExtensionsMatchWithoutCaseAndUnknownOnesFindNothing) {
  const FileFormat* hdr = FindFileFormatByExtension("HDR");
  ASSERT_NE(hdr, nullptr);
  EXPECT_EQ(FindFileFormatByExtension("pic"), hdr);
  EXPECT_EQ(FindFileFormatByExtension("Tiff"), FindFileFormatByExtension("tif"));
  // Save As proposes ".raw" and ".jpeg" is in its filter, but neither is read or written by name.
  EXPECT_EQ(FindFileFormatByExtension("raw"), nullptr);
  EXPECT_EQ(FindFileFormatByExtension("jpeg"), nullptr);
  EXPECT_EQ(FindFileFormatByExtension(""), nullptr);
  // Terse image files are read only.
  const FileFormat* tim = FindFileFormatByExtension("tim");
  ASSERT_NE(tim, nullptr);
  EXPECT_EQ(tim->write, nullptr);
}

// Every row that both writes and reads by name gets its own picture back with
// the same size, and the 8-bit readers say so; the raw reader asks its layout.
TEST(FileFormats, EveryReadableWriterRoundTripsThroughTheTable) {
  FloatImage source;
  source.SetSize(5, 3);
  ASSERT_FALSE(source.IsEmpty());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.rows[y][x] = FloatPixel{0.1f * x, 0.2f * y, 0.5f};
  for (const FileFormat* f = FileFormatsBegin(); f != FileFormatsEnd(); ++f) {
    if (!f->read || !f->write) continue;
    const std::string path = TempPath(std::string("table.") + f->extensions[0]);
    ASSERT_TRUE(f->write(source, path.c_str())) << path;
    LoadOptions options;
    options.gamma = 2.2f;
    int asked = 0;
    options.askRawLayout = [&](RawFloatLayout* layout) {
      ++asked;
      layout->width = 5;
      layout->height = 3;
      return true;
    };
    FloatImage back;
    bool eightBit = false;
    EXPECT_TRUE(f->read(&back, path.c_str(), options, &eightBit)) << path;
    EXPECT_EQ(back.width, 5) << path;
    EXPECT_EQ(back.height, 3) << path;
    EXPECT_EQ(eightBit, f->eightBit) << path;
    EXPECT_EQ(asked, std::strcmp(f->extensions[0], "float") == 0 ? 1 : 0) << path;
  }
}

TEST(FileFormats, ACancelledRawLayoutLoadsNothing) {
  const FileFormat* raw = FindFileFormatByExtension("float");
  ASSERT_NE(raw, nullptr);
  LoadOptions options;
  options.askRawLayout = [](RawFloatLayout*) { return false; };
  FloatImage image;
  bool eightBit = false;
  EXPECT_EQ(raw->read(&image, TempPath("never.float").c_str(), options, &eightBit), 0);
  EXPECT_TRUE(image.IsEmpty());
}
