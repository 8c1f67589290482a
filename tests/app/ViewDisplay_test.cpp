#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "tests/common/TestSupport.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"
#include "app/viewmodel/DisplaySettings.h"

namespace {

// A small image whose pixels all differ, so a wrong source pixel shows.
void MakeRamp(FloatImage* image, int w, int h) {
  image->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image->rows[y][x] = FloatPixel(0.02f + 0.9f * x / w, 0.02f + 0.9f * y / h, 0.3f + 0.01f * ((x + y) % 7));
}

QRgb Expected(const ByteImage& display, int column, int row) {
  const unsigned char* p = display.rows[display.height - 1 - row] + 3 * column;
  return qRgb(p[2], p[1], p[0]);
}

const QRgb kBackground = qRgb(5, 0, 74);

class ViewTest : public SharedAppTest {
 protected:
  void SetUp() override {
    SharedAppTest::SetUp();
    ChannelMask = 7;
  }
  CHDRImageView* Open(const FloatImage& image, const std::string& name) {
    CHDRImageView* view = OpenFileView(image, name);
    if (view) Settle(view);
    return view;
  }
  static void Key(CHDRImageView* view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    KeyState::Force(VK_SHIFT, mods & Qt::ShiftModifier);
    KeyState::Force(VK_CONTROL, mods & Qt::ControlModifier);
    KeyState::Force(VK_MENU, mods & Qt::AltModifier);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view->GetWidget(), &press);
    KeyState::ClearForced();
  }
  // Lets the frame show and fit itself.
  static void Settle(CHDRImageView* view) {
    QApplication::processEvents();
    for (int i = 0; i < 10 && view->m_fitPending; ++i) QApplication::processEvents();
    QApplication::processEvents();
  }
  static void Repaint(CHDRImageView* view) {
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }
  static std::string Pane(int index) { return AfxGetMainFrame()->StatusBar()->GetPaneText(index); }
};

// The surface after a paint at several zooms and origins: every pixel over the
// image shows the display pixel under it, everything else the background.
TEST_F(ViewTest, PaintShowsTheRightPixelsAtSeveralZooms) {
  FloatImage image;
  MakeRamp(&image, 23, 17);
  CHDRImageView* view = Open(image, "paint");
  ASSERT_TRUE(view);
  const struct {
    float zoom;
    int ox, oy;
  } cases[] = {{1, 0, 0}, {2, -3, 5}, {4, -37, -11}, {8, 10, 3}, {0.5f, -3, 2}, {1, 300, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " origin " << c.ox << "," << c.oy);
    view->m_zoom = c.zoom;
    view->m_originX = c.ox;
    view->m_originY = c.oy;
    Repaint(view);
    const QImage& s = view->Surface();
    ASSERT_GT(s.width(), 20);
    const ByteImage& d = view->m_displayImage;
    const int shownW = int(d.width * c.zoom), shownH = int(d.height * c.zoom);
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        const QRgb got = s.pixel(x, y) & 0xFFFFFF;
        const bool over = x >= c.ox && x < c.ox + shownW && y >= c.oy && y < c.oy + shownH;
        if (!over) {
          ASSERT_EQ(got, kBackground & 0xFFFFFF) << x << "," << y;
        } else if (c.zoom >= 1) {
          const int col = int(std::floor((x - c.ox) / c.zoom)), row = int(std::floor((y - c.oy) / c.zoom));
          ASSERT_EQ(got, Expected(d, col, row) & 0xFFFFFF) << x << "," << y;
        }
      }
  }
}

