// The image commands of the view driven through the command entry point: the
// sequence each one runs (prompt, wait cursor, modified flag, the view's own
// repaint and the other views of the document), their prompts and messages
// with the exact texts, image arithmetic and duplicate.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>
#include <QGuiApplication>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ApplyImageDlg.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/MainFrm.h"
#include "app/Resource.h"
#include "app/viewmodel/DisplaySettings.h"
#include "image/FloatImage.h"
#include "ops/Effects.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "tests/app/AppFixture.h"
#include "tests/app/SaveOnClose.h"
#include "tests/common/TestImages.h"

namespace {

using testsupport::FilledImage;
using testsupport::SamePixels;

FloatImage Fixture(int w = 10, int h = 8) {
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.rows[y][x] = FloatPixel(0.1f + 0.05f * x, 0.2f + 0.03f * y, 0.3f + 0.01f * float(x + y));
  return image;
}

// A pixel's components, comparable and printable.
std::vector<float> C(const FloatPixel& p) { return {p.r, p.g, p.b}; }

// What the sequence was doing while the operation ran.
struct OperationSeen {
  int calls = 0;
  // Starts at -1 so that "the operation never ran" stays distinct from "it ran without a wait
  // cursor", which records 0.
  int waitDepth = -1;
  bool waitCursorShown = false;
};
// Global because the observer is a plain function pointer with no place for a context argument.
// SetUp resets it, and a test that runs several commands resets it between them.
OperationSeen g_seen;

// Runs inside the command, the one moment at which an open wait cursor can be observed; by the
// time AfxRunCommand returns the level is closed again.
void RecordOperation(CHDRImageView*) {
  ++g_seen.calls;
  g_seen.waitDepth = theApp.WaitCursorDepth();
  const QCursor* c = QGuiApplication::overrideCursor();
  // Qt returns null when no override cursor is set, hence the pointer test before the shape is
  // read.
  g_seen.waitCursorShown = c && c->shape() == Qt::WaitCursor;
}

// The application object outlives a single test, so whatever a test hooks into or leaves open
// would reach the next one. SetUp and TearDown put the observer and the record back around each
// test.
class ImageCommandTest : public SharedAppTest {
 protected:
  void SetUp() override {
    SharedAppTest::SetUp();
    g_seen = OperationSeen{};
    CHDRImageView::ImageOperationObserver = &RecordOperation;
  }
  void TearDown() override {
    // The observer is static in the view class. Clearing it before the base class closes the
    // windows keeps that closing from reaching RecordOperation.
    CHDRImageView::ImageOperationObserver = nullptr;
    // Every window the test opened, results of arithmetic and duplicates included.
    SharedAppTest::TearDown();
    // Checked after the windows are gone: a level left open by a command would otherwise stay in
    // the shared application and shift the depths seen by later tests.
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
  }
  static CHDRImageView* ActiveView() { return theApp.m_pActiveView; }
  // Goes through the first view, so the document must have at least one. The result is null if
  // that view's frame is not an MDI child.
  static CMDIChildWnd* Frame(CDocument* doc) {
    return dynamic_cast<CMDIChildWnd*>(doc->Views().at(0)->GetParentFrame());
  }
  // The cast is unchecked; it holds because the documents used here have CHDRImageView views. The
  // index must be below the number of views.
  static CHDRImageView* ViewOf(CDocument* doc, size_t i = 0) {
    return static_cast<CHDRImageView*>(doc->Views().at(i));
  }
  // Paints whatever is pending, so that a later change shows as a new invalid area.
  static void Settle(CDocument* doc) {
    for (CView* v : doc->Views()) v->PaintNow();
  }
  // Tests the same state as Untouched: display image up to date, nothing waiting to be painted.
  // The state alone cannot tell a finished repaint from no change, so callers pair this one with a
  // check that the pixels did change.
  static bool Repainted(CHDRImageView* v) { return !v->m_displayDirty && v->InvalidRegion().isEmpty(); }
  static bool Untouched(CHDRImageView* v) { return !v->m_displayDirty && v->InvalidRegion().isEmpty(); }
  // Both halves are needed: the display image must be rebuilt and an area must be waiting for
  // paint. It proves something only after Settle, since an older pending paint would satisfy it
  // too.
  static bool Told(CHDRImageView* v) { return v->m_displayDirty && !v->InvalidRegion().isEmpty(); }
  // Titles come in the template's document order, in which a newly opened document is last.
  std::vector<std::string> Titles() {
    std::vector<std::string> t;
    for (CDocument* d : theApp.m_pDocTemplate->Documents()) t.push_back(d->GetTitle());
    return t;
  }
};

// How the user answers a command's prompt, if it has one.
enum class Prompt { None, GetNumber, GetTwoNumbers, GetThreeNumbers, ColourChooser };

int TemplateOf(Prompt p) {
  switch (p) {
    case Prompt::GetNumber: return IDD_GET_NUMBER;
    case Prompt::GetTwoNumbers: return IDD_GET_TWO_NUMBERS;
    case Prompt::GetThreeNumbers: return IDD_GET_THREE_NUMBERS;
    // None and ColourChooser have no dialog template; Answer deals with both before it calls this,
    // so the 0 is not used as a template.
    default: return 0;
  }
}

// Queues the reply and returns; nothing is shown yet. It must be called before the command is run,
// because the command's modal prompt takes its answer from the queue while AfxRunCommand is still
// on the stack.
void Answer(Prompt p, bool ok) {
  if (p == Prompt::None) return;
  if (p == Prompt::ColourChooser) {
    if (ok)
      modal::ExpectColourChooser(RGB(200, 150, 100));
    else
      modal::ExpectColourChooserCancel();
    return;
  }
  // ok and p are captured by value because the script runs after Answer has returned.
  modal::ExpectDialog(TemplateOf(p), [ok, p](DialogDriver& d) {
    // The prompt runs before the wait cursor.
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
    // Scale by the defaults would change nothing.
    if (p == Prompt::GetThreeNumbers) d.Type(IDC_GET_THREE_NUMBERS_VALUE1, "2");
    d.Click(ok ? IDOK : IDCANCEL);
  });
}

// The commands that run the sequence, with what their rows of the command
// table say (and where the program marks more than the table: every command
// that changes pixels marks the document modified).
struct SequenceRow {
  // The command id, also used as the trace text, so that a failure names the row it came from.
  UINT id;
  Prompt prompt;
  // True when the operation runs inside one wait cursor level; false means depth 0 and no override
  // cursor.
  bool wait;
  bool marksEmptyImage;  // the flag is set even when the image is empty
};
// Shared by three tests: the full sequence, cancelling (rows with a prompt) and the empty image. A
// row added here is therefore run on a filled and on an empty image, and must change the fixture's
// pixels with the answer that Answer gives.
const SequenceRow kSequenceRows[] = {
    {ID_IMAGE_DCT, Prompt::None, false, false},
    {ID_IMAGE_IDCT, Prompt::None, false, false},
    {ID_EFFECT_VIGNETTE, Prompt::GetTwoNumbers, true, false},
    {ID_EFFECT_RANDOM, Prompt::None, false, false},
    {ID_EFFECT_SEPIA, Prompt::ColourChooser, true, false},
    {ID_EFFECT_QUANTISE, Prompt::None, false, false},
    {ID_EFFECT_SIGNED_QUANTISE, Prompt::None, false, false},
    {ID_EFFECT_CAMERA_CURVE, Prompt::None, true, true},
    {ID_PIXEL_SCALE, Prompt::GetThreeNumbers, false, true},
    {ID_PIXEL_CLEAR, Prompt::GetThreeNumbers, false, true},
    {ID_PIXEL_EXPAND_TO_EXPOSURE, Prompt::None, false, false},
    {ID_PIXEL_CLAMP_TO_EXPOSURE, Prompt::None, false, false},
    {ID_PIXEL_THRESHOLD, Prompt::GetNumber, false, true},
    {ID_PIXEL_WHITE_BALANCE, Prompt::None, false, true},
    // Geometry (the pan and the resize, whose defaults change nothing, are in
    // GeometryFilterCommands_test.cpp):
    {ID_IMAGE_ROTATE90, Prompt::None, false, true},
    {ID_IMAGE_ROTATE180, Prompt::None, false, true},
    {ID_IMAGE_ROTATE270, Prompt::None, false, true},
    {ID_IMAGE_FLIP_HORIZONTAL, Prompt::None, false, true},
    {ID_IMAGE_FLIP_VERTICAL, Prompt::None, false, true},
    {ID_SIZE_HALF, Prompt::None, false, false},
    {ID_SIZE_DOUBLE, Prompt::None, false, false},
    {ID_SIZE_HALF_X, Prompt::None, false, false},
    {ID_SIZE_HALF_Y, Prompt::None, false, false},
    {ID_IMAGE_CROP, Prompt::None, false, true},
    {ID_PIXEL_SWAP_BYTE_ORDER, Prompt::None, false, false},
    // Filters:
    {ID_FILTER_GAUSSIAN_BLUR, Prompt::GetNumber, true, true},
    {ID_FILTER_X_DERIVATIVE, Prompt::None, true, true},
    {ID_FILTER_Y_DERIVATIVE, Prompt::None, true, true},
    {ID_FILTER_INTERLACE, Prompt::None, true, true},
    {ID_FILTER_HORIZONTAL_MOTION_BLUR, Prompt::GetNumber, true, true},
    {ID_FILTER_NEIGHBOUR_AVERAGE, Prompt::None, true, true},
    {ID_FILTER_GRADIENT, Prompt::None, true, true},
    {ID_FILTER_CORNER_DETECT, Prompt::None, true, true},
    {ID_FILTER_SMALL_CIRCLE_BLUR, Prompt::None, true, true},
};

TEST_F(ImageCommandTest, EachCommandRunsTheSequenceOfItsRow) {
  const FloatImage fixture = Fixture();
  CHDRDoc* doc = Open(fixture, "sequence.pfm");
  ASSERT_TRUE(doc);
  CHDRImageView* first = ActiveView();
  // A second window on the same document; commands now come through it.
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_NEW));
  ASSERT_EQ(doc->Views().size(), 2u);
  // The new window is now the active one, so own is the view that receives the commands and first
  // is the "other view" that has to be notified.
  CHDRImageView* own = ActiveView();
  ASSERT_NE(own, first);
  for (const SequenceRow& row : kSequenceRows) {
    SCOPED_TRACE(row.id);
    *doc->m_image = fixture;
    // Cleared per row; otherwise the mark left by the previous command would make the IsModified
    // check below pass by itself.
    doc->SetModifiedFlag(FALSE);
    // Set anew for each row because expanding to the exposure puts it back to 1. At 2 the clamp
    // limit is 1 / 2 = 0.5, and red in column 9 (0.55) exceeds it; at 1 the limit would be 1.0, no
    // fixture value would reach it and the clamp row would change nothing.
    own->m_exposureMultiplier = 2.0f;
    // Crop and white balance work on the selection; without one, white balance stops at a message
    // box.
    own->m_selection.active = true;
    // Left, top, right, bottom with both ends included: columns 1 to 3 and rows 1 to 2, a 3 × 2
    // area inside the 10 × 8 image.
    own->m_selection.corners = SelectionCorners{1, 1, 3, 2};
    // Must follow the changes above and precede the command, so that a pending paint found
    // afterwards comes from the command.
    Settle(doc);
    // The call count accumulates, so it starts again at zero for each row.
    g_seen = OperationSeen{};
    Answer(row.prompt, true);
    ASSERT_TRUE(AfxRunCommand(row.id));
    EXPECT_EQ(g_seen.calls, 1);
    // Exactly 1, not merely above 0: a nested second level would fail here. A value of -1 would
    // mean the observer was never called.
    EXPECT_EQ(g_seen.waitDepth, row.wait ? 1 : 0);
    EXPECT_EQ(g_seen.waitCursorShown, row.wait);
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A flip or a rotation by 180° keeps the size, so this check depends on the fixture having no
    // symmetry.
    EXPECT_FALSE(SamePixels(*doc->m_image, fixture));
    EXPECT_TRUE(doc->IsModified());
    // This view has painted the result already; the other one has been told.
    EXPECT_TRUE(Repainted(own));
    EXPECT_TRUE(Told(first));
    own->m_selection.active = false;
  }
}

