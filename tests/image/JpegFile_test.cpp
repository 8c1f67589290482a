/*
 * Sends a synthetic gradient through the JPEG writers and readers and compares the result within
 * tolerances, because JPEG is lossy. The expected values come from one function that counts rows
 * from the top in red, green, blue order, while ByteImage keeps its bottom row first and its bytes
 * as blue, green, red, so the helpers convert between the two. Further tests exchange files with
 * ImageMagick and feed in unsuitable, cut or oversized files. They also check which failures stay
 * silent, which ones raise a message, and that a failed save leaves the old file as it was.
 */
#include "image/JpegFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/image/MessageCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/image/ToolImages.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

// A smooth picture, y counted from the top: red across, green down, blue fixed.
unsigned PictureSample(int x, int y, int c) {
  // The result fits a byte only for x up to 71 and y up to 57. The 64 × 48 picture stays inside
  // that: red runs from 40 to 229, green from 230 down to 42.
  switch (c) {
    case 0: return unsigned(40 + 3 * x);
    case 1: return unsigned(230 - 4 * y);
    default: return 90;
  }
}

void FillPicture(ByteImage* image, int w, int h) {
  image->Allocate(w, h);
  for (int y = 0; y < h; ++y) {
    // Picture row 0 is the top one and goes into the last stored row, h - 1.
    unsigned char* row = image->rows[h - 1 - y];
    for (int x = 0; x < w; ++x) {
      row[3 * x + 0] = (unsigned char)PictureSample(x, y, 2);
      row[3 * x + 1] = (unsigned char)PictureSample(x, y, 1);
      row[3 * x + 2] = (unsigned char)PictureSample(x, y, 0);
    }
  }
}

// Largest and mean difference of a ByteImage from the picture.
void CompareToPicture(const ByteImage& image, double* maxDiff, double* meanDiff) {
  // The image needs at least one pixel, as the mean is divided by the number of samples.
  double worst = 0, sum = 0;
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = image.rows[image.height - 1 - y];
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // Channel c sits at byte 2 - c of its pixel, so red (c = 0) is read from byte 2.
        const double d = std::fabs(double(row[3 * x + 2 - c]) - PictureSample(x, y, c));
        worst = std::max(worst, d);
        sum += d;
      }
  }
  *maxDiff = worst;
  *meanDiff = sum / (3.0 * image.width * image.height);
}

// Uses EXPECT because a fatal gtest assertion cannot stand in a function that returns a value.
// After a failed write or read the caller still gets whatever bytes were read.
std::vector<uint8_t> WritePictureJpeg(const std::string& path) {
  ByteImage image;
  FillPicture(&image, 64, 48);
  EXPECT_EQ(image.WriteJPEG(path.c_str()), 1);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes(path, &bytes));
  return bytes;
}

// Names starting with a dot are skipped, which drops "." and "..". A folder that cannot be opened
// gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(JpegRowFunctions, PackFlipAndSwapRearrangeRowsAndPixels) {
  // Height 1 is a flip that changes nothing, 2 swaps one pair, and the odd heights 3 and 5 have a
  // middle row that must stay in place.
  for (int height : {1, 2, 3, 5}) {
    // Two pixels a row, rows 8 bytes apart; the padding bytes must not travel.
    std::vector<unsigned char> block(size_t(8) * height, 0xEE);
    // Each value names its row and byte: 23 is row 2, byte 3. The largest is 45, so none can be
    // mistaken for the 0xEE padding.
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < 6; ++i) block[size_t(8 * y + i)] = (unsigned char)(10 * y + i);
    // The caller owns the packed block and must release it with free, as the end of the loop does.
    unsigned char* packed = PackRows(block.data(), 2, 8, height);
    ASSERT_NE(packed, nullptr);
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < 6; ++i) ASSERT_EQ(packed[6 * y + i], 10 * y + i) << height;

    ASSERT_EQ(FlipRows(packed, 6, height), 1);
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < 6; ++i) ASSERT_EQ(packed[6 * y + i], 10 * (height - 1 - y) + i) << height;

    ASSERT_EQ(SwapRedBlue(packed, 2, height), 1);
    // The steps build on each other: after the flip, the first row is the source's last. For
    // height 3 it begins 20, 21, 22, and the swap turns that into 22, 21, 20.
    const int top = 10 * (height - 1);
    EXPECT_EQ(packed[0], top + 2);
    EXPECT_EQ(packed[1], top + 1);
    EXPECT_EQ(packed[2], top + 0);
    EXPECT_EQ(packed[3], top + 5);
    EXPECT_EQ(packed[5], top + 3);
    std::free(packed);
  }
  EXPECT_EQ(PackRows(nullptr, 2, 8, 2), nullptr);
  unsigned char tiny[6] = {};
  // Two pixels need 6 bytes, so a stride of 5 would make rows overlap.
  EXPECT_EQ(PackRows(tiny, 2, 5, 1), nullptr) << "stride shorter than a row";
  EXPECT_EQ(FlipRows(nullptr, 6, 2), 0);
  EXPECT_EQ(SwapRedBlue(nullptr, 2, 1), 0);
}

