// Dialogs as windows, through the test driver: timers, the mouse and its
// capture, a tool window's own menu bar, the dialog's scroll bar, drawing.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <vector>

#include <gtest/gtest.h>

#include "platform/App.h"
#include "platform/DC.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/ModalSeam.h"
#include "platform/Resources.h"
#include "platform/Surface.h"

namespace {

// Feeds two small text dialogs and a menu to the resource loader and runs them as real windows,
// with a DialogDriver standing in for the user. The dialog classes append what their handlers
// receive to public vectors, and the input tests compare those records with what was driven in. A
// modal test queues its script with modal::ExpectDialog before calling DoModal, which then runs
// it. The tool window is created modeless and driven directly. The fixture registers the resources
// before a test and looks for unused expectations after it.
const char kPlain[] =
    "dialog 9101 \"Plain\"\n"
    "static 10 \"label\"\n"
    "button 1 \"OK\"\n";

// The menu line ties this dialog to resource 9103, which becomes its own menu bar. The toolwindow
// style is what the test later finds as the Qt::Tool flag.
const char kTool[] =
    "dialog 9102 \"点\"\n"
    "menu 9103\n"
    "style toolwindow resizable\n"
    "listctrl 11 \"\"\n";

// The ids cover different cases: 9201 has a handler, 9202 has none, 9204 sits in a nested popup,
// and 9203 starts ticked. 9205 and 9206 lie directly on the bar, the first with a handler and the
// second without.
const char kToolMenu[] =
    "popup \"点(&P)\"\n"
    "  item 9201 \"&新建点\"\n"
    "  item 9202 \"&保存\"\n"
    "  separator\n"
    "  popup \"更多\"\n"
    "    item 9204 \"深\"\n"
    "  end\n"
    "end\n"
    "popup \"显示(&D)\"\n"
    "  item 9203 \"显&示点\" checked\n"
    "end\n"
    "item 9205 \"新建(&N)\"\n"
    "item 9206 \"无(&X)\"\n";

void Register() {
  // SetUp comes here before each test of the fixture, so the flag limits the registration to once
  // per process.
  static bool once = false;
  if (once) return;
  once = true;
  // Static, so the table outlives this call, as the texts it points to do. The size leaves out the
  // literal's terminating zero, which is not part of the template.
  static const res::EmbeddedFile files[] = {
      {"dialog_9101.txt", reinterpret_cast<const unsigned char*>(kPlain), sizeof(kPlain) - 1},
      {"dialog_9102.txt", reinterpret_cast<const unsigned char*>(kTool), sizeof(kTool) - 1},
      {"menu_9103.txt", reinterpret_cast<const unsigned char*>(kToolMenu), sizeof(kToolMenu) - 1},
  };
  // The count is written by hand and has to follow the number of rows above.
  res::RegisterFiles(files, 3);
}

class DialogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }
  // Unmet is read before Reset, so that an expectation no dialog used up is reported in the test
  // that queued it.
  void TearDown() override {
    EXPECT_EQ(modal::Unmet(), "");
    modal::Reset();
  }
};

// One mouse handler call. The point is in client coordinates and may be negative or past the edges
// while the capture holds.
struct MouseEvent {
  char what;  // d(own) m(ove) u(p)
  UINT flags;
  CPoint at;
};