TEST_F(ImageCommandTest, ACancelledPromptChangesNothing) {
  const FloatImage fixture = Fixture();
  CHDRDoc* doc = Open(fixture, "cancel.pfm");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_NEW));
  CHDRImageView* own = ActiveView();
  // Picks the other view by comparison, so the test does not depend on the order in which the
  // document lists its views.
  CHDRImageView* other = ViewOf(doc, 0) == own ? ViewOf(doc, 1) : ViewOf(doc, 0);
  for (const SequenceRow& row : kSequenceRows) {
    // Rows without a prompt would run straight away and change the image, which this test never
    // restores.
    if (row.prompt == Prompt::None) continue;
    SCOPED_TRACE(row.id);
    Settle(doc);
    Answer(row.prompt, false);
    ASSERT_TRUE(AfxRunCommand(row.id));
    // Needs no reset per row: SetUp cleared the record and a cancelled command must not reach the
    // operation, so the count stays 0 through the whole loop.
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_TRUE(SamePixels(*doc->m_image, fixture));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Untouched(own));
    EXPECT_TRUE(Untouched(other));
  }
}

TEST_F(ImageCommandTest, OnAnEmptyImageOnlyTheCommandsThatSaySoMarkTheDocument) {
  ASSERT_TRUE(AfxRunCommand(ID_FILE_NEW));
  CHDRDoc* doc = static_cast<CHDRDoc*>(ActiveView()->GetDocument());
  ASSERT_TRUE(doc->m_image->IsEmpty());
  // An active selection takes white balance past its "no selection" message, to the point where it
  // finds that there are no means.
  ActiveView()->m_selection.active = true;
  for (const SequenceRow& row : kSequenceRows) {
    SCOPED_TRACE(row.id);
    // Each row must set the flag itself, so the mark of the row before is removed first.
    doc->SetModifiedFlag(FALSE);
    Answer(row.prompt, true);
    // White balance has no pixels to take means of and says so.
    if (row.id == ID_PIXEL_WHITE_BALANCE) modal::ExpectMessageBox(IDOK);
    ASSERT_TRUE(AfxRunCommand(row.id));
    EXPECT_TRUE(doc->m_image->IsEmpty());
    // White balance is taken out here because it ends at its message box and leaves the document
    // unmarked.
    const bool marks = row.marksEmptyImage && row.id != ID_PIXEL_WHITE_BALANCE;
    // IsModified returns a BOOL; comparing with FALSE turns it into a bool that can be compared
    // with marks.
    EXPECT_EQ(doc->IsModified() != FALSE, marks);
  }
  // Sepia ends after its chooser without a wait cursor or a repaint.
  EXPECT_EQ(modal::ColourChoosers().size(), 1u);
}

