// Copy, Paste and Edit in Image Editor driven through the command entry point:
// the clipboard's packed bitmaps both ways, and the external editor's round
// trip with scripts standing in for xdg-open and the editor it starts.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "app/viewmodel/ImageExchange.h"
#include "image/BitmapInfoHeader.h"
#include "image/FloatImage.h"
#include "platform/Clipboard.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "tests/app/AppFixture.h"
#include "tests/common/TestImages.h"

namespace {

using testsupport::SamePixels;

// Red starts below zero (x = 0 gives -0.1, x = 1 gives -0.05) and blue starts at 3, so the picture
// holds values that no display byte can carry. A test that gets these floats back knows they were
// not rebuilt from bytes.
FloatImage Fixture(int w, int h) {
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.rows[y][x] = FloatPixel(0.05f * x - 0.1f, 0.3f + 0.1f * y, 3.0f + 0.001f * float(x * y));
  return image;
}

class ImageExchangeTest : public SharedAppTest {
 protected:
  void SetUp() override {
    SharedAppTest::SetUp();
    // The clipboard belongs to the application and outlives a test, so a bitmap from an earlier
    // one has to go before this one starts.
    QGuiApplication::clipboard()->clear();
  }
  static CHDRImageView* View() { return theApp.m_pActiveView; }
  static CHDRDoc* ActiveDoc() { return static_cast<CHDRDoc*>(View()->GetDocument()); }
  // The clipboard's packed bitmap, as the program reads it.
  static std::vector<unsigned char> ClipboardBitmap() {
    std::vector<unsigned char> bytes;
    if (!View()->OpenClipboard()) return bytes;
    if (HGLOBAL block = GetClipboardData(CF_DIB)) {
      const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
      // The bytes are copied while the block is locked, as the pointer may not be used after
      // GlobalUnlock. Without a CF_DIB block the result stays empty.
      bytes.assign(p, p + GlobalSize(block));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
  }
};

TEST_F(ImageExchangeTest, CopyPutsTheSelectedDisplayPixelsAndPasteMakesAPictureOfThem) {
  CHDRDoc* doc = Open(Fixture(10, 8), "copy.hdr");
  ASSERT_TRUE(doc);
  View()->m_selection.active = true;
  View()->m_selection.corners = SelectionCorners{2, 1, 4, 3};  // 3 pixels wide
  ASSERT_TRUE(AfxRunCommand(ID_EDIT_COPY));
  EXPECT_FALSE(doc->IsModified());
  const std::vector<unsigned char> bitmap = ClipboardBitmap();
  // 40 bytes of header and three rows of 12 make 76. No file header comes in front, so the pixels
  // start at byte 40.
  ASSERT_EQ(bitmap.size(), 40u + 12u * 3u);  // rows padded from 9 to 12 bytes
  BITMAPINFOHEADER info;
  UnpackBitmapInfoHeader(bitmap.data(), &info);
  EXPECT_EQ(info.biWidth, 3);
  EXPECT_EQ(info.biHeight, 3);
  const ByteImage& display = *View()->CurrentDisplayImage();
  for (int k = 0; k < 3; ++k) {
    // k = 0 is picture row 3, found in display row height - 1 - 3, which is row 4 if the display
    // is 8 rows high. The offset 3 * 2 skips the two pixels left of the selection. Comparing 9
    // bytes leaves the 3 padding bytes of a row out.
    const int pictureRow = 3 - k;  // bottom row first
    const unsigned char* want = display.rows[display.height - 1 - pictureRow] + 3 * 2;
    EXPECT_EQ(std::memcmp(bitmap.data() + 40 + 12 * k, want, 9), 0) << k;
  }

  // Pasted into a new picture: the copied bytes through gamma 2.2.
  ASSERT_TRUE(AfxRunCommand(ID_FILE_NEW));
  CHDRDoc* pasted = ActiveDoc();
  ASSERT_NE(pasted, doc);
  ASSERT_TRUE(AfxRunCommand(ID_EDIT_PASTE));
  ASSERT_EQ(pasted->m_image->width, 3);
  ASSERT_EQ(pasted->m_image->height, 3);
  EXPECT_TRUE(pasted->IsModified());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // FloatImage rows run from the top, unlike the display's: y = 0 is picture row 1, the
      // selection's top. Display pixels are stored blue, green, red, hence index 2 for red.
      const unsigned char* bgr = display.rows[display.height - 1 - (1 + y)] + 3 * (2 + x);
      const FloatPixel& p = pasted->m_image->rows[y][x];
      EXPECT_NEAR(p.r, std::pow(bgr[2] / 255.0, 2.2), 1e-5) << x << "," << y;
      EXPECT_NEAR(p.g, std::pow(bgr[1] / 255.0, 2.2), 1e-5) << x << "," << y;
      EXPECT_NEAR(p.b, std::pow(bgr[0] / 255.0, 2.2), 1e-5) << x << "," << y;
    }
}

TEST_F(ImageExchangeTest, CopyOfASelectionOutsideThePictureLeavesTheClipboard) {
  ASSERT_TRUE(Open(Fixture(10, 8), "outside.hdr"));
  QImage marker(1, 1, QImage::Format_RGB888);
  marker.fill(QColor(1, 2, 3));
  QGuiApplication::clipboard()->setImage(marker);
  View()->m_selection.corners = SelectionCorners{20, 20, 25, 25};
  // With nothing to copy the command still counts as run, so the clipboard is what shows the
  // outcome, not the return value.
  ASSERT_TRUE(AfxRunCommand(ID_EDIT_COPY));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1, 1));
}

