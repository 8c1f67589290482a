// A first session as a new user would have it, on the offscreen platform: open
// a photograph and an HDR picture made by another program, answer the curve
// question, zoom, change the exposure, select a rectangle and save both as PFM.
// Each step is recorded (a transcript and screenshots in the test folder), and
// the saved files are read back by ImageMagick.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "tests/app/AppFixture.h"
#include "app/HDRImageView.h"
#include "app/ResponseChoice.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/PostedCall.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempPath;

// Plays the part of the user: steps go to a transcript held in memory, while keys and mouse events
// are delivered straight to the view's widget with sendEvent, so each handler has run by the time
// the helper returns.
class NewUserSession : public AppTest {
 protected:
  // Printed at once as well as collected, because the transcript file is written only near the end
  // of the test and a failed ASSERT before that would leave none.
  void Step(const std::string& what) {
    transcript_ << what << "\n";
    std::printf("[session] %s\n", what.c_str());
  }
  void Screenshot(const std::string& name) {
    std::string path = TempPath(name);
    Frame()->GetWidget()->grab().save(QString::fromStdString(path));
    Step("  screenshot " + path);
  }
  // An event passed to sendEvent carries its modifiers but doesn't press a real key, so Ctrl and
  // Shift are forced to match for code that asks KeyState instead. The forcing spans press and
  // release and is then cleared, or it would leak into later steps.
  static void Key(CHDRImageView* view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    KeyState::Force(VK_CONTROL, mods & Qt::ControlModifier);
    KeyState::Force(VK_SHIFT, mods & Qt::ShiftModifier);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view->GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(view->GetWidget(), &release);
    KeyState::ClearForced();
  }
  // `button` is the button that changed and `held` the ones down after the event: a release passes
  // LeftButton with NoButton held, a drag move the reverse. The view coordinates are given as the
  // global position too, so that one is not a true screen position.
  static void Mouse(CHDRImageView* view, QEvent::Type type, int x, int y, Qt::MouseButton button,
                    Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, held, Qt::NoModifier);
    QApplication::sendEvent(view->GetWidget(), &e);
  }
  // Lets the windows show and paint as the message loop would, with whatever the
  // paints post.
  static void Settle() {
    // Several rounds, since handling one message can post another that only a later round picks
    // up.
    for (int i = 0; i < 10; ++i) PumpMessages();
  }
  CHDRImageView* ActiveView() { return theApp.m_pActiveView; }
  static std::string Title(CHDRImageView* view) { return view->GetDocument()->GetTitle(); }

  // 16-bit RGB samples of a file as ImageMagick reads it.
  static bool ReadWithImageMagick(const std::string& path, int w, int h, std::vector<double>* rgb) {
    std::string raw = TempPath("im-samples.rgb");
    if (RunCommand("convert-im6.q16 " + ShellQuote(path) + " -depth 16 -endian MSB rgb:" + ShellQuote(raw)) != 0) return false;
    std::vector<uint8_t> bytes;
    // Raw RGB has no header, so the size must be exactly three two-byte samples per pixel, 1200
    // bytes for 20x10. This also keeps the pairwise read below in bounds.
    if (!testsupport::ReadFileBytes(raw, &bytes) || bytes.size() != size_t(w) * h * 6) return false;
    rgb->clear();
    // High byte first, as asked for with -endian MSB: bytes 0x80 0x00 give 32768 / 65535, about
    // 0.5.
    for (size_t i = 0; i < bytes.size(); i += 2) rgb->push_back(((bytes[i] << 8) | bytes[i + 1]) / 65535.0);
    return true;
  }
  static std::string Identify(const std::string& path) {
    std::string out;
    RunCommand("identify -format '%w %h' " + ShellQuote(path), &out);
    return out;
  }
  std::ostringstream transcript_;
};