// A view large enough for the blit to be split into bands of rows: every band
// shows exactly the display pixels under it.
TEST_F(ViewTest, LargePaintShowsTheRightPixelsInEveryBand) {
  FloatImage image;
  MakeRamp(&image, 931, 651);
  CHDRImageView* view = Open(image, "large");
  ASSERT_TRUE(view);
  AfxGetMainFrame()->GetWidget()->resize(1400, 1100);
  CFrameWnd* frame = view->GetParentFrame();
  CRect outer, client;
  frame->GetWindowRect(&outer);
  view->GetClientRect(&client);
  frame->MoveWindow(0, 0, 1000 + outer.Width() - client.Width(), 700 + outer.Height() - client.Height());
  Settle(view);
  for (const float zoom : {1.0f, 4.0f}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    view->m_zoom = zoom;
    view->m_originX = -7;
    view->m_originY = 5;
    Repaint(view);
    const QImage& s = view->Surface();
    ASSERT_GE(int64_t(s.width()) * s.height(), int64_t(1) << 19) << "too small to split";
    const ByteImage& d = view->m_displayImage;
    const int shownW = int(d.width * zoom), shownH = int(d.height * zoom);
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        const QRgb got = s.pixel(x, y) & 0xFFFFFF;
        if (x >= -7 && x < -7 + shownW && y >= 5 && y < 5 + shownH) {
          const int col = int(std::floor((x + 7) / zoom)), row = int(std::floor((y - 5) / zoom));
          ASSERT_EQ(got, Expected(d, col, row) & 0xFFFFFF) << x << "," << y;
        } else {
          ASSERT_EQ(got, kBackground & 0xFFFFFF) << x << "," << y;
        }
      }
  }
}

