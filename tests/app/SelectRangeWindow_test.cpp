// The selection-range window with the active view's selection.
#include <QApplication>
#include <QWidget>

#include <string>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/SelectRangeDlg.h"
#include "tests/common/TestSupport.h"
#include "image/FloatImage.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/ModalSeam.h"

namespace {

class SelectRangeWindowTest : public SharedAppTest {
 protected:
  void SetUp() override {
    SharedAppTest::SetUp();
    view_ = OpenView("range-a");
    ASSERT_TRUE(view_);
    Focus(view_);
    ASSERT_TRUE(AfxRunCommand(ID_SELECT_WINDOW));
    ASSERT_TRUE(theApp.m_pSelectRangeDlg);
    driver_.reset(new DialogDriver(theApp.m_pSelectRangeDlg));
  }
  void TearDown() override {
    driver_.reset();
    SharedAppTest::TearDown();
  }
  CHDRImageView* OpenView(const std::string& name) {
    FloatImage image;
    image.SetSize(60, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) image.rows[y][x] = FloatPixel(0.01f * x, 0.01f * y, 0.3f);
    CHDRImageView* view = OpenFileView(image, name);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return view;
  }
  static void Focus(CHDRImageView* view) {
    view->GetWidget()->window()->activateWindow();
    view->GetWidget()->setFocus();
    QApplication::processEvents();
  }
  std::string Text(int id) { return driver_->Text(id); }
  CHDRImageView* view_ = nullptr;
  std::unique_ptr<DialogDriver> driver_;
};

TEST_F(SelectRangeWindowTest, TypedNumbersMakeASelection) {
  ASSERT_TRUE(view_->HasFocus());
  EXPECT_FALSE(view_->HasSelection());
  driver_->Type(IDC_SELECT_RANGE_LEFT, "10");
  driver_->Type(IDC_SELECT_RANGE_TOP, "20");
  driver_->Type(IDC_SELECT_RANGE_WIDTH, "5");
  EXPECT_FALSE(view_->HasSelection());
  driver_->Type(IDC_SELECT_RANGE_HEIGHT, "6");
  ASSERT_TRUE(view_->HasSelection());
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{10, 20, 14, 25}));
  EXPECT_EQ(Text(IDC_SELECT_RANGE_RIGHT), "14");
  EXPECT_EQ(Text(IDC_SELECT_RANGE_BOTTOM), "25");
  // Left beyond right changes nothing until right is at least as large.
  driver_->Type(IDC_SELECT_RANGE_LEFT, "16");
  EXPECT_EQ(view_->m_selection.corners.x0, 10);
  driver_->Type(IDC_SELECT_RANGE_RIGHT, "18");
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{16, 20, 18, 25}));
  EXPECT_EQ(Text(IDC_SELECT_RANGE_WIDTH), "3");
  // A cleared width reads 0 and leaves the selection.
  driver_->Type(IDC_SELECT_RANGE_WIDTH, "");
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{16, 20, 18, 25}));
  // The drawing follows: it equals a fresh paint of the selection.
  const QImage moved = view_->Surface().copy();
  view_->Invalidate(FALSE);
  view_->UpdateWindow();
  EXPECT_EQ(view_->Surface(), moved);
}

TEST_F(SelectRangeWindowTest, FollowsTheFocusedViewAndActivation) {
  AfxRunCommand(ID_SELECT_ALL);  // select all in the focused view
  EXPECT_EQ(Text(IDC_SELECT_RANGE_LEFT), "0");
  EXPECT_EQ(Text(IDC_SELECT_RANGE_RIGHT), "59");
  EXPECT_EQ(Text(IDC_SELECT_RANGE_HEIGHT), "50");
  CHDRImageView* other = OpenView("range-b");
  ASSERT_TRUE(other);
  Focus(other);
  // Activating the other view, which has no selection, clears the window.
  EXPECT_EQ(Text(IDC_SELECT_RANGE_LEFT), "");
  // A view without the focus that draws its selection does not write into it.
  view_->m_selection.corners = SelectionCorners{1, 2, 3, 4};
  view_->RedrawSelection(nullptr, &view_->m_selection.corners);
  EXPECT_EQ(Text(IDC_SELECT_RANGE_LEFT), "");
  Focus(view_);
  EXPECT_EQ(Text(IDC_SELECT_RANGE_LEFT), "1");
  EXPECT_EQ(Text(IDC_SELECT_RANGE_BOTTOM), "4");
  // Escape hides it; the command shows it again with the active view's selection.
  driver_->Escape();
  EXPECT_FALSE(theApp.m_pSelectRangeDlg->IsWindowVisible());
  theApp.m_pSelectRangeDlg->ClearRange();
  AfxRunCommand(ID_SELECT_WINDOW);
  EXPECT_TRUE(theApp.m_pSelectRangeDlg->IsWindowVisible());
  EXPECT_EQ(Text(IDC_SELECT_RANGE_TOP), "2");
}

}  // namespace