TEST_F(ImageCommandTest, PromptsCarryTheirTitlesLabelsAndDefaults) {
  CHDRDoc* doc = Open(Fixture(7, 5), "prompts.pfm");
  ASSERT_TRUE(doc);
  // Vignette: min(7, 5) / 2 = 2 and ⌊⌊√74⌋ / 2⌋ = 4.
  modal::ExpectDialog(IDD_GET_TWO_NUMBERS, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "晕影");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_DESCRIPTION), "");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_LABEL1), "内半径");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_LABEL2), "外半径");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_VALUE1), "2");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_VALUE2), "4");
    // Leaving by Escape applies nothing, which the unmodified check at the end of the test depends
    // on.
    d.Escape();
  });
  AfxRunCommand(ID_EFFECT_VIGNETTE);
  struct Three {
    UINT id;
    const char* title;
    const char* value;
  };
  // Both commands share one dialog template, so title and default value are what tells them apart:
  // 1 leaves pixels unchanged when scaling, 0 clears them to black. The script may capture t by
  // reference because the command runs it within the same iteration.
  for (const Three& t : {Three{ID_PIXEL_SCALE, "以规模像素", "1.000000"}, Three{ID_PIXEL_CLEAR, "以清晰的像素", "0.000000"}}) {
    modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [&](DialogDriver& d) {
      EXPECT_EQ(d.Title(), t.title);
      EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_LABEL1), "红");
      EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_LABEL2), "绿");
      EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_LABEL3), "蓝");
      for (int id : {IDC_GET_THREE_NUMBERS_VALUE1, IDC_GET_THREE_NUMBERS_VALUE2, IDC_GET_THREE_NUMBERS_VALUE3})
        EXPECT_EQ(d.Text(id), t.value);
      d.Escape();
    });
    AfxRunCommand(t.id);
  }
  modal::ExpectDialog(IDD_GET_NUMBER, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "阈值");
    EXPECT_EQ(d.Text(IDC_GET_NUMBER_LABEL), "像素值");
    EXPECT_EQ(d.Text(IDC_GET_NUMBER_VALUE), "1.000000");
    d.Escape();
  });
  AfxRunCommand(ID_PIXEL_THRESHOLD);
  EXPECT_FALSE(doc->IsModified());
}

// The three commands run in sequence on the same image, so each expectation starts from the
// previous result.
TEST_F(ImageCommandTest, ScaleClearAndThresholdUseTheTypedValues) {
  CHDRDoc* doc = Open(FilledImage(3, 2, FloatPixel(0.5f, 2.0f, -1.0f)), "typed.pfm");
  ASSERT_TRUE(doc);
  modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [](DialogDriver& d) {
    d.Type(IDC_GET_THREE_NUMBERS_VALUE1, "2");
    d.Type(IDC_GET_THREE_NUMBERS_VALUE2, "0.25");
    d.Type(IDC_GET_THREE_NUMBERS_VALUE3, "-3");
    d.Click(IDOK);
  });
  AfxRunCommand(ID_PIXEL_SCALE);
  // (0.5, 2, -1) times (2, 0.25, -3) gives (1, 0.5, 3). These products are exact in binary
  // floating point, so equality needs no tolerance.
  EXPECT_EQ(C(doc->m_image->rows[1][2]), C(FloatPixel(1.0f, 0.5f, 3.0f)));
  // Threshold 1.0: (0.99, 1.0, 3) → (0, 1.0, 3).
  doc->m_image->rows[0][0] = FloatPixel(0.99f, 1.0f, 3.0f);
  modal::ExpectDialog(IDD_GET_NUMBER, [](DialogDriver& d) { d.Click(IDOK); });
  AfxRunCommand(ID_PIXEL_THRESHOLD);
  // A component equal to the threshold is kept, and one below it becomes 0. The components are
  // judged separately, not as a pixel.
  EXPECT_EQ(C(doc->m_image->rows[0][0]), C(FloatPixel(0.0f, 1.0f, 3.0f)));
  // This pixel still holds the scaled (1, 0.5, 3): 1 equals the threshold and stays, 0.5 drops to
  // 0.
  EXPECT_EQ(C(doc->m_image->rows[0][1]), C(FloatPixel(1.0f, 0.0f, 3.0f)));
  modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [](DialogDriver& d) {
    d.Type(IDC_GET_THREE_NUMBERS_VALUE1, "0.1");
    // The second field is left alone, so green takes the prompt's default of 0; that is the 0.0
    // expected below.
    d.Type(IDC_GET_THREE_NUMBERS_VALUE3, "7");
    d.Click(IDOK);
  });
  AfxRunCommand(ID_PIXEL_CLEAR);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(C(doc->m_image->rows[y][x]), C(FloatPixel(0.1f, 0.0f, 7.0f)));
}

