// The panorama commands driven as a user would: the conversion dialog and its
// size coupling, the rotations from angles and from matched points, the
// conversion into a new window or an open document, the diffuse/specular
// convolution with its warning, prompt and progress display; and a round trip
// through the angular map from a Radiance file.
#include <QApplication>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/MatchPointsDlg.h"
#include "app/PanoramaDlg.h"
#include "app/Resource.h"
#include "image/FloatImage.h"
#include "ops/panorama/EnvironmentConvolution.h"
#include "ops/panorama/MatchPointsRotation.h"
#include "ops/panorama/PanoramaConversion.h"
#include "ops/panorama/PanoramaRemap.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "platform/ProgressDialog.h"
#include "tests/app/AppFixture.h"
#include "tests/app/SaveOnClose.h"
#include "tests/common/TestImages.h"

namespace {

using testsupport::SamePixels;

using F = PanoramaFormat;

// A smooth picture in latitude/longitude: each pixel's colour follows its direction.
FloatImage DirectionPicture(int w, int h) {
  // Sampling at pixel centres gives each pixel its own direction. The components of a unit
  // direction run from −1 to 1, and 0.5 + 0.5 * c brings them into 0 to 1, so no colour is
  // negative: the direction (0, 0, -1) becomes the colour (0.5, 0.5, 0).
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vector3 d = LatitudeLongitudeImageToDirection((x + 0.5) / w, (y + 0.5) / h);
      image.rows[y][x] = FloatPixel(0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y, 0.5f + 0.5f * d.z);
    }
  return image;
}

// The index of the item with text in a combo box of the dialog, or -1.
int ItemIndex(DialogDriver& d, int id, const std::string& text) {
  // Items are looked up by text because the lists are sorted by title, so an item's index depends
  // on which documents are open. A missing control skips the loop and gives -1, the same answer as
  // a text that is not in the list.
  CControl* list = d.Dialog().GetDlgItem(id);
  for (int i = 0; list && i < list->GetCount(); ++i)
    if (list->GetItemText(i) == text) return i;
  return -1;
}

// The fixture for the tests that share the running application. Its teardown checks after each
// test that the wait cursor is back at depth 0, so a command path that ends early, by a cancelled
// prompt or an empty source, must release the cursor as well.
class PanoramaTest : public SharedAppTest {
 protected:
  void TearDown() override {
    SharedAppTest::TearDown();
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
  }
  // Needs an active view. A conversion into a new image leaves the new window active, which is how
  // the tests below get hold of its result.
  CHDRDoc* ActiveDoc() { return static_cast<CHDRDoc*>(theApp.m_pActiveView->GetDocument()); }
  // Returns the first document with exactly this title, or null, so callers assert on the result
  // before they use it.
  CHDRDoc* DocTitled(const std::string& title) {
    for (CDocument* d : theApp.m_pDocTemplate->Documents())
      if (d->GetTitle() == title) return static_cast<CHDRDoc*>(d);
    return nullptr;
  }
};