TEST_F(ImageExchangeTest, PasteTakesTheClipboardsBitmapWhateverItsDepth) {
  CHDRDoc* doc = Open(Fixture(4, 4), "paste.hdr");
  ASSERT_TRUE(doc);
  // The first format changes the picture from 4 by 4 to 100 by 50; for the later ones the size
  // already fits, and the cleared modified flag shows that the paste took place.
  for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_RGB32}) {
    SCOPED_TRACE(int(format));
    QImage image(100, 50, format);
    image.fill(QColor(255, 128, 0));
    QGuiApplication::clipboard()->setImage(image);
    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(AfxRunCommand(ID_EDIT_PASTE));
    ASSERT_EQ(doc->m_image->width, 100);
    ASSERT_EQ(doc->m_image->height, 50);
    EXPECT_TRUE(doc->IsModified());
    // The far corner is read, since its position depends on the row length and depth being right.
    // 255 gives 1, 0 gives 0, and 128 gives (128 / 255) ^ 2.2, about 0.2195.
    const FloatPixel& p = doc->m_image->rows[49][99];
    EXPECT_FLOAT_EQ(p.r, 1.0f);
    EXPECT_NEAR(p.g, 0.2195, 1e-4);
    EXPECT_EQ(p.b, 0.0f);
  }
  // Without a bitmap the picture stays, though the command marks it.
  QGuiApplication::clipboard()->clear();
  const FloatImage before = *doc->m_image;
  doc->SetModifiedFlag(FALSE);
  ASSERT_TRUE(AfxRunCommand(ID_EDIT_PASTE));
  EXPECT_TRUE(SamePixels(*doc->m_image, before));
  EXPECT_TRUE(doc->IsModified());
}

// ---- the external editor

