// What a file costs to open: the image budget and its message, hostile headers
// refused for the reason they deserve, memory taken only as data fills it, and
// rows a short file leaves unread black.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include "image/ByteImage.h"
#include "image/FimFile.h"
#include "image/FloatImage.h"
#include "image/ImageLimits.h"
#include "image/JpegFile.h"
#include "image/TimFile.h"
#include "tests/common/TestSupport.h"
#include "tests/image/MessageCapture.h"

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;
using testsupport::WriteFileBytes;

namespace {

// Lowers the image budget for one test.
class BudgetOf {
 public:
  explicit BudgetOf(uint64_t bytes) : previous_(SetImageByteBudget(bytes)) {}
  ~BudgetOf() { SetImageByteBudget(previous_); }

 private:
  uint64_t previous_;
};

// Resident memory of this process, in bytes.
uint64_t ResidentBytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long long size = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%llu %llu", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return uint64_t(resident) * uint64_t(sysconf(_SC_PAGE_SIZE));
}

constexpr uint64_t kMiB = uint64_t(1) << 20;

// The hostile files of scripts/make-bombs.py, made once for this program.
const std::string& Bombs() {
  static const std::string dir = [] {
    const std::string out = TempPath("bombs");
    const std::string script = std::string(LUMIVEX_SOURCE_DIR) + "/scripts/make-bombs.py";
    std::string log;
    EXPECT_EQ(RunCommand("/usr/bin/python3 " + ShellQuote(script) + " " + ShellQuote(out), &log), 0) << log;
    return out;
  }();
  return dir;
}

std::string TooLarge(const std::string& name, const char* size, const char* gigabytes) {
  return name + " is too large to open: " + size + " pixels need " + gigabytes + " GB";
}

TEST(ImageBudget, DefaultIsHalfThePhysicalMemoryWithinTheCap) {
  const uint64_t physical = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGE_SIZE));
  const uint64_t expected = physical / 2 < kMaxImageBytes ? physical / 2 : kMaxImageBytes;
  EXPECT_NEAR(double(ImageByteBudget()), double(expected), double(sysconf(_SC_PAGE_SIZE)));
  // Above the cap is the cap; 0 is the default again.
  const uint64_t before = SetImageByteBudget(kMaxImageBytes * 4);
  EXPECT_EQ(ImageByteBudget(), kMaxImageBytes);
  SetImageByteBudget(0);
  EXPECT_EQ(ImageByteBudget(), before);
}

TEST(ImageBudget, SizesBeyondItAreRefusedAndReadersSayWhy) {
  BudgetOf budget(1000 * kMiB);
  uint64_t bytes = 0;
  EXPECT_TRUE(ImageByteCount(1000, 1000, 12, &bytes));
  EXPECT_FALSE(ImageByteCount(20000, 10000, 12));
  // The image itself obeys it.
  FloatImage image;
  image.SetSize(20000, 10000);
  EXPECT_TRUE(image.IsEmpty());

  MessageCapture capture;
  EXPECT_FALSE(ImageByteCountToOpen("/some/folder/big picture.hdr", 20000, 10000, 12));
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].text, TooLarge("big picture.hdr", "20000 × 10000", "2.4"));
  EXPECT_EQ(capture.messages()[0].caption, "Brannox");
  // Nonsense sizes and sizes that fit are no news for the user.
  capture.clear();
  EXPECT_FALSE(ImageByteCountToOpen("x.hdr", 0, 10, 12));
  EXPECT_FALSE(ImageByteCountToOpen("x.hdr", -5, 10, 12));
  EXPECT_FALSE(ImageByteCountToOpen("x.hdr", kMaxImageDimension + 1, 1, 12));
  EXPECT_TRUE(ImageByteCountToOpen("x.hdr", 1000, 1000, 12, &bytes));
  EXPECT_EQ(bytes, 12000000u);
  EXPECT_TRUE(capture.messages().empty()) << capture.dump();
}