// The order of opening matters: A.hdr comes last, so it is the active document and the dialog
// offers it as the source. It also sorts ahead of b.hdr although it was opened later, which is
// what index 0 in the target list shows.
TEST_F(PanoramaTest, DialogStartsWithItsDefaultsAndCouplesTheSize) {
  ASSERT_TRUE(Open(DirectionPicture(40, 20), "b.hdr"));
  ASSERT_TRUE(Open(DirectionPicture(32, 16), "A.hdr"));
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "全景变换");
    // "New Image" stays selected while the titles are sorted in around it.
    const int newImage = d.CurSel(IDC_PANORAMA_TARGET_IMAGE);
    EXPECT_EQ(d.Dialog().GetDlgItem(IDC_PANORAMA_TARGET_IMAGE)->GetItemText(newImage), "New Image");
    EXPECT_EQ(ItemIndex(d, IDC_PANORAMA_TARGET_IMAGE, "A.hdr"), 0);
    EXPECT_EQ(d.CurSel(IDC_PANORAMA_SOURCE_IMAGE), ItemIndex(d, IDC_PANORAMA_SOURCE_IMAGE, "A.hdr"));
    EXPECT_EQ(d.Text(IDC_PANORAMA_SOURCE_WIDTH), "32");
    EXPECT_EQ(d.Text(IDC_PANORAMA_SOURCE_HEIGHT), "16");
    // The size starts square although the aspect box is checked. The ratio is first applied when a
    // format or a size is changed, as the checks further down show.
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_WIDTH), "1024");
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_HEIGHT), "1024");
    EXPECT_EQ(d.Text(IDC_PANORAMA_SAMPLES), "1");
    EXPECT_TRUE(d.IsChecked(IDC_PANORAMA_BILINEAR));
    EXPECT_TRUE(d.IsChecked(IDC_PANORAMA_KEEP_ASPECT));
    EXPECT_TRUE(d.IsChecked(IDC_PANORAMA_ROTATION_NONE));
    EXPECT_FALSE(d.IsEnabled(IDC_PANORAMA_SET_ROTATION));
    EXPECT_EQ(d.Text(IDC_PANORAMA_KEEP_ASPECT), "使用建议的长宽比 (2:1)");
    // Another source shows its own size.
    d.SelectItem(IDC_PANORAMA_SOURCE_IMAGE, ItemIndex(d, IDC_PANORAMA_SOURCE_IMAGE, "b.hdr"));
    EXPECT_EQ(d.Text(IDC_PANORAMA_SOURCE_WIDTH), "40");

    // Changing the format keeps the width and derives the height: 1024 at 2:1 gives 512.
    d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 3);  // Latitude/Longitude
    EXPECT_EQ(d.Text(IDC_PANORAMA_KEEP_ASPECT), "Use Suggested Aspect Ratio (2:1)");
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_HEIGHT), "512");
    // The coupling works both ways, and the field being typed in leads: a height of 1000 at 2:1
    // sets the width to 2000.
    d.Type(IDC_PANORAMA_TARGET_HEIGHT, "1000");
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_WIDTH), "2000");
    d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 4);  // Vertical Cross
    EXPECT_EQ(d.Text(IDC_PANORAMA_KEEP_ASPECT), "Use Suggested Aspect Ratio (3:4)");
    // 1024 * 4 / 3 is 1365.33, shown as the whole number 1365.
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "1024");
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_HEIGHT), "1365");
    // Uncoupled, the width leaves the height alone; coupling again recomputes at once.
    d.Click(IDC_PANORAMA_KEEP_ASPECT);
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "300");
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_HEIGHT), "1365");
    // The width leads here too: 300 * 4 / 3 = 400 replaces the old 1365.
    d.Click(IDC_PANORAMA_KEEP_ASPECT);
    EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_HEIGHT), "400");

    // The size can be edited for a new image only.
    d.SelectItem(IDC_PANORAMA_TARGET_IMAGE, ItemIndex(d, IDC_PANORAMA_TARGET_IMAGE, "b.hdr"));
    // Both size fields are disabled together, since an open document brings its own size.
    EXPECT_FALSE(d.IsEnabled(IDC_PANORAMA_TARGET_WIDTH));
    EXPECT_FALSE(d.IsEnabled(IDC_PANORAMA_TARGET_HEIGHT));
    d.SelectItem(IDC_PANORAMA_TARGET_IMAGE, ItemIndex(d, IDC_PANORAMA_TARGET_IMAGE, "New Image"));
    EXPECT_TRUE(d.IsEnabled(IDC_PANORAMA_TARGET_WIDTH));
    EXPECT_TRUE(d.IsEnabled(IDC_PANORAMA_TARGET_HEIGHT));

    // Set goes with the two rotation buttons, not with "无".
    d.Click(IDC_PANORAMA_ROTATION_ANGLES);
    EXPECT_TRUE(d.IsEnabled(IDC_PANORAMA_SET_ROTATION));
    d.Click(IDC_PANORAMA_ROTATION_NONE);
    EXPECT_FALSE(d.IsEnabled(IDC_PANORAMA_SET_ROTATION));
    d.Click(IDC_PANORAMA_ROTATION_MATCH_POINTS);
    EXPECT_TRUE(d.IsEnabled(IDC_PANORAMA_SET_ROTATION));
    // The six-images source is read from the chosen document with the list disabled.
    d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 5);
    EXPECT_FALSE(d.IsEnabled(IDC_PANORAMA_SOURCE_IMAGE));
    d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 0);
    EXPECT_TRUE(d.IsEnabled(IDC_PANORAMA_SOURCE_IMAGE));
    d.Escape();
  });
  // The callback above runs only inside AfxRunCommand, so this count is taken before the dialog
  // opens. Escape must leave it unchanged, and the command still returns true: that result says it
  // was handled, not that anything was converted.
  const size_t before = theApp.m_pDocTemplate->Documents().size();
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  EXPECT_EQ(theApp.m_pDocTemplate->Documents().size(), before);
}

