// The camera-curve dialog as it opens, grabbed as the user sees it: the plot
// it paints on itself (grid, cut-off lines and handles, the XOR start curves,
// the anchor) under its placed controls and their texts. The screenshot goes
// to the build folder for a look at its texts and glyphs.
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <string>

#include <gtest/gtest.h>

#include "app/CameraCurveDlg.h"
#include "app/HDRApp.h"
#include "app/Resource.h"
#include "hdr/CameraCurvePlot.h"
#include "platform/DC.h"
#include "platform/Dialog.h"
#include "platform/ModalSeam.h"
#include "platform/Resources.h"

namespace {

namespace plot = camera_curve_plot;

// The dialog's plot is where a test drew a marker: painted over when invalidated.
const COLORREF kMarker = RGB(0, 255, 0);

TEST(PlotDialogScreenshot, TheCameraCurveDialogShowsItsPlotUnderItsControls) {
  RegisterAppResources();
  CCameraCurveDlg dlg;
  QImage first, shot;
  int low = 0, high = 0;
  QRect labelBox;
  std::string labelText;
  modal::ExpectDialog(IDD_CAMERA_CURVE, [&](DialogDriver& d) {
    if (const auto* label = qobject_cast<const QLabel*>(dlg.m_byteLabel.Widget())) {
      labelBox = label->geometry();
      labelText = label->text().toStdString();
    }
    low = dlg.Session().LowCutoff();
    high = dlg.Session().HighCutoff();
    first = dlg.GetWidget()->grab().toImage();
    {
      CClientDC dc(&dlg);
      dc.FillSolidRect(CRect(plot::ByteX(low) - 4, 100, plot::ByteX(low) + 4, 120), kMarker);
    }
    dlg.InvalidateRect(nullptr);
    dlg.UpdateWindow();
    shot = dlg.GetWidget()->grab().toImage();
    d.Escape();
  });
  dlg.DoModal();
  EXPECT_EQ(modal::Unmet(), "");
  modal::Reset();
  ASSERT_GE(shot.width(), plot::kRight);
  ASSERT_GE(shot.height(), plot::kBottom);
  const std::string path = std::string(LUMIVEX_BINARY_DIR) + "/plot-dialog.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  std::printf("[screenshot] %s\n", path.c_str());
  auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(first, shot) << "the invalidated plot is painted again as it was first";
  // A vertical and a horizontal grid line off the curves; the plot's black
  // between the lines.
  EXPECT_EQ(at(plot::kOriginX + plot::kGridStep, 100), 0x444444u);
  EXPECT_EQ(at(plot::kOriginX + 10, plot::kZeroY - 5 * plot::kGridStep), 0x444444u);
  EXPECT_EQ(at(plot::kOriginX + 10, 100), 0x000000u);
  // Both cut-off lines, and the low one's handle below the zero line.
  EXPECT_EQ(at(plot::ByteX(low), 110), 0x4444FFu);
  EXPECT_EQ(at(plot::ByteX(high), 110), 0x4444FFu);
  EXPECT_NE(at(plot::ByteX(low), plot::kGridBottom + 3), 0x000000u);
  // Nothing of the plot outside its rectangle.
  EXPECT_NE(at(plot::kLeft - 10, plot::kTop - 5), 0x000000u);
  // The readout label beside the plot shows its text: dark glyphs on the
  // dialog's light background.
  ASSERT_FALSE(labelBox.isEmpty());
  int dark = 0;
  for (int y = labelBox.top(); y <= labelBox.bottom(); ++y)
    for (int x = labelBox.left(); x <= labelBox.right(); ++x) dark += (at(x, y) & 0xFF) < 0x60;
  EXPECT_GT(dark, 20) << labelText;
}

// A placed slider keeps its rectangle (60 dialog units, 90 pixels) and stays
// clear of the button beside it; only laid-out sliders get a minimum width.
TEST(PlotDialogScreenshot, APlacedSliderKeepsItsRectangle) {
  RegisterAppResources();
  CDialog dlg(IDD_CAMERA_CURVE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_CAMERA_CURVE, nullptr));
  dlg.GetWidget()->show();
  const QRect slider = dlg.GetDlgItem(IDC_CAMERA_CURVE_SMOOTHING)->Widget()->geometry();
  const QRect reset = dlg.GetDlgItem(IDC_CAMERA_CURVE_RESET)->Widget()->geometry();
  const CRect placed = res::DialogUnitsToPixels(CRect(122, 357, 182, 371));
  EXPECT_EQ(slider, QRect(placed.left, placed.top, placed.Width(), placed.Height()));
  EXPECT_EQ(slider.width(), 90);
  EXPECT_LT(slider.right(), reset.left()) << "the slider runs under 重置";
  dlg.DestroyWindow();
}

}  // namespace