TEST_F(ImageCommandTest, QuantiseExtendAndClampChangeThePixelsAndMarkTheDocument) {
  FloatImage image = FilledImage(3, 1, FloatPixel(0, 0, 0));
  // These two values lie on either side of a rounding step just under white, and the NaN shows
  // where an undefined component ends up.
  image.rows[0][0] = FloatPixel(0.998f, 0.999f, NAN);
  image.rows[0][1] = FloatPixel(0.3f, 0.2f, -1.0f);
  image.rows[0][2] = FloatPixel(-1.5f, 0.004f, 2.0f);
  CHDRDoc* doc = Open(image, "quantise.pfm");
  ASSERT_TRUE(doc);
  CHDRImageView* view = ActiveView();

  AfxRunCommand(ID_EFFECT_QUANTISE);
  // Steps of 1/256, rounded to the nearest: 0.998 × 256 = 255.49 gives 255/256 = 0.99609375, while
  // 0.999 × 256 = 255.74 gives 256/256 = 1. NaN becomes 0, the lower end of the range.
  EXPECT_EQ(C(doc->m_image->rows[0][0]), C(FloatPixel(0.99609375f, 1.0f, 0.0f)));
  EXPECT_TRUE(doc->IsModified());

  *doc->m_image = image;
  doc->SetModifiedFlag(FALSE);
  AfxRunCommand(ID_EFFECT_SIGNED_QUANTISE);
  // NaN goes to the lower end again, which is -1 in the signed range.
  EXPECT_EQ(doc->m_image->rows[0][0].b, -1.0f);
  // Steps of 1/128 within -1 to 1: 0.004 × 128 = 0.51 rounds to 1, giving 0.0078125. The values
  // -1.5 and 2 lie outside and are cut to the ends.
  EXPECT_EQ(C(doc->m_image->rows[0][2]), C(FloatPixel(-1.0f, 0.0078125f, 1.0f)));
  EXPECT_TRUE(doc->IsModified());

  // Clamp at multiplier 4: 0.3 → 0.25, 0.2 → 0.2, −1 → 0; the exposure stays.
  *doc->m_image = image;
  doc->SetModifiedFlag(FALSE);
  // The brightest value that can be shown is 1 / multiplier, so 4 sets the limit at 0.25.
  view->m_exposureMultiplier = 4.0f;
  AfxRunCommand(ID_PIXEL_CLAMP_TO_EXPOSURE);
  EXPECT_EQ(C(doc->m_image->rows[0][1]), C(FloatPixel(0.25f, 0.2f, 0.0f)));
  EXPECT_EQ(view->m_exposureMultiplier, 4.0f);
  EXPECT_TRUE(doc->IsModified());

  // Extend at multiplier 2 (Ctrl+0): every component doubles, the exposure
  // returns to 0 stops, and the picture on screen stays the same.
  *doc->m_image = image;
  doc->SetModifiedFlag(FALSE);
  view->m_exposureMultiplier = 2.0f;
  // Builds the display image at multiplier 2 before it is recorded; without this the bytes could
  // still belong to the previous exposure.
  view->RefreshDisplay(TRUE);
  const ByteImage* shown = view->CurrentDisplayImage();
  // Copies the bytes, because the display image is rebuilt after the command and the pointer alone
  // would not keep the old picture. Stride times height takes in whole rows, including any
  // padding.
  const std::vector<unsigned char> before(shown->Bits(), shown->Bits() + shown->stride * shown->height);
  QKeyEvent ctrl0(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier);
  // sendEvent delivers the key synchronously, so the command has finished when the next line reads
  // the pixels. This also covers the route from the main window's keyboard shortcut to the
  // command.
  QApplication::sendEvent(theApp.m_pMainFrame->GetWidget(), &ctrl0);
  // Pixel 1 is checked rather than pixel 0, whose blue is NaN and would compare unequal even to
  // itself.
  EXPECT_EQ(C(doc->m_image->rows[0][1]), C(FloatPixel(0.6f, 0.4f, -2.0f)));
  EXPECT_EQ(view->m_exposureMultiplier, 1.0f);
  EXPECT_TRUE(doc->IsModified());
  // Fetched again, since the earlier pointer need not describe the display image any more. The
  // picture must match because value × multiplier is unchanged: 0.3 × 2 before, 0.6 × 1 now.
  shown = view->CurrentDisplayImage();
  EXPECT_EQ(std::vector<unsigned char>(shown->Bits(), shown->Bits() + shown->stride * shown->height), before);
}

TEST_F(ImageCommandTest, DctAndInverseMarkTheDocument) {
  CHDRDoc* doc = Open(FilledImage(10, 8, FloatPixel(1, 1, 1)), "dct.pfm");
  ASSERT_TRUE(doc);
  AfxRunCommand(ID_IMAGE_DCT);
  // The transform of a constant block gathers everything in its first coefficient; the others,
  // such as row 3, column 4 below, come out as zero apart from rounding, hence the tolerance.
  EXPECT_NEAR(doc->m_image->rows[0][0].g, 8.9998264f, 1e-5f);
  EXPECT_NEAR(doc->m_image->rows[3][4].g, 0.0f, 1e-5f);
  EXPECT_EQ(C(doc->m_image->rows[5][9]), C(FloatPixel(1, 1, 1)));  // no block covers column 9
  EXPECT_TRUE(doc->IsModified());
  // Cleared so that the last check proves the inverse marks the document by its own action.
  doc->SetModifiedFlag(FALSE);
  AfxRunCommand(ID_IMAGE_IDCT);
  EXPECT_NEAR(doc->m_image->rows[7][8].r, 1.1249566f, 1e-5f);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(ImageCommandTest, RandomDrawsBlueGreenRedFromTheOneGenerator) {
  CHDRDoc* doc = Open(FilledImage(1, 1, FloatPixel(0, 0, 0)), "random.pfm");
  ASSERT_TRUE(doc);
  // Two presses show that the generator carries on: the second must yield the next three numbers
  // and not repeat the first three.
  for (int press = 0; press < 2; ++press) {
    // A copy of the process's generator in its current state. Drawing from the copy predicts the
    // numbers without using up those the command is about to draw, so it has to be taken before
    // the command, on each press.
    RandomEffectGenerator next = ProcessRandomEffectGenerator();
    // Drawn in the order blue, green, red, which decides the component each number lands in. The
    // scale is written as a multiplication by the reciprocal because the comparison below is exact
    // and a division could differ in the last bit.
    const float b = float(next.Next()) * (1.0f / 32767.0f);
    const float g = float(next.Next()) * (1.0f / 32767.0f);
    const float r = float(next.Next()) * (1.0f / 32767.0f);
    AfxRunCommand(ID_EFFECT_RANDOM);
    EXPECT_EQ(C(doc->m_image->rows[0][0]), C(FloatPixel(r, g, b))) << press;
  }
}

TEST_F(ImageCommandTest, SepiaOpensTheChooserAtTheNegativeColourWithItsOwnCustomColours) {
  CHDRDoc* doc = Open(FilledImage(2, 1, FloatPixel(1.0f, 0.5f, 2.0f)), "sepia.pfm");
  ASSERT_TRUE(doc);
  CHDRImageView* view = ActiveView();
  // An unusual colour, so that finding it as the chooser's initial colour can't be a coincidence
  // with a default.
  view->m_negativeColour = RGB(10, 20, 30);
  COLORREF initialCustom[16];
  // The table belongs to the process and the chooser's edit changes it below, so its state before
  // the run is kept for comparison.
  std::memcpy(initialCustom, SepiaCustomColours, sizeof initialCustom);
  // Scripts two things: the chosen colour and an edit of custom colour 9 made while the chooser is
  // open.
  modal::ExpectColourChooser(RGB(255, 0, 51), {{9, RGB(1, 2, 3)}});
  AfxRunCommand(ID_EFFECT_SEPIA);
  ASSERT_EQ(modal::ColourChoosers().size(), 1u);
  const modal::ColourChooserRecord& first = modal::ColourChoosers()[0];
  EXPECT_EQ(first.initial, RGB(10, 20, 30));
  EXPECT_EQ(first.flags, CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR);
  const COLORREF startTable[8] = {0x11000000, 0x11111111, 0x11110000, 0x11001100,
                                  0x11000011, 0x11111100, 0x11001111, 0x11110011};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(first.customColours[i], initialCustom[i]) << i;
  // The first eight as the process starts with them (only entry 9 is edited below).
  for (int i = 0; i < 8; ++i) EXPECT_EQ(first.customColours[i], startTable[i]) << i;
  // Y = 0.3 R + 0.6 G + 0.1 B = 0.8; the colour's bytes × 1/255.
  const float y = 0.3f * 1.0f + 0.6f * 0.5f + 0.1f * 2.0f;
  // Red byte 255 gives factor 1, so red is 0.8; blue byte 51 gives 51 / 255 = 0.2, so blue is
  // 0.16. The pixel's own colour survives only in y.
  EXPECT_NEAR(doc->m_image->rows[0][1].r, y, 1e-6f);
  // Exact, because a green byte of 0 gives the factor 0.
  EXPECT_EQ(doc->m_image->rows[0][1].g, 0.0f);
  EXPECT_NEAR(doc->m_image->rows[0][1].b, 0.2f * y, 1e-6f);
  EXPECT_TRUE(doc->IsModified());
  // The custom colours are the process's: the next run shows the edit, and the
  // negative colour's chooser keeps its own.
  modal::ExpectColourChooserCancel();
  AfxRunCommand(ID_EFFECT_SEPIA);
  ASSERT_EQ(modal::ColourChoosers().size(), 2u);
  // The second chooser was cancelled but is still recorded with the table it opened with, so the
  // edit from the first run is visible here.
  EXPECT_EQ(modal::ColourChoosers()[1].customColours[9], RGB(1, 2, 3));
  EXPECT_NE(NegativeCustomColours[9], RGB(1, 2, 3));
}

TEST_F(ImageCommandTest, WhiteBalanceFromTheSelection) {
  // A 4 × 2 image whose left 2 × 2 has the means (0.2, 0.4, 0.1).
  FloatImage image = FilledImage(4, 2, FloatPixel(1, 1, 1));
  // Red averages (0.1 + 0.3 + 0.2 + 0.2) / 4 = 0.2, green (0.3 + 0.5 + 0.4 + 0.4) / 4 = 0.4 and
  // blue (0.1 + 0.1 + 0.05 + 0.15) / 4 = 0.1. The right half stays at 1 and would shift the means
  // if it were counted.
  image.rows[0][0] = FloatPixel(0.1f, 0.3f, 0.1f);
  image.rows[0][1] = FloatPixel(0.3f, 0.5f, 0.1f);
  image.rows[1][0] = FloatPixel(0.2f, 0.4f, 0.05f);
  image.rows[1][1] = FloatPixel(0.2f, 0.4f, 0.15f);
  CHDRDoc* doc = Open(image, "balance.pfm");
  ASSERT_TRUE(doc);
  CHDRImageView* view = ActiveView();

  // No selection is active yet, so the first run must end at its message and leave pixels and flag
  // alone.
  modal::ExpectMessageBox(IDOK);
  AfxRunCommand(ID_PIXEL_WHITE_BALANCE);
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "请选择一个区域白平衡.");
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "错误：没有选择指定");
  EXPECT_EQ(modal::MessageBoxes()[0].type, MB_ICONINFORMATION);
  EXPECT_TRUE(SamePixels(*doc->m_image, image));
  EXPECT_FALSE(doc->IsModified());

  // Entirely outside the image (the restrict option off): no pixels, no means.
  view->m_selection.active = true;
  view->m_selection.corners = SelectionCorners{10, 10, 12, 12};
  modal::ExpectMessageBox(IDOK);
  AfxRunCommand(ID_PIXEL_WHITE_BALANCE);
  // The records add up over the test: this run's box is the second, at index 1.
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[1].text, "错误，白平衡通道不能归零");
  EXPECT_EQ(modal::MessageBoxes()[1].caption, AfxGetAppName());
  EXPECT_EQ(modal::MessageBoxes()[1].type, MB_OK);
  EXPECT_FALSE(doc->IsModified());

  // Clamped to the image, this selection covers the left 2 × 2.
  view->m_selection.corners = SelectionCorners{-3, -1, 1, 5};
  AfxRunCommand(ID_PIXEL_WHITE_BALANCE);
  // Still two: the successful run shows no box, and none was queued for it.
  EXPECT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_TRUE(doc->IsModified());
  // m = 0.306: factors (1.53, 0.765, 3.06) over the whole image.
  EXPECT_NEAR(doc->m_image->rows[0][3].r, 1.53f, 1e-5f);
  EXPECT_NEAR(doc->m_image->rows[0][3].g, 0.765f, 1e-5f);
  EXPECT_NEAR(doc->m_image->rows[0][3].b, 3.06f, 1e-5f);
}