// Each refused OK leaves the dialog open with its entries, so the same dialog can be corrected
// step by step until the size is accepted.
TEST_F(PanoramaTest, ANewImageOfNoSizeIsRefusedInTheDialog) {
  CHDRDoc* doc = Open(DirectionPicture(16, 8), "small.hdr");
  ASSERT_TRUE(doc);
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "0");  // the coupled height becomes 0 too
    // The answer has to be queued before the click, because the message box opens and closes while
    // Click is still running.
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    // Uncoupling comes first so that the width can be valid while the height stays 0. With the
    // coupling on, typing 8 would also have given a new height, and the check of the height alone
    // would not be reached.
    d.Click(IDC_PANORAMA_KEEP_ASPECT);
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "8");
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);  // the height is still 0
    EXPECT_FALSE(d.Ended());
    d.Type(IDC_PANORAMA_TARGET_HEIGHT, "4");
    d.Click(IDOK);
    EXPECT_TRUE(d.Ended());
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, kPanoramaSizeMessage);
  // A new image is titled after its source with a suffix, so the document can be found by name.
  CHDRDoc* made = DocTitled("small.hdr 扭曲");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->m_image->width, 8);
  EXPECT_EQ(made->m_image->height, 4);
}

// Into a new window with the rotation of three angles, then with "无" chosen
// after a rotation was set.
TEST_F(PanoramaTest, ANewImageIsTurnedByTheAnglesUnlessNoneIsChosen) {
  const FloatImage source = DirectionPicture(64, 32);
  CHDRDoc* doc = Open(source, "sky.hdr");
  ASSERT_TRUE(doc);
  // Both passes set the same 90° rotation; only the second then chooses none. Each pass closes the
  // document it made, so the next one starts again from sky.hdr.
  for (bool none : {false, true}) {
    SCOPED_TRACE(none ? "none after a rotation" : "rotation");
    modal::ExpectDialog(IDD_PANORAMA, [none](DialogDriver& d) {
      d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 3);
      d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 2);  // Light Probe
      d.Type(IDC_PANORAMA_TARGET_WIDTH, "24");
      EXPECT_EQ(d.Text(IDC_PANORAMA_TARGET_HEIGHT), "24");
      d.Type(IDC_PANORAMA_SAMPLES, "2");
      d.Click(IDC_PANORAMA_ROTATION_ANGLES);
      // Expectations nest: the answer for the inner dialog is queued from inside the outer one,
      // just before the Set button that opens it. Only the third number is typed, and the expected
      // rotation (0, 0, 90) below relies on the other two staying 0.
      modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [](DialogDriver& angles) {
        EXPECT_EQ(angles.Title(), "Specify Rotation Angles (degrees)");
        EXPECT_EQ(angles.Text(IDC_GET_THREE_NUMBERS_LABEL3), "Z axis");
        angles.Type(IDC_GET_THREE_NUMBERS_VALUE3, "90");
        angles.Click(IDOK);
      });
      d.Click(IDC_PANORAMA_SET_ROTATION);
      // Reads the setting from the live dialog before OK. A turn of 90° about Z takes +X to +Y,
      // and the tolerance covers the rounding of the cosine of 90°, which need not come out as
      // exactly 0.
      const Vector3 turned = d.As<CPanoramaDlg>().m_settings.rotation * Vector3(1, 0, 0);
      EXPECT_NEAR(turned.x, 0, 1e-6);
      EXPECT_NEAR(turned.y, 1, 1e-6);
      EXPECT_NEAR(turned.z, 0, 1e-6);
      // The stored rotation is still in the settings at this point; choosing none has to override
      // it, which is why the expected image uses the identity matrix.
      if (none) d.Click(IDC_PANORAMA_ROTATION_NONE);
      d.Click(IDOK);
    });
    ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
    CHDRDoc* made = ActiveDoc();
    ASSERT_NE(made, doc);
    EXPECT_EQ(made->GetTitle(), "sky.hdr 扭曲");
    FloatImage want;
    want.SetSize(24, 24);
    const Matrix3 rotation =
        none ? PanoramaSettings::IdentityRotation() : RotationFromAngles(0, 0, 90);
    // The expected picture comes from calling the remap directly with the dialog's choices: size
    // 24 x 24, 2 samples, bilinear. The arithmetic is then the same on both sides, so the pixels
    // can be compared exactly and not within a tolerance.
    RemapSupersampledBilinearRotated(source, want, F::LatitudeLongitude, F::LightProbe, 2, rotation);
    EXPECT_TRUE(SamePixels(*made->m_image, want));
    // The new image exists nowhere else: closing it asks, and Yes writes it.
    if (none)
      made->OnCloseDocument();
    else
      EXPECT_EQ(saveonclose::CloseAnswerYesAndSave(made, "panorama-save"), "sky.hdr 扭曲.hdr");
  }
}