// Records handler calls in order of arrival. The object outlives its window, so a test can still
// read the vectors after DoModal has returned.
class WindowDlg : public CDialog {
 public:
  WindowDlg() : CDialog(9101) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 50);
    return TRUE;
  }
  void OnTimer(UINT id) override { ticks.push_back(id); }
  // Taking the capture here is what lets the following moves and the release reach the dialog from
  // outside its client area.
  void OnLButtonDown(UINT flags, CPoint p) override {
    SetCapture();
    mouse.push_back({'d', flags, p});
  }
  void OnMouseMove(UINT flags, CPoint p) override { mouse.push_back({'m', flags, p}); }
  void OnLButtonUp(UINT flags, CPoint p) override {
    ReleaseCapture();
    mouse.push_back({'u', flags, p});
  }
  // Turns a scroll code into a new position and moves the controls by the difference. From 0,
  // SB_LINEDOWN gives 32 and shifts them by 0 - 32, that is 32 pixels up. A thumb at 120 then
  // shifts them by 32 - 120 = -88, so they stand 120 above their start.
  void OnVScroll(UINT code, UINT pos, CControl* control) override {
    scrolls.push_back({code, pos, control != nullptr});
    int next = GetScrollPos(SB_VERT);
    if (code == SB_LINEDOWN) next += 32;
    if (code == SB_LINEUP) next -= 32;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) next = int(pos);
    // The closing notice is recorded above but carries no movement.
    if (code == SB_ENDSCROLL) return;
    // The shift is worked out from the old position, so it must come before SetScrollPos; the
    // other way round the difference would be 0 and the controls would stay put.
    ScrollWindow(0, GetScrollPos(SB_VERT) - next);
    SetScrollPos(SB_VERT, next);
  }
  std::vector<UINT> ticks;
  std::vector<MouseEvent> mouse;
  struct Scroll {
    UINT code, pos;
    bool fromControl;
  };
  std::vector<Scroll> scrolls;
};

// FireTimer delivers a tick by hand and tells whether a timer of that id was running, so the test
// does not wait for the 50 ms to pass.
TEST_F(DialogWindowTest, ATimerFiresFiveTimesInAScriptedModalDialogAndEndsWithIt) {
  WindowDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(d.FireTimer(1));
    EXPECT_FALSE(d.FireTimer(2)) << "no timer 2 was set";
    EXPECT_EQ(dlg.ticks, std::vector<UINT>(5, 1u));
    dlg.KillTimer(1);
    EXPECT_FALSE(d.FireTimer(1));
    // Set again so that a timer is running when OK ends the dialog. Without it the checks after
    // the click would pass merely because of KillTimer.
    dlg.SetTimer(1, 50);
    d.Click(IDOK);
    EXPECT_FALSE(d.FireTimer(1)) << "the dialog has ended";
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.ticks.size(), 5u);
  EXPECT_FALSE(dlg.HasTimer(1)) << "a timer ends with its window";
}

// MouseAt returns whether the dialog itself received the event. It is false for a point outside
// without capture, and also for a point on a control, which takes the event instead.
TEST_F(DialogWindowTest, ADragWithCaptureGoesOnOutsideTheDialogAndStopsAtTheRelease) {
  WindowDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    CRect client;
    dlg.GetClientRect(&client);
    ASSERT_GT(client.Width(), 100);
    const CPoint outside(-40, client.bottom + 300);
    EXPECT_FALSE(d.MouseAt(DialogDriver::Mouse::Move, outside)) << "outside and without capture";
    // A point on a control goes to the control.
    CControl* label = dlg.GetDlgItem(10);
    const QPoint onLabel = label->Widget()->geometry().center();
    EXPECT_FALSE(d.MouseAt(DialogDriver::Mouse::LeftDown, CPoint(onLabel.x(), onLabel.y())));
    // A free spot: the right edge of the client area, mid height.
    const CPoint start(client.right - 3, client.bottom / 2);
    ASSERT_TRUE(d.MouseAt(DialogDriver::Mouse::LeftDown, start));
    EXPECT_TRUE(dlg.HasCapture());
    EXPECT_TRUE(d.MouseAt(DialogDriver::Mouse::Move, outside, MK_LBUTTON));
    EXPECT_TRUE(d.MouseAt(DialogDriver::Mouse::LeftUp, outside));
    EXPECT_FALSE(dlg.HasCapture());
    EXPECT_FALSE(d.MouseAt(DialogDriver::Mouse::Move, outside)) << "the capture has ended";
    // Only the press, the captured move and the release count. The two refused moves and the press
    // on the label must leave no record.
    ASSERT_EQ(dlg.mouse.size(), 3u);
    EXPECT_EQ(dlg.mouse[0].what, 'd');
    EXPECT_EQ(dlg.mouse[0].at, start);
    // The call named no flags, yet the handler sees the button as down; at the release below the
    // flags are 0 again.
    EXPECT_EQ(dlg.mouse[0].flags, MK_LBUTTON);
    EXPECT_EQ(dlg.mouse[1].what, 'm');
    EXPECT_EQ(dlg.mouse[1].at, outside);
    EXPECT_EQ(dlg.mouse[1].flags, MK_LBUTTON);
    EXPECT_EQ(dlg.mouse[2].what, 'u');
    EXPECT_EQ(dlg.mouse[2].at, outside);
    EXPECT_EQ(dlg.mouse[2].flags, 0u);
    // The capture ends with the window too.
    d.MouseAt(DialogDriver::Mouse::LeftDown, start);
    // Leaves with the button still down, so the capture is held when the window goes; the check
    // after DoModal looks at that.
    d.Escape();
  });
  dlg.DoModal();
  EXPECT_FALSE(dlg.HasCapture());
}

