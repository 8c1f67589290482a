// A placed dialog with a plot drawn on it as the camera-curve dialog draws
// one: grid, cut-off lines and handles, XOR curves, text and the anchor icon.
// The screenshot goes to the build folder for a look at its texts and glyphs.
#include <QImage>
#include <QWidget>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/Resource.h"
#include "platform/DC.h"
#include "platform/Dialog.h"
#include "platform/ModalSeam.h"
#include "platform/Resources.h"

namespace {

const char kPlot[] =
    "dialog 9120 \"照相机响应曲线校正\" size 380 372\n"
    "static -1 \"E\\nx\\np\\no\\ns\\nu\\nr\\ne\" center at 2 60 8 120\n"
    "static -1 \"图像像素值\" at 160 346 60 9\n"
    "button 1015 \"选择图像序列\" at 10 356 70 14\n"
    "check 1018 \"规范化\" at 86 358 40 10\n"
    "slider 1022 \"\" at 128 356 60 14\n"
    "button 1004 \"重置\" at 192 356 34 14\n"
    "static 1009 \"迭代: 0\" at 230 359 40 9\n"
    "button 1008 \"开始\" disabled at 272 356 34 14\n"
    "button 1019 \"保存曲线\" at 310 356 48 14\n"
    "static 1007 \"方案 (128):\" at 290 346 70 9\n";

class PlotDlg : public CDialog {
 public:
  PlotDlg() : CDialog(9120) {}
  void OnPaint() override {
    CPaintDC dc(this);
    dc.IntersectClipRect(20, 10, 552, 558);
    dc.FillSolidRect(CRect(20, 10, 552, 558), RGB(0, 0, 0));
    CPen grid(PS_SOLID, 1, RGB(68, 68, 68)), cut(PS_SOLID, 1, RGB(68, 68, 255));
    CPen* old = dc.SelectObject(&grid);
    for (int j = 0; j <= 8; ++j) {
      dc.MoveTo(30 + 64 * j, 10);
      dc.LineTo(30 + 64 * j, 542);
      dc.MoveTo(20, 20 + 64 * j);
      dc.LineTo(552, 20 + 64 * j);
    }
    dc.SelectObject(&cut);
    for (int value : {low, high}) {
      dc.MoveTo(30 + 2 * value, 10);
      dc.LineTo(30 + 2 * value, 542);
    }
    dc.DrawIcon(22 + 2 * low, 542, theApp.LoadIcon(IDI_LOW_CUTOFF));
    dc.DrawIcon(22 + 2 * high, 542, theApp.LoadIcon(IDI_HIGH_CUTOFF));
    dc.DrawIcon(22 + 2 * 128, 524 - 128, theApp.LoadIcon(IDI_ANCHOR));
    // Three curves by exclusive or, each through 256 points.
    const COLORREF colours[3] = {RGB(0, 0, 170), RGB(0, 170, 0), RGB(170, 0, 0)};
    const double gammas[3] = {0.8, 1.0, 1.25};
    dc.SetROP2(R2_XORPEN);
    for (int c = 0; c < 3; ++c) {
      CPen pen(PS_SOLID, 1, colours[c]);
      dc.SelectObject(&pen);
      for (int i = 0; i < 256; ++i) {
        // Each curve is 1 at 128, so all three meet at the anchor.
        const double v = std::pow(i / 128.0, gammas[c]);
        const int x = 30 + 2 * i, y = int(532 - v * 128);
        if (i == 0)
          dc.MoveTo(x, y);
        else
          dc.LineTo(x, y);
      }
      dc.SelectObject(old);
    }
    dc.SetROP2(R2_COPYPEN);
    dc.SelectStockObject(WHITE_PEN);
    dc.SetBkColor(RGB(0, 0, 0));
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(40, 30, "解 (128): R 0.5 G 0.5 B 0.5");
    textExtent = dc.GetTextExtent("解 (128): R 0.5 G 0.5 B 0.5");
    ++paints;
  }
  int low = 20, high = 235, paints = 0;
  CSize textExtent;
};

TEST(PlotDialogScreenshot, APlacedDialogShowsItsPlotUnderItsControls) {
  static const res::EmbeddedFile file = {"dialog_9120.txt", reinterpret_cast<const unsigned char*>(kPlot),
                                         sizeof(kPlot) - 1};
  static bool once = false;
  if (!once) res::RegisterFiles(&file, 1);
  once = true;
  RegisterAppResources();
  PlotDlg dlg;
  QImage shot;
  modal::ExpectDialog(9120, [&](DialogDriver& d) {
    shot = dlg.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixel(70, 300) & 0xFFFFFFu, 0x4444FFu) << "the low cut-off at 20";
    // Painted once for the script and not again for an exposure: the
    // surface shows what was drawn.
    EXPECT_EQ(dlg.paints, 1);
    dlg.low = 60;
    dlg.InvalidateRect(nullptr);
    dlg.UpdateWindow();
    EXPECT_EQ(dlg.paints, 2) << "invalidated, painted again";
    shot = dlg.GetWidget()->grab().toImage();
    d.Escape();
  });
  dlg.DoModal();
  EXPECT_EQ(modal::Unmet(), "");
  modal::Reset();
  ASSERT_GE(dlg.paints, 1);
  ASSERT_GE(shot.width(), 560);
  ASSERT_GE(shot.height(), 590);
  const std::string path = std::string(LUMIVEX_BINARY_DIR) + "/plot-dialog.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  std::printf("[screenshot] %s\n", path.c_str());
  auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
  // Grid lines meet at (30, 20); the end point of each is left out.
  EXPECT_EQ(at(94, 300), 0x444444u);
  EXPECT_EQ(at(40, 100), 0x000000u);
  // The low cut-off line (low 60) and its handle's tip on it, below the zero line.
  EXPECT_EQ(at(150, 300), 0x4444FFu);
  EXPECT_NE(at(150, 545) >> 8, 0u);
  // Nothing of the plot outside its rectangle.
  EXPECT_NE(at(10, 5), 0x000000u);
  // The text on its opaque box: light glyphs on black.
  int light = 0;
  for (int y = 30; y < 30 + dlg.textExtent.cy; ++y)
    for (int x = 40; x < 40 + dlg.textExtent.cx; ++x) light += (at(x, y) & 0xFF) > 0x80;
  EXPECT_GT(light, 60);

}

}  // namespace