TEST_F(PanoramaTest, AnExistingTargetKeepsItsSizeIgnoresTheRotationAndIsMarked) {
  const FloatImage source = DirectionPicture(64, 32);
  FloatImage targetStart;
  targetStart.SetSize(20, 20);
  // The target is opened before the source, so source.hdr is the active document and becomes the
  // dialog's default source.
  CHDRDoc* target = Open(targetStart, "target.hdr");
  CHDRDoc* doc = Open(source, "source.hdr");
  ASSERT_TRUE(target && doc);
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 3);
    d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 0);  // Mirrored Ball
    // The width and the rotation are entered while the target is still a new image, as the size
    // fields are disabled once a document is chosen. Neither may have an effect: the result stays
    // 20 x 20 and is compared with a remap that takes no rotation.
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "7");
    d.Click(IDC_PANORAMA_ROTATION_ANGLES);
    modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [](DialogDriver& angles) {
      angles.Type(IDC_GET_THREE_NUMBERS_VALUE1, "45");
      angles.Click(IDOK);
    });
    d.Click(IDC_PANORAMA_SET_ROTATION);
    d.SelectItem(IDC_PANORAMA_TARGET_IMAGE, ItemIndex(d, IDC_PANORAMA_TARGET_IMAGE, "target.hdr"));
    d.Click(IDOK);
  });
  const size_t before = theApp.m_pDocTemplate->Documents().size();
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  EXPECT_EQ(theApp.m_pDocTemplate->Documents().size(), before);
  FloatImage want;
  want.SetSize(20, 20);
  RemapBilinear(source, want, F::LatitudeLongitude, F::MirroredBall);
  EXPECT_TRUE(SamePixels(*target->m_image, want));
  // Only the document written to counts as modified; reading from the source leaves its flag
  // alone.
  EXPECT_TRUE(target->IsModified());
  EXPECT_FALSE(doc->IsModified());
}

// Source and target are one document here, so writing the result must not disturb the pixels still
// to be read. Format and size agree on both sides, so each target pixel centre falls on the same
// source pixel and the outcome can be compared exactly.
TEST_F(PanoramaTest, ConvertingADocumentIntoItselfReadsACopy) {
  const FloatImage source = DirectionPicture(32, 16);
  CHDRDoc* doc = Open(source, "self.hdr");
  ASSERT_TRUE(doc);
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 3);
    d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 3);
    d.SelectItem(IDC_PANORAMA_TARGET_IMAGE, ItemIndex(d, IDC_PANORAMA_TARGET_IMAGE, "self.hdr"));
    d.Type(IDC_PANORAMA_SAMPLES, "0");  // counts as 1
    // The box starts checked, so one click switches to nearest pixels.
    d.Click(IDC_PANORAMA_BILINEAR);
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  // Latitude/longitude to itself by nearest pixels reproduces the picture.
  EXPECT_TRUE(SamePixels(*doc->m_image, source));
  // The flag is set because a conversion was written, even though the pixels came out equal.
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(PanoramaTest, AnEmptySourceIsNotConverted) {
  // An image without SetSize has no pixels, yet its document is listed as a source like any other.
  FloatImage empty;
  CHDRDoc* hollow = Open(empty, "hollow.hdr");
  // The view's own picture has pixels; the chosen source is the one tested.
  CHDRDoc* view = Open(DirectionPicture(8, 4), "full.hdr");
  ASSERT_TRUE(view && hollow);
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    d.SelectItem(IDC_PANORAMA_SOURCE_IMAGE, ItemIndex(d, IDC_PANORAMA_SOURCE_IMAGE, "hollow.hdr"));
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "8");
    d.Click(IDOK);
  });
  const size_t before = theApp.m_pDocTemplate->Documents().size();
  // The dialog accepts OK, and the command then ends without making a window. It still returns
  // true.
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  EXPECT_EQ(theApp.m_pDocTemplate->Documents().size(), before);
}

