// The view's mouse rules and selection drawing, driven through Qt events and
// commands on the offscreen platform.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include <string>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "tests/common/TestSupport.h"
#include "image/FloatImage.h"
#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"
#include "app/viewmodel/DisplaySettings.h"

namespace {

class ViewSelectionTest : public SharedAppTest {
 protected:
  void SetUp() override {
    SharedAppTest::SetUp();
    SelectionOptions = SelectionDrawOptions();
    FloatImage image;
    image.SetSize(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        image.rows[y][x] = FloatPixel(0.03f * (x % 13), 0.02f * (y % 17), 0.01f * ((x * 7 + y * 3) % 29));
    image.rows[3][4] = FloatPixel(0, 0, 0);
    image.rows[5][6] = FloatPixel(0.5f, 1.0f, 2.0f);
    image.rows[7][8] = FloatPixel(NAN, 0.5f, 0.5f);
    const std::string path = testsupport::TempPath("selection.pfm");
    ASSERT_TRUE(image.WritePFM(path.c_str()));
    doc_ = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
    ASSERT_TRUE(doc_);
    view_ = static_cast<CHDRImageView*>(doc_->Views().front());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Room around the image for selections that reach beyond it.
    CFrameWnd* frame = view_->GetParentFrame();
    CRect outer, client;
    frame->GetWindowRect(&outer);
    view_->GetClientRect(&client);
    frame->MoveWindow(outer.left, outer.top, 300 + outer.Width() - client.Width(),
                      200 + outer.Height() - client.Height());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    view_->m_originX = 0;
    view_->m_originY = 0;
    Repaint();
  }
  void TearDown() override {
    SelectionOptions = SelectionDrawOptions();
    SharedAppTest::TearDown();
  }
  void Repaint() {
    view_->Invalidate(FALSE);
    view_->UpdateWindow();
  }
  void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, buttons, mods);
    QApplication::sendEvent(view_->GetWidget(), &e);
  }
  void Press(int x, int y, Qt::MouseButton b, Qt::MouseButtons held, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, x, y, b, held, m);
  }
  void Move(int x, int y, Qt::MouseButtons held, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, x, y, Qt::NoButton, held, m);
  }
  void Release(int x, int y, Qt::MouseButton b, Qt::MouseButtons held) {
    Mouse(QEvent::MouseButtonRelease, x, y, b, held);
  }
  QImage Surface() const { return view_->Surface().copy(); }
  CHDRDoc* doc_ = nullptr;
  CHDRImageView* view_ = nullptr;
};

// Drawing then erasing restores every pixel, and a move leaves exactly what
// drawing the new selection on a clean image gives, for every option set.
TEST_F(ViewSelectionTest, ExclusiveOrDrawingUndoesItselfForEveryOptionSet) {
  const SelectionCorners a{5, 4, 20, 14}, b{9, 2, 33, 20};
  // Reaching beyond the image (restrict off) and jumping apart without overlap.
  const SelectionCorners c{-6, 20, 12, 45}, d{30, -3, 52, 8};
  const struct {
    float zoom;
    int ox, oy;
  } placements[] = {{1, 0, 0}, {2, -7, 3}, {0.5f, 10, 11}, {4, -41, -17}};
  for (const auto& place : placements)
    for (int dashed = 0; dashed < 2; ++dashed)
      for (int circle = 0; circle < 2; ++circle)
        for (int mode = 0; mode < 3; ++mode) {
          SCOPED_TRACE(testing::Message() << "zoom " << place.zoom << " dashed " << dashed << " circle "
                                          << circle << " mode " << mode);
          SelectionOptions.dashedOutline = dashed;
          SelectionOptions.circle = circle;
          SelectionOptions.cropAreaMode = mode;
          view_->m_zoom = place.zoom;
          view_->m_originX = place.ox;
          view_->m_originY = place.oy;
          Repaint();
          const QImage clean = Surface();
          for (const SelectionCorners& s : {a, c}) {
            view_->RedrawSelection(nullptr, &s);
            if (dashed || circle || mode) {
              ASSERT_NE(Surface(), clean);
            }
            view_->RedrawSelection(&s, nullptr);
            ASSERT_EQ(Surface(), clean);
          }
          for (const auto& [from, to] : {std::make_pair(a, b), std::make_pair(b, a), std::make_pair(c, d)}) {
            view_->RedrawSelection(nullptr, &to);
            const QImage drawnFresh = Surface();
            view_->RedrawSelection(&to, nullptr);
            view_->RedrawSelection(nullptr, &from);
            view_->RedrawSelection(&from, &to);
            ASSERT_EQ(Surface(), drawnFresh);
            view_->RedrawSelection(&to, nullptr);
            ASSERT_EQ(Surface(), clean);
          }
        }
}

