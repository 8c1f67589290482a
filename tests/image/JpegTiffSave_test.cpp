// A save that runs out of room must report failure and leave the file it was
// replacing as it was. The writes run in a child process whose file size limit
// is far below what the picture needs, so every write past it fails.
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"

using testsupport::TempPath;

namespace {


TEST(JpegTiffSave, WriteThatRunsOutOfRoomFailsAndKeepsTheOldFile) {
  FloatImage floats;
  floats.SetSize(100, 100);
  ByteImage bytes;
  bytes.Allocate(100, 100);
  uint32_t noise = 12345;  // incompressible, so the JPEG is large too
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      noise = noise * 1103515245u + 12345u;
      floats.rows[y][x] = FloatPixel(float(noise >> 8) / 16777216.0f, 0.5f, 2.0f);
      for (int c = 0; c < 3; ++c) bytes.rows[y][3 * x + c] = (unsigned char)(noise >> (8 * c + 5));
    }
  struct Case {
    const char* name;
    std::function<int(const char*)> write;
  } cases[] = {
      {"float.tif", [&](const char* p) { return floats.WriteTIFF(p); }},
      {"byte.tif", [&](const char* p) { return bytes.WriteTIFF(p); }},
      {"float.jpg", [&](const char* p) { return floats.WriteJPEG(p, 1.0f, 2.2f); }},
      {"byte.jpg", [&](const char* p) { return bytes.WriteJPEG(p); }},
  };
  const std::string dir = TempPath("full-disk");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(testsupport::WriteFileText(path, "the old picture"));
    EXPECT_EQ(testsupport::ExitStatusWithFileSizeLimit(4096, [&] { return c.write(path.c_str()); }), 0) << c.name;
    std::vector<uint8_t> after;
    ASSERT_TRUE(testsupport::ReadFileBytes(path, &after));
    EXPECT_EQ(std::string(after.begin(), after.end()), "the old picture") << c.name;
    // With room to spare the same write succeeds, so the limit is what failed it.
    EXPECT_EQ(testsupport::ExitStatusWithFileSizeLimit(RLIM_INFINITY, [&] { return c.write(path.c_str()); }), 1) << c.name;
  }
  std::string listing;
  testsupport::RunCommand("ls -A " + testsupport::ShellQuote(dir), &listing);
  EXPECT_EQ(listing, "byte.jpg\nbyte.tif\nfloat.jpg\nfloat.tif\n") << "temporary files left behind";
}

}  // namespace