// The rotation of the match-points dialog on its 90° example: each match point
// a quarter of the width to the right of its source point.
TEST_F(PanoramaTest, MatchPointsGiveTheRotationOfTheirDirections) {
  CHDRDoc* doc = Open(DirectionPicture(64, 32), "left.hdr");
  ASSERT_TRUE(Open(DirectionPicture(64, 32), "right.hdr"));
  // The dialog is run directly and not through a command, so m_result can be read after it closes.
  // The source image comes from the document passed in, not from the active one, which is
  // right.hdr.
  CMatchPointsDlg dialog(doc);
  modal::ExpectDialog(IDD_MATCH_POINTS, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "赛点");
    EXPECT_EQ(d.CurSel(IDC_MATCH_POINTS_SOURCE_IMAGE),
              ItemIndex(d, IDC_MATCH_POINTS_SOURCE_IMAGE, "left.hdr"));
    // No match image is chosen at the start; the first OK below is refused for that reason.
    EXPECT_EQ(d.CurSel(IDC_MATCH_POINTS_MATCH_IMAGE), -1);
    d.SelectItem(IDC_MATCH_POINTS_SOURCE_FORMAT, 3);
    d.SelectItem(IDC_MATCH_POINTS_MATCH_FORMAT, 3);
    // (x + 0.5) / 64 = 0.25, 0.5 on the source side, 0.5, 0.75 on the match side.
    d.Type(IDC_MATCH_POINTS_SOURCE1_X, "15.5");
    // (15.5 + 0.5) / 32 = 0.5, so all four points lie halfway down the picture and differ only in
    // their horizontal position.
    d.Type(IDC_MATCH_POINTS_SOURCE1_Y, "15.5");
    d.Type(IDC_MATCH_POINTS_SOURCE2_X, "31.5");
    d.Type(IDC_MATCH_POINTS_SOURCE2_Y, "15.5");
    d.Type(IDC_MATCH_POINTS_MATCH1_X, "31.5");
    d.Type(IDC_MATCH_POINTS_MATCH1_Y, "15.5");
    d.Type(IDC_MATCH_POINTS_MATCH2_X, "47.5");
    d.Type(IDC_MATCH_POINTS_MATCH2_Y, "15.5");
    modal::ExpectMessageBox(IDOK);  // no match image yet
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    d.SelectItem(IDC_MATCH_POINTS_MATCH_IMAGE, ItemIndex(d, IDC_MATCH_POINTS_MATCH_IMAGE, "right.hdr"));
    // The columns run from 0 to 63, so 64 is the first whole number past the right edge.
    d.Type(IDC_MATCH_POINTS_MATCH2_X, "64");  // off the picture
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    d.Type(IDC_MATCH_POINTS_MATCH2_X, "47.5");
    d.Click(IDOK);
    EXPECT_TRUE(d.Ended());
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, kMatchImageMissingMessage);
  EXPECT_EQ(modal::MessageBoxes()[1].text,
            MatchPointMessage(MatchPointPlace::OutsidePicture, true, 2));
  // The result turns match directions into source directions, not the other way round. The match
  // points at 0.5 and 0.75 of the width are −Z and +X; they must land on the source points at 0.25
  // and 0.5, which are −X and −Z.
  const Vector3 a = dialog.m_result * Vector3(0, 0, -1);
  const Vector3 b = dialog.m_result * Vector3(1, 0, 0);
  EXPECT_NEAR(a.x, -1, 1e-5);
  EXPECT_NEAR(a.z, 0, 1e-5);
  EXPECT_NEAR(b.x, 0, 1e-5);
  EXPECT_NEAR(b.z, -1, 1e-5);
}