TEST_F(ImageCommandTest, ReadoutsShowTheirBoxesAndChangeNothing) {
  CHDRDoc* doc = Open(FilledImage(2, 2, FloatPixel(1, 1, 1)), "readout.pfm");
  ASSERT_TRUE(doc);
  CHDRImageView* view = ActiveView();
  // Clears the paint left from opening, so that the final Untouched check speaks for the readouts.
  Settle(doc);
  struct Case {
    UINT id;
    bool selection;
    const char* caption;
    const char* text;
  };
  // Four pixels of 1 sum to 4 and average 1. With a selection the text gains a heading line and a
  // second column. The sum's caption also differs between the two forms, while the average's does
  // not.
  const Case cases[] = {
      {ID_INFO_SUM, false, "像素总和", "红:\t4.00000000\n绿:\t4.00000000\n蓝:\t4.00000000"},
      {ID_INFO_AVERAGE, false, "像素平均值", "红:\t1.00000000\n绿:\t1.00000000\n蓝:\t1.00000000"},
      {ID_INFO_SUM, true, "像素值总和",
       "\t整个图像\t选择\n红:\t4.00000000\t1.00000000\n绿:\t4.00000000\t1.00000000\n蓝:\t4.00000000\t1.00000000"},
      {ID_INFO_AVERAGE, true, "像素平均值",
       "\t整个图像\t选择\n红:\t1.00000000\t1.00000000\n绿:\t1.00000000\t1.00000000\n蓝:\t1.00000000\t1.00000000"},
  };
  for (const Case& c : cases) {
    // Empties the record of earlier boxes, so each case finds its own at index 0.
    modal::Reset();
    view->m_selection.active = c.selection;
    // Ends included, so equal corners select a single pixel, whose sum is 1. The corners are set
    // in the cases without a selection too: the active flag, not the corners, decides which form
    // is shown.
    view->m_selection.corners = SelectionCorners{1, 0, 1, 0};
    modal::ExpectMessageBox(IDOK);
    AfxRunCommand(c.id);
    ASSERT_EQ(modal::MessageBoxes().size(), 1u);
    EXPECT_EQ(modal::MessageBoxes()[0].caption, c.caption);
    EXPECT_EQ(modal::MessageBoxes()[0].text, c.text);
    EXPECT_EQ(modal::MessageBoxes()[0].type, MB_ICONINFORMATION);
  }
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(SamePixels(*doc->m_image, FilledImage(2, 2, FloatPixel(1, 1, 1))));
  EXPECT_TRUE(Untouched(view));
  // The readouts do not pass through the image operation sequence, so the observer stays silent.
  EXPECT_EQ(g_seen.calls, 0);
}

