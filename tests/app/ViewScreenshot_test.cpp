// What a user sees: a screenshot of a real Radiance file in its window, at
// exposure 0 and +2 stops: the view's part of a screenshot of the main window,
// saved in the build folder, against the image library's display conversion.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <dirent.h>
#include <string>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ViewPixels.h"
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
    // The main window as a person sees it, kept in the build folder to look at,
    // and read back from the file so the saved picture is the one checked.
    QWidget* main = AfxGetMainFrame()->GetWidget();
    const std::string png = std::string(LUMIVEX_BINARY_DIR) + "/view-screenshot-" +
                            std::to_string(c.stopsUp) + "-stops.png";
    ASSERT_TRUE(main->grab().save(QString::fromStdString(png)));
    const QImage shot(QString::fromStdString(png));
    ASSERT_EQ(shot.size(), main->size());
    std::string mismatch;
    const int compared = CompareWithDisplayConversion(shot, view->GetWidget()->mapTo(main, QPoint(0, 0)), *view,
                                                      image, &mismatch);
    EXPECT_EQ(mismatch, "") << png;
    // The window was fitted to the picture, so (nearly) all of it is on the screenshot.
    const int shown = std::min(image.width, view->GetWidget()->width()) *
                      std::min(image.height, view->GetWidget()->height());
    EXPECT_GE(compared, shown);
    EXPECT_GT(compared, 0);
  }
  doc->OnCloseDocument();
  EXPECT_EQ(modal::Unmet(), "");
}

}  // namespace