TEST_F(DialogWindowTest, TheScrollBarReportsCodesAndTheHandlerMovesTheControls) {
  WindowDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    EXPECT_FALSE(d.Scroll(SB_LINEDOWN)) << "no bar yet";
    // A non-empty range brings up the bar, so the client width has to be read after this call to
    // include its effect.
    dlg.SetScrollRange(SB_VERT, 0, 300, FALSE);
    QWidget* label = dlg.GetDlgItem(10)->Widget();
    const int labelY = label->y();
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), dlg.GetWidget()->width() - dlg.VerticalScrollBar()->sizeHint().width())
        << "the bar takes its width off the client area";
    ASSERT_TRUE(d.Scroll(SB_LINEDOWN));
    // One step makes two notices, the code itself and then SB_ENDSCROLL.
    ASSERT_EQ(dlg.scrolls.size(), 2u);
    EXPECT_EQ(dlg.scrolls[0].code, SB_LINEDOWN);
    EXPECT_FALSE(dlg.scrolls[0].fromControl) << "the window's own bar";
    EXPECT_EQ(dlg.scrolls[1].code, SB_ENDSCROLL);
    EXPECT_EQ(dlg.GetScrollPos(SB_VERT), 32) << "the position the handler set";
    EXPECT_EQ(label->y(), labelY - 32) << "ScrollWindow moves the controls";
    dlg.scrolls.clear();
    ASSERT_TRUE(d.Scroll(SB_THUMBTRACK, 120));
    // The number of tracking notices is left open, so the last two entries are addressed from the
    // end: the final thumb position, then the end of scrolling.
    ASSERT_GE(dlg.scrolls.size(), 3u);
    EXPECT_EQ(dlg.scrolls[0].code, SB_THUMBTRACK);
    EXPECT_EQ(dlg.scrolls[0].pos, 120u);
    EXPECT_EQ(dlg.scrolls[dlg.scrolls.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_EQ(dlg.scrolls.back().code, SB_ENDSCROLL);
    EXPECT_EQ(dlg.GetScrollPos(SB_VERT), 120);
    EXPECT_EQ(label->y(), labelY - 120);
    // A bar whose handler does not set the position stays where it was.
    dlg.scrolls.clear();
    // An empty range hides the bar.
    dlg.SetScrollRange(SB_VERT, 0, 0, FALSE);
    EXPECT_FALSE(d.Scroll(SB_LINEDOWN));
    d.Escape();
  });
  dlg.DoModal();
}

// Needs a running QGuiApplication with a screen, but none of the registered dialogs, so it does
// without the fixture.
TEST(ScreenMetrics, TheUsableHeightIsPositiveAndWithinTheScreen) {
  const int h = GetSystemMetrics(SM_CYFULLSCREEN);
  EXPECT_GT(h, 0);
  EXPECT_LE(h, QGuiApplication::primaryScreen()->geometry().height());
}

class ToolDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  ToolDlg() : CDialog(9102) {}
  void OnNewPoint() { ++newPoints; }
  void OnShowPoints() {
    shown = !shown;
    GetMenu()->CheckMenuItem(9203, shown ? MF_CHECKED : MF_UNCHECKED);
  }
  void OnDeep() { ++deep; }
  // Records the id and then passes it on. The base class looks it up in the command table, so
  // without that call none of the On... handlers would run.
  BOOL OnCommand(UINT id, UINT code) override {
    commands.push_back(id);
    return CDialog::OnCommand(id, code);
  }
  void OnSize(UINT, int cx, int cy) override { sizes.push_back(CSize(cx, cy)); }
  int newPoints = 0, deep = 0;
  // Has to agree with the checked mark of item 9203 in the resource. Starting at false, the first
  // command would set the tick again instead of clearing it.
  bool shown = true;
  std::vector<UINT> commands;
  std::vector<CSize> sizes;
};