// The status-bar prompt of every row of the image command table, shown while
// its menu item is highlighted; the rows without an entry leave the pane empty.
TEST_F(ImageCommandTest, EveryImageCommandShowsItsStatusBarPrompt) {
  ASSERT_TRUE(Open(Fixture(), "prompt.pfm"));
  struct Row {
    UINT id;
    const char* prompt;
  };
  // The ids are given as numbers, so this table also holds the numeric values of the commands
  // fixed. Rows with an empty text follow rows with a prompt, which shows that the earlier prompt
  // is removed from the pane.
  const Row rows[] = {
      {32776, "图像顺时针旋转90°"}, {32777, "图像旋转180°"}, {32778, "图像顺时针旋转270°"},
      {32774, "水平翻转图像, (left/right)"}, {32775, "垂直翻转图像 (top/bottom)"},
      {32875, "环绕水平和垂直方向移动图像"}, {32844, "应用DCT变换图像"}, {32845, "应用用的反相DCT变换的图像"},
      {32840, "减少一半的宽度和高度图像"}, {32841, "增加图像，其宽度和高度的两倍"},
      {32852, "减少图像其宽度的一半"}, {32853, "减少图像其高度的一半"}, {33018, ""},
      {32789, "应用一个高斯模糊图像"}, {32834, "在水平方向上计算衍生"}, {32835, "在垂直方向计算衍生"},
      {32851, "应用反交错过滤"}, {32854, "应用水平运动模糊图像"}, {32888, "应用邻近平均过滤图像"},
      {33020, ""}, {33036, ""}, {33041, ""}, {32793, "应用一个小的图像"}, {32791, "随机的像素值"},
      {32792, "棕褐色的色调图像"}, {32846, "2560和1之间的水平量化图像"}, {32847, "256级-1和1之间的量化图像"},
      {33040, ""}, {32807, ""}, {33015, ""}, {32857, "使当前的曝光默认曝光（停）"},
      {32855, "钳位值比白色更大（在当前曝光）"}, {32882, "0和1之间的阈值像素"},
      {32899, "交换字节顺序的浮点值（小/大端）"}, {33019, ""}, {32850, "计算整个图像的总和"}, {33016, ""},
      {32869, "裁剪图像到当前选择"}, {32836, "以一个或多个图像应用不同的计算"}, {32837, "创建这个图片的副本"},
      {57634, "复制选择，并把它放在剪贴板上"}, {57637, "插入剪贴板内容"},
      {32863, "发送到默认的BMP图像编辑器。目前此图像曝光，然后重新进入HDR版本编辑的地区."},
      {32871, "全景图像重新取样"}, {32891, "应用漫射全景图像模糊"},
      {32907, "重新扫描插件目录，并更新此菜单"},
  };
  CMenu* menu = theApp.m_pDocTemplate->Menu();
  CStatusBar* bar = theApp.m_pMainFrame->StatusBar();
  for (const Row& r : rows) {
    QAction* item = menu->ActionOf(r.id);
    ASSERT_NE(item, nullptr) << r.id;
    // Emits the action's hovered signal, the same one a highlighted menu item sends, without
    // opening a menu.
    item->hover();
    EXPECT_EQ(bar->GetPaneText(kPaneMessage), r.prompt) << r.id;
  }
}

// ---- image arithmetic ----

class ApplyImageTest : public ImageCommandTest {
 protected:
  // The base class must run first to prepare the application. Opening in the order A to D gives
  // the documents the indexes 0 to 3 that Run uses for the dialog's lists.
  void SetUp() override {
    ImageCommandTest::SetUp();
    // One-pixel images whose components tell the operations apart.
    a_ = Open(FilledImage(1, 1, FloatPixel(2.0f, -3.0f, 0.5f)), "A.hdr");
    // The zeros in green and blue exercise division, once with each sign of zero.
    b_ = Open(FilledImage(1, 1, FloatPixel(4.0f, 0.0f, -0.0f)), "B.hdr");
    c_ = Open(FilledImage(1, 1, FloatPixel(0.25f, 1.0f, 3.0f)), "C.hdr");
    d_ = Open(FilledImage(1, 1, FloatPixel(-1.0f, 5.0f, 0.125f)), "D.hdr");
    ASSERT_TRUE(a_ && b_ && c_ && d_);
  }
  // Runs the command from A's view with the lists set to a, b, c, d (indexes
  // into the open documents), op and target; then the script's end.
  void Run(int op, int target, const std::function<void(DialogDriver&)>& more = nullptr,
           int a = 0, int b = 1, int c = 2, int d = 3) {
    // Fixes the window the command starts from. A script passed as more replaces the final OK
    // click and so has to end the dialog itself; otherwise the modal command would not return.
    ActivateA();
    modal::ExpectDialog(IDD_APPLY_IMAGE, [=](DialogDriver& dd) {
      dd.SelectItem(IDC_APPLY_IMAGE_A, a);
      dd.SelectItem(IDC_APPLY_IMAGE_B, b);
      dd.SelectItem(IDC_APPLY_IMAGE_C, c);
      dd.SelectItem(IDC_APPLY_IMAGE_D, d);
      dd.SelectItem(IDC_APPLY_IMAGE_OPERATION, op);
      dd.SelectItem(IDC_APPLY_IMAGE_TARGET, target);
      if (more)
        more(dd);
      else
        dd.Click(IDOK);
    });
    AfxRunCommand(ID_IMAGE_CALCULATE);
  }
  void ActivateA() {
    Frame(a_)->ActivateFrame();
    ASSERT_EQ(ActiveView(), ViewOf(a_));
  }
  // Relies on new documents being added at the end of the template's list, so it must be called
  // before anything else is opened.
  CHDRDoc* Newest() { return static_cast<CHDRDoc*>(theApp.m_pDocTemplate->Documents().back()); }
  // Not owned: the application holds the documents. A pointer is dead once its document has been
  // closed.
  CHDRDoc *a_ = nullptr, *b_ = nullptr, *c_ = nullptr, *d_ = nullptr;
};

TEST_F(ApplyImageTest, DialogListsTheDocumentsTheOperationsAndTheTargets) {
  // Started from B's window, B is image A's preset; B, C and D show the first document.
  Frame(b_)->ActivateFrame();
  modal::ExpectDialog(IDD_APPLY_IMAGE, [&](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "应用图像");
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
    auto& dlg = d.As<CApplyImageDlg>();
    const std::vector<std::string> titles = {"A.hdr", "B.hdr", "C.hdr", "D.hdr"};
    for (CComboBox& list : dlg.m_imageLists) {
      ASSERT_EQ(list.GetCount(), 4);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetItemText(i), titles[size_t(i)]);
        // The list item carries the document's address, so the choice is tied to the document
        // itself and not to its title, which need not be unique.
        EXPECT_EQ(list.GetItemData(i), uintptr_t(theApp.m_pDocTemplate->Documents()[size_t(i)]));
      }
    }
    // B is second in the list, hence index 1; the other three lists start at index 0, document A.
    EXPECT_EQ(d.CurSel(IDC_APPLY_IMAGE_A), 1);
    EXPECT_EQ(d.CurSel(IDC_APPLY_IMAGE_B), 0);
    EXPECT_EQ(d.CurSel(IDC_APPLY_IMAGE_C), 0);
    EXPECT_EQ(d.CurSel(IDC_APPLY_IMAGE_D), 0);
    const std::vector<std::string> ops = {"A + B", "A - B", "A * B", "A / B", "| A |", "A * C + B * (1-C)",
                                          "A + B + C + D", "Panorama Blend", "Maximum", "Minimum"};
    ASSERT_EQ(dlg.m_operationList.GetCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dlg.m_operationList.GetItemText(i), ops[size_t(i)]);
    EXPECT_EQ(d.Text(IDC_APPLY_IMAGE_OPERATION), "A + B");
    const std::vector<std::string> targets = {"New Image", "Image A", "Image B", "Image C", "Image D"};
    ASSERT_EQ(dlg.m_targetList.GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg.m_targetList.GetItemText(i), targets[size_t(i)]);
    EXPECT_EQ(d.Text(IDC_APPLY_IMAGE_TARGET), "New Image");
    // The preview button does nothing.
    EXPECT_TRUE(d.Click(IDC_APPLY_IMAGE_PREVIEW));
    // The dialog has to survive the preview click, or the Cancel below would have nothing to
    // close.
    EXPECT_FALSE(d.Ended());
    d.Click(IDCANCEL);
  });
  AfxRunCommand(ID_IMAGE_CALCULATE);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A.hdr", "B.hdr", "C.hdr", "D.hdr"}));
  for (CHDRDoc* doc : {a_, b_, c_, d_}) EXPECT_FALSE(doc->IsModified());
}