// A folder put first on PATH holding the xdg-open of a test, and a TMPDIR of
// the test's own, where the exchange's folders are made and swept.
class EditorTest : public ImageExchangeTest {
 protected:
  void SetUp() override {
    ImageExchangeTest::SetUp();
    // Each test of the run gets a TMPDIR of its own, so folders left by one cannot show up in the
    // sweep or the emptiness check of another.
    static int n = 0;
    tmp_ = testsupport::TempPath("editor-tmp" + std::to_string(n++));
    mkdir(tmp_.c_str(), 0700);
    const char* tmp = getenv("TMPDIR");
    // Unset and empty are kept apart, so that TearDown unsets the variable again instead of
    // leaving it set to an empty string.
    hadTmp_ = tmp != nullptr;
    oldTmp_ = tmp ? tmp : "";
    setenv("TMPDIR", tmp_.c_str(), 1);
    bin_ = testsupport::TempPath("editor-bin");
    mkdir(bin_.c_str(), 0755);
    record_ = testsupport::TempPath("editor-record.txt");
    unlink(record_.c_str());
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    // The folder has the same name for all these tests; the one that needs no xdg-open relies on
    // the script being gone.
    unlink((bin_ + "/xdg-open").c_str());
    ImageExchangeTest::TearDown();
  }
  // xdg-open records the file it is given and its folder's mode, runs body, exits with status.
  void Editor(const std::string& body, int status = 0) {
    // The first redirection starts the record afresh and the second appends, so it holds just the
    // last start: path, then mode. The final exit sets the status whatever body returned. The
    // record's path stands in single quotes and must not contain one.
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + record_ +
                               "'\nstat -c %a \"$(dirname \"$1\")\" >> '" + record_ + "'\n" + body +
                               "\nexit " + std::to_string(status) + "\n";
    const std::string file = bin_ + "/xdg-open";
    ASSERT_TRUE(testsupport::WriteFileText(file, script));
    chmod(file.c_str(), 0755);
  }
  // The file xdg-open was given and its folder's mode.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    std::string text = testsupport::ReadFileText(record_), line;
    // A line counts once its newline has come; text after the last newline is dropped.
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
  std::string bin_, record_, oldPath_, tmp_, oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(EditorTest, AnUntouchedRoundTripKeepsEveryFloat) {
  FloatImage image = Fixture(6, 5);
  // A negative value, one far above white and one with more digits than 8 bits hold: none would
  // survive a trip through the bitmap's bytes.
  image.rows[0][0] = FloatPixel(-4.0f, 1e9f, 0.123456789f);
  CHDRDoc* doc = Open(image, "untouched.hdr");
  ASSERT_TRUE(doc);
  Editor(":");
  // The answer is queued first, because the command shows its box and waits for it before it
  // returns.
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_EDIT_IN_IMAGE_EDITOR));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "编辑完成时，点击OK");
  EXPECT_TRUE(SamePixels(*doc->m_image, image));
  EXPECT_TRUE(doc->IsModified());
  const std::vector<std::string> recorded = Recorded();
  ASSERT_EQ(recorded.size(), 2u);
  const std::string& file = recorded[0];
  EXPECT_EQ(file.substr(file.rfind('/') + 1), "LumivexTEMP.bmp");
  EXPECT_EQ(recorded[1], "700");  // a folder of this user only
  // ... removed with both files at the end.
  EXPECT_NE(access(file.substr(0, file.rfind('/')).c_str(), F_OK), 0);
}

// The folder of an exchange whose editor died goes at the next exchange.
TEST_F(EditorTest, AFolderLeftByADeadEditorGoesAtTheNextExchange) {
  const std::string left = tmp_ + "/lumivex-edit-Abc123";
  ASSERT_EQ(mkdir(left.c_str(), 0700), 0);
  // With a file inside, removing the folder alone would fail, so the sweep has to empty it first.
  ASSERT_TRUE(testsupport::WriteFileText(left + "/LumivexTEMP.bmp", "BM"));
  ASSERT_TRUE(Open(Fixture(3, 2), "left.hdr"));
  Editor(":");
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_EDIT_IN_IMAGE_EDITOR));
  EXPECT_TRUE(testsupport::FolderEntries(tmp_).empty());
}

TEST_F(EditorTest, APaintedPixelComesBackDividedByTheExposure) {
  const FloatImage image = Fixture(6, 5);
  CHDRDoc* doc = Open(image, "painted.hdr");
  ASSERT_TRUE(doc);
  View()->m_exposureMultiplier = 4.0f;
  View()->OnUpdate(nullptr, 0, nullptr);
  // The top-left pixel is the first of the last stored row.
  Editor("/usr/bin/python3 - \"$1\" <<'EOF'\n"
         "import struct, sys\n"
         "data = bytearray(open(sys.argv[1], 'rb').read())\n"
         "offset, = struct.unpack_from('<I', data, 10)\n"
         "width, height = struct.unpack_from('<ii', data, 18)\n"
         "stride = (3 * width + 3) & ~3\n"
         "at = offset + stride * (height - 1)\n"
         "data[at:at + 3] = b'\\xff\\xff\\xff'\n"
         "open(sys.argv[1], 'wb').write(data)\n"
         "EOF");
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_EDIT_IN_IMAGE_EDITOR));
  // For 6 by 5 pixels the script's stride is (18 + 3) & ~3 = 20, so it paints at 80 bytes past the
  // pixel offset. White is 255 / 255 = 1, and 1 / 4 gives 0.25.
  const FloatPixel& p = doc->m_image->rows[0][0];
  EXPECT_FLOAT_EQ(p.r, 0.25f);
  EXPECT_FLOAT_EQ(p.g, 0.25f);
  EXPECT_FLOAT_EQ(p.b, 0.25f);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (x || y) {
        // Compared bit for bit: the pixels the editor left alone keep their floats, and just the
        // painted one is replaced.
        ASSERT_EQ(std::memcmp(&doc->m_image->rows[y][x], &image.rows[y][x], sizeof(FloatPixel)), 0);
      }
}