TEST(JpegByteImage, RoundTripStaysWithinQualityAndKeepsTopRowOnTop) {
  const std::string path = TempPath("byte-round-trip.jpg");
  WritePictureJpeg(path);
  ByteImage back;
  ASSERT_EQ(back.ReadJPEG(path.c_str()), 1);
  ASSERT_EQ(back.width, 64);
  ASSERT_EQ(back.height, 48);
  double worst = 0, mean = 0;
  CompareToPicture(back, &worst, &mean);
  EXPECT_LE(worst, 12.0);
  EXPECT_LE(mean, 2.5);
  // Green falls from the top row to the bottom; an upside-down file would invert it.
  EXPECT_GT(back.rows[back.height - 1][1], 200);
  // Green is 230 in the top row and 42 in the bottom one, so the bounds 200 and 60 leave room for
  // compression loss.
  EXPECT_LT(back.rows[0][1], 60);
  // Row padding comes out defined (64 × 3 is a multiple of 4, so use an odd width).
  ByteImage odd;
  FillPicture(&odd, 5, 3);
  ASSERT_EQ(odd.WriteJPEG(path.c_str()), 1);
  ASSERT_EQ(odd.ReadJPEG(path.c_str()), 1);
  // Five pixels fill bytes 0 to 14 of the 16-byte row, which leaves byte 15 as its only padding.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(odd.rows[y][15], 0);
}

TEST(JpegFloatImage, CurveAndByteReadersAgreeOnRowsAndChannels) {
  const std::string path = TempPath("curves.jpg");
  WritePictureJpeg(path);
  float red[256], green[256], blue[256];
  // The three curves cover separate ranges, so a swapped channel cannot pass: byte 200 gives 200
  // in red, 1200 in green and 2200 in blue. All these values are exact in a float, which allows
  // the equality checks below.
  for (int i = 0; i < 256; ++i) {
    red[i] = float(i);
    green[i] = 1000.0f + i;
    blue[i] = 2000.0f + i;
  }
  FloatImage image;
  ASSERT_EQ(image.ReadJPEGWithCurves(path.c_str(), red, green, blue), 1);
  ByteImage bytes;
  ASSERT_EQ(bytes.ReadJPEG(path.c_str()), 1);
  ASSERT_EQ(image.width, bytes.width);
  ASSERT_EQ(image.height, bytes.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Both readers decode the same file, so no tolerance is needed. Only the layout differs:
      // float rows run from the top, byte rows from the bottom.
      const unsigned char* b = bytes.rows[bytes.height - 1 - y] + 3 * x;
      ASSERT_EQ(image.rows[y][x].r, red[b[2]]) << x << "," << y;
      ASSERT_EQ(image.rows[y][x].g, green[b[1]]);
      ASSERT_EQ(image.rows[y][x].b, blue[b[0]]);
    }
}

