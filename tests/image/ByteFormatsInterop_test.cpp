// BMP, PPM and TGA files against ImageMagick and netpbm: files written here must
// show the same pixels in those tools, and their files must read here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/image/ByteFormatFixtures.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "tests/common/TestSupport.h"
#include "image/TgaFile.h"

using namespace bytefixtures;
using testsupport::ShellQuote;
using testsupport::TempPath;

namespace {

constexpr int kW = 7, kH = 5;

std::string Plain(const std::string& name) { return TempPath(name + ".plain.ppm"); }

// ImageMagick keeps a TGA's rows in file order and records the origin apart;
// -auto-orient applies it.
std::string MagickToPlain(const std::string& in, const std::string& out) {
  return "convert-im6.q16 " + ShellQuote(in) + " -auto-orient -depth 8 -compress none ppm:" + ShellQuote(out);
}

// Output redirections sit inside a group: the runner sends the group's
// standard error to its log, not into the file.
std::string NetpbmToPlain(const std::string& reader, const std::string& in, const std::string& out) {
  return "{ " + reader + " " + ShellQuote(in) + " | pnmtopnm -plain > " + ShellQuote(out) + "; }";
}

// A ramp source file for the tools to convert.
std::string RampSource() {
  const std::string path = TempPath("ramp-source.ppm");
  EXPECT_TRUE(testsupport::WriteFileText(path, RampPlainPpm(kW, kH)));
  return path;
}

std::string RunTool(const std::string& command) {
  std::string log;
  EXPECT_EQ(testsupport::RunCommand(command, &log), 0) << command << ": " << log;
  return log;
}

TEST(ByteFormatsInterop, WrittenHereOpensInImageMagickAndNetpbm) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("bmptopnm");
  REQUIRE_TOOL("tgatoppm");
  REQUIRE_TOOL("pnmtopnm");
  const FloatImage ramp = RampImage(kW, kH);
  ByteImage rampBytes;
  FillRamp(&rampBytes, kW, kH);
  const std::string bmp = TempPath("out-float.bmp"), byteBmp = TempPath("out-byte.bmp");
  const std::string ppm = TempPath("out-float.ppm"), bytePpm = TempPath("out-byte.ppm");
  const std::string tga = TempPath("out.tga");
  ASSERT_EQ(ramp.WriteBMP(bmp.c_str(), 1, 1), 1);
  ASSERT_EQ(rampBytes.WriteBMP(byteBmp.c_str()), 1);
  ASSERT_EQ(ramp.WritePPM(ppm.c_str(), 1, 1), 1);
  ASSERT_EQ(rampBytes.WritePPM(bytePpm.c_str()), 1);
  ASSERT_EQ(SaveTGA(tga.c_str(), &ramp, 1, 1), 1);

  for (const std::string& file : {bmp, byteBmp, ppm, bytePpm, tga})
    EXPECT_TRUE(ToolSeesRamp(MagickToPlain(file, Plain("im")), Plain("im"), kW, kH)) << file;
  EXPECT_TRUE(ToolSeesRamp(NetpbmToPlain("bmptopnm", bmp, Plain("nb")), Plain("nb"), kW, kH));
  EXPECT_TRUE(ToolSeesRamp(NetpbmToPlain("bmptopnm", byteBmp, Plain("nb")), Plain("nb"), kW, kH));
  EXPECT_TRUE(ToolSeesRamp(NetpbmToPlain("pnmtopnm", ppm, Plain("np")), Plain("np"), kW, kH));
  EXPECT_TRUE(ToolSeesRamp(NetpbmToPlain("pnmtopnm", bytePpm, Plain("np")), Plain("np"), kW, kH));
  EXPECT_TRUE(ToolSeesRamp(NetpbmToPlain("tgatoppm", tga, Plain("nt")), Plain("nt"), kW, kH));

  REQUIRE_TOOL("pamfile");
  const std::string info = RunTool("pamfile " + ShellQuote(ppm));
  EXPECT_NE(info.find("PPM raw, 7 by 5  maxval 255"), std::string::npos) << info;
}