// An item is enabled when its id has an entry here. 9202 and 9206 have none and are expected
// greyed; 9201 and 9205 share a handler, so both raise newPoints.
BEGIN_COMMAND_TABLE(ToolDlg, CDialog)
ON_COMMAND(9201, OnNewPoint)
ON_COMMAND(9203, OnShowPoints)
ON_COMMAND(9204, OnDeep)
ON_COMMAND(9205, OnNewPoint)
END_COMMAND_TABLE()

TEST_F(DialogWindowTest, AToolWindowsMenuIsEnabledByItsCommandTableAndRunsThroughOnCommand) {
  ToolDlg tool;
  ASSERT_TRUE(tool.Create());
  ASSERT_NE(tool.GetMenu(), nullptr);
  EXPECT_TRUE(tool.GetWidget()->windowFlags() & Qt::Tool);
  DialogDriver d(&tool);
  EXPECT_TRUE(d.MenuItemEnabled(9201));
  EXPECT_FALSE(d.MenuItemEnabled(9202)) << "no handler: greyed";
  EXPECT_TRUE(d.MenuItemEnabled(9204)) << "in a sub-popup";
  EXPECT_FALSE(d.MenuCommand(9202));
  EXPECT_TRUE(d.MenuCommand(9201));
  EXPECT_TRUE(d.MenuCommand(9204));
  EXPECT_EQ(tool.newPoints, 1);
  EXPECT_EQ(tool.deep, 1);
  // The refused 9202 is absent, so a greyed item never gets as far as OnCommand.
  EXPECT_EQ(tool.commands, (std::vector<UINT>{9201, 9204}));
  // Items of the bar itself follow the table too.
  EXPECT_TRUE(d.MenuCommand(9205));
  EXPECT_EQ(tool.newPoints, 2);
  EXPECT_FALSE(d.MenuItemEnabled(9206));
  EXPECT_FALSE(d.MenuCommand(9206));
  tool.commands.clear();
  // The tick: stored in the resource, then the handler's.
  EXPECT_TRUE(d.MenuItemChecked(9203));
  EXPECT_TRUE(d.MenuCommand(9203));
  EXPECT_FALSE(d.MenuItemChecked(9203));
  EXPECT_TRUE(d.MenuCommand(9203));
  EXPECT_TRUE(d.MenuItemChecked(9203));
  // While a modal dialog runs the tool window is disabled, its menu too.
  {
    // Stands for a running modal dialog until the end of this block; the unchanged newPoints after
    // it shows that the refused command did not run.
    modal::Scope modal;
    EXPECT_FALSE(d.MenuItemEnabled(9201));
    EXPECT_FALSE(d.MenuCommand(9201));
  }
  EXPECT_EQ(tool.newPoints, 2);
  // Sizing: OnSize hears the client area, below the menu bar.
  tool.sizes.clear();
  // The size given is that of the client area, so the window itself ends up taller by its menu
  // bar.
  d.Resize(220, 300);
  ASSERT_FALSE(tool.sizes.empty());
  EXPECT_EQ(tool.sizes.back().cx, 220);
  EXPECT_EQ(tool.sizes.back().cy, 300);
  CRect client;
  tool.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 220, 300));
  EXPECT_GT(tool.GetWidget()->height(), 300) << "the menu bar is not client area";
  tool.DestroyWindow();
}

// The colour bits of the surface's pixel.
uint32_t At(const QImage& s, int x, int y) { return s.pixel(x, y) & 0xFFFFFFu; }