TEST(JpegFloatImage, WriteAndGammaReadRoundTrip) {
  FloatImage image;
  image.SetSize(40, 24);
  // The added half puts each value in the middle of one of 256 equal steps, away from the edges:
  // 40 becomes 40.5 / 256, about 0.158. Indexing from r relies on r, g and b being consecutive
  // floats.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c)
        (&image.rows[y][x].r)[c] = (float(PictureSample(x, y, c)) + 0.5f) / 256.0f;
  const std::string path = TempPath("float.jpg");
  ASSERT_EQ(image.WriteJPEG(path.c_str(), 1.0f, 1.0f), 1);
  FloatImage back;
  ASSERT_EQ(back.ReadJPEG(path.c_str(), 1.0f), 1);
  ASSERT_EQ(back.width, 40);
  ASSERT_EQ(back.height, 24);
  double worst = 0;
  // With gamma 1 the reader returns byte / 255, so multiplying by 255 brings the value back to the
  // sample scale.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::fabs((&back.rows[y][x].r)[c] * 255.0 - PictureSample(x, y, c)));
  EXPECT_LE(worst, 6.0) << "quality 95";
  // The gamma form linearises: byte 255 · (v/255)^2.2.
  ASSERT_EQ(back.ReadJPEG(path.c_str(), 2.2f), 1);
  // Green here is 230, and (230 / 255)^2.2 is about 0.80. Without the gamma it would be about
  // 0.90, well outside the tolerance.
  const double top = back.rows[0][20].g;
  EXPECT_NEAR(top, std::pow(PictureSample(20, 0, 1) / 255.0, 2.2), 0.03);
}

TEST(JpegInterop, WrittenFilesOpenInImageMagickAtTheirQuality) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("identify");
  // Only the quality and the size are read back from these two files, so one pixel each is enough.
  ByteImage pixel;
  pixel.Allocate(1, 1);
  pixel.Fill(200, 30, 100);
  FloatImage floatPixel;
  floatPixel.SetSize(1, 1);
  floatPixel.rows[0][0] = FloatPixel(0.5f, 0.25f, 0.125f);
  const std::string bytePath = TempPath("q75.jpg"), floatPath = TempPath("q95.jpg");
  ASSERT_EQ(pixel.WriteJPEG(bytePath.c_str()), 1);
  ASSERT_EQ(floatPixel.WriteJPEG(floatPath.c_str(), 1.0f, 2.2f), 1);
  std::string out;
  ASSERT_EQ(RunCommand("identify -format '%Q %w %h\\n' " + ShellQuote(bytePath) + " " +
                           ShellQuote(floatPath), &out), 0);
  // The byte writer saves at quality 75 and the float writer at 95, listed in the order the files
  // were passed.
  EXPECT_EQ(out, "75 1 1\n95 1 1\n");

  const std::string path = TempPath("picture.jpg");
  WritePictureJpeg(path);
  ToolPicture decoded;
  ASSERT_TRUE(ToolDecode(path, 8, &decoded));
  ASSERT_EQ(decoded.width, 64);
  ASSERT_EQ(decoded.height, 48);
  double worst = 0;
  // An independent decoder shows that rows and channels are right in the file itself. A round trip
  // alone would hide a mistake that the writer and the reader share.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::fabs(double(decoded.at(x, y, c)) - PictureSample(x, y, c)));
  EXPECT_LE(worst, 12.0);
}