TEST_F(ViewTest, DisplayImageIsRebuiltOnlyAfterAnUpdate) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  CHDRImageView* view = Open(image, "dirty");
  ASSERT_TRUE(view);
  view->m_originX = view->m_originY = 0;
  Repaint(view);
  const QRgb before = view->Surface().pixel(0, 0);
  // The document changes, but nobody said so: zooming and repainting keep the old bytes.
  view->GetDocument()->m_image->rows[0][0] = FloatPixel(0, 0, 0);
  Repaint(view);
  EXPECT_EQ(view->Surface().pixel(0, 0), before);
  view->OnUpdate(nullptr, 0, nullptr);
  view->UpdateWindow();
  EXPECT_EQ(view->Surface().pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST_F(ViewTest, ExposureCommandsAndReadouts) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  CHDRImageView* view = Open(image, "exposure");
  ASSERT_TRUE(view);
  EXPECT_EQ(Pane(kPaneExposureZoom), "+0.00 stops, 放大 1 x");
  EXPECT_TRUE(AfxRunCommand(ID_EXPOSURE_STOP_UP));
  EXPECT_EQ(view->m_exposureMultiplier, 2.0f);
  EXPECT_EQ(Pane(kPaneExposureZoom), "+1.00 stops, 放大 1 x");
  Key(view, Qt::Key_Minus, Qt::KeypadModifier);
  Key(view, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(view->m_exposureMultiplier, 0.5f);
  Key(view, Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(view->m_exposureMultiplier, float(0.5f * 1.0717734625362931));
  EXPECT_TRUE(AfxRunCommand(ID_EXPOSURE_RESET));
  EXPECT_EQ(view->m_exposureMultiplier, 1.0f);
  view->m_zoom = 0.25f;
  view->m_exposureMultiplier = 0.5f;
  view->RefreshDisplay(TRUE);
  EXPECT_EQ(Pane(kPaneExposureZoom), "-1.00 stops, 放大 1/4 x");
  // The pixel readout follows the mouse.
  view->m_zoom = 4.0f;
  view->m_originX = view->m_originY = 0;
  view->OnMouseMove(0, CPoint(7, 3));
  EXPECT_EQ(Pane(kPaneColumn), "  1");
  EXPECT_EQ(Pane(kPaneRow), "  0");
  char red[32];
  std::snprintf(red, sizeof red, "%2.3f", image.rows[0][1].r);
  EXPECT_EQ(Pane(kPaneRed), red);
  view->m_zoom = 1.0f;
  view->m_originX = view->m_originY = 20;
  view->OnMouseMove(0, CPoint(10, 10));
  EXPECT_EQ(Pane(kPaneColumn), "-10");
  EXPECT_EQ(Pane(kPaneRed), "-");
}

TEST_F(ViewTest, ZoomKeysAndCommandsAnchorAndStopAtTheLimits) {
  FloatImage image;
  MakeRamp(&image, 40, 20);
  CHDRImageView* view = Open(image, "zoom");
  ASSERT_TRUE(view);
  view->m_originX = 10;
  view->m_originY = 20;
  // Ctrl with + zooms about the image centre (30, 30 on screen).
  Key(view, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(view->m_zoom, 2.0f);
  EXPECT_EQ(view->m_originX, -10);
  EXPECT_EQ(view->m_originY, 10);
  Key(view, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(view->m_zoom, 1.0f);
  EXPECT_EQ(view->m_originX, 10);
  // The command uses the stored anchor.
  view->m_zoomAnchor = ViewPoint{0, 0};
  view->m_zoom = 512.0f;
  AfxRunCommand(ID_VIEW_ZOOM_IN);
  EXPECT_EQ(view->m_zoom, 1024.0f);
  AfxRunCommand(ID_VIEW_ZOOM_IN);
  EXPECT_EQ(view->m_zoom, 1024.0f);
  view->m_zoom = 1.0f / 128;
  AfxRunCommand(ID_VIEW_ZOOM_OUT);
  AfxRunCommand(ID_VIEW_ZOOM_OUT);
  EXPECT_EQ(view->m_zoom, 0.00390625f);
  view->UpdateWindow();
  EXPECT_EQ(Pane(kPaneExposureZoom), "+0.00 stops, 放大 1/256 x");
}

TEST_F(ViewTest, NavigationAndChannelKeys) {
  FloatImage image;
  MakeRamp(&image, 10, 10);
  CHDRImageView* view = Open(image, "keys");
  ASSERT_TRUE(view);
  CRect client;
  view->GetClientRect(&client);
  view->m_originX = view->m_originY = 0;
  Key(view, Qt::Key_Left);
  EXPECT_EQ(view->m_originX, -(client.Width() / 8));
  Key(view, Qt::Key_2, Qt::KeypadModifier);
  EXPECT_EQ(view->m_originY, client.Height() / 8);
  Key(view, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view->m_originX, -(client.Width() / 8) + client.Width() / 2);
  // Numeric pad 5 centres; the top-row 5 does nothing.
  Key(view, Qt::Key_5);
  EXPECT_EQ(view->m_originY, client.Height() / 8);
  Key(view, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(view->m_originX, client.Width() / 2 - 5);
  EXPECT_EQ(view->m_originY, client.Height() / 2 - 5);
  // Channel keys: the top-row digits, not the numeric pad.
  Key(view, Qt::Key_1);
  EXPECT_EQ(ChannelMask, 6);
  Key(view, Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(ChannelMask, 6);
  Key(view, Qt::Key_QuoteLeft);
  EXPECT_EQ(ChannelMask, 1);
  Key(view, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(ChannelMask, 4);
  // Blue alone shows as grey.
  view->m_originX = view->m_originY = 0;
  Repaint(view);
  const QRgb p = view->Surface().pixel(2, 2);
  EXPECT_NE(qBlue(p), 0);
  EXPECT_EQ(qRed(p), qBlue(p));
  EXPECT_EQ(qGreen(p), qBlue(p));
  Key(view, Qt::Key_AsciiTilde, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ChannelMask, 7);
  Key(view, Qt::Key_QuoteLeft);
  EXPECT_EQ(ChannelMask, 0);
  Repaint(view);
  EXPECT_EQ(view->Surface().pixel(2, 2) & 0xFFFFFF, 0u);
  ChannelMask = 7;
}

TEST_F(ViewTest, FittingTheFrameGrowsClampsAndLeavesAMaximisedFrame) {
  FloatImage small, large, tiny;
  // Wider than its title needs, so the frame follows the picture exactly.
  MakeRamp(&small, 250, 100);
  MakeRamp(&large, 5000, 4000);
  MakeRamp(&tiny, 4, 3);
  CHDRImageView* view = Open(small, "fitsmall");
  ASSERT_TRUE(view);
  QApplication::processEvents();
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 250);
  EXPECT_EQ(client.Height(), 100);
  view->m_zoom = 2.0f;
  AfxRunCommand(ID_VIEW_FIT_WINDOW);
  QApplication::processEvents();
  view->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 500);
  EXPECT_EQ(client.Height(), 200);
  EXPECT_EQ(view->m_originX, 0);
  // A picture narrower than the title bar needs: the frame keeps its minimum,
  // and the picture is centred in the client it then has, below the title bar.
  CHDRImageView* small4 = Open(tiny, "fittiny");
  ASSERT_TRUE(small4);
  QWidget* sub = small4->GetParentFrame()->GetWidget();
  small4->GetClientRect(&client);
  EXPECT_EQ(sub->width(), sub->minimumWidth());
  EXPECT_GT(client.Width(), 4);
  EXPECT_EQ(client.Height(), 3);
  EXPECT_EQ(small4->m_originX, client.Width() / 2 - 2);
  EXPECT_EQ(small4->m_originY, 0);
  CHDRImageView* big = Open(large, "fitlarge");
  ASSERT_TRUE(big);
  CFrameWnd* frame = big->GetParentFrame();
  CRect f;
  frame->GetWindowRect(&f);
  EXPECT_EQ(f.left, 0);
  EXPECT_EQ(f.top, 0);
  big->GetClientRect(&client);
  EXPECT_LT(client.Width(), 5000);
  EXPECT_EQ(big->m_originX, client.Width() / 2 - 2500);
  // Maximised: only centred.
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  QApplication::processEvents();
  CRect before;
  frame->GetWindowRect(&before);
  big->m_zoom = 0.5f;
  AfxRunCommand(ID_VIEW_FIT_WINDOW);
  QApplication::processEvents();
  CRect after;
  frame->GetWindowRect(&after);
  EXPECT_EQ(after, before);
  big->GetClientRect(&client);
  EXPECT_EQ(big->m_originX, client.Width() / 2 - 1250);
}

// The title as the document window draws it: elided to its title bar's label.
std::string ShownTitle(QMdiSubWindow* sub, const QFont& font) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.subControls = QStyle::SC_All;
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = int(sub->windowState());
  const int border = 4;
  opt.rect = QRect(border, border, sub->width() - 2 * border,
                   sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub) - border);
  opt.text = sub->windowTitle();
  opt.fontMetrics = QFontMetrics(font);
  const int width = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, sub).width();
  return opt.fontMetrics.elidedText(sub->windowTitle(), Qt::ElideRight, width).toStdString();
}

// A tiny picture's window is as wide as its whole title needs, the caption
// buttons beside it; the picture keeps zoom 1 and is centred in the wider client.
TEST_F(ViewTest, SmallPicturesWindowShowsItsWholeTitle) {
  FloatImage tiny;
  MakeRamp(&tiny, 4, 3);
  for (const char* name : {"s", "sky-at-dusk-over-the-harbour", "天空"}) {
    SCOPED_TRACE(name);
    CHDRImageView* view = Open(tiny, name);
    ASSERT_TRUE(view);
    auto* sub = qobject_cast<QMdiSubWindow*>(view->GetParentFrame()->GetWidget());
    ASSERT_TRUE(sub);
    const std::string title = std::string(name) + ".pfm";
    ASSERT_EQ(sub->windowTitle().toStdString(), title);
    QFont plain = QApplication::font("QMdiSubWindowTitleBar"), bold = plain;
    bold.setBold(true);
    EXPECT_EQ(ShownTitle(sub, plain), title);
    EXPECT_EQ(ShownTitle(sub, bold), title);
    EXPECT_EQ(view->m_zoom, 1.0f);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(view->m_originX, client.Width() / 2 - 2);
    Repaint(view);
    const ByteImage& display = view->m_displayImage;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        EXPECT_EQ(view->Surface().pixel(view->m_originX + col, view->m_originY + row) & 0xFFFFFF,
                  Expected(display, col, row) & 0xFFFFFF) << col << "," << row;
  }
}

// Page Up (or numeric pad 9) brings up the window behind the active one and
// sends the active one to the bottom; Page Down (or numeric pad 3) brings up
// the bottom one. Either way, repeated presses visit every window.
TEST_F(ViewTest, PageKeysStepThroughEveryWindow) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  CHDRImageView* a = Open(image, "window-a");
  CHDRImageView* b = Open(image, "window-b");
  CHDRImageView* c = Open(image, "window-c");
  ASSERT_TRUE(a && b && c);
  auto active = [] { return static_cast<CHDRImageView*>(AfxGetMainFrame()->GetActiveView()); };
  ASSERT_EQ(active(), c);
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    std::vector<CHDRImageView*> visits;
  } cases[] = {
      {Qt::Key_PageUp, Qt::NoModifier, {b, a, c}},
      {Qt::Key_9, Qt::KeypadModifier, {b, a, c}},
      {Qt::Key_PageDown, Qt::NoModifier, {a, b, c}},
      {Qt::Key_3, Qt::KeypadModifier | Qt::ShiftModifier, {a, b, c}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    std::vector<CHDRImageView*> visits;
    for (int i = 0; i < 3; ++i) {
      Key(active(), k.key, k.mods);
      visits.push_back(active());
    }
    EXPECT_EQ(visits, k.visits);
  }
  // A window raised without activation sits above the active one; forward
  // still goes to the one behind the active window.
  a->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_EQ(active(), c);
  Key(c, Qt::Key_PageUp);
  EXPECT_EQ(active(), b);
}

// Shift+Delete is the cut accelerator too; cut has no handler, so the key goes
// on to the view's Delete rule. An enabled accelerator still takes its key.
TEST_F(ViewTest, ShiftDeleteReachesTheDeleteRuleWhileCutIsDisabled) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  CHDRImageView* view = Open(image, "delete");
  ASSERT_TRUE(view);
  ASSERT_FALSE(AfxGetMainFrame()->IsCommandEnabled(ID_EDIT_CUT));
  static std::vector<CHDRImageView*> told;
  told.clear();
  CHDRImageView::DeleteRuleObserver = [](CHDRImageView* v) { told.push_back(v); };
  for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers()}) {
    // A real key press asks first whether a shortcut wants the key.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Delete, mods);
    override.ignore();
    QApplication::sendEvent(view->GetWidget(), &override);
    EXPECT_FALSE(override.isAccepted());
    Key(view, Qt::Key_Delete, mods);
  }
  CHDRImageView::DeleteRuleObserver = nullptr;
  EXPECT_EQ(told, (std::vector<CHDRImageView*>{view, view}));
  // Ctrl+A is select all's, not the view's.
  Key(view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(view->HasSelection());
}