TEST_F(ViewSelectionTest, InvertModeInvertsExactlyTheImageOutsideTheSelection) {
  SelectionOptions.dashedOutline = false;
  SelectionOptions.cropAreaMode = CropInvert;
  const QImage clean = Surface();
  const SelectionCorners beyond{-5, 10, 9, 50};  // beyond the left and bottom edges
  view_->RedrawSelection(nullptr, &beyond);
  const QImage s = Surface();
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const bool inImage = x < 40 && y < 30, inSelection = x <= 9 && y >= 10;
      const QRgb want = inImage && !inSelection ? clean.pixel(x, y) ^ 0xFFFFFF : clean.pixel(x, y);
      ASSERT_EQ(s.pixel(x, y), want) << x << "," << y;
    }
}

// The dashed outline is the one-pixel frame just inside the selection, every
// other pixel of it inverted, in a phase tied to the image as it scrolls; the
// black crop area is exactly the image outside the selection.
TEST_F(ViewSelectionTest, DashedFrameAndBlackAreaLieExactlyWhereTheyBelong) {
  const struct {
    int ox, oy;
    bool black;
    SelectionCorners sel;
  } cases[] = {
      {0, 0, false, {2, 3, 9, 7}},
      {1, 0, false, {2, 3, 9, 7}},
      {3, 5, false, {0, 0, 39, 29}},
      {0, 0, true, {5, 4, 20, 14}},
      {7, 2, true, {-5, 10, 9, 50}},  // beyond the image's left and bottom edges
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.ox << "," << c.oy << (c.black ? " black" : " dashed"));
    SelectionOptions.dashedOutline = !c.black;
    SelectionOptions.cropAreaMode = c.black ? CropBlack : CropNone;
    view_->m_originX = c.ox;
    view_->m_originY = c.oy;
    Repaint();
    const QImage clean = Surface();
    view_->RedrawSelection(nullptr, &c.sel);
    const QImage s = Surface();
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        const int col = x - c.ox, row = y - c.oy;  // image pixel under (x, y) at zoom 1
        const bool inSel = col >= c.sel.x0 && col <= c.sel.x1 && row >= c.sel.y0 && row <= c.sel.y1;
        const bool inImage = col >= 0 && col < 40 && row >= 0 && row < 30;
        QRgb want = clean.pixel(x, y) & 0xFFFFFF;
        if (c.black) {
          if (inImage && !inSel) want = 0;
        } else {
          const bool onFrame = inSel && (col == c.sel.x0 || col == c.sel.x1 || row == c.sel.y0 || row == c.sel.y1);
          if (onFrame && ((col + row) & 1)) want ^= 0xFFFFFF;
        }
        ASSERT_EQ(s.pixel(x, y) & 0xFFFFFF, want) << x << "," << y;
      }
    view_->RedrawSelection(&c.sel, nullptr);
    ASSERT_EQ(Surface(), clean);
  }
}