// Every file reader of this kind refuses a picture beyond the budget with the
// message naming its file, and opens it once the budget allows.
TEST(ImageBudget, EveryReaderRefusesWithTheMessage) {
  FloatImage picture;
  picture.SetSize(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) picture.rows[y][x] = FloatPixel(0.25f, 0.5f, float(x) / 300);
  // A TIM picture without codes: every pixel decodes without a bit.
  std::vector<uint8_t> tim(2616 + 200 + 8, 0);
  const uint32_t head[4] = {kTimMagic, kTimVersion, 300, 200};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) tim[size_t(4 * i + b)] = uint8_t(head[i] >> (8 * b));
  tim[2616 + 200] = 1;  // one code word
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> write;
    std::function<int(FloatImage*, const std::string&)> read;  // nonzero: read
  } cases[] = {
      {"p.hdr", [&](const std::string& p) { return picture.WriteRadiance(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadRadiance(p.c_str()); }},
      {"p.pfm", [&](const std::string& p) { return picture.WritePFM(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadPFM(p.c_str()); }},
      {"p.jpg", [&](const std::string& p) { return picture.WriteJPEG(p.c_str(), 1, 2.2f) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadJPEG(p.c_str(), 2.2f); }},
      {"p.fim", [&](const std::string& p) { return WriteFimImage(&picture, p.c_str()) == 0; },
       [](FloatImage* i, const std::string& p) { return ReadFimImage(i, p.c_str()) == 0 ? 1 : 0; }},
      {"p.float", [&](const std::string& p) { return picture.WriteRawFloat(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadRawFloat(p.c_str(), 300, 200, 1, 0, 0); }},
      {"p.tim", [&](const std::string& p) { return WriteFileBytes(p, tim); },
       [](FloatImage* i, const std::string& p) { return ReadTim(p.c_str(), i, 2.2f); }},
      {"p.tif", [&](const std::string& p) { return picture.WriteTIFF(p.c_str()) == 1; },
       [](FloatImage* i, const std::string& p) { return i->ReadTIFF(p.c_str(), 2.2f, nullptr); }},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath(c.name);
    ASSERT_TRUE(c.write(path)) << c.name;
    {
      BudgetOf budget(300 * 200 * 12 - 1);
      MessageCapture capture;
      FloatImage image;
      EXPECT_EQ(c.read(&image, path), 0) << c.name;
      EXPECT_TRUE(image.IsEmpty()) << c.name;
      ASSERT_EQ(capture.messages().size(), 1u) << c.name << "\n" << capture.dump();
      EXPECT_EQ(capture.messages()[0].text, TooLarge(c.name, "300 × 200", "0.0")) << c.name;
    }
    BudgetOf budget(300 * 200 * 12);
    FloatImage image;
    EXPECT_NE(c.read(&image, path), 0) << c.name;
    EXPECT_EQ(image.width, 300) << c.name;
  }
  ByteImage shown;
  ASSERT_TRUE(shown.FromFloat(picture.Pixels(), 300, 200, 1, 2.2f));
  const std::string tif = TempPath("b.tif");
  ASSERT_TRUE(shown.WriteTIFF(tif.c_str()));
  // The 8-bit JPEG and TIFF readers count their own 3 bytes a pixel.
  const std::string jpg = TempPath("p.jpg");
  BudgetOf budget(300 * 200 * 3 - 1);
  MessageCapture capture;
  ByteImage bytes;
  EXPECT_EQ(bytes.ReadJPEG(jpg.c_str()), 0);
  ASSERT_EQ(capture.messages().size(), 1u) << capture.dump();
  EXPECT_EQ(capture.messages()[0].text, TooLarge("p.jpg", "300 × 200", "0.0"));
  // So does the 8-bit TIFF reader.
  MessageCapture tiffCapture;
  EXPECT_EQ(bytes.ReadTIFF(tif.c_str()), 0);
  ASSERT_EQ(tiffCapture.messages().size(), 1u) << tiffCapture.dump();
  EXPECT_EQ(tiffCapture.messages()[0].text, TooLarge("b.tif", "300 × 200", "0.0"));
}

// The hostile files of the fuzz corpora: each is refused, for its reason,
// without taking what its header claims.
TEST(HostileFiles, AreRefusedForTheirReasonWithoutTakingWhatTheyClaim) {
  BudgetOf budget(256 * kMiB);
  struct Case {
    const char* file;
    std::function<int(FloatImage*, const std::string&)> read;
    std::string message;  // empty: refused by the data, silently
  } cases[] = {
      {"fuzz_radiance/bomb-repeat-400-lines.hdr",
       [](FloatImage* i, const std::string& p) { return i->ReadRadiance(p.c_str()); },
       TooLarge("bomb-repeat-400-lines.hdr", "1048576 × 400", "5.0")},
      {"fuzz_radiance/bomb-repeat-1365-lines.hdr",
       [](FloatImage* i, const std::string& p) { return i->ReadRadiance(p.c_str()); },
       TooLarge("bomb-repeat-1365-lines.hdr", "1048576 × 1365", "17.2")},
      // 1,024 pixels a byte: more than any Huffman-coded file can hold.
      {"fuzz_jpeg/bomb-16384x16384.jpg",
       [](FloatImage* i, const std::string& p) { return i->ReadJPEG(p.c_str(), 2.2f); }, ""},
      // Chunks just long enough for their planes, full of bytes that inflate to nothing.
      {"fuzz_fim/bomb-4096x4096.fim",
       [](FloatImage* i, const std::string& p) { return ReadFimImage(i, p.c_str()) == 0 ? 1 : 0; }, ""},
      {"fuzz_fim/bomb-8192x8192.fim",
       [](FloatImage* i, const std::string& p) { return ReadFimImage(i, p.c_str()) == 0 ? 1 : 0; },
       TooLarge("bomb-8192x8192.fim", "8192 × 8192", "0.8")},
      {"fuzz_tim/bomb-no-codes-8000x8000.tim",
       [](FloatImage* i, const std::string& p) { return ReadTim(p.c_str(), i, 2.2f); },
       TooLarge("bomb-no-codes-8000x8000.tim", "8000 × 8000", "0.8")},
  };
  for (const Case& c : cases) {
    const std::string path = Bombs() + "/" + c.file;
    MessageCapture capture;
    FloatImage image;
    const uint64_t before = ResidentBytes();
    EXPECT_EQ(c.read(&image, path), 0) << c.file;
    EXPECT_LT(ResidentBytes(), before + 64 * kMiB) << c.file;
    EXPECT_TRUE(image.IsEmpty()) << c.file;
    if (c.message.empty()) {
      for (const CapturedMessage& m : capture.messages())
        EXPECT_EQ(m.text.find("too large"), std::string::npos) << c.file << ": " << m.text;
    } else {
      ASSERT_EQ(capture.messages().size(), 1u) << c.file << "\n" << capture.dump();
      EXPECT_EQ(capture.messages()[0].text, c.message);
    }
  }
}

// A header's size is bounded by the chunks before the image is allocated: a
// chunk too short to inflate to its plane fails the file at once.
TEST(HostileFiles, FimChunkTooShortForItsPlaneIsRefused) {
  FloatImage picture;
  picture.SetSize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) picture.rows[y][x] = FloatPixel(1, 2, 3);
  const std::string path = TempPath("flat.fim");
  ASSERT_EQ(WriteFimImage(&picture, path.c_str()), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  // Width and height words: a 64 × 64 plane's chunk cannot give 30000 × 30000 bytes.
  for (size_t at : {12, 16}) {
    bytes[at] = 0x30;
    bytes[at + 1] = 0x75;
    bytes[at + 2] = bytes[at + 3] = 0;
  }
  const std::string big = TempPath("claims-more.fim");
  ASSERT_TRUE(WriteFileBytes(big, bytes));
  BudgetOf budget(kMaxImageBytes);  // so that the chunks, not the budget, refuse it
  MessageCapture capture;
  FloatImage image;
  const uint64_t before = ResidentBytes();
  EXPECT_EQ(ReadFimImage(&image, big.c_str()), 1);
  EXPECT_LT(ResidentBytes(), before + 16 * kMiB);
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_TRUE(capture.messages().empty()) << capture.dump();
}

// An empty raw file asked for a large picture opens black at the size asked,
// as before, but costs only the memory of the rows it holds.
TEST(ShortFiles, RawRowsTheFileLacksAreBlackAndCostNothing) {
  const std::string empty = TempPath("empty.raw");
  ASSERT_TRUE(WriteFileBytes(empty, {}));
  FloatImage image;
  const uint64_t before = ResidentBytes();
  EXPECT_EQ(image.ReadRawFloat(empty.c_str(), 8000, 8000, 1, 0, 0), 0);
  EXPECT_LT(ResidentBytes(), before + 64 * kMiB) << "768 MB of black must not be written";
  ASSERT_EQ(image.width, 8000);
  EXPECT_EQ(image.rows[7999][7999].b, 0.0f);
  EXPECT_EQ(image.rows[0][0].r, 0.0f);

  // Into an image of the same size that holds a picture: the row the file holds
  // is read, the rest is cleared.
  const std::vector<uint8_t> oneRow = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};  // 1, 2, 3
  const std::string shortFile = TempPath("one-row.float");
  ASSERT_TRUE(WriteFileBytes(shortFile, oneRow));
  FloatImage reused;
  reused.SetSize(1, 3);
  for (int y = 0; y < 3; ++y) reused.rows[y][0] = FloatPixel(9, 9, 9);
  EXPECT_EQ(reused.ReadRawFloat(shortFile.c_str(), 1, 3, 1, 0, 0), 0);
  EXPECT_EQ(reused.rows[0][0].g, 2.0f);
  EXPECT_EQ(reused.rows[1][0].r, 0.0f);
  EXPECT_EQ(reused.rows[2][0].b, 0.0f);
  // The 8-bit reader puts the file's first row at the bottom: the cleared rows
  // are the upper ones.
  FloatImage bottomUp;
  bottomUp.SetSize(8, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) bottomUp.rows[y][x] = FloatPixel(9, 9, 9);
  EXPECT_EQ(bottomUp.ReadRaw8(shortFile.c_str(), 8, 3, 0, 1.0f, 0), 0);
  EXPECT_FLOAT_EQ(bottomUp.rows[2][2].r, 128.0f / 255.0f);
  EXPECT_EQ(bottomUp.rows[1][7].r, 0.0f);
  EXPECT_EQ(bottomUp.rows[0][0].g, 0.0f);
}

// A flat baseline picture of libjpeg's, cut inside its scan data.
std::vector<uint8_t> CutJpeg(int width, int height, size_t keepPercent) {
  ByteImage flat;
  flat.Allocate(width, height);
  flat.Fill(200, 200, 200);
  const std::string path = TempPath("flat.jpg");
  EXPECT_EQ(flat.WriteJPEG(path.c_str()), 1);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  bytes.resize(bytes.size() * keepPercent / 100);
  return bytes;
}

// libjpeg makes grey rows from nothing once a sequential file's data ends;
// the reader stops there instead, and the rows the data never reached are
// black, without being written in a fresh image.
TEST(ShortFiles, JpegRowsAfterTheDataEndsAreBlack) {
  const std::string path = TempPath("cut.jpg");
  ASSERT_TRUE(WriteFileBytes(path, CutJpeg(4096, 4096, 25)));
  MessageCapture capture;
  FloatImage image;
  const uint64_t before = ResidentBytes();
  ASSERT_EQ(image.ReadJPEG(path.c_str(), 1.0f), 1);
  const uint64_t grown = ResidentBytes() - before;
  ASSERT_EQ(capture.messages().size(), 1u) << capture.dump();
  ASSERT_EQ(image.height, 4096);
  EXPECT_LT(grown, 100 * kMiB) << "a quarter of 192 MiB of pixels, not all of them";
  EXPECT_GT(image.rows[0][100].r, 0.5f);
  EXPECT_EQ(image.rows[4095][4095].g, 0.0f);
  int firstBlack = 0;
  while (firstBlack < 4096 && image.rows[firstBlack][0].r > 0) ++firstBlack;
  EXPECT_GT(firstBlack, 500);
  EXPECT_LT(firstBlack, 2000);
  for (int y = firstBlack; y < 4096; y += 97) EXPECT_EQ(image.rows[y][y % 4096].b, 0.0f) << y;

  // Read again into the same image after painting it: the missing rows are cleared.
  for (int y = 0; y < 4096; ++y) image.rows[y][0] = FloatPixel(5, 5, 5);
  ASSERT_EQ(image.ReadJPEG(path.c_str(), 1.0f), 1);
  EXPECT_EQ(image.rows[4000][0].r, 0.0f);
  ByteImage bytes;
  ASSERT_EQ(bytes.ReadJPEG(path.c_str()), 1);
  EXPECT_EQ(bytes.rows[0][0], 0) << "the bottom row";
  EXPECT_GT(bytes.rows[4095][0], 150) << "the top row";
}

// The pixels-a-byte bound refuses no real file: flat pictures of the standard,
// optimised and arithmetic kinds open (the last hold far more pixels a byte
// than Huffman coding can, and are left to the budget).
TEST(JpegBound, FlattestRealFilesOpen) {
  for (int mode = 0; mode < 3; ++mode) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 2048;
    c.image_height = 2048;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 1, TRUE);
    if (mode == 1) jpeg_simple_progression(&c);
    if (mode == 2) c.arith_code = TRUE;
    c.optimize_coding = mode == 1 ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(2048, 77);
    JSAMPROW r = row.data();
    while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, &r, 1);
    jpeg_finish_compress(&c);
    const std::string path = TempPath("flat-" + std::to_string(mode) + ".jpg");
    ASSERT_TRUE(WriteFileBytes(path, std::vector<uint8_t>(buffer, buffer + size)));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    FloatImage image;
    EXPECT_EQ(image.ReadJPEG(path.c_str(), 1.0f), 1) << mode << ": " << size << " bytes";
    EXPECT_EQ(image.width, 2048);
  }
}

// Old repeat codes describe long lines in a few bytes; within the budget such
// a picture is read whole, and exactly.
TEST(HostileFiles, RadianceRepeatCodesWithinTheBudgetRead) {
  std::string text = "#?RADIANCE\n\n-Y 3 +X 100000\n";
  for (int y = 0; y < 3; ++y) {
    const unsigned char line[] = {128, 64, 32, 129, 1, 1, 1, 0x9F, 1, 1, 1, 0x86, 1, 1, 1, 0x01};
    text.append(reinterpret_cast<const char*>(line), sizeof line);  // 1 + 99999 pixels
  }
  const std::string path = TempPath("repeats.hdr");
  ASSERT_TRUE(testsupport::WriteFileText(path, text));
  FloatImage image;
  ASSERT_EQ(image.ReadRadiance(path.c_str()), 1);
  ASSERT_EQ(image.width, 100000);
  EXPECT_EQ(image.rows[2][99999].r, image.rows[0][0].r);
  EXPECT_FLOAT_EQ(image.rows[1][50000].g, 64.5f / 128.0f);
}

}  // namespace
