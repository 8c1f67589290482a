// pfstools' panorama converter as an independent oracle for the orientation of
// the disc formats and of latitude/longitude.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "ops/panorama/PanoramaRemap.h"
#include "tests/common/TestSupport.h"

namespace {

using F = PanoramaFormat;
using testsupport::ShellQuote;

// Little-endian PFM with a scale magnitude of 1, rows bottom first.
bool WritePfm(const FloatImage& image, const std::string& path) {
  // The minus sign of the scale is what marks the floats as little-endian; a 4 × 2 image gets the
  // lines PF, 4 2 and -1.0.
  const std::string header =
      "PF\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n-1.0\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const float c[3] = {image.rows[y][x].r, image.rows[y][x].g, image.rows[y][x].b};
      for (float f : c) {
        unsigned char b[4];
        PutLE32(b, FloatBits(f));
        bytes.insert(bytes.end(), b, b + 4);
      }
    }
  }
  return testsupport::WriteFileBytes(path, bytes);
}

// Returns false for an unreadable file, a header that does not parse, a scale that is not negative
// (big-endian data) or too few pixel bytes. The image is resized only after these checks.
bool ReadPfm(const std::string& path, FloatImage* image) {
  std::vector<uint8_t> bytes;
  if (!testsupport::ReadFileBytes(path, &bytes)) return false;
  // sscanf needs a terminated string, so a zero byte is added; the size check below takes it off
  // again.
  bytes.push_back(0);
  int w = 0, h = 0, used = 0;
  double scale = 0;
  // %n stores how many characters were read but does not count as a conversion, so a full header
  // returns 3, not 4.
  if (std::sscanf(reinterpret_cast<const char*>(bytes.data()), "PF %d %d %lf%n", &w, &h, &scale,
                  &used) != 3 ||
      scale >= 0)
    return false;
  // Exactly one byte, the newline after the scale, is skipped. Letting sscanf skip white space
  // instead could swallow pixel bytes that happen to look like blanks.
  const size_t start = size_t(used) + 1;
  // A pixel takes 12 bytes, three floats of 4. The product is formed in size_t, so it does not
  // overflow int.
  if (bytes.size() - 1 < start + size_t(w) * h * 12) return false;
  image->SetSize(w, h);
  const unsigned char* p = bytes.data() + start;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x, p += 12)
      image->rows[y][x] = FloatPixel(BitsToFloat(GetLE32(p)), BitsToFloat(GetLE32(p + 4)),
                                     BitsToFloat(GetLE32(p + 8)));
  }
  return true;
}

// Each channel follows a different axis, so a flip along one of them changes the colours. The blue
// term reaches about 1.1 in size at most for unit directions, so the offset of 1.5 keeps all
// channels positive.
FloatPixel Scene(const Vector3& d) {
  return FloatPixel(1.5f + d.x, 1.5f + d.y, 1.5f + d.z * (1.0f - 0.5f * d.x));
}

TEST(PanoramaPfstoolsTest, ConversionsAgreeWithPfspanoramic) {
  REQUIRE_TOOL("pfsin");
  REQUIRE_TOOL("pfspanoramic");
  REQUIRE_TOOL("pfsout");
  struct Case {
    const char* projections;
    F from, to;
    int sw, sh, w, h;
  };
  const Case cases[] = {
      {"polar+angular", F::LatitudeLongitude, F::LightProbe, 512, 256, 128, 128},
      {"polar+mirrorball", F::LatitudeLongitude, F::MirroredBall, 512, 256, 128, 128},
      {"angular+polar", F::LightProbe, F::LatitudeLongitude, 384, 384, 256, 128},
  };
  for (const Case& c : cases) {
    FloatImage source;
    source.SetSize(c.sw, c.sh);
    // Light probe pixels outside the disc have the direction (2, 2, 2) and so get the colour (3.5,
    // 3.5, 1.5). Bilinear sampling at the rim can mix that in, and the rim is where directions
    // point behind, which the d.z limit below leaves out.
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x)
        source.rows[y][x] =
            Scene(ImageToDirectionMaps[int(c.from)]((x + 0.5) / c.sw, (y + 0.5) / c.sh));
    const std::string in = testsupport::TempPath("pano-in.pfm");
    const std::string out = testsupport::TempPath("pano-out.pfm");
    ASSERT_TRUE(WritePfm(source, in));
    std::string log;
    ASSERT_EQ(testsupport::RunCommand("pfsin " + ShellQuote(in) + " | pfspanoramic " +
                                          c.projections + " -i -w " + std::to_string(c.w) +
                                          " -h " + std::to_string(c.h) + " | pfsout " +
                                          ShellQuote(out),
                                      &log),
              0)
        << log;
    FloatImage theirs;
    ASSERT_TRUE(ReadPfm(out, &theirs)) << c.projections;
    ASSERT_EQ(theirs.width, c.w);
    ASSERT_EQ(theirs.height, c.h);

    FloatImage ours;
    ours.SetSize(c.w, c.h);
    RemapBilinear(source, ours, c.from, c.to);
    double worst = 0;
    int compared = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const Vector3 d = ImageToDirectionMaps[int(c.to)]((x + 0.5) / c.w, (y + 0.5) / c.h);
        // Outside the disc, and near straight behind where a disc squeezes many
        // source pixels into one and the two tools' pixel-centre rules differ most.
        if (d.x > 1.0f || d.z > 0.9f) continue;
        const FloatPixel a = ours.rows[y][x], b = theirs.rows[y][x];
        worst = std::fmax(worst, std::fabs(double(a.r) - b.r));
        worst = std::fmax(worst, std::fabs(double(a.g) - b.g));
        worst = std::fmax(worst, std::fabs(double(a.b) - b.b));
        ++compared;
      }
    }
    // Guards against a loop that skipped nearly everything and left worst at 0. The light probe
    // target keeps the fewest pixels: d.z = 0.9 lies 154 degrees from forward, at 0.857 of the
    // disc's radius, which leaves about 58 % of the square.
    EXPECT_GT(compared, c.w * c.h / 2) << c.projections;
    // A mirrored or turned image would differ by about 1 somewhere; what is left
    // is half a source pixel of the scene's slope.
    EXPECT_LT(worst, 0.03) << c.projections;
  }
}

}  // namespace