// The drawing-option commands tick their items: the two toggles on their own,
// exactly one crop mode, and the restriction.
TEST_F(ViewSelectionTest, DrawingOptionCommandsTickTheirItems) {
  auto ticked = [](UINT id) {
    return (AfxGetMainFrame()->GetMenu()->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  };
  EXPECT_TRUE(ticked(ID_DRAW_DASHED));
  EXPECT_FALSE(ticked(ID_DRAW_CIRCLE));
  EXPECT_TRUE(ticked(ID_CROP_NONE));
  EXPECT_TRUE(ticked(ID_SELECT_RESTRICT_TO_IMAGE));
  const struct {
    UINT command;
    bool dashed, circle;
    int mode;
    bool restrict;
  } steps[] = {
      {ID_DRAW_CIRCLE, true, true, CropNone, true},    {ID_DRAW_DASHED, false, true, CropNone, true},
      {ID_CROP_INVERT, false, true, CropInvert, true}, {ID_CROP_BLACK, false, true, CropBlack, true},
      {ID_SELECT_RESTRICT_TO_IMAGE, false, true, CropBlack, false}, {ID_CROP_NONE, false, true, CropNone, false},
      {ID_DRAW_DASHED, true, true, CropNone, false},   {ID_DRAW_CIRCLE, true, false, CropNone, false},
      {ID_SELECT_RESTRICT_TO_IMAGE, true, false, CropNone, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    ASSERT_TRUE(AfxRunCommand(step.command));
    EXPECT_EQ(SelectionOptions.dashedOutline, step.dashed);
    EXPECT_EQ(SelectionOptions.circle, step.circle);
    EXPECT_EQ(SelectionOptions.cropAreaMode, step.mode);
    EXPECT_EQ(SelectionOptions.restrictToImage, step.restrict);
    EXPECT_EQ(ticked(ID_DRAW_DASHED), step.dashed);
    EXPECT_EQ(ticked(ID_DRAW_CIRCLE), step.circle);
    EXPECT_EQ(ticked(ID_CROP_NONE), step.mode == CropNone);
    EXPECT_EQ(ticked(ID_CROP_INVERT), step.mode == CropInvert);
    EXPECT_EQ(ticked(ID_CROP_BLACK), step.mode == CropBlack);
    EXPECT_EQ(ticked(ID_SELECT_RESTRICT_TO_IMAGE), step.restrict);
  }
}

// The application's active view follows activation and is cleared when that
// view's window closes; deactivation alone keeps it.
TEST_F(ViewSelectionTest, ApplicationKnowsTheActiveView) {
  EXPECT_EQ(theApp.m_pActiveView, view_);
  FloatImage image;
  image.SetSize(4, 4);
  const std::string path = testsupport::TempPath("second-view.pfm");
  ASSERT_TRUE(image.WritePFM(path.c_str()));
  auto* other = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
  ASSERT_TRUE(other);
  QApplication::processEvents();
  EXPECT_EQ(theApp.m_pActiveView, other->Views().front());
  other->OnCloseDocument();
  QApplication::processEvents();
  EXPECT_EQ(theApp.m_pActiveView, view_);  // the remaining window is activated again
  doc_->OnCloseDocument();
  doc_ = nullptr;
  QApplication::processEvents();
  EXPECT_EQ(theApp.m_pActiveView, nullptr);
}

TEST_F(ViewSelectionTest, DraggingCreatesResizesAndMoves) {
  // A click without a drag makes no selection.
  Press(5, 5, Qt::LeftButton, Qt::LeftButton);
  Release(5, 5, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(view_->HasSelection());
  Press(5, 5, Qt::LeftButton, Qt::LeftButton);
  Move(6, 5, Qt::LeftButton);
  EXPECT_TRUE(view_->HasSelection());
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{6, 5, 6, 5}));
  Move(20, 15, Qt::LeftButton);
  Release(20, 15, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{6, 5, 20, 15}));
  // The drawing equals a fresh draw of the result.
  const QImage dragged = Surface();
  Repaint();
  EXPECT_EQ(Surface(), dragged);
  // A press inside moves it; restricted to the image, the width is kept at the edge.
  Press(12, 10, Qt::LeftButton, Qt::LeftButton);
  Move(2, 10, Qt::LeftButton);
  Release(2, 10, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{0, 5, 14, 15}));
  // A press far outside drops it and erases the drawing.
  Repaint();
  view_->m_selection.active = false;
  Repaint();
  const QImage clean = Surface();
  view_->m_selection.active = true;
  Repaint();
  Press(35, 28, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(Surface(), clean);
  Release(35, 28, Qt::LeftButton, Qt::NoButton);
}