TEST_F(NewUserSession, OpensAnswersZoomsExposesSelectsAndSavesAsPfm) {
  REQUIRE_TOOL("convert-im6.q16");
  REQUIRE_TOOL("identify");
  std::string photo = TempPath("holiday.jpg"), scene = TempPath("window.hdr");
  ASSERT_EQ(RunCommand("convert-im6.q16 -size 24x16 gradient:'#203a80'-'#f0c010' -quality 95 " +
                       ShellQuote(photo)), 0);
  ASSERT_EQ(RunCommand("convert-im6.q16 -size 20x10 gradient:'#e0e0e0'-'#102040' " + ShellQuote(scene)), 0);

  // The choice is a global and would otherwise carry an earlier answer into this session.
  g_responseCurveChoice = ResponseCurveChoice();
  Step("start the editor");
  ASSERT_TRUE(Start());

  Step("File/Open: holiday.jpg and window.hdr");
  // Both dialogs' answers are set up before the command runs, because the command returns only
  // after they have been dealt with.
  modal::ExpectFileDialog({photo, scene});
  bool asked = false;
  modal::ExpectDialog(IDD_RESPONSE_CURVE, [&](DialogDriver& d) {
    asked = true;
    Step("  the curve question: \"" + d.Title() + "\", gamma " + d.Text(IDC_RESPONSE_CURVE_GAMMA));
    EXPECT_EQ(d.Text(IDC_RESPONSE_CURVE_GAMMA), "2.20");
    Step("  click 2.20, then OK");
    EXPECT_TRUE(d.Click(IDC_RESPONSE_CURVE_220));
    EXPECT_TRUE(d.Click(1));
  });
  ASSERT_TRUE(AfxRunCommand(ID_FILE_OPEN));
  Settle();
  // The checks inside the callback prove nothing if it never ran, hence the flag.
  EXPECT_TRUE(asked) << "no curve question for the photograph";
  ASSERT_EQ(WindowCount(), 2);
  Screenshot("session-1-opened.png");

  CHDRImageView* hdrView = ActiveView();
  ASSERT_TRUE(hdrView);
  ASSERT_EQ(Title(hdrView), "window.hdr");
  CHDRDoc* hdrDoc = hdrView->GetDocument();
  ASSERT_EQ(hdrDoc->m_image->width, 20);
  ASSERT_EQ(hdrDoc->m_image->height, 10);

  Step("Ctrl with + on window.hdr: zoom in");
  Key(hdrView, Qt::Key_Equal, Qt::ControlModifier);
  Settle();
  EXPECT_FLOAT_EQ(hdrView->m_zoom, 2.0f);

  Step("+ : one stop up");
  Key(hdrView, Qt::Key_Equal);
  Settle();
  EXPECT_FLOAT_EQ(hdrView->m_exposureMultiplier, 2.0f);
  std::string readout = AfxGetMainFrame()->StatusBar()->GetPaneText(kPaneExposureZoom);
  Step("  status bar: " + readout);
  EXPECT_EQ(readout, "+1.00 stops, 放大 2 x");

  // At zoom 2 from the view's origin: the first move with the button down
  // starts the selection at image pixel (2, 1); the release is over (9, 6).
  int ox = hdrView->m_originX, oy = hdrView->m_originY;
  Step("drag a rectangle with the left button");
  Mouse(hdrView, QEvent::MouseMove, ox + 4, oy + 2, Qt::NoButton, Qt::NoButton);
  Mouse(hdrView, QEvent::MouseButtonPress, ox + 4, oy + 2, Qt::LeftButton, Qt::LeftButton);
  // At zoom 2 the first move, offset (5, 3), falls on pixel (2, 1). y stops growing at i = 11
  // while x goes on to 15, so the last offset is (19, 13), pixel (9, 6).
  for (int i = 1; i <= 15; ++i)
    Mouse(hdrView, QEvent::MouseMove, ox + 4 + i, oy + 2 + std::min(i, 11), Qt::NoButton, Qt::LeftButton);
  Mouse(hdrView, QEvent::MouseButtonRelease, ox + 19, oy + 13, Qt::LeftButton, Qt::NoButton);
  Settle();
  EXPECT_TRUE(hdrView->m_selection.active);
  const SelectionCorners& c = hdrView->m_selection.corners;
  Step("  selection " + std::to_string(c.x0) + "," + std::to_string(c.y0) + " - " + std::to_string(c.x1) +
       "," + std::to_string(c.y1));
  // Compared through min and max so the test doesn't depend on which corner the drag started from.
  EXPECT_EQ(std::min(c.x0, c.x1), 2);
  EXPECT_EQ(std::min(c.y0, c.y1), 1);
  EXPECT_EQ(std::max(c.x0, c.x1), 9);
  EXPECT_EQ(std::max(c.y0, c.y1), 6);
  Screenshot("session-2-selected.png");

  std::string hdrOut = TempPath("window-saved.pfm");
  Step("File/Save As: PFM, window-saved.pfm");
  modal::ExpectDialog(IDD_SAVE_FORMAT, [&](DialogDriver& d) { EXPECT_TRUE(d.Click(IDC_SAVE_FORMAT_PFM)); });
  modal::ExpectFileDialog({hdrOut});
  ASSERT_TRUE(AfxRunCommand(ID_FILE_SAVE_AS));

  Step("Page Up: the photograph's window");
  Key(hdrView, Qt::Key_PageUp);
  Settle();
  // Fetched again because Page Up has changed the active view; hdrView and hdrDoc still refer to
  // the other window and are used again below.
  CHDRImageView* photoView = ActiveView();
  ASSERT_TRUE(photoView);
  ASSERT_EQ(Title(photoView), "holiday.jpg");
  CHDRDoc* photoDoc = photoView->GetDocument();
  // The tolerance allows for a gamma held as a float: 2.2f differs from 2.2 by about 5e-8.
  EXPECT_NEAR(photoDoc->m_loadGamma, 2.2, 1e-6);
  EXPECT_FLOAT_EQ(photoView->m_displayGamma, 2.2f);

  std::string photoOut = TempPath("holiday-linear.pfm");
  Step("File/Save As: PFM, holiday-linear.pfm");
  modal::ExpectDialog(IDD_SAVE_FORMAT, [&](DialogDriver& d) { EXPECT_TRUE(d.Click(IDC_SAVE_FORMAT_PFM)); });
  modal::ExpectFileDialog({photoOut});
  ASSERT_TRUE(AfxRunCommand(ID_FILE_SAVE_AS));
  Screenshot("session-3-saved.png");

  std::string transcriptPath = TempPath("session.txt");
  testsupport::WriteFileText(transcriptPath, transcript_.str());
  RecordProperty("transcript", transcriptPath);

  // ImageMagick reads both saved files with the images' sizes and values.
  EXPECT_EQ(Identify(hdrOut), "20 10");
  std::vector<double> got;
  ASSERT_TRUE(ReadWithImageMagick(hdrOut, 20, 10, &got));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // The expected values are the document's own pixels over the full 20x10, so neither the
      // doubled exposure nor the selection may affect what was saved.
      const FloatPixel& p = hdrDoc->m_image->rows[y][x];
      const double want[3] = {p.r, p.g, p.b};
      for (int k = 0; k < 3; ++k)
        ASSERT_NEAR(got[3 * (y * 20 + x) + k], want[k], 2 / 65535.0) << x << "," << y << " channel " << k;
    }

  EXPECT_EQ(Identify(photoOut), "24 16");
  std::vector<double> photoBytes, linear;
  ASSERT_TRUE(ReadWithImageMagick(photo, 24, 16, &photoBytes));
  ASSERT_TRUE(ReadWithImageMagick(photoOut, 24, 16, &linear));
  for (size_t i = 0; i < linear.size(); ++i) {
    // Another JPEG decoder may differ by one step.
    double b = std::round(photoBytes[i] * 255.0);
    // For byte 128 the accepted range is (127/255)^2.2 to (129/255)^2.2, about 0.216 to 0.223.
    // Clamping matters at the ends: for b = 0 the base would be negative, and pow with a
    // fractional exponent would give NaN.
    double low = std::pow(std::max(b - 1, 0.0) / 255.0, 2.2), high = std::pow(std::min(b + 1, 255.0) / 255.0, 2.2);
    ASSERT_GE(linear[i], low - 2 / 65535.0) << "sample " << i;
    ASSERT_LE(linear[i], high + 2 / 65535.0) << "sample " << i;
  }
}

}  // namespace