TEST_F(ApplyImageTest, EveryOperationIntoANewImage) {
  // A (2, −3, 0.5), B (4, 0, −0), C (0.25, 1, 3), D (−1, 5, 0.125).
  const FloatPixel expected[10] = {
      {6.0f, -3.0f, 0.5f},
      {-2.0f, -3.0f, 0.5f},
      {8.0f, -0.0f, -0.0f},
      {0.5f, FLT_MAX, FLT_MAX},
      {2.0f, 3.0f, 0.5f},
      {0.25f * 2.0f + 0.75f * 4.0f, -3.0f, 3.0f * 0.5f + (1.0f - 3.0f) * -0.0f},
      {5.25f, 3.0f, 3.625f},
      {(2.0f + 4.0f + 0.25f) / 3, (-3.0f + 0.0f + 1.0f) / 3, (0.5f + -0.0f + 3.0f) / 3},
      {4.0f, 5.0f, 3.0f},
      {-1.0f, -3.0f, -0.0f},
  };
  // Worked values: dividing by zero yields FLT_MAX whatever the signs, as for -3 / 0 and 0.5 / -0.
  // Operation 5 mixes by C: red 0.25 × 2 + 0.75 × 4 = 3.5, and green with C = 1 is A alone.
  // Operation 7 averages A, B and C without D, while maximum and minimum take in all four, as D's
  // 5 and -1 show.
  for (int op = 0; op < 10; ++op) {
    SCOPED_TRACE(op);
    const size_t before = theApp.m_pDocTemplate->Documents().size();
    Run(op, 0);
    ASSERT_EQ(theApp.m_pDocTemplate->Documents().size(), before + 1);
    CHDRDoc* result = Newest();
    EXPECT_EQ(result->GetTitle(), "导致");
    EXPECT_EQ(result->GetPathName(), "");
    // The result exists nowhere else.
    EXPECT_TRUE(result->IsModified());
    ASSERT_EQ(result->m_image->width, 1);
    const FloatPixel p = result->m_image->rows[0][0];
    EXPECT_FLOAT_EQ(p.r, expected[op].r);
    EXPECT_FLOAT_EQ(p.g, expected[op].g);
    EXPECT_FLOAT_EQ(p.b, expected[op].b);
    // The result's window is the active one, showing the result.
    EXPECT_EQ(ActiveView()->GetDocument(), result);
    for (CHDRDoc* doc : {a_, b_, c_, d_}) EXPECT_FALSE(doc->IsModified());
    // Closes without asking, although the result is modified, and brings the list back to the four
    // inputs before the next operation.
    result->OnCloseDocument();
  }
}

TEST_F(ApplyImageTest, AnExistingTargetGetsTheResultOfTheImagesAsTheyWere) {
  // Into each of A to D: the same pixels as into a new image, since every image
  // is read as it was at OK.
  for (int op : {5, 7, 8, 9}) {
    // Target 0 is the new image, so 1 to 4 stand for A to D, and docs[target - 1] is the document
    // written to.
    for (int target = 1; target <= 4; ++target) {
      SCOPED_TRACE(std::to_string(op) + " into " + std::to_string(target));
      FloatImage inputs[4];
      CHDRDoc* docs[4] = {a_, b_, c_, d_};
      // Copies of the pixels, needed twice: to show that the inputs not written to are unchanged,
      // and to restore all four before the next round.
      for (int i = 0; i < 4; ++i) inputs[i] = *docs[i]->m_image;
      Run(op, 0);
      CHDRDoc* fresh = Newest();
      // Copied before the document is closed, because its image goes with it.
      const FloatImage intoNew = *fresh->m_image;
      fresh->OnCloseDocument();
      CHDRDoc* targetDoc = docs[target - 1];
      CHDRImageView* targetView = ViewOf(targetDoc);
      // After the first run and right before the second, so that the paint found pending
      // afterwards is caused by the write into this document.
      Settle(targetDoc);
      const size_t count = theApp.m_pDocTemplate->Documents().size();
      Run(op, target);
      EXPECT_EQ(theApp.m_pDocTemplate->Documents().size(), count);
      EXPECT_TRUE(SamePixels(*targetDoc->m_image, intoNew));
      // The target's views are told, and its window asks to save its new pixels.
      EXPECT_TRUE(Told(targetView));
      EXPECT_TRUE(targetDoc->IsModified());
      for (int i = 0; i < 4; ++i) {
        if (docs[i] != targetDoc) {
          EXPECT_TRUE(SamePixels(*docs[i]->m_image, inputs[i]));
          EXPECT_FALSE(docs[i]->IsModified());
        }
        *docs[i]->m_image = inputs[i];
        // Together with the restored pixels this makes the rounds independent; otherwise the next
        // target would be computed from an already overwritten input.
        docs[i]->SetModifiedFlag(FALSE);
      }
    }
  }
}

