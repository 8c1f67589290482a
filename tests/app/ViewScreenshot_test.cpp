// What a user sees: a screenshot of a real Radiance file in its window, at
// exposure 0 and +2 stops, against the image library's display conversion.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <dirent.h>
#include <string>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "tests/common/TestSupport.h"
#include "image/ByteImage.h"
#include "platform/App.h"
#include "platform/ModalSeam.h"

namespace {

// The sample picture shipped with the program, or one made by another tool.
std::string SampleHdr() {
  const std::string dir = std::string(LUMIVEX_SOURCE_DIR) + "/samples";
  if (DIR* d = opendir(dir.c_str())) {
    std::string found;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".hdr") found = dir + "/" + name;
    }
    closedir(d);
    if (!found.empty()) return found;
  }
  const std::string made = testsupport::TempPath("made-by-oiiotool.hdr");
  const std::string command =
      "oiiotool --pattern fill:topleft=0,0,0:topright=4,1,0.5:bottomleft=0.1,0.5,2:bottomright=8,8,8 "
      "320x240 3 -d float -o " + testsupport::ShellQuote(made);
  return testsupport::RunCommand(command) == 0 ? made : std::string();
}

TEST(ViewScreenshotTest, SampleAtZeroAndTwoStopsMatchesTheDisplayConversion) {
  if (!testsupport::FileExists(std::string(LUMIVEX_SOURCE_DIR) + "/samples")) REQUIRE_TOOL("oiiotool");
  ASSERT_TRUE(UseSharedApp());
  const std::string path = SampleHdr();
  ASSERT_FALSE(path.empty());
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
  ASSERT_TRUE(doc);
  auto* view = static_cast<CHDRImageView*>(doc->Views().front());
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  const FloatImage& image = *doc->m_image;
  ASSERT_FALSE(image.IsEmpty());
  const struct {
    int stopsUp;
    float multiplier;
  } cases[] = {{0, 1.0f}, {2, 4.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.multiplier);
    AfxRunCommand(ID_EXPOSURE_RESET);
    for (int i = 0; i < c.stopsUp; ++i) AfxRunCommand(ID_EXPOSURE_STOP_UP);
    ASSERT_EQ(view->m_exposureMultiplier, c.multiplier);
    QApplication::processEvents();
    const QImage shot = view->GetWidget()->grab().toImage();
    ByteImage expected;
    ASSERT_TRUE(expected.FromFloat(image.Pixels(), image.width, image.height, c.multiplier, 2.2f));
    int compared = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const int col = x - view->m_originX, row = y - view->m_originY;
        if (col < 0 || row < 0 || col >= image.width || row >= image.height) continue;
        const unsigned char* p = expected.rows[image.height - 1 - row] + 3 * col;
        ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF, qRgb(p[2], p[1], p[0]) & 0xFFFFFF) << x << "," << y;
        ++compared;
      }
    // The window was fitted to the picture, so (nearly) all of it is on the screenshot.
    EXPECT_GE(compared, std::min(image.width, shot.width()) * std::min(image.height, shot.height()));
    EXPECT_GT(compared, 0);
  }
  doc->OnCloseDocument();
  EXPECT_EQ(modal::Unmet(), "");
}

}  // namespace