// The conversion command with matched points moves the content a quarter of
// the width to the right.
TEST_F(PanoramaTest, TheMatchPointsRotationReachesTheConversion) {
  const FloatImage source = DirectionPicture(64, 32);
  CHDRDoc* doc = Open(source, "pano.hdr");
  ASSERT_TRUE(doc);
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 3);
    d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 3);
    // The coupled height becomes 32, so source and result have the same grid and a quarter turn is
    // a shift of exactly 16 columns.
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "64");
    d.Click(IDC_PANORAMA_BILINEAR);
    d.Click(IDC_PANORAMA_ROTATION_MATCH_POINTS);
    modal::ExpectDialog(IDD_MATCH_POINTS, [](DialogDriver& m) {
      m.SelectItem(IDC_MATCH_POINTS_SOURCE_FORMAT, 3);
      m.SelectItem(IDC_MATCH_POINTS_MATCH_FORMAT, 3);
      // pano.hdr is the only open document, so entry 0 is the source picture itself.
      m.SelectItem(IDC_MATCH_POINTS_MATCH_IMAGE, 0);
      // The rows of texts and ids belong together by index: source point 1, source point 2, match
      // point 1, match point 2, each as x then y.
      const char* texts[][2] = {{"15.5", "15.5"}, {"31.5", "15.5"}, {"31.5", "15.5"}, {"47.5", "15.5"}};
      const int ids[][2] = {{IDC_MATCH_POINTS_SOURCE1_X, IDC_MATCH_POINTS_SOURCE1_Y},
                            {IDC_MATCH_POINTS_SOURCE2_X, IDC_MATCH_POINTS_SOURCE2_Y},
                            {IDC_MATCH_POINTS_MATCH1_X, IDC_MATCH_POINTS_MATCH1_Y},
                            {IDC_MATCH_POINTS_MATCH2_X, IDC_MATCH_POINTS_MATCH2_Y}};
      for (int i = 0; i < 4; ++i) {
        m.Type(ids[i][0], texts[i][0]);
        m.Type(ids[i][1], texts[i][1]);
      }
      m.Click(IDOK);
    });
    d.Click(IDC_PANORAMA_SET_ROTATION);
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  const FloatImage& made = *ActiveDoc()->m_image;
  ASSERT_EQ(made.width, 64);
  ASSERT_EQ(made.height, 32);
  // Column x of the result shows source column x − 16, away from the poles.
  for (int y = 4; y < 28; ++y)
    for (int x = 0; x < 64; ++x) {
      const FloatPixel& got = made.rows[y][x];
      // Adding 48 is the same as subtracting 16 modulo 64 but never goes negative: result column 0
      // reads source column 48, and column 16 reads column 0.
      const FloatPixel& want = source.rows[y][(x + 48) % 64];
      ASSERT_NEAR(got.r, want.r, 1e-3) << x << "," << y;
      ASSERT_NEAR(got.b, want.b, 1e-3) << x << "," << y;
    }
}

// ---- the convolution

FloatImage Ramp(int w, int h) {
  // Red rises with the column and green with the row, so a pixel from the wrong place differs from
  // the expected one.
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.rows[y][x] = FloatPixel(0.01f * x, 0.02f * y, 1.0f);
  return image;
}

void AnswerExponent(const char* text) {
  // Queues the answer to the exponent prompt, so it must be called before the command runs. The
  // text is copied into a std::string owned by the callback, which runs later than this function.
  modal::ExpectDialog(IDD_GET_NUMBER, [text = std::string(text)](DialogDriver& d) {
    EXPECT_EQ(d.Title(), kConvolutionPromptTitle);
    EXPECT_EQ(d.Text(IDC_GET_NUMBER_LABEL), kConvolutionPromptLabel);
    EXPECT_EQ(d.Text(IDC_GET_NUMBER_VALUE), "1.000000");
    d.Type(IDC_GET_NUMBER_VALUE, text);
    d.Click(IDOK);
  });
}