TEST_F(DialogWindowTest, DrawingOnADialogTextExtentAndXorLinesAndThePaintShowsIt) {
  WindowDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    CClientDC dc(&dlg);
    QImage& s = *dc.Surface();
    ASSERT_GT(s.width(), 100);
    // QImage keeps red in the high byte, so this background reads back as 0x0A141E: 10, 20 and 30
    // in hex.
    dc.FillSolidRect(0, 0, s.width(), s.height(), RGB(10, 20, 30));
    // Text: the opaque box is exactly the extent, and nothing is drawn outside it.
    const std::string text = "解 (128): Ag";
    const CSize extent = dc.GetTextExtent(text);
    CSize viaCount;
    // The length counts UTF-8 bytes, not characters: this text has 11 characters but 13 bytes,
    // because the first one takes three.
    ASSERT_TRUE(dc.GetTextExtentPoint32(text.c_str(), int(text.size()), &viaCount));
    EXPECT_EQ(viaCount.cx, extent.cx);
    EXPECT_EQ(viaCount.cy, extent.cy);
    EXPECT_GT(extent.cx, 40);
    dc.SetBkColor(RGB(0, 0, 0));
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(20, 15, text);
    int white = 0;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        const bool inBox = x >= 20 && x < 20 + extent.cx && y >= 15 && y < 15 + extent.cy;
        if (!inBox) {
          // ASSERT leaves the script at the first wrong pixel; EXPECT would report every one of
          // them.
          ASSERT_EQ(At(s, x, y), 0x0A141Eu) << "drawn outside the extent at " << x << "," << y;
        } else {
          ASSERT_NE(At(s, x, y), 0x0A141Eu) << "the opaque box has a hole at " << x << "," << y;
          // Smoothed glyph edges may be grey, so only pure white pixels count as proof of text.
          white += At(s, x, y) == 0xFFFFFFu;
        }
      }
    EXPECT_GT(white, 10) << "the glyphs are drawn";
    // XOR curves through shared vertices, drawn twice, leave every pixel as it was.
    const QImage before = s.copy();
    CPen green(PS_SOLID, 1, RGB(0, 170, 0)), wide(PS_SOLID, 5, RGB(0, 0, 170));
    for (CPen* pen : {&green, &wide}) {
      for (int pass = 0; pass < 2; ++pass) {
        dc.SetROP2(R2_XORPEN);
        CPen* old = dc.SelectObject(pen);
        dc.MoveTo(30, 90);
        // The height follows i * i but wraps at 37: i = 6 gives y = 54 and i = 7 gives 49 % 37 =
        // 12, so y = 78. The line therefore turns sharply at some vertices.
        for (int i = 1; i < 12; ++i) dc.LineTo(30 + 8 * i, 90 - (i * i) % 37);
        dc.SelectObject(old);
        dc.SetROP2(R2_COPYPEN);
        if (pass == 0) {
          // Without this check a pen that draws nothing would pass too, as the picture would also
          // be unchanged after the second pass. On the plain background the green pen turns
          // 0x0A141E into 0x0ABE1E, and the same XOR turns it back.
          EXPECT_NE(s, before);
        }
      }
      EXPECT_EQ(s, before);
    }
    // The stock white pen by inversion, as guide lines are drawn.
    dc.SelectStockObject(WHITE_PEN);
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(5, 5);
    dc.LineTo(5, 60);
    EXPECT_EQ(At(s, 5, 30), 0x0A141Eu ^ 0xFFFFFFu);
    // LineTo omits its last pixel, so in a chain of XOR lines the next segment does not invert the
    // shared vertex a second time.
    EXPECT_EQ(dc.GetPixel(5, 60), RGB(10, 20, 30)) << "the end point is left undrawn";
    // A clip rectangle keeps the drawing inside it.
    dc.SetROP2(R2_COPYPEN);
    // The rectangle covers x and y from 0 to 49, so x = 60 is cut off and x = 40 is drawn.
    dc.IntersectClipRect(CRect(0, 0, 50, 50));
    dc.SetPixel(60, 10, RGB(1, 2, 3));
    EXPECT_EQ(At(s, 60, 10), 0x0A141Eu);
    dc.SetPixel(40, 10, RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(40, 10), RGB(1, 2, 3));
    // The window shows the surface under its controls.
    const QImage shot = dlg.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixel(40, 10) & 0xFFFFFFu, 0x010203u);
    d.Escape();
  });
  dlg.DoModal();
}

}  // namespace