// A multiplier typed as 0, negative or not finite reaches no undefined
// conversion: the view paints and reads out.
TEST_F(ViewTest, UnusableMultipliersStillPaint) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  CHDRImageView* view = Open(image, "badexposure");
  ASSERT_TRUE(view);
  for (float m : {0.0f, -2.0f, INFINITY, NAN}) {
    for (int mode = 0; mode < 4; ++mode) {
      view->m_negativeMode = mode;
      view->m_exposureMultiplier = m;
      view->RefreshDisplay(TRUE);
      EXPECT_FALSE(view->m_displayImage.IsEmpty());
    }
  }
  view->m_negativeMode = 0;
  view->m_exposureMultiplier = 0.0f;
  view->RefreshDisplay(TRUE);
  EXPECT_EQ(Pane(kPaneExposureZoom), "-inf stops, 放大 1 x");
  EXPECT_EQ(view->Surface().pixel(view->m_originX, view->m_originY) & 0xFFFFFF, 0u);
}

// Save As with the display settings writes what the view shows, also when the
// latest change has not been painted yet.
TEST_F(ViewTest, SaveAsLendsADisplayImageRebuiltFirst) {
  FloatImage image;
  MakeRamp(&image, 8, 6);
  CHDRImageView* view = Open(image, "lend");
  ASSERT_TRUE(view);
  view->UpdateWindow();
  view->m_exposureMultiplier = 4.0f;
  view->m_negativeMode = 2;
  view->OnUpdate(nullptr, 0, nullptr);  // no paint follows
  const std::string target = testsupport::TempPath("lent.bmp");
  modal::ExpectDialog(IDD_SAVE_FORMAT, [](DialogDriver& d) { d.Click(IDC_SAVE_FORMAT_BMP); });
  modal::ExpectFileDialog({target});
  modal::ExpectMessageBox(IDYES);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_SAVE_AS));
  EXPECT_EQ(view->GetDocument()->m_lentDisplayImage, nullptr);
  ByteImage expected, saved;
  ASSERT_TRUE(expected.FromFloatOffsetChannels(image.Pixels(), 8, 6, 4.0f, 2.2f, 7));
  ASSERT_TRUE(saved.ReadBMP(target.c_str()));
  ASSERT_EQ(saved.width, 8);
  ASSERT_EQ(saved.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Expected(saved, x, y), Expected(expected, x, y)) << x << "," << y;
}

}  // namespace