TEST_F(PanoramaTest, ConvolutionRunsUnderTheProgressDisplay) {
  const FloatImage source = Ramp(32, 16);  // 512 pixels: no warning
  CHDRDoc* doc = Open(source, "conv.hdr");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_NEW));  // a second view of the document
  ASSERT_EQ(doc->Views().size(), 2u);
  // Taken after the second window was opened, so this is the view the command will run from; the
  // other one is whichever of the two remains.
  CHDRImageView* own = theApp.m_pActiveView;
  CView* other = doc->Views()[0] == own ? doc->Views()[1] : doc->Views()[0];
  // Painting both views first gives them a clean display. Without this, a dirty flag after the
  // command would not show that the convolution had set it.
  for (CView* v : doc->Views()) v->PaintNow();
  AnswerExponent("2");
  modal::ExpectProgress(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_DIFFUSE_CONVOLVE));
  // This view has painted the result; the other has been told of it.
  EXPECT_FALSE(own->m_displayDirty);
  EXPECT_TRUE(static_cast<CHDRImageView*>(other)->m_displayDirty);
  EXPECT_TRUE(modal::MessageBoxes().empty());
  ASSERT_EQ(modal::Progresses().size(), 1u);
  EXPECT_FALSE(modal::Progresses()[0].cancelled);
  // The maximum equals the image height of 16, and a finished run ends with the position at the
  // maximum.
  EXPECT_EQ(modal::Progresses()[0].maximum, 16);
  EXPECT_EQ(modal::Progresses()[0].position, 16);
  FloatImage want;
  ASSERT_EQ(ConvolveLatitudeLongitude(source, 2.0f, &want), ConvolutionOutcome::Done);
  EXPECT_TRUE(SamePixels(*doc->m_image, want));
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(PanoramaTest, ConvolutionWarnsBeforeALongRunAndRefusesANegativeExponent) {
  const FloatImage source = Ramp(64, 32);  // 2048 pixels: 6 seconds
  CHDRDoc* doc = Open(source, "long.hdr");
  ASSERT_TRUE(doc);
  // Cancelling the warning ends the command before the exponent prompt, so no dialog is queued for
  // this run.
  modal::ExpectMessageBox(IDCANCEL);
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_DIFFUSE_CONVOLVE));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, ConvolutionWarningText(2048));
  EXPECT_EQ(modal::MessageBoxes()[0].caption, kConvolutionWarningCaption);
  // The mask leaves only the button set, so an icon flag in the type does not affect the
  // comparison.
  EXPECT_EQ(modal::MessageBoxes()[0].type & MB_TYPEMASK, UINT(MB_OKCANCEL));
  EXPECT_TRUE(SamePixels(*doc->m_image, source));
  EXPECT_FALSE(doc->IsModified());

  // Clears the boxes recorded by the first run, so the count of 2 below stands for this run alone:
  // the warning, which appears again, and the refusal of the exponent.
  modal::Reset();
  modal::ExpectMessageBox(IDOK);
  modal::ExpectDialog(IDD_GET_NUMBER, [](DialogDriver& d) {
    d.Type(IDC_GET_NUMBER_VALUE, "-1");
    // The refusal comes from inside the prompt, which stays open; Escape then leaves it without
    // starting the work.
    modal::ExpectMessageBox(IDOK);
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    d.Escape();
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_DIFFUSE_CONVOLVE));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[1].text, ConvolutionExponentProblem(-1.0f));
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(PanoramaTest, CancellingTheConvolutionLeavesTheImage) {
  // 800 pixels raise no warning, so the exponent prompt is the first thing to answer.
  const FloatImage source = Ramp(40, 20);
  CHDRDoc* doc = Open(source, "cancel.hdr");
  ASSERT_TRUE(doc);
  AnswerExponent("1");
  modal::ExpectProgress(IDCANCEL);
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_DIFFUSE_CONVOLVE));
  ASSERT_EQ(modal::Progresses().size(), 1u);
  EXPECT_TRUE(modal::Progresses()[0].cancelled);
  // The document takes over the result only from a finished run; a cancelled one leaves both the
  // pixels and the modified flag as they were.
  EXPECT_TRUE(SamePixels(*doc->m_image, source));
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(PanoramaTest, ClosingTheEditorDuringTheConvolutionAsksFirst) {
  const FloatImage source = Ramp(32, 16);
  CHDRDoc* doc = Open(source, "close.hdr");
  ASSERT_TRUE(doc);
  AnswerExponent("1");
  bool runningThen = false;
  // The callback runs while the progress display is up, which makes it the place to act as a user
  // closing the main window in the middle of the work. It can capture by reference because it
  // finishes before AfxRunCommand returns.
  modal::ExpectProgress(IDOK, [&] {
    runningThen = ProgressDialogRunning();
    modal::ExpectMessageBox(IDNO);  // go on with the work
    theApp.m_pMainFrame->OnClose();
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_DIFFUSE_CONVOLVE));
  EXPECT_TRUE(runningThen);
  EXPECT_FALSE(ProgressDialogRunning());
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, kProgressCloseQuestion);
  // Answering No lets the convolution run to its end: it is not cancelled, the document is
  // modified, and the main window and the document are still there.
  EXPECT_FALSE(modal::Progresses()[0].cancelled);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(theApp.m_pMainFrame);
  EXPECT_EQ(theApp.m_pDocTemplate->Documents().size(), 1u);
}

// Yes cancels the work, and the editor closes once the display has gone.
TEST_F(AppTest, ClosingTheEditorDuringTheConvolutionCancelsItThenCloses) {
  // This test ends with no window left, so it starts the application itself through AppTest and
  // does not use the fixture above.
  ASSERT_TRUE(Start());
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* doc = NewDocumentWindow(&frame);
  ASSERT_TRUE(doc);
  *doc->m_image = Ramp(64, 32);
  // The pixels are put into the document before its window gets the first update.
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  modal::ExpectMessageBox(IDOK);  // the warning
  // The answers are queued in the order in which the command asks: warning, exponent, progress.
  AnswerExponent("1");
  modal::ExpectProgress(IDOK, [this] {
    modal::ExpectMessageBox(IDYES);
    theApp.m_pMainFrame->OnClose();
    EXPECT_EQ(WindowCount(), 1);  // not before the work has stopped
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_DIFFUSE_CONVOLVE));
  ASSERT_EQ(modal::Progresses().size(), 1u);
  // The display was told to let the work finish, so the cancellation can only come from the Yes
  // given in the callback.
  EXPECT_TRUE(modal::Progresses()[0].cancelled);
  EXPECT_FALSE(doc->IsModified());
  // The close is carried out only when messages are handled again after the command has returned;
  // until then the window still exists.
  PumpMessages();
  EXPECT_EQ(WindowCount(), 0);
}