TEST_F(ApplyImageTest, ChecksShowTheirMessagesAndKeepTheDialogOpen) {
  // E has another size; F (File/New) is empty.
  CHDRDoc* e = Open(FilledImage(2, 1, FloatPixel(1, 1, 1)), "E.hdr");
  ASSERT_TRUE(AfxRunCommand(ID_FILE_NEW));
  ASSERT_TRUE(e);
  struct Case {
    int op, a, b, c, d;
    const char* message;  // null: passes
  };
  // List positions, which follow from the opening order: A to D are 0 to 3, then E, then the new
  // empty document.
  const int E = 4, F = 5;
  // Where several operands have the wrong size, the message shows which one is checked first.
  // Operation 5 with B and C both E complains about C, and operation 6 with B, C and D all E
  // complains about D.
  const Case cases[] = {
      {0, F, 1, 2, 3, "错误，图像大小为零"},
      {0, 0, E, 2, 3, "图像A和B有不同的大小"},
      {3, 0, E, E, E, "图像A和B有不同的大小"},  // C and D are not read
      {4, 0, E, E, E, nullptr},                // | A | reads A only
      {5, 0, E, E, 3, "图片A和C有不同的大小"},
      {5, 0, E, 2, E, "图像A和B有不同的大小"},
      {6, 0, E, E, E, "图片A和D有不同的大小"},
      {9, 0, 1, E, 3, "图片A和C有不同的大小"},
      {7, 0, E, 2, 3, "图像A和B有不同的大小"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    modal::Reset();
    const size_t count = theApp.m_pDocTemplate->Documents().size();
    // Captured by reference so that the script can report back; Run returns only after the dialog
    // has ended, so the variable is still alive.
    bool stayedOpen = false;
    Run(c.op, 0, [&](DialogDriver& d) {
      if (c.message) modal::ExpectMessageBox(IDOK);
      d.Click(IDOK);
      // Read right after the OK click: a failed check leaves the dialog open, a passed one ends
      // it.
      stayedOpen = !d.Ended();
      // A dialog that stayed open must be cancelled here, or the modal command would not return.
      if (stayedOpen) d.Click(IDCANCEL);
    }, c.a, c.b, c.c, c.d);
    if (c.message) {
      ASSERT_EQ(modal::MessageBoxes().size(), 1u);
      EXPECT_EQ(modal::MessageBoxes()[0].text, c.message);
      EXPECT_EQ(modal::MessageBoxes()[0].caption, "Error");
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(theApp.m_pDocTemplate->Documents().size(), count);
    } else {
      EXPECT_TRUE(modal::MessageBoxes().empty());
      EXPECT_FALSE(stayedOpen);
      ASSERT_EQ(theApp.m_pDocTemplate->Documents().size(), count + 1);
      // Removes the result, so that E and F keep their positions and the next case counts from the
      // same number of documents.
      Newest()->OnCloseDocument();
    }
  }
}

TEST_F(ApplyImageTest, WithOneDocumentAPlusBDoublesItIntoANewWindow) {
  // The three pointers are dead after this loop; the rest of the test uses only A and the result.
  for (CHDRDoc* doc : {b_, c_, d_}) doc->OnCloseDocument();
  modal::ExpectDialog(IDD_APPLY_IMAGE, [](DialogDriver& d) {
    for (int id : {IDC_APPLY_IMAGE_A, IDC_APPLY_IMAGE_B, IDC_APPLY_IMAGE_C, IDC_APPLY_IMAGE_D})
      EXPECT_EQ(d.Text(id), "A.hdr");
    d.Click(IDOK);
  });
  AfxRunCommand(ID_IMAGE_CALCULATE);
  ASSERT_EQ(Titles(), (std::vector<std::string>{"A.hdr", "导致"}));
  // All four lists name the same document, so A + B adds the image to itself: (2, -3, 0.5) becomes
  // (4, -6, 1).
  EXPECT_EQ(C(Newest()->m_image->rows[0][0]), C(FloatPixel(4.0f, -6.0f, 1.0f)));
  // Closing the result asks, and Yes writes it.
  EXPECT_EQ(saveonclose::CloseAnswerYesAndSave(Newest(), "arithmetic-save"), "导致.hdr");
  EXPECT_EQ(Titles(), std::vector<std::string>{"A.hdr"});
}

TEST_F(ImageCommandTest, DuplicateOpensAnIdenticalCopyThatAsksToBeSaved) {
  const FloatImage fixture = Fixture();
  CHDRDoc* doc = Open(fixture, "room.hdr");
  ASSERT_TRUE(doc);
  // Marks the original beforehand, so that the later check can show that duplicating leaves its
  // flag alone.
  doc->SetModifiedFlag(TRUE);
  AfxRunCommand(ID_IMAGE_DUPLICATE);
  ASSERT_EQ(Titles(), (std::vector<std::string>{"room.hdr", "room.hdr 副本"}));
  auto* copy = static_cast<CHDRDoc*>(theApp.m_pDocTemplate->Documents().back());
  EXPECT_TRUE(SamePixels(*copy->m_image, fixture));
  // Different row storage: an edit in one document can't reach the other's pixels.
  EXPECT_NE(copy->m_image->rows, doc->m_image->rows);
  EXPECT_TRUE(copy->IsModified());
  EXPECT_EQ(copy->GetPathName(), "");
  EXPECT_EQ(ActiveView()->GetDocument(), copy);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(SamePixels(*doc->m_image, fixture));
  // Duplicating creates a document and changes no existing pixels, so it bypasses the sequence
  // that the observer watches.
  EXPECT_EQ(g_seen.calls, 0);
  // The copy exists nowhere else: closing it asks, and Yes saves it under
  // its title with an extension the save knows.
  EXPECT_EQ(saveonclose::CloseAnswerYesAndSave(copy, "duplicate-save"), "room.hdr 副本.hdr");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"room.hdr"}));
}

TEST_F(ImageCommandTest, DuplicateOfAnEmptyImageDoesNotAsk) {
  ASSERT_TRUE(AfxRunCommand(ID_FILE_NEW));
  CHDRDoc* doc = static_cast<CHDRDoc*>(theApp.m_pDocTemplate->Documents().back());
  ASSERT_TRUE(doc->m_image->IsEmpty());
  AfxRunCommand(ID_IMAGE_DUPLICATE);
  CHDRDoc* copy = static_cast<CHDRDoc*>(theApp.m_pDocTemplate->Documents().back());
  ASSERT_NE(copy, doc);
  // With no pixels there is nothing to lose, so the copy is not marked, unlike the copy of a
  // filled image above.
  EXPECT_FALSE(copy->IsModified());
  // Closes through the frame, the route on which a modified document asks to be saved. No answer
  // is queued, since no question may appear.
  Frame(copy)->OnClose();
  EXPECT_TRUE(modal::MessageBoxes().empty());
}

TEST(WaitCursorTest, NestsAndShowsWhileAnyLevelIsOpen) {
  // This test does not use the fixture class, so it has to obtain the shared application itself.
  ASSERT_TRUE(UseSharedApp());
  EXPECT_EQ(theApp.WaitCursorDepth(), 0);
  // An unmatched end is ignored: the depth stops at 0 instead of going negative, which would
  // swallow the next begin.
  theApp.DoWaitCursor(-1);  // nothing to end
  EXPECT_EQ(theApp.WaitCursorDepth(), 0);
  theApp.DoWaitCursor(1);
  theApp.DoWaitCursor(1);
  EXPECT_EQ(theApp.WaitCursorDepth(), 2);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  theApp.DoWaitCursor(-1);
  // Ending the inner level leaves the outer one open, so the cursor must still be shown.
  EXPECT_EQ(theApp.WaitCursorDepth(), 1);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  // An argument of 0 neither opens nor closes a level; the depth stays at 1.
  theApp.DoWaitCursor(0);
  EXPECT_EQ(theApp.WaitCursorDepth(), 1);
  theApp.DoWaitCursor(-1);
  EXPECT_EQ(theApp.WaitCursorDepth(), 0);
  // Only the end of the last level removes the override cursor, and nothing may be left behind for
  // the tests that share the application.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