namespace {

UINT MenuState(UINT id) { return AfxGetMainFrame()->GetMenu()->GetMenuState(id, MF_BYCOMMAND); }

TEST_F(ViewTest, NegativeModesColourAndTheirTicks) {
  FloatImage image;
  image.SetSize(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.rows[y][x] = FloatPixel(-1.0f, 0.5f, -0.25f);
  CHDRImageView* a = Open(image, "negative-a");
  ASSERT_TRUE(a);
  a->m_originX = a->m_originY = 0;
  // Cancelling the chooser changes nothing, also not a custom colour the user set.
  a->m_negativeColour = RGB(1, 2, 3);
  modal::ExpectColourChooserCancel();
  AfxRunCommand(ID_NEGATIVE_COLOUR);
  EXPECT_EQ(a->m_negativeMode, 0);
  EXPECT_EQ(a->m_negativeColour, RGB(1, 2, 3));
  EXPECT_TRUE(MenuState(ID_NEGATIVE_ABSOLUTE) & MF_CHECKED);
  modal::ExpectColourChooser(RGB(255, 0, 0), {{8, RGB(40, 50, 60)}});
  AfxRunCommand(ID_NEGATIVE_COLOUR);
  EXPECT_EQ(a->m_negativeMode, 1);
  EXPECT_EQ(a->m_negativeColour, RGB(255, 0, 0));
  // Opened full at the view's colour with the run's custom colours: the very
  // dark ones first, black after them.
  ASSERT_EQ(modal::ColourChoosers().size(), 2u);
  const modal::ColourChooserRecord& opened = modal::ColourChoosers()[1];
  EXPECT_EQ(opened.initial, RGB(1, 2, 3));
  EXPECT_TRUE(opened.flags & CC_FULLOPEN);
  EXPECT_TRUE(opened.flags & CC_ANYCOLOR);
  const COLORREF dark[8] = {RGB(0, 0, 0),   RGB(17, 17, 17), RGB(0, 0, 17),  RGB(0, 17, 0),
                            RGB(17, 0, 0),  RGB(0, 17, 17),  RGB(17, 17, 0), RGB(17, 0, 17)};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(opened.customColours[i], i < 8 ? dark[i] : 0u) << i;
  EXPECT_TRUE(MenuState(ID_NEGATIVE_COLOUR) & MF_CHECKED);
  EXPECT_FALSE(MenuState(ID_NEGATIVE_ABSOLUTE) & MF_CHECKED);
  // A negative channel shows the colour's component for it: red 255, blue 0.
  const QRgb p = a->Surface().pixel(1, 1);
  EXPECT_EQ(qRed(p), 255);
  EXPECT_EQ(qBlue(p), 0);
  EXPECT_GT(qGreen(p), 0);
  // The menu is shared: activating another view ticks that view's mode.
  CHDRImageView* b = Open(image, "negative-b");
  ASSERT_TRUE(b);
  EXPECT_TRUE(MenuState(ID_NEGATIVE_ABSOLUTE) & MF_CHECKED);
  EXPECT_FALSE(MenuState(ID_NEGATIVE_COLOUR) & MF_CHECKED);
  AfxRunCommand(ID_NEGATIVE_OFFSET_GREY);
  EXPECT_TRUE(MenuState(ID_NEGATIVE_OFFSET_GREY) & MF_CHECKED);
  EXPECT_EQ(a->m_negativeMode, 1);
  // The custom colour set in the other view's chooser is kept for the run.
  modal::ExpectColourChooserCancel();
  AfxRunCommand(ID_NEGATIVE_COLOUR);
  ASSERT_EQ(modal::ColourChoosers().size(), 3u);
  EXPECT_EQ(modal::ColourChoosers()[2].customColours[8], RGB(40, 50, 60));
  EXPECT_EQ(modal::ColourChoosers()[2].initial, 0u);  // b's own colour
  EXPECT_EQ(b->m_negativeMode, 2);
  NegativeCustomColours[8] = 0;
  // The channel items follow the mask.
  AfxRunCommand(ID_CHANNEL_GREEN);
  EXPECT_EQ(ChannelMask, 5);
  EXPECT_FALSE(MenuState(ID_CHANNEL_GREEN) & MF_CHECKED);
  EXPECT_TRUE(MenuState(ID_CHANNEL_RED) & MF_CHECKED);
  AfxRunCommand(ID_CHANNEL_ALL);
  EXPECT_TRUE(MenuState(ID_CHANNEL_GREEN) & MF_CHECKED);
}

// Long readouts (a bright pixel, the smallest zoom, far-off columns) are shown
// whole; a pane that had to widen keeps its width, so the bar does not jitter.
TEST_F(ViewTest, LongReadoutsAreNotCutOff) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  image.rows[0][0] = FloatPixel(12345.678f, -2500.5f, 999999.0f);
  CHDRImageView* view = Open(image, "long");
  ASSERT_TRUE(view);
  view->m_zoom = 0.00390625f;
  view->m_exposureMultiplier = float(std::ldexp(1.0, -16));
  view->m_originX = view->m_originY = 0;
  view->OnMouseMove(0, CPoint(0, 0));
  view->RefreshDisplay(TRUE);
  EXPECT_EQ(Pane(kPaneExposureZoom), "-16.00 stops, 放大 1/256 x");
  EXPECT_EQ(Pane(kPaneBlue), "999999.000");
  CStatusBar* bar = AfxGetMainFrame()->StatusBar();
  auto fits = [&](int i) {
    QLabel* l = bar->PaneLabel(i);
    return l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text());
  };
  for (int i : {5, 6, 7, 8}) EXPECT_TRUE(fits(i)) << i << " " << Pane(i);
  const int wide = bar->PaneLabel(8)->width();
  EXPECT_GT(wide, 120);
  view->m_zoom = 1.0f;
  view->OnMouseMove(0, CPoint(-100000, -100000));
  for (int i : {2, 3}) EXPECT_TRUE(fits(i)) << i << " " << Pane(i);
  view->RefreshDisplay(TRUE);
  EXPECT_EQ(bar->PaneLabel(8)->width(), wide);
}

