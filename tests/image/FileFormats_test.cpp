#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/FileFormats.h"
#include "image/GammaTable.h"
#include "image/TimFile.h"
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
    EXPECT_TRUE(ReadFileFormat(*f, &back, path.c_str(), options, &eightBit)) << path;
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
  EXPECT_EQ(ReadFileFormat(*raw, &image, TempPath("never.float").c_str(), options, &eightBit), 0);
  EXPECT_TRUE(image.IsEmpty());
}

// An 8-bit file of every row that reads 8-bit pictures: its display writer's,
// the float writer's for Targa, a hand-made TIM. Null when the row has none.
std::string EightBitFileFor(const FileFormat& f, const FloatImage& source) {
  const std::string path = TempPath(std::string("forms.") + f.extensions[0]);
  if (std::strcmp(f.extensions[0], "tim") == 0) {
    // Header and code tables, a first column of three bytes, no code words.
    std::vector<uint8_t> b(2616 + 7, 0);
    PutLE32(&b[0], kTimMagic);
    PutLE32(&b[4], 1);
    PutLE32(&b[8], 1);
    PutLE32(&b[12], 3);
    b[2616] = 20;
    b[2617] = 51;
    b[2618] = 200;
    return testsupport::WriteFileBytes(path, b) ? path : std::string();
  }
  const FileFormat* shownWriter = f.writeShown ? &f : nullptr;
  if (std::strcmp(f.extensions[0], "tif") == 0) shownWriter = FindFileFormat(SaveFormat::ByteTiff);
  if (shownWriter) {
    ByteImage shown;
    if (!shown.FromFloat(source.Pixels(), source.width, source.height, 1.0f, 2.2f)) return {};
    return shownWriter->writeShown(shown, path.c_str()) ? path : std::string();
  }
  return f.write && f.write(source, path.c_str()) ? path : std::string();
}

// The one read path takes a row's curve form when asked for curves and its
// gamma form otherwise; each channel goes through its own curve, and the gamma
// form sets the gamma table and says the picture is 8-bit.
TEST(FileFormats, EightBitRowsReadThroughTheFormTheLoadAsksFor) {
  FloatImage source;
  source.SetSize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.rows[y][x] = FloatPixel{0.08f * x + 0.1f, 0.3f * y, 0.9f - 0.2f * x};
  float red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = float(i);
    green[i] = 1000.0f + float(i);
    blue[i] = -float(i);
  }
  for (const FileFormat* f = FileFormatsBegin(); f != FileFormatsEnd(); ++f) {
    // Every reader of 8-bit pictures (TIFF's as well) has its curve form.
    const bool eightBitReader = f->read && (f->eightBit || std::strcmp(f->extensions[0], "tif") == 0);
    ASSERT_EQ(f->readWithCurves != nullptr, eightBitReader) << (f->extensions[0] ? f->extensions[0] : "");
    if (!eightBitReader) continue;
    const std::string path = EightBitFileFor(*f, source);
    ASSERT_FALSE(path.empty()) << f->extensions[0];
    LoadOptions options;
    options.withCurves = true;
    options.gamma = 1.7f;
    options.curves[0] = red;
    options.curves[1] = green;
    options.curves[2] = blue;
    FloatImage curved, gammaForm;
    bool eightBit = false;
    ASSERT_TRUE(ReadFileFormat(*f, &curved, path.c_str(), options, &eightBit)) << path;
    // TIFF's curve form does not report its samples' size: the row's flag stands.
    EXPECT_EQ(eightBit, f->eightBit) << path;
    options.withCurves = false;
    eightBit = false;
    ASSERT_TRUE(ReadFileFormat(*f, &gammaForm, path.c_str(), options, &eightBit)) << path;
    EXPECT_TRUE(eightBit) << path;
    EXPECT_EQ(GammaTable.gamma, 1.7f) << path;
    ASSERT_EQ(curved.width, gammaForm.width) << path;
    ASSERT_EQ(curved.height, gammaForm.height) << path;
    for (int64_t i = 0; i < curved.PixelCount(); ++i) {
      const FloatPixel c = curved.Pixels()[i], g = gammaForm.Pixels()[i];
      const int r = int(c.r), gr = int(c.g) - 1000, b = -int(c.b);
      ASSERT_TRUE(r >= 0 && r < 256 && gr >= 0 && gr < 256 && b >= 0 && b < 256) << path << " pixel " << i;
      EXPECT_EQ(g.r, GammaTable.value[r]) << path << " pixel " << i;
      EXPECT_EQ(g.g, GammaTable.value[gr]) << path << " pixel " << i;
      EXPECT_EQ(g.b, GammaTable.value[b]) << path << " pixel " << i;
    }
  }
}