// ---- a user's round trip from a Radiance file

TEST_F(PanoramaTest, LatitudeLongitudeToAngularMapAndBackWithOppositeRotations) {
  const int w = 128, h = 64;
  const FloatImage original = DirectionPicture(w, h);
  const std::string path = testsupport::TempPath("roundtrip.hdr");
  // Radiance files store each pixel with 8-bit mantissas and a shared exponent, so the opened
  // picture is already slightly rounded against the original. The tolerance of 0.03 below has to
  // cover that as well as two resamplings.
  ASSERT_TRUE(original.WriteRadiance(path.c_str()));
  modal::ExpectFileDialog({path});
  ASSERT_TRUE(AfxRunCommand(ID_FILE_OPEN));
  CHDRDoc* opened = ActiveDoc();
  ASSERT_EQ(opened->m_image->width, w);
  // Runs one conversion of the active document into a new image. Only the width is typed, since
  // the coupling supplies the height: 256 for the square angular map, 64 for a width of 128 at
  // 2:1.
  auto convert = [](int sourceFormat, int targetFormat, const char* width, const char* yDegrees) {
    modal::ExpectDialog(IDD_PANORAMA, [=](DialogDriver& d) {
      d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, sourceFormat);
      d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, targetFormat);
      d.Type(IDC_PANORAMA_TARGET_WIDTH, width);
      d.Type(IDC_PANORAMA_SAMPLES, "2");
      d.Click(IDC_PANORAMA_ROTATION_ANGLES);
      modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [=](DialogDriver& angles) {
        angles.Type(IDC_GET_THREE_NUMBERS_VALUE2, yDegrees);
        angles.Click(IDOK);
      });
      d.Click(IDC_PANORAMA_SET_ROTATION);
      d.Click(IDOK);
    });
    return AfxRunCommand(ID_PANORAMA_CONVERT);
  };
  ASSERT_TRUE(convert(3, 2, "256", "30"));  // latitude/longitude → angular map
  CHDRDoc* angular = ActiveDoc();
  ASSERT_NE(angular, opened);
  EXPECT_EQ(angular->m_image->width, 256);
  EXPECT_EQ(angular->m_image->height, 256);
  // The window made by the first conversion is active, so it is the source here; the title check
  // below confirms it. The opposite angle undoes the first turn of 30° about Y.
  ASSERT_TRUE(convert(2, 3, "128", "-30"));  // and back
  CHDRDoc* back = ActiveDoc();
  ASSERT_NE(back, angular);
  EXPECT_EQ(back->GetTitle(), angular->GetTitle() + " 扭曲");
  const FloatImage& result = *back->m_image;
  ASSERT_EQ(result.width, w);
  ASSERT_EQ(result.height, h);
  // Away from the seam, the poles and the angular map's rim (directions near
  // straight behind in its frame), the picture comes back.
  const Matrix3 second = RotationFromAngles(0, -30, 0);
  int compared = 0;
  for (int y = 4; y < h - 4; ++y)
    for (int x = 3; x < w - 3; ++x) {
      const Vector3 d = LatitudeLongitudeImageToDirection((x + 0.5) / w, (y + 0.5) / h);
      // A z above 0.75 means within about 41° of straight behind, the part spread around the outer
      // rim of the angular map.
      if ((second * d).z > 0.75f) continue;
      const FloatPixel& got = result.rows[y][x];
      const FloatPixel& want = original.rows[y][x];
      ASSERT_NEAR(got.r, want.r, 0.03) << x << "," << y;
      ASSERT_NEAR(got.g, want.g, 0.03) << x << "," << y;
      ASSERT_NEAR(got.b, want.b, 0.03) << x << "," << y;
      ++compared;
    }
  // Guards against a loop that skips nearly everything and passes without testing: of the 56 * 122
  // = 6832 pixels visited, more than 4096 must really have been compared.
  EXPECT_GT(compared, w * h / 2);
}

}  // namespace