TEST(ByteFormatsInterop, BmpFromImageMagickAndNetpbmOpensHere) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("ppmtobmp");
  const std::string source = RampSource();
  struct Case {
    const char* what;
    std::string command;
    uint32_t infoSize;
  };
  const std::string out = TempPath("tool.bmp");
  const Case cases[] = {
      {"ImageMagick's default", "convert-im6.q16 " + ShellQuote(source) + " " + ShellQuote(out), 124},
      {"BMP3", "convert-im6.q16 " + ShellQuote(source) + " BMP3:" + ShellQuote(out), 40},
      {"netpbm 24-bit", "{ ppmtobmp -bpp=24 " + ShellQuote(source) + " > " + ShellQuote(out) + "; }", 40},
  };
  for (const Case& c : cases) {
    RunTool(c.command);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes(out, &bytes));
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(GetLE32(&bytes[14]), c.infoSize) << c.what;
    EXPECT_EQ(GetLE16(&bytes[28]), 24) << c.what;
    FloatImage image;
    ASSERT_EQ(image.ReadBMP(out.c_str(), 1.0f), 1) << c.what;
    EXPECT_TRUE(HoldsRamp(image, kW, kH)) << c.what;
    ByteImage byteImage;
    ASSERT_EQ(byteImage.ReadBMP(out.c_str()), 1) << c.what;
    EXPECT_TRUE(HoldsRamp(byteImage, kW, kH)) << c.what;
  }
}

TEST(ByteFormatsInterop, PpmFromNetpbmAndImageMagickOpensHere) {
  REQUIRE_TOOL("pnmtopnm");
  REQUIRE_TOOL("convert-im6.q16");
  const std::string source = RampSource();
  const std::string out = TempPath("tool.ppm");
  for (const std::string& command :
       {"{ pnmtopnm " + ShellQuote(source) + " > " + ShellQuote(out) + "; }",
        "convert-im6.q16 " + ShellQuote(source) + " -depth 8 " + ShellQuote(out)}) {
    RunTool(command);
    FloatImage image;
    ASSERT_EQ(image.ReadPPM(out.c_str(), 1.0f), 1) << command;
    EXPECT_TRUE(HoldsRamp(image, kW, kH)) << command;
    ByteImage byteImage;
    ASSERT_EQ(byteImage.ReadPPM(out.c_str()), 1) << command;
    EXPECT_TRUE(HoldsRamp(byteImage, kW, kH)) << command;
  }
}

TEST(ByteFormatsInterop, TgaFromImageMagickAndNetpbmOpensHere) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("pamtotga");
  REQUIRE_TOOL("tgatoppm");
  const std::string source = RampSource();
  const std::string out = TempPath("tool.tga");
  // Written top row first with the top-left origin bit set.
  RunTool("convert-im6.q16 " + ShellQuote(source) + " -orient TopLeft " + ShellQuote(out));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(out, &bytes));
  ASSERT_GT(bytes.size(), 18u);
  EXPECT_EQ(bytes[17] & 0x20, 0x20);
  FloatImage image;
  ASSERT_EQ(LoadTGA(out.c_str(), &image, 1.0f), 1);
  EXPECT_TRUE(HoldsRamp(image, kW, kH));

  // netpbm's writer: bottom row first, with an ID field.
  RunTool("{ pamtotga -rgb -norle " + ShellQuote(source) + " > " + ShellQuote(out) + "; }");
  ASSERT_EQ(LoadTGA(out.c_str(), &image, 1.0f), 1);
  EXPECT_TRUE(HoldsRamp(image, kW, kH));

  // ImageMagick's default keeps its rows in memory order but marks the file
  // bottom-up, so every reader that honours the origin sees the picture
  // upside down; this one must agree with netpbm's reader.
  RunTool("convert-im6.q16 " + ShellQuote(source) + " " + ShellQuote(out));
  ASSERT_TRUE(ToolSeesRamp(NetpbmToPlain("tgatoppm", out, Plain("default")), Plain("default"), kW, kH, true));
  ASSERT_EQ(LoadTGA(out.c_str(), &image, 1.0f), 1);
  const FloatImage ramp = RampImage(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      EXPECT_EQ(image.rows[y][x].r, ramp.rows[kH - 1 - y][x].r) << x << "," << y;
      EXPECT_EQ(image.rows[y][x].g, ramp.rows[kH - 1 - y][x].g) << x << "," << y;
      EXPECT_EQ(image.rows[y][x].b, ramp.rows[kH - 1 - y][x].b) << x << "," << y;
    }
}

}  // namespace