TEST_F(EditorTest, AFailedStartNamesTheStatusAndTheFullPath) {
  const FloatImage image = Fixture(4, 3);
  CHDRDoc* doc = Open(image, "failed.hdr");
  ASSERT_TRUE(doc);
  Editor(":", 3);
  // Two boxes are queued: the failed start is reported first, and the exchange then still asks for
  // the end of a manual edit.
  modal::ExpectMessageBox(IDOK);
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_EDIT_IN_IMAGE_EDITOR));
  const std::vector<std::string> recorded = Recorded();
  ASSERT_FALSE(recorded.empty());
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "启动编辑器 3 错误- 您可以手工编辑" + recorded[0]);
  EXPECT_EQ(modal::MessageBoxes()[1].text, "编辑完成时，点击OK");
  // The files were still read back, unchanged.
  EXPECT_TRUE(SamePixels(*doc->m_image, image));
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditorTest, NoXdgOpenAtAllIsReportedWithTheError) {
  CHDRDoc* doc = Open(Fixture(4, 3), "nothing.hdr");
  ASSERT_TRUE(doc);
  // Replaces the whole PATH for this test; TearDown brings back the saved one.
  setenv("PATH", bin_.c_str(), 1);  // an empty folder: nothing to start
  modal::ExpectMessageBox(IDOK);
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(AfxRunCommand(ID_FILE_EDIT_IN_IMAGE_EDITOR));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  const std::string& text = modal::MessageBoxes()[0].text;
  // rfind with position 0 tests for the beginning. The prefix ends in a slash, so the path named
  // has to be absolute; the rest is not spelled out, as no script ran to record it.
  EXPECT_EQ(text.rfind("启动编辑器 " + std::string(std::strerror(ENOENT)) + " 错误- 您可以手工编辑/", 0), 0u)
      << text;
  EXPECT_NE(text.find("/LumivexTEMP.bmp"), std::string::npos);
}

TEST_F(EditorTest, AnEditedFileOfAnotherSizeOrUnreadableChangesNothing) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      // A 1 × 1 bitmap saved in place of the picture.
      {"/usr/bin/python3 - \"$1\" <<'EOF'\n"
       "import struct, sys\n"
       "pixels = b'\\x00\\x00\\xff\\x00'\n"
       "info = struct.pack('<IiiHHIIiiII', 40, 1, 1, 1, 24, 0, 0, 2834, 2834, 0, 0)\n"
       "head = b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54)\n"
       "open(sys.argv[1], 'wb').write(head + info + pixels)\n"
       "EOF",
       kEditSizeMessage},
      {"printf 'broken' > \"$1\"", kEditUnreadableMessage},
      {"rm -f \"$1\"", kEditUnreadableMessage},
  };
  const FloatImage image = Fixture(4, 3);
  CHDRDoc* doc = Open(image, "refused.hdr");
  ASSERT_TRUE(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the boxes recorded for the case before, so the count of 2 below belongs to this one.
    modal::Reset();
    Editor(c.body);
    modal::ExpectMessageBox(IDOK);
    modal::ExpectMessageBox(IDOK);
    // A refused file must leave the flag alone, whereas an accepted round trip sets it even
    // without a change.
    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(AfxRunCommand(ID_FILE_EDIT_IN_IMAGE_EDITOR));
    ASSERT_EQ(modal::MessageBoxes().size(), 2u);
    EXPECT_EQ(modal::MessageBoxes()[1].text, c.message + Recorded().at(0));
    EXPECT_TRUE(SamePixels(*doc->m_image, image));
    EXPECT_FALSE(doc->IsModified());
  }
}

}  // namespace