TEST(JpegInterop, GreyAndProgressiveFilesFromImageMagick) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("identify");
  std::vector<unsigned> samples;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) samples.push_back(PictureSample(x, y, c));
  const std::string source = TempPath("im-source.ppm");
  ASSERT_TRUE(WriteToolPpm(source, 64, 48, 255, samples));
  const std::string grey = TempPath("im-grey.jpg"), progressive = TempPath("im-progressive.jpg");
  ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(source) + " -colorspace Gray -quality 95 " +
                       ShellQuote(grey)), 0);
  ASSERT_EQ(RunCommand("convert-im6.q16 " + ShellQuote(source) + " -interlace JPEG -quality 95 " +
                       ShellQuote(progressive)), 0);
  // ImageMagick reports a progressive file as interlace "JPEG" and a baseline one as "None".
  // Without this check, an ignored option would leave the progressive case untested.
  std::string kinds;
  ASSERT_EQ(RunCommand("identify -format '%[colorspace] %[interlace]\\n' " + ShellQuote(grey) + " " +
                       ShellQuote(progressive), &kinds), 0);
  EXPECT_EQ(kinds, "Gray None\nsRGB JPEG\n") << "the fixtures are not what the test needs";

  for (const std::string& path : {grey, progressive}) {
    ToolPicture expected;
    ASSERT_TRUE(ToolDecode(path, 8, &expected));
    ByteImage image;
    ASSERT_EQ(image.ReadJPEG(path.c_str()), 1) << path;
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const unsigned char* p = image.rows[47 - y] + 3 * x;
        // A grey picture must come out as three equal bytes per pixel.
        if (path == grey) {
          ASSERT_EQ(p[0], p[1]) << x << "," << y;
          ASSERT_EQ(p[1], p[2]) << x << "," << y;
        }
        // The comparison is with ImageMagick's decoding of the same file, not with the source
        // picture, so compression loss drops out and a difference of 1 is enough.
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(p[2 - c], expected.at(x, y, c), 1) << path << " " << x << "," << y;
      }
  }
}

TEST(JpegRefusals, CmykAndNonJpegFilesFailWithoutAMessage) {
  // One capture spans all the reads, and the check at the end requires that none of them sent a
  // message.
  MessageCapture capture;
  const std::string text = TempPath("not-a-jpeg.jpg"), empty = TempPath("empty.jpg");
  ASSERT_TRUE(testsupport::WriteFileText(text, "P3\n1 1\n255\n0 0 0\n"));
  ASSERT_TRUE(testsupport::WriteFileText(empty, ""));
  std::vector<std::string> refused = {text, empty, TempPath("missing.jpg")};
  // Without the tool the CMYK case is left out, but the other refusals are still tested.
  if (testsupport::HaveTool("convert-im6.q16")) {
    const std::string cmyk = TempPath("cmyk.jpg");
    ASSERT_EQ(RunCommand("convert-im6.q16 -size 8x8 xc:orange -colorspace CMYK " + ShellQuote(cmyk)), 0);
    refused.push_back(cmyk);
  }
  for (const std::string& path : refused) {
    // Starting from 7 proves that a failed read sets both sizes to 0 and does not merely leave
    // them alone.
    int w = 7, h = 7;
    EXPECT_EQ(ReadJpegRgb(path.c_str(), &w, &h), nullptr) << path;
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    FloatImage f;
    EXPECT_EQ(f.ReadJPEG(path.c_str(), 2.2f), 0);
    EXPECT_TRUE(f.IsEmpty());
    ByteImage b;
    EXPECT_EQ(b.ReadJPEG(path.c_str()), 0);
  }
  EXPECT_TRUE(capture.messages().empty()) << capture.dump();
}

