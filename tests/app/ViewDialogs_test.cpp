/*
 * Runs the exposure and gamma dialogs over a real 4 x 4 picture and checks that edits reach the
 * view while the dialog is still open, that Escape restores the old value and that OK keeps the
 * new one. Each test first queues a script with ExpectDialog and then runs the menu command; the
 * script plays inside that command, so the order can't be swapped. The checks after the command
 * see what the closed dialog left in the view.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "app/Resource.h"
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

class ViewDialogTest : public SharedAppTest {
 protected:
  void SetUp() override {
    SharedAppTest::SetUp();
    FloatImage image;
    image.SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) image.rows[y][x] = FloatPixel(0.1f * x, 0.2f, 0.05f * y);
    const std::string path = testsupport::TempPath("dialogs.pfm");
    // A fatal failure in SetUp keeps the test body from running, so no test starts with a null
    // doc_.
    ASSERT_TRUE(image.WritePFM(path.c_str()));
    doc_ = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
    ASSERT_TRUE(doc_);
    view_ = static_cast<CHDRImageView*>(doc_->Views().front());
  }
  CHDRDoc* doc_ = nullptr;
  CHDRImageView* view_ = nullptr;
};

TEST_F(ViewDialogTest, ExposureConversionsAndShiftRules) {
  modal::ExpectDialog(IDD_EXPOSURE, [this](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "曝光");
    EXPECT_EQ(d.Text(IDC_EXPOSURE_STOPS), "0.000");
    EXPECT_EQ(d.Text(IDC_EXPOSURE_MULTIPLIER), "1.000");
    EXPECT_EQ(d.SliderPos(IDC_EXPOSURE_SLIDER), 0);
    EXPECT_TRUE(d.IsChecked(IDC_EXPOSURE_PREVIEW));
    EXPECT_FALSE(d.IsEnabled(IDC_EXPOSURE_PREVIEW));
    // The multiplier is 2 to the power of the stops, and the slider has 16 positions per stop: 2
    // stops give 4.0 and position 32.
    d.Type(IDC_EXPOSURE_STOPS, "2");
    EXPECT_EQ(view_->m_exposureMultiplier, 4.0f);
    EXPECT_EQ(d.Text(IDC_EXPOSURE_MULTIPLIER), "4.000");
    EXPECT_EQ(d.SliderPos(IDC_EXPOSURE_SLIDER), 32);
    d.Type(IDC_EXPOSURE_MULTIPLIER, "0.5");
    EXPECT_EQ(view_->m_exposureMultiplier, 0.5f);
    EXPECT_EQ(d.Text(IDC_EXPOSURE_STOPS), "-1.000");
    EXPECT_EQ(d.SliderPos(IDC_EXPOSURE_SLIDER), -16);
    d.Type(IDC_EXPOSURE_MULTIPLIER, "3");
    // With Shift held the stop buttons go to the next whole stop instead of a full stop away: 3 is
    // about 1.58 stops, so up gives 4 and down gives 2.
    KeyState::Force(VK_SHIFT, true);
    d.Click(IDC_EXPOSURE_STOP_UP);
    EXPECT_EQ(view_->m_exposureMultiplier, 4.0f);
    d.Click(IDC_EXPOSURE_STOP_UP);
    EXPECT_EQ(view_->m_exposureMultiplier, 8.0f);
    d.Type(IDC_EXPOSURE_MULTIPLIER, "3");
    d.Click(IDC_EXPOSURE_STOP_DOWN);
    EXPECT_EQ(view_->m_exposureMultiplier, 2.0f);
    // Forced key state lasts until it is changed, so Shift is let go before the plain steps.
    KeyState::Force(VK_SHIFT, false);
    d.Click(IDC_EXPOSURE_STOP_DOWN);
    EXPECT_EQ(view_->m_exposureMultiplier, 1.0f);
    d.Click(IDC_EXPOSURE_THIRD_UP);
    EXPECT_EQ(d.Text(IDC_EXPOSURE_STOPS), "0.333");
    d.Click(IDC_EXPOSURE_ZERO);
    EXPECT_EQ(view_->m_exposureMultiplier, 1.0f);
    // 256 positions at 16 per stop are 16 stops, and 2 to the 16th is 65536.
    d.DragSlider(IDC_EXPOSURE_SLIDER, 256);
    EXPECT_EQ(view_->m_exposureMultiplier, 65536.0f);
    EXPECT_EQ(d.Text(IDC_EXPOSURE_STOPS), "16.000");
    // Arrow keys move the slider only.
    d.SliderKey(IDC_EXPOSURE_SLIDER, TB_LINEUP);
    EXPECT_EQ(view_->m_exposureMultiplier, 65536.0f);
    EXPECT_EQ(d.Text(IDC_EXPOSURE_STOPS), "16.000");
    // A typed 0 or negative factor is taken; the slider position stays defined.
    d.Type(IDC_EXPOSURE_MULTIPLIER, "0");
    EXPECT_EQ(view_->m_exposureMultiplier, 0.0f);
    EXPECT_EQ(d.Text(IDC_EXPOSURE_STOPS), "-inf");
    // The logarithm of 0 is minus infinity, which lands on the slider's -256; a negative factor
    // has no logarithm and gives 0.
    EXPECT_EQ(d.SliderPos(IDC_EXPOSURE_SLIDER), -256);
    d.Type(IDC_EXPOSURE_MULTIPLIER, "-2");
    EXPECT_EQ(d.SliderPos(IDC_EXPOSURE_SLIDER), 0);
    d.Escape();
  });
  view_->m_exposureMultiplier = 1.0f;
  AfxRunCommand(ID_EXPOSURE_CUSTOM);
  // Cancel restores the multiplier from before the dialog.
  EXPECT_EQ(view_->m_exposureMultiplier, 1.0f);
}

TEST_F(ViewDialogTest, ExposureOkKeepsTheValue) {
  modal::ExpectDialog(IDD_EXPOSURE, [](DialogDriver& d) {
    d.Type(IDC_EXPOSURE_STOPS, "1.5");
    // Control 1 is IDOK.
    d.Click(1);
  });
  AfxRunCommand(ID_EXPOSURE_CUSTOM);
  EXPECT_FLOAT_EQ(view_->m_exposureMultiplier, 2.8284271f);
}

TEST_F(ViewDialogTest, GammaSliderPresetsAndCancel) {
  view_->m_displayGamma = 2.2f;
  modal::ExpectDialog(IDD_GAMMA, [this](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "伽玛");
    EXPECT_EQ(d.Text(IDC_GAMMA_VALUE), "2.20");
    // The slider has 8192 positions per unit of gamma: 2.2 gives 18022.4, cut to 18022, and 12288
    // gives 1.5.
    EXPECT_EQ(d.SliderPos(IDC_GAMMA_SLIDER), 18022);
    // Unlike the exposure factor, a gamma of 0 or below is not taken, and the view keeps its last
    // value.
    d.Type(IDC_GAMMA_VALUE, "0");
    EXPECT_EQ(view_->m_displayGamma, 2.2f);
    d.Type(IDC_GAMMA_VALUE, "-1");
    EXPECT_EQ(view_->m_displayGamma, 2.2f);
    d.Click(IDC_GAMMA_100);
    EXPECT_EQ(view_->m_displayGamma, 1.0f);
    EXPECT_EQ(d.SliderPos(IDC_GAMMA_SLIDER), 8192);
    d.Click(IDC_GAMMA_220);
    EXPECT_EQ(view_->m_displayGamma, 2.2f);
    EXPECT_EQ(d.SliderPos(IDC_GAMMA_SLIDER), 18022);
    d.DragSlider(IDC_GAMMA_SLIDER, 12288);
    EXPECT_EQ(view_->m_displayGamma, 1.5f);
    EXPECT_EQ(d.Text(IDC_GAMMA_VALUE), "1.50");
    d.SliderKey(IDC_GAMMA_SLIDER, TB_LINEDOWN);
    EXPECT_EQ(view_->m_displayGamma, 1.5f);
    d.Type(IDC_GAMMA_VALUE, "5");
    EXPECT_EQ(view_->m_displayGamma, 5.0f);
    d.Escape();
  });
  AfxRunCommand(ID_GAMMA_CUSTOM);
  EXPECT_EQ(view_->m_displayGamma, 2.2f);
  modal::ExpectDialog(IDD_GAMMA, [](DialogDriver& d) {
    d.Click(IDC_GAMMA_175);
    d.Click(1);
  });
  AfxRunCommand(ID_GAMMA_CUSTOM);
  EXPECT_EQ(view_->m_displayGamma, 1.75f);
}

}  // namespace