// The press decides by its own position, not by the last mouse move.
TEST_F(ViewSelectionTest, PressUsesThePressPosition) {
  AfxRunCommand(ID_SELECT_ALL);  // select all: (0, 0)-(39, 29)
  ASSERT_TRUE(view_->HasSelection());
  Move(300, 300, Qt::NoButton);  // last move far outside
  Press(20, 15, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(view_->HasSelection());
  EXPECT_TRUE(view_->m_selection.moving);
  Release(20, 15, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ViewSelectionTest, SelectAllAndNone) {
  const QImage clean = Surface();
  EXPECT_TRUE(AfxRunCommand(ID_SELECT_ALL));
  EXPECT_EQ(view_->m_selection.corners, (SelectionCorners{0, 0, 39, 29}));
  EXPECT_NE(Surface(), clean);
  EXPECT_TRUE(AfxRunCommand(ID_SELECT_NONE));
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(Surface(), clean);
  // Changing the crop mode redraws at once; Black back to None brings the image back.
  AfxRunCommand(ID_SELECT_ALL);
  view_->m_selection.corners = SelectionCorners{5, 5, 10, 10};
  Repaint();
  AfxRunCommand(ID_CROP_BLACK);
  EXPECT_EQ(Surface().pixel(30, 20) & 0xFFFFFF, 0u);
  AfxRunCommand(ID_CROP_NONE);
  EXPECT_EQ(Surface().pixel(30, 20), clean.pixel(30, 20));
  EXPECT_EQ(SelectionOptions.cropAreaMode, CropNone);
}

TEST_F(ViewSelectionTest, ShiftClickSetsTheExposureFromThePixel) {
  const FloatPixel& p = doc_->m_image->rows[5][6];
  Press(6, 5, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Release(6, 5, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view_->m_exposureMultiplier, float(0.5 / std::fabs(0.587 * p.g + 0.114 * p.b + 0.299 * p.r)));
  EXPECT_FALSE(view_->HasSelection());
  const float set = view_->m_exposureMultiplier;
  // Outside the image, and on a black pixel: the exposure stays.
  Press(100, 100, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Release(100, 100, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view_->m_exposureMultiplier, set);
  Press(4, 3, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Release(4, 3, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view_->m_exposureMultiplier, set);
  Press(8, 7, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);  // not a number
  Release(8, 7, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view_->m_exposureMultiplier, set);
}

TEST_F(ViewSelectionTest, PanningAndZoomChords) {
  // The middle button pans.
  Press(50, 50, Qt::MiddleButton, Qt::MiddleButton);
  Move(60, 55, Qt::MiddleButton);
  EXPECT_EQ(view_->m_originX, 10);
  EXPECT_EQ(view_->m_originY, 5);
  // With it held, a left click zooms in about the click and the pan goes on from there.
  Press(60, 55, Qt::LeftButton, Qt::MiddleButton | Qt::LeftButton);
  EXPECT_EQ(view_->m_zoom, 2.0f);
  EXPECT_EQ(view_->m_originX, 2 * 10 - 60);
  Release(60, 55, Qt::LeftButton, Qt::MiddleButton);
  Move(70, 55, Qt::MiddleButton);
  EXPECT_EQ(view_->m_originX, 2 * 10 - 60 + 10);
  // A right click zooms out.
  Press(70, 55, Qt::RightButton, Qt::MiddleButton | Qt::RightButton);
  EXPECT_EQ(view_->m_zoom, 1.0f);
  Release(70, 55, Qt::RightButton, Qt::MiddleButton);
  Release(70, 55, Qt::MiddleButton, Qt::NoButton);
  EXPECT_FALSE(view_->m_panning);
  // The space bar with the left button pans too, and makes no selection.
  view_->m_originX = view_->m_originY = 0;
  KeyState::Force(VK_SPACE, true);
  Press(10, 10, Qt::LeftButton, Qt::LeftButton);
  Move(30, 12, Qt::LeftButton);
  Release(30, 12, Qt::LeftButton, Qt::NoButton);
  KeyState::Force(VK_SPACE, false);
  EXPECT_EQ(view_->m_originX, 20);
  EXPECT_EQ(view_->m_originY, 2);
  EXPECT_FALSE(view_->HasSelection());
}

TEST_F(ViewSelectionTest, RightClickMenuZoomsAboutTheClick) {
  modal::ExpectPopupMenu(ID_VIEW_ZOOM_IN);  // 放大
  Press(20, 10, Qt::RightButton, Qt::RightButton);
  Release(20, 10, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->m_zoom, 2.0f);
  EXPECT_EQ(view_->m_originX, -20);
  EXPECT_EQ(view_->m_originY, -10);
  // The menu offers the two zoom commands at the click, on the screen.
  ASSERT_EQ(modal::PopupMenus().size(), 1u);
  const modal::PopupMenuRecord& menu = modal::PopupMenus()[0];
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].id, 32781u);
  EXPECT_EQ(menu.items[0].text, "放大");
  EXPECT_EQ(menu.items[1].id, 32783u);
  EXPECT_EQ(menu.items[1].text, "缩小");
  EXPECT_TRUE(menu.flags & TPM_RIGHTBUTTON);
  const CPoint screen = view_->ClientToScreen(CPoint(20, 10));
  EXPECT_EQ(menu.x, screen.x);
  EXPECT_EQ(menu.y, screen.y);
  // 缩小 zooms out about the new click; a dismissed menu changes nothing.
  modal::ExpectPopupMenu(ID_VIEW_ZOOM_OUT);
  Press(30, 40, Qt::RightButton, Qt::RightButton);
  Release(30, 40, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->m_zoom, 1.0f);
  EXPECT_EQ(view_->m_originX, 30 + (-20 - 30) / 2);
  EXPECT_EQ(view_->m_originY, 40 + (-10 - 40) / 2);
  modal::ExpectPopupMenu(0);
  Press(5, 5, Qt::RightButton, Qt::RightButton);
  Release(5, 5, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(view_->m_zoom, 1.0f);
  EXPECT_EQ(view_->m_originX, 5);
  EXPECT_EQ(view_->m_zoomAnchor, (ViewPoint{5, 5}));
}

}  // namespace