TEST(JpegBadInput, TruncatedAndDamagedFilesFailOrWarnThroughTheCallback) {
  const std::vector<uint8_t> good = WritePictureJpeg(TempPath("good.jpg"));
  size_t scan = 0;  // the start-of-scan marker
  // Starts at 2 to skip the start-of-image marker and stops at the first 0xFF 0xDA pair.
  for (size_t i = 2; i + 1 < good.size() && !scan; ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xDA) scan = i;
  ASSERT_GT(scan, 0u);
  // The damage below covers bytes 40 to 79 after the marker, so the file must reach past them.
  ASSERT_GT(good.size(), scan + 150);
  struct Case {
    const char* name;
    size_t keep;          // bytes kept from the start
    size_t damageAt;      // 0: no damage
    bool reads;
  } cases[] = {
      {"cut in the markers", 30, 0, false},
      {"cut before the scan", scan - 10, 0, false},
      {"cut inside the scan", scan + (good.size() - scan) / 2, 0, true},
      {"scan data overwritten", good.size(), scan + 40, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + long(c.keep));
    // Offset 40 lies beyond the short scan header, so only compressed data is hit. The pattern
    // depends on the position alone and is the same for the same file.
    if (c.damageAt)
      for (size_t i = c.damageAt; i < c.damageAt + 40; ++i) bytes[i] = uint8_t(i * 37);
    const std::string path = TempPath(std::string("bad-") + std::to_string(c.keep) + ".jpg");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    // A new capture for each case makes the count of one message belong to that file alone.
    MessageCapture capture;
    ByteImage image;
    EXPECT_EQ(image.ReadJPEG(path.c_str()), c.reads ? 1 : 0) << c.name;
    if (c.reads) {
      // libjpeg decodes what it can and says why the rest is missing.
      ASSERT_EQ(capture.messages().size(), 1u) << c.name << "\n" << capture.dump();
      EXPECT_EQ(capture.messages()[0].caption, "JPEG Error");
      EXPECT_FALSE(capture.messages()[0].text.empty());
      EXPECT_EQ(image.width, 64);
    } else {
      EXPECT_TRUE(image.IsEmpty()) << c.name;
    }
  }
}

TEST(JpegBadInput, HeaderClaimingAHugePictureIsRefusedBeforeAllocating) {
  std::vector<uint8_t> bytes = WritePictureJpeg(TempPath("small.jpg"));
  // Height and width follow the precision byte of the baseline frame marker.
  size_t sof = 0;
  // The bound i + 9 keeps the last byte patched below, at offset 8, inside the file.
  for (size_t i = 2; i + 9 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { sof = i; break; }
  ASSERT_NE(sof, 0u);
  // Offset 5 holds the height and offset 7 the width, each two bytes with the high one first. At
  // 65000 × 65000 the RGB pixels would take about 12.7 GB, yet each side is within libjpeg's own
  // limit of 65500.
  for (size_t k : {5, 7}) {
    bytes[sof + k] = 0xFD;
    bytes[sof + k + 1] = 0xE8;  // 65000
  }
  const std::string path = TempPath("huge.jpg");
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  int w = 1, h = 1;
  EXPECT_EQ(ReadJpegRgb(path.c_str(), &w, &h), nullptr);
  EXPECT_EQ(w, 0);
}

TEST(JpegWrite, FailedSaveLeavesTheExistingFileAlone) {
  const std::string dir = TempPath("jpeg-save");
  // The test needs a folder of its own, so that the listing at the end shows anything a failed
  // save left beside the file.
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/kept.jpg";
  const std::vector<uint8_t> before = WritePictureJpeg(path);
  // Wider than any JPEG may be: libjpeg fails inside the write.
  ByteImage wide;
  // A JPEG stores its width in 16 bits, so 65535 is the most it can express. The bitmap itself
  // needs only 210000 bytes and allocates normally, which lets the save get as far as the encoder.
  wide.Allocate(70000, 1);
  ASSERT_FALSE(wide.IsEmpty());
  wide.Fill(1, 2, 3);
  EXPECT_EQ(wide.WriteJPEG(path.c_str()), 0);
  // Null pixels and the empty images below must be refused as well, without touching the same
  // existing file.
  EXPECT_EQ(WriteJpegRgb(path.c_str(), nullptr, 4, 4, 1, 75), 0);
  ByteImage empty;
  EXPECT_EQ(empty.WriteJPEG(path.c_str()), 0);
  FloatImage emptyFloat;
  EXPECT_EQ(emptyFloat.WriteJPEG(path.c_str(), 1.0f, 2.2f), 0);
  std::vector<uint8_t> after;
  ASSERT_TRUE(ReadFileBytes(path, &after));
  EXPECT_EQ(before, after);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"kept.jpg"}) << "a temporary file was left behind";
}

}  // namespace
