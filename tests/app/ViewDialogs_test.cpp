#include <QApplication>

#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "tests/common/TestSupport.h"
#include "image/FloatImage.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"

namespace {

class ViewDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseSharedApp());
    FloatImage image;
    image.SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) image.rows[y][x] = FloatPixel(0.1f * x, 0.2f, 0.05f * y);
    const std::string path = testsupport::TempPath("dialogs.pfm");
    ASSERT_TRUE(image.WritePFM(path.c_str()));
    doc_ = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
    ASSERT_TRUE(doc_);
    view_ = static_cast<CHDRImageView*>(doc_->Views().front());
  }
  void TearDown() override {
    KeyState::ClearForced();
    if (doc_) doc_->OnCloseDocument();
    QApplication::processEvents();
    EXPECT_EQ(modal::Unmet(), "");
  }
  CHDRDoc* doc_ = nullptr;
  CHDRImageView* view_ = nullptr;
};

TEST_F(ViewDialogTest, ExposureConversionsAndShiftRules) {
  modal::ExpectDialog(136, [this](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "曝光");
    EXPECT_EQ(d.Text(1009), "0.000");
    EXPECT_EQ(d.Text(1015), "1.000");
    EXPECT_EQ(d.SliderPos(1008), 0);
    EXPECT_TRUE(d.IsChecked(1001));
    EXPECT_FALSE(d.IsEnabled(1001));
    d.Type(1009, "2");
    EXPECT_EQ(view_->m_exposureMultiplier, 4.0f);
    EXPECT_EQ(d.Text(1015), "4.000");
    EXPECT_EQ(d.SliderPos(1008), 32);
    d.Type(1015, "0.5");
    EXPECT_EQ(view_->m_exposureMultiplier, 0.5f);
    EXPECT_EQ(d.Text(1009), "-1.000");
    EXPECT_EQ(d.SliderPos(1008), -16);
    d.Type(1015, "3");
    KeyState::Force(VK_SHIFT, true);
    d.Click(1010);
    EXPECT_EQ(view_->m_exposureMultiplier, 4.0f);
    d.Click(1010);
    EXPECT_EQ(view_->m_exposureMultiplier, 8.0f);
    d.Type(1015, "3");
    d.Click(1011);
    EXPECT_EQ(view_->m_exposureMultiplier, 2.0f);
    KeyState::Force(VK_SHIFT, false);
    d.Click(1011);
    EXPECT_EQ(view_->m_exposureMultiplier, 1.0f);
    d.Click(1014);
    EXPECT_EQ(d.Text(1009), "0.333");
    d.Click(1012);
    EXPECT_EQ(view_->m_exposureMultiplier, 1.0f);
    d.DragSlider(1008, 256);
    EXPECT_EQ(view_->m_exposureMultiplier, 65536.0f);
    EXPECT_EQ(d.Text(1009), "16.000");
    // Arrow keys move the slider only.
    d.SliderKey(1008, TB_LINEUP);
    EXPECT_EQ(view_->m_exposureMultiplier, 65536.0f);
    EXPECT_EQ(d.Text(1009), "16.000");
    // A typed 0 or negative factor is taken; the slider position stays defined.
    d.Type(1015, "0");
    EXPECT_EQ(view_->m_exposureMultiplier, 0.0f);
    EXPECT_EQ(d.Text(1009), "-inf");
    EXPECT_EQ(d.SliderPos(1008), -256);
    d.Type(1015, "-2");
    EXPECT_EQ(d.SliderPos(1008), 0);
    d.Escape();
  });
  view_->m_exposureMultiplier = 1.0f;
  AfxRunCommand(32787);
  // Cancel restores the multiplier from before the dialog.
  EXPECT_EQ(view_->m_exposureMultiplier, 1.0f);
}

TEST_F(ViewDialogTest, ExposureOkKeepsTheValue) {
  modal::ExpectDialog(136, [](DialogDriver& d) {
    d.Type(1009, "1.5");
    d.Click(1);
  });
  AfxRunCommand(32787);
  EXPECT_FLOAT_EQ(view_->m_exposureMultiplier, 2.8284271f);
}

TEST_F(ViewDialogTest, GammaSliderPresetsAndCancel) {
  view_->m_displayGamma = 2.2f;
  modal::ExpectDialog(130, [this](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "伽玛");
    EXPECT_EQ(d.Text(1002), "2.20");
    EXPECT_EQ(d.SliderPos(1000), 18022);
    d.Type(1002, "0");
    EXPECT_EQ(view_->m_displayGamma, 2.2f);
    d.Type(1002, "-1");
    EXPECT_EQ(view_->m_displayGamma, 2.2f);
    d.Click(1005);
    EXPECT_EQ(view_->m_displayGamma, 1.0f);
    EXPECT_EQ(d.SliderPos(1000), 8192);
    d.Click(1004);
    EXPECT_EQ(view_->m_displayGamma, 2.2f);
    EXPECT_EQ(d.SliderPos(1000), 18022);
    d.DragSlider(1000, 12288);
    EXPECT_EQ(view_->m_displayGamma, 1.5f);
    EXPECT_EQ(d.Text(1002), "1.50");
    d.SliderKey(1000, TB_LINEDOWN);
    EXPECT_EQ(view_->m_displayGamma, 1.5f);
    d.Type(1002, "5");
    EXPECT_EQ(view_->m_displayGamma, 5.0f);
    d.Escape();
  });
  AfxRunCommand(32811);
  EXPECT_EQ(view_->m_displayGamma, 2.2f);
  modal::ExpectDialog(130, [](DialogDriver& d) {
    d.Click(1003);
    d.Click(1);
  });
  AfxRunCommand(32811);
  EXPECT_EQ(view_->m_displayGamma, 1.75f);
}

}  // namespace