// Counts a label's paints and those that came while the view was still inside
// its own paint: a pane drawn there lands over its old text without its background.
class PanePaintWatch : public QObject {
 public:
  PanePaintWatch(QWidget* view, QWidget* pane) : view_(view) { pane->installEventFilter(this); }
  int paints = 0, nested = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      if (view_->testAttribute(Qt::WA_WState_InPaintEvent)) ++nested;
    }
    return false;
  }

 private:
  QWidget* view_;
};

TEST_F(ViewTest, ReadoutPanesAreNotDrawnFromInsideTheViewsPaint) {
  FloatImage image;
  MakeRamp(&image, 40, 30);
  CHDRImageView* view = Open(image, "panes");
  ASSERT_TRUE(view);
  QWidget* w = view->GetWidget();
  ASSERT_TRUE(w->isVisible());
  PanePaintWatch watch(w, AfxGetMainFrame()->StatusBar()->PaneLabel(2));
  // A mouse move outside any paint still redraws the pane at once.
  view->m_originX = view->m_originY = 0;
  view->m_zoom = 1;
  QMouseEvent move(QEvent::MouseMove, QPointF(7, 3), w->mapToGlobal(QPointF(7, 3)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  EXPECT_EQ(Pane(kPaneColumn), "  7");
  EXPECT_GE(watch.paints, 1);
  // A paint of the view writes the readouts too; the pane follows after it.
  view->m_originX = -5;
  view->Invalidate(FALSE);
  w->repaint();
  QApplication::processEvents();
  EXPECT_EQ(Pane(kPaneColumn), " 12");
  EXPECT_GE(watch.paints, 2);
  EXPECT_EQ(watch.nested, 0);
}

// The panes always describe the active view: a window activated, the window
// left active by a close, or uncovered without a paint rewrites them; a paint or
// a mouse move in another window leaves them alone; after the last close they
// go back to their labels.
TEST_F(ViewTest, ReadoutsFollowTheActiveViewThroughActivationAndClose) {
  FloatImage image;
  MakeRamp(&image, 8, 8);
  CHDRImageView* a = Open(image, "readout-a");
  ASSERT_TRUE(a);
  a->OnMouseMove(0, CPoint(a->m_originX + 2, a->m_originY + 1));
  const std::string aRed = Pane(kPaneRed), aColumn = Pane(kPaneColumn);
  EXPECT_EQ(aColumn, "  2");
  CHDRImageView* b = Open(image, "readout-b");
  ASSERT_TRUE(b);
  ASSERT_EQ(AfxGetMainFrame()->GetActiveView(), b);
  for (int i = 0; i < 16; ++i) AfxRunCommand(ID_EXPOSURE_STOP_DOWN);
  b->OnMouseMove(0, CPoint(b->m_originX + 7, b->m_originY + 7));
  EXPECT_EQ(Pane(kPaneExposureZoom), "-16.00 stops, 放大 1 x");
  EXPECT_EQ(Pane(kPaneColumn), "  7");

  // Activation.
  static_cast<CMDIChildWnd*>(a->GetParentFrame())->ActivateFrame();
  ASSERT_EQ(AfxGetMainFrame()->GetActiveView(), a);
  EXPECT_EQ(Pane(kPaneExposureZoom), "+0.00 stops, 放大 1 x");
  EXPECT_EQ(Pane(kPaneColumn), aColumn);
  EXPECT_EQ(Pane(kPaneRed), aRed);
  // The other window painting or under the mouse does not take them over.
  Repaint(b);
  b->OnMouseMove(0, CPoint(b->m_originX + 5, b->m_originY + 5));
  EXPECT_EQ(Pane(kPaneExposureZoom), "+0.00 stops, 放大 1 x");
  EXPECT_EQ(Pane(kPaneColumn), aColumn);
  // Uncovered: the window shows its kept surface and the panes follow.
  AfxGetMainFrame()->StatusBar()->SetPaneText(kPaneExposureZoom, "stale");
  a->GetWidget()->repaint();
  EXPECT_EQ(Pane(kPaneExposureZoom), "+0.00 stops, 放大 1 x");

  // A close leaves the other window active and the panes with it.
  static_cast<CMDIChildWnd*>(b->GetParentFrame())->ActivateFrame();
  EXPECT_EQ(Pane(kPaneExposureZoom), "-16.00 stops, 放大 1 x");
  ASSERT_TRUE(AfxGetMainFrame()->RunCommand(ID_FILE_CLOSE));
  QApplication::processEvents();
  ASSERT_EQ(AfxGetMainFrame()->GetActiveView(), a);
  EXPECT_EQ(Pane(kPaneExposureZoom), "+0.00 stops, 放大 1 x");
  EXPECT_EQ(Pane(kPaneColumn), aColumn);
  EXPECT_EQ(Pane(kPaneRed), aRed);

  ASSERT_TRUE(AfxGetMainFrame()->RunCommand(ID_FILE_CLOSE));
  QApplication::processEvents();
  const std::vector<std::string> labels = {Pane(kPanePixelLabel), Pane(kPaneColumn), Pane(kPaneRow),
                                           Pane(kPaneColourLabel), Pane(kPaneRed), Pane(kPaneGreen),
                                           Pane(kPaneBlue), Pane(kPaneExposureZoom)};
  EXPECT_EQ(labels, (std::vector<std::string>{"像素", "X -", "Y -", "颜色", "R -", "G -", "B -", "停止"}));
}

}  // namespace
