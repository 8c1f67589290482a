// Every writer of the float and 8-bit formats must notice a write that runs out
// of room, report failure and leave the file it was replacing as it was. The
// writes run in a child process whose file size limit is far below what the
// picture needs, so every write past it fails as on a full disk.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "tests/common/TestSupport.h"
#include "image/ByteImage.h"
#include "image/FimFile.h"
#include "image/FlxFile.h"
#include "image/FloatImage.h"
#include "image/TgaFile.h"

using testsupport::TempPath;

namespace {

TEST(SaveOutOfRoom, EveryWriterFailsAndKeepsTheOldFile) {
  // Noise, so that no format compresses the picture below the limit (JPEG included).
  FloatImage floats;
  floats.SetSize(100, 100);
  ByteImage bytes;
  bytes.Allocate(100, 100);
  uint32_t noise = 987654321;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      noise = noise * 1103515245u + 12345u;
      floats.rows[y][x] = FloatPixel(float(noise >> 8) / 16777216.0f, -float(noise >> 16), float(noise & 0xFFF) * 3.0f);
      for (int c = 0; c < 3; ++c) bytes.rows[y][3 * x + c] = (unsigned char)(noise >> (8 * c + 5));
    }
  std::vector<unsigned char> byteBlock(bytes.Bits(), bytes.Bits() + size_t(bytes.stride) * 100);

  // Each write gives the writer's result; the PPM writer of the 8-bit image
  // swaps its channels in place for the write and must swap them back even
  // when the write fails (result 10 if it did not).
  struct Case {
    const char* name;
    std::function<int(const char*)> write;
  } cases[] = {
      {"float.hdr", [&](const char* p) { return floats.WriteRadiance(p); }},
      {"float.bmp", [&](const char* p) { return floats.WriteBMP(p, 1.0f, 2.2f); }},
      {"byte.bmp", [&](const char* p) { return bytes.WriteBMP(p); }},
      {"float.ppm", [&](const char* p) { return floats.WritePPM(p, 1.0f, 2.2f); }},
      {"byte.ppm",
       [&](const char* p) {
         const int result = bytes.WritePPM(p);
         return std::memcmp(bytes.Bits(), byteBlock.data(), byteBlock.size()) == 0 ? result : 10;
       }},
      {"float.tga", [&](const char* p) { return SaveTGA(p, &floats, 1.0f, 2.2f); }},
      {"float.pfm", [&](const char* p) { return floats.WritePFM(p); }},
      {"float.float", [&](const char* p) { return floats.WriteRawFloat(p); }},
      // The FIM codec answers 0 for success and 1 for failure: turn it round.
      {"float.fim", [&](const char* p) { return WriteFimImage(&floats, p) == 0 ? 1 : 0; }},
      {"float.flx", [&](const char* p) { return WriteFLX(p, &floats); }},
      {"float.tif", [&](const char* p) { return floats.WriteTIFF(p); }},
      {"byte.tif", [&](const char* p) { return bytes.WriteTIFF(p); }},
      {"float.jpg", [&](const char* p) { return floats.WriteJPEG(p, 1.0f, 2.2f); }},
      {"byte.jpg", [&](const char* p) { return bytes.WriteJPEG(p); }},
  };
  const std::string dir = TempPath("out-of-room");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string names;
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    names += std::string(c.name) + "\n";
    ASSERT_TRUE(testsupport::WriteFileText(path, "the old picture"));
    EXPECT_EQ(testsupport::ExitStatusWithFileSizeLimit(4096, [&] { return c.write(path.c_str()); }), 0) << c.name;
    std::vector<uint8_t> after;
    ASSERT_TRUE(testsupport::ReadFileBytes(path, &after));
    EXPECT_EQ(std::string(after.begin(), after.end()), "the old picture") << c.name;
    // With room to spare the same write succeeds, so the limit is what failed it.
    EXPECT_EQ(testsupport::ExitStatusWithFileSizeLimit(RLIM_INFINITY, [&] { return c.write(path.c_str()); }), 1) << c.name;
  }
  std::string listing;
  testsupport::RunCommand("ls -A " + testsupport::ShellQuote(dir) + " | sort", &listing);
  std::string expected;
  testsupport::RunCommand("printf '%s' " + testsupport::ShellQuote(names) + " | sort", &expected);
  EXPECT_EQ(listing, expected) << "temporary files left behind";
}

}  // namespace
