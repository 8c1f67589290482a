// The document: loading and saving by extension, Save As with the format
// chooser, the number prompts and the raw import dialogs.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tests/app/AppFixture.h"
#include "app/HDRImageView.h"
#include "app/NumberDlgs.h"
#include "app/RawDialogs.h"
#include "app/Resource.h"
#include "image/ByteImage.h"
#include "image/ByteOrder.h"
#include "image/FimFile.h"
#include "image/FlxFile.h"
#include "image/ImageLimits.h"
#include "image/TgaFile.h"
#include "image/TimFile.h"
#include "tests/image/SaveFixtures.h"

namespace {

using testsupport::TempPath;

// Red grows by 0.05 a column and green by 0.1 a row, so neighbouring pixels differ and a shifted
// or transposed picture can be told from the right one. At 5 × 4 the largest values are 0.2 red
// and 0.3 green, inside 0..1; wider or taller pictures run past 1.
FloatImage Picture(int w, int h) {
  FloatImage img;
  img.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.rows[y][x] = FloatPixel(0.05f * x, 0.1f * y, 0.3f);
  return img;
}

// A document outside any window.
struct Doc {
  // Owned here and freed by the destructor. A Doc must stay uncopied, since a copy would hold the
  // same pointer and delete it a second time.
  CHDRDoc* doc = new CHDRDoc;
  // With auto-delete left on, the framework could delete the document when it closes, and the
  // destructor would then delete it again.
  Doc() { doc->m_bAutoDelete = FALSE; }
  ~Doc() { delete doc; }
  CHDRDoc* operator->() { return doc; }
};

// A 1 × 2 grey TIM picture: the first column holds both rows, no codes follow.
std::vector<uint8_t> TimPicture() {
  // The size comes to 2622 bytes. The zero fill matters: it supplies the code word count in the
  // last four bytes and the header fields that are not set below.
  std::vector<uint8_t> b(2616 + 2 + 4, 0);  // header, first column, code word count 0
  PutLE32(&b[0], kTimMagic);
  PutLE32(&b[4], 1);   // version
  PutLE32(&b[8], 1);   // width
  PutLE32(&b[12], 2);  // height
  // The single column starts straight after the 2616-byte header, one byte a row: 40 for the first
  // row, 200 for the second.
  b[2616] = 40;
  b[2617] = 200;
  return b;
}

// The result of mkdir is ignored, so a directory that already exists does no harm. The path comes
// back without a trailing slash; callers add it themselves.
std::string Dir(const std::string& name) {
  std::string d = TempPath(name);
  mkdir(d.c_str(), 0755);
  return d;
}

TEST_F(AppTest, PathsChooseReaderOrBox) {
  FloatImage img = Picture(5, 4);
  std::string jpgUpper = TempPath("photo.JPG");
  ASSERT_TRUE(img.WriteJPEG(jpgUpper.c_str(), 1.0f, 2.2f));
  std::string jpeg = TempPath("photo.jpeg");
  ASSERT_TRUE(img.WriteJPEG(jpeg.c_str(), 1.0f, 2.2f));
  // The file has no extension but its folder name has a dot. The expected text is the plain
  // unknown-type message, so a dot in a directory counts as the start of an extension. For the
  // same reason the "plain" case below needs a path with no dot at all.
  std::string folder = Dir("my.pictures") + "/image";
  testsupport::WriteFileText(folder, "x");
  // A final dot gives an empty extension, which is reported as unknown rather than as missing.
  std::string trailing = TempPath("name.");
  testsupport::WriteFileText(trailing, "x");
  std::string none = Dir("plain") + "/noextension";
  testsupport::WriteFileText(none, "x");
  // The extension is known, so the file gets as far as its reader and fails there. That changes
  // the message: the path moves into the text and the caption becomes a fixed one.
  std::string badFim = TempPath("bad.fim");
  testsupport::WriteFileText(badFim, "not a FIM file");
  struct Case {
    std::string path;
    bool loads;
    std::string text, caption;
  };
  const Case cases[] = {
      {jpgUpper, true, "", ""},
      {jpeg, false, "未知文件类型", jpeg},
      {folder, false, "未知文件类型", folder},
      {trailing, false, "未知文件类型", trailing},
      {none, false, "未知文件类型 (没有文件扩展名)", none},
      {badFim, false, "读取文件时出错 (" + badFim + ")", "Brannox"},
  };
  for (const Case& c : cases) {
    modal::Reset();
    Doc doc;
    // Modal answers are queued before the call that raises the box, because the box is answered
    // while LoadImage is still running.
    if (!c.loads) modal::ExpectMessageBox(IDOK);
    // A gamma argument of 0 selects a default, which is stored as 0.45454544, about 1 / 2.2. The
    // check below compares it exactly, so computing it in another precision could break the test.
    EXPECT_EQ(doc->LoadImage(0.0f, c.path.c_str()) != 0, c.loads) << c.path;
    // The gamma used is stored even when the load fails.
    EXPECT_EQ(doc->m_loadGamma, 0.45454544f) << c.path;
    if (c.loads) {
      EXPECT_EQ(doc->m_image->width, 5) << c.path;
    } else {
      ASSERT_EQ(modal::MessageBoxes().size(), 1u) << c.path;
      EXPECT_EQ(modal::MessageBoxes()[0].text, c.text) << c.path;
      EXPECT_EQ(modal::MessageBoxes()[0].caption, c.caption) << c.path;
    }
  }
  // Saving by name: ".tim" and ".raw" are unknown and write nothing.
  for (const char* name : {"out.tim", "out.raw", "out.jpeg"}) {
    modal::Reset();
    Doc doc;
    *doc->m_image = img;
    modal::ExpectMessageBox(IDOK);
    std::string path = TempPath(name);
    // ".jpeg" is refused here just as it is on loading, though ".jpg" is accepted in both
    // directions. The path must not exist afterwards, which shows that the extension is judged
    // before a file is created.
    EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(modal::MessageBoxes().at(0).text, "未知文件类型");
    EXPECT_EQ(modal::MessageBoxes().at(0).caption, path);
    EXPECT_FALSE(testsupport::FileExists(path)) << name;
  }
}

// Each case writes the file twice to one path, first by calling the format's writer directly and
// then through the document, and compares the bytes. A wrong writer, exposure or gamma behind an
// extension therefore shows as a difference.
TEST_F(AppTest, SaveByNameChoosesTheWriterByExtension) {
  FloatImage img = Picture(5, 4);
  img.rows[3][4] = FloatPixel(7.5f, -0.25f, 0.5f);  // beyond the 8-bit range and negative
  // The file each extension must give, written straight by its writer; the
  // 8-bit ones at exposure 1.0 and gamma 2.2.
  using Writer = std::function<bool(const char*)>;
  struct Case {
    const char* name;
    // Wraps a writer so that true means success whatever the writer's own convention:
    // WriteFimImage reports success as 0, the others as non-zero. The lambdas hold img by
    // reference, so it must outlive the table.
    Writer oracle;
  };
  const Case cases[] = {
      {"s.hdr", [&](const char* p) { return img.WriteRadiance(p) != 0; }},
      {"s.pic", [&](const char* p) { return img.WriteRadiance(p) != 0; }},
      {"s.HDR", [&](const char* p) { return img.WriteRadiance(p) != 0; }},
      {"s.pfm", [&](const char* p) { return img.WritePFM(p) != 0; }},
      {"s.fim", [&](const char* p) { return WriteFimImage(&img, p) == 0; }},
      {"s.float", [&](const char* p) { return img.WriteRawFloat(p) != 0; }},
      {"s.tif", [&](const char* p) { return img.WriteTIFF(p) != 0; }},
      {"s.TIFF", [&](const char* p) { return img.WriteTIFF(p) != 0; }},
      {"s.bmp", [&](const char* p) { return img.WriteBMP(p, 1.0f, 2.2f) != 0; }},
      {"s.ppm", [&](const char* p) { return img.WritePPM(p, 1.0f, 2.2f) != 0; }},
      {"s.jpg", [&](const char* p) { return img.WriteJPEG(p, 1.0f, 2.2f) != 0; }},
      {"s.tga", [&](const char* p) { return SaveTGA(p, &img, 1.0f, 2.2f) != 0; }},
      {"s.flx", [&](const char* p) { return WriteFLX(p, &img) != 0; }},
  };
  for (const Case& c : cases) {
    modal::Reset();
    Doc doc;
    *doc->m_image = img;
    // A document saves under its own path when given none.
    doc->SetPathName(TempPath(c.name).c_str(), FALSE);
    // The path is read back from the document instead of being built again, so the oracle and the
    // save use the same spelling of it.
    std::string saved = doc->GetPathName();
    // The oracle writes to the very path first: the TGA writer puts the path in its comment.
    std::vector<uint8_t> expected, written;
    ASSERT_TRUE(c.oracle(saved.c_str())) << c.name;
    ASSERT_TRUE(testsupport::ReadFileBytes(saved, &expected)) << c.name;
    // Without this removal a save that wrote nothing would still pass, because the oracle's own
    // file would be read back and compared with itself.
    ASSERT_EQ(std::remove(saved.c_str()), 0);
    EXPECT_TRUE(doc->OnSaveDocument(nullptr)) << c.name;
    EXPECT_TRUE(modal::MessageBoxes().empty()) << c.name;
    ASSERT_TRUE(testsupport::ReadFileBytes(saved, &written)) << c.name;
    EXPECT_TRUE(written == expected) << c.name << ": not the file of its extension's writer";
  }
  // A document read from an 8-bit TIFF is saved as a float TIFF.
  ByteImage bytes;
  // Converts the float picture to bytes at exposure 1.0 and gamma 2.2, so that the TIFF written
  // next really holds 8-bit samples.
  bytes.FromFloat(img.Pixels(), img.width, img.height, 1.0f, 2.2f);
  std::string eight = TempPath("eight.tif");
  ASSERT_TRUE(bytes.WriteTIFF(eight.c_str()));
  Doc doc;
  ASSERT_TRUE(doc->LoadImage(0.0f, eight.c_str()));
  ASSERT_TRUE(doc->OnSaveDocument(eight.c_str()));
  FloatImage back;
  int bits = 0;
  // ReadTIFF reports the sample depth through its last argument. A depth of 32 shows that the save
  // replaced the 8-bit file with float samples and did not keep the depth it was loaded from.
  ASSERT_TRUE(back.ReadTIFF(eight.c_str(), 1.0f, &bits));
  EXPECT_EQ(bits, 32);
}

// The target already holds a good picture, so the test can tell a save that gives up before
// touching the file from one that empties it first and fails afterwards.
TEST_F(AppTest, SavingAnEmptyImageFailsAndKeepsTheOldFile) {
  std::string target = TempPath("keep-empty.hdr");
  FloatImage small = Picture(3, 2);
  ASSERT_TRUE(small.WriteRadiance(target.c_str()));
  std::vector<uint8_t> before, after;
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &before));
  Doc doc;  // a new document's image has no pixels
  modal::ExpectMessageBox(IDOK);
  EXPECT_FALSE(doc->OnSaveDocument(target.c_str()));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "错误节能文件 (" + target + ")");
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Brannox");
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &after));
  // The comparison is byte for byte; a file rewritten with an equivalent picture but a different
  // header would fail too.
  EXPECT_EQ(after, before);
}

// The flag follows the sample depth of the file, not its extension: 8-bit sources set it, 16-bit
// and float ones do not. The test writes one file per format, then loads each by three routes and
// checks what the route does to the flag and the stored gamma.
TEST_F(AppTest, PendingFlagAndLoadGammaByFormat) {
  FloatImage img = Picture(6, 3);
  ByteImage bytes;
  bytes.FromFloat(img.Pixels(), img.width, img.height, 1.0f, 2.2f);
  struct Case {
    std::string name;
    bool pending;
  };
  std::vector<Case> cases;
  // The ASSERT inside returns from the lambda alone. If a file could not be written, its case is
  // left out and the test is marked failed, but the remaining formats are still checked.
  auto add = [&](const std::string& name, bool written, bool pending) {
    ASSERT_TRUE(written) << name;
    cases.push_back({name, pending});
  };
  add("p.bmp", img.WriteBMP(TempPath("p.bmp").c_str(), 1, 2.2f), true);
  add("p.ppm", img.WritePPM(TempPath("p.ppm").c_str(), 1, 2.2f), true);
  add("p.jpg", img.WriteJPEG(TempPath("p.jpg").c_str(), 1, 2.2f), true);
  add("p.tga", SaveTGA(TempPath("p.tga").c_str(), &img, 1, 2.2f), true);
  add("p8.tif", bytes.WriteTIFF(TempPath("p8.tif").c_str()), true);
  // Same extension as the case above with the opposite result, so the reader has to look at the
  // sample depth inside the TIFF.
  add("pf.tif", img.WriteTIFF(TempPath("pf.tif").c_str()), false);
  add("p.hdr", img.WriteRadiance(TempPath("p.hdr").c_str()), false);
  add("p.pfm", img.WritePFM(TempPath("p.pfm").c_str()), false);
  add("p.fim", WriteFimImage(&img, TempPath("p.fim").c_str()) == 0, false);
  add("p.flx", WriteFLX(TempPath("p.flx").c_str(), &img), false);
  add("p.tim", testsupport::WriteFileBytes(TempPath("p.tim"), TimPicture()), true);
  // The 16-bit TIFF needs an outside converter, so the case is skipped on machines without it. It
  // converts p.ppm, which has to be written before this point.
  if (testsupport::HaveTool("convert-im6.q16")) {
    std::string p16 = TempPath("p16.tif");
    testsupport::RunCommand("convert-im6.q16 " + testsupport::ShellQuote(TempPath("p.ppm")) +
                            " -depth 16 " + testsupport::ShellQuote(p16));
    add("p16.tif", testsupport::FileExists(p16), false);
  }
  for (const Case& c : cases) {
    Doc doc;
    ASSERT_TRUE(doc->LoadImage(0.0f, TempPath(c.name).c_str())) << c.name;
    EXPECT_EQ((doc->m_flags & kPendingResponseCurve) != 0, c.pending) << c.name;
    EXPECT_EQ(doc->m_loadGamma, 0.45454544f) << c.name;
    // A later load with a gamma stores it and leaves the flag alone.
    doc->SetPathName(TempPath(c.name).c_str(), FALSE);
    // A null path makes the document load from its own path, set on the line before. The gamma of
    // 2.2 is stored as given, unlike the 0 of the first load.
    ASSERT_TRUE(doc->LoadImage(2.2f, nullptr)) << c.name;
    EXPECT_EQ(doc->m_loadGamma, 2.2f);
    EXPECT_EQ((doc->m_flags & kPendingResponseCurve) != 0, c.pending) << c.name;
    // Loading through curves touches neither.
    Doc curved;
    float ramp[256];
    // A straight line from 0 at index 0 to 1 at index 255, the same for the three channels.
    for (int i = 0; i < 256; ++i) ramp[i] = float(i) / 255.0f;
    ASSERT_TRUE(curved->LoadImageWithCurves(ramp, ramp, ramp, TempPath(c.name).c_str())) << c.name;
    // Zero flags and zero gamma are checked even for the 8-bit files, where LoadImage sets the
    // pending flag. Loading through curves has already applied a response, so none is left
    // pending.
    EXPECT_EQ(curved->m_flags, 0u) << c.name;
    EXPECT_EQ(curved->m_loadGamma, 0.0f) << c.name;
  }
}

// A save written in place that was killed left a backup of the old picture:
// opening the file by any of its names says so in a box and opens it; saving it
// says so again and leaves the backup where it is.
TEST_F(AppTest, AnInterruptedSaveIsNamedOnOpenAndOnSave) {
  const std::string dir = Dir("interrupted");
  const std::string path = dir + "/picture.pfm", second = dir + "/second.pfm";
  ASSERT_TRUE(Picture(40, 30).WritePFM(path.c_str()));
  // A hard link gives the same file a second name. The backup is made while saving through the
  // first name and the file is opened by the second, so the notice has to find the backup from a
  // name that was not used for the save.
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  const std::string bigPath = TempPath("interrupting.pfm");
  // The interrupting picture is much larger than the old one: 600 × 450 pixels of three floats are
  // 3,240,000 bytes, against 14,400 for 40 × 30.
  ASSERT_TRUE(Picture(600, 450).WritePFM(bigPath.c_str()));
  ASSERT_TRUE(savefixtures::LeaveInterruptedSave(path, testsupport::ReadFileText(bigPath)));
  const std::vector<std::string> backups = savefixtures::BackupsOf(path);
  ASSERT_EQ(backups.size(), 1u);

  ASSERT_TRUE(Start());
  // Both answers are queued in advance because the file dialog and the notice appear inside
  // RunCommand.
  modal::ExpectFileDialog({second});
  modal::ExpectMessageBox(IDOK);
  Frame()->RunCommand(ID_FILE_OPEN);
  // The notice is information only; the window must still open after it.
  EXPECT_EQ(WindowCount(), 1);
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Brannox");
  EXPECT_NE(modal::MessageBoxes()[0].text.find(second + " 上次保存被中断，原来的内容保存在 " + backups[0]),
            std::string::npos)
      << modal::MessageBoxes()[0].text;

  // Clears the notice recorded on opening, so that the count of one below refers to the save
  // alone.
  modal::Reset();
  modal::ExpectMessageBox(IDOK);
  Frame()->RunCommand(ID_FILE_SAVE);
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_NE(modal::MessageBoxes()[0].text.find("不会覆盖或删除"), std::string::npos) << modal::MessageBoxes()[0].text;
  // Comparing the whole list of names shows both that the old backup is still there and that the
  // new save left no second one behind.
  EXPECT_EQ(savefixtures::BackupsOf(path), backups);
}

TEST_F(AppTest, ReaderThatLeavesNoPixelsIsAFailedLoad) {
  // A valid header for a 0 × 0 picture: nothing to show, so the window closes again.
  std::string path = TempPath("empty.pfm");
  // "PF" is the colour form of the format and the negative scale marks little-endian samples. With
  // a size of 0 × 0 the header alone is a complete file.
  testsupport::WriteFileText(path, "PF\n0 0\n-1\n");
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog({path});
  modal::ExpectMessageBox(IDOK);
  Frame()->RunCommand(ID_FILE_OPEN);
  EXPECT_EQ(WindowCount(), 0);
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "读取文件时出错 (" + path + ")");
  // A failed open must not enter the recent files list, or the menu would offer a file that cannot
  // be shown.
  EXPECT_TRUE(theApp.RecentFiles().empty());
}

// libtiff's complaints about a damaged file reach the user in boxes of their
// own, before the document's read error.
TEST_F(AppTest, ImageLibraryMessagesShowInMessageBoxes) {
  std::string path = TempPath("damaged.tif");
  // A little-endian TIFF header ("II", 42) whose first directory lies at offset 0x7FFFFFFF, far
  // past the end of this 8-byte file, so the library fails as soon as it looks for the directory.
  testsupport::WriteFileBytes(path, {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog({path});
  // Two boxes come from the library and one from the document. The count depends on how many
  // messages libtiff gives for this particular damage, so changing the bytes above may change it.
  for (int i = 0; i < 3; ++i) modal::ExpectMessageBox(IDOK);
  Frame()->RunCommand(ID_FILE_OPEN);
  EXPECT_EQ(WindowCount(), 0);
  const auto& boxes = modal::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  // Stops one short of the end, because the last box is the document's own and is checked
  // separately below.
  for (size_t i = 0; i + 1 < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].caption.substr(0, 4), "TIFF") << boxes[i].caption;
    // " Error" is six characters long. A caption shorter than that would make substr throw instead
    // of failing the comparison.
    EXPECT_EQ(boxes[i].caption.substr(boxes[i].caption.size() - 6), " Error") << boxes[i].caption;
    EXPECT_FALSE(boxes[i].text.empty());
    // The mask keeps the icon bits of the box type and drops the button bits below them.
    EXPECT_EQ(boxes[i].type & 0xF0, MB_ICONWARNING);
  }
  EXPECT_EQ(boxes.back().text, "读取文件时出错 (" + path + ")");
  EXPECT_EQ(boxes.back().caption, "Brannox");
}

// A picture beyond the memory budget gets the reader's message naming its size
// and nothing more: the document's vaguer read error would be a second box for
// the same failure.
TEST_F(AppTest, APictureBeyondTheBudgetGetsOneBox) {
  FloatImage img;
  img.SetSize(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) img.rows[y][x] = FloatPixel(0.5f, 0.25f, float(x) / 300);
  const std::string hdr = TempPath("budget.hdr"), pfm = TempPath("budget.pfm");
  ASSERT_TRUE(img.WriteRadiance(hdr.c_str()));
  ASSERT_TRUE(img.WritePFM(pfm.c_str()));
  ASSERT_TRUE(Start());
  // Lowered only now, after the files are written and the application is started, so that just the
  // opens are affected. 300 × 200 pixels of three floats need 720,000 bytes, well over 100,000.
  // The old budget is returned and has to be put back.
  const uint64_t before = SetImageByteBudget(100000);
  for (const std::string& path : {hdr, pfm}) {
    SCOPED_TRACE(path);
    modal::Reset();
    modal::ExpectFileDialog({path});
    modal::ExpectMessageBox(IDOK);
    Frame()->RunCommand(ID_FILE_OPEN);
    EXPECT_EQ(WindowCount(), 0);
    ASSERT_EQ(modal::MessageBoxes().size(), 1u);
    // 720,000 bytes round to 0.0 GB in the message. The two escaped bytes are the UTF-8 form of
    // the multiplication sign; the space after them ends the hex escape.
    EXPECT_EQ(modal::MessageBoxes()[0].text,
              AfxFileName(path) + " is too large to open: 300 \xC3\x97 200 pixels need 0.0 GB");
  }
  // The budget is shared by the whole process, so it is restored before the last open and for the
  // tests that follow.
  SetImageByteBudget(before);
  // Within the budget the same file opens.
  modal::ExpectFileDialog({hdr});
  Frame()->RunCommand(ID_FILE_OPEN);
  EXPECT_EQ(WindowCount(), 1);
}

// One button of the format chooser with what the file dialog must then be asked for.
struct SaveCase {
  int button;
  const char* ext;
  // Whether the display settings question belongs to this format. It appears only if the view has
  // also lent its display image. TGA does not ask, although it holds 8-bit samples.
  bool asksDisplay;
  const char* filter;
};
// The filters are compared character by character, spaces included: the FIM entry has one space
// before "(*.*)", the others have two.
const SaveCase kSaveCases[] = {
    {IDC_SAVE_FORMAT_RADIANCE, "hdr", false, "Radiance 文件 (*.hdr, *.pic)|*.hdr;*.pic|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_FLOAT_TIFF, "tif", false, "HDR TIFF 文件 (*.tif, *.tiff)|*.tif;*.tiff|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_PFM, "pfm", false, "Portable Floatmap 文件 (*.pfm)|*.pfm|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_RAW_FLOAT, "raw", false, "Raw Binary 文件 (*.raw, *.float)|*.raw;*.float|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_FIM, "fim", false, "FIM 文件 (*.fim)|*.fim|所有文件 (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_BMP, "bmp", true, "Windows BMP 文件 (*.bmp)|*.bmp|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_JPEG, "jpg", true, "JPEG 文件 (*.jpg, *.jpeg)|*.jpg;*.jpeg|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_BYTE_TIFF, "tif", true, "LDR TIFF 文件 (*.tif, *.tiff)|*.tif;*.tiff|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_TGA, "tga", false, "Targa 文件 (*.tga)|*.tga|所有文件  (*.*)|*.*||"},
    {IDC_SAVE_FORMAT_PPM, "ppm", true, "Portable Pixmap 文件 (*.ppm)|*.ppm|所有文件  (*.*)|*.*||"}};

// Runs the chooser, the file dialog and the optional question for each format, from the document
// alone and from the view's command. The ten formats give 24 runs: 10 without a lent image, 10
// with one, and 4 more where the question is answered No.
TEST_F(AppTest, SaveAsWritesEveryChoosableFormat) {
  ASSERT_TRUE(Start());
  std::string source = WriteHdr("saveas.hdr", 8, 6);
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(source.c_str()));
  ASSERT_TRUE(doc);
  for (bool lent : {false, true}) {
    for (const SaveCase& c : kSaveCases) {
      for (int answer : {IDYES, IDNO}) {
        // The answer matters only where the question is put; elsewhere a second pass would repeat
        // the first.
        if (answer == IDNO && !(lent && c.asksDisplay)) continue;
        modal::Reset();
        // Set again on each pass, because a successful save clears it and the checks below need to
        // see that happen.
        doc->SetModifiedFlag(TRUE);
        // The button id keeps the float and byte TIFF files apart, which share an extension; "L"
        // and "N" mark the lent and the No runs.
        std::string out = TempPath("saved-" + std::to_string(c.button) + (lent ? "L" : "") +
                                   (answer == IDNO ? "N" : "") + "." + c.ext);
        std::remove(out.c_str());
        modal::ExpectDialog(IDD_SAVE_FORMAT, [&](DialogDriver& d) {
          EXPECT_EQ(d.Text(IDC_SAVE_FORMAT_WIDTH), "宽度: 8");
          EXPECT_EQ(d.Text(IDC_SAVE_FORMAT_HEIGHT), "高度: 6");
          EXPECT_FALSE(d.IsEnabled(IDC_SAVE_FORMAT_FLX));
          d.Click(c.button);
        });
        modal::ExpectFileDialog({out});
        bool asked = lent && c.asksDisplay;
        if (asked) modal::ExpectMessageBox(answer);
        // The byte TIFF can be written only from the lent image after a Yes. With a lent image and
        // a No, two boxes appear, the question and then the error, which is why the error is
        // looked for in the last one.
        bool fails = c.button == IDC_SAVE_FORMAT_BYTE_TIFF && !(lent && answer == IDYES);
        if (fails) modal::ExpectMessageBox(IDOK);
        // The view's command lends its display image; the document alone has none.
        if (lent)
          ASSERT_TRUE(Frame()->RunCommand(ID_FILE_SAVE_AS));
        else
          doc->SaveAs();
        // The image is borrowed from the view for the length of the command. A pointer kept longer
        // could outlast the view's image.
        EXPECT_EQ(doc->m_lentDisplayImage, nullptr);
        std::string what = out;
        ASSERT_FALSE(modal::FileDialogs().empty()) << what;
        const modal::FileDialogRecord& request = modal::FileDialogs()[0];
        EXPECT_EQ(request.defaultExtension, c.ext) << what;
        EXPECT_FALSE(request.open) << what;
        EXPECT_EQ(request.flags, UINT(OFN_EXPLORER | OFN_OVERWRITEPROMPT)) << what;
        EXPECT_EQ(request.filter, c.filter) << what;
        std::string stem = AfxFullPath(source);
        // Drops the last three letters and keeps the dot, so "saveas.hdr" becomes "saveas." plus
        // the new extension. This relies on the source having a three-letter extension.
        EXPECT_EQ(request.fileName, stem.substr(0, stem.size() - 3) + c.ext) << what;
        if (asked) {
          EXPECT_EQ(modal::MessageBoxes()[0].text, "保存使用当前显示设置？  (否 = 使用默认的显示设置)");
          EXPECT_EQ(modal::MessageBoxes()[0].caption, out);
        }
        if (fails) {
          EXPECT_EQ(modal::MessageBoxes().back().text, "错误节能文件 (" + out + ")") << what;
          EXPECT_FALSE(testsupport::FileExists(out)) << what;
          EXPECT_TRUE(doc->IsModified());
          // Nothing was written, so the checks for a successful save are skipped. The document
          // stays modified.
          continue;
        }
        EXPECT_FALSE(doc->IsModified()) << what;
        // Save As writes a copy here: the path and title stay those of the source, even though the
        // modified flag is cleared.
        EXPECT_EQ(doc->GetPathName(), AfxFullPath(source));
        EXPECT_EQ(doc->GetTitle(), "saveas.hdr");
        ASSERT_TRUE(testsupport::FileExists(out)) << what;
        // It opens again here (raw through the size dialog's reader).
        FloatImage back;
        // A raw file records no size, so it is supplied: 8 × 6, RGB, no byte swap, no header. The
        // other formats are opened again through a document.
        int ok = std::string(c.ext) == "raw" ? back.ReadRawFloat(out.c_str(), 8, 6, 1, 0, 0) : 0;
        if (std::string(c.ext) != "raw") {
          Doc reopened;
          ok = reopened->LoadImage(2.2f, out.c_str());
          EXPECT_EQ(reopened->m_image->width, 8) << what;
          EXPECT_EQ(reopened->m_image->height, 6) << what;
        }
        EXPECT_TRUE(ok) << what;
        // And in another tool, for the formats others read.
        if (std::string(c.ext) != "raw" && std::string(c.ext) != "fim" && testsupport::HaveTool("identify")) {
          std::string info;
          EXPECT_EQ(testsupport::RunCommand("identify -format '%w %h' " + testsupport::ShellQuote(out), &info), 0)
              << what << info;
          EXPECT_NE(info.find("8 6"), std::string::npos) << what << info;
        }
      }
    }
  }
}

// The question's two answers write different pictures: Yes what the view shows
// (here at two stops up), No the picture at exposure 1.0 and gamma 2.2.
TEST_F(AppTest, SaveAsDisplayQuestionAnswers) {
  ASSERT_TRUE(Start());
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(WriteHdr("answers.hdr", 6, 4).c_str()));
  ASSERT_TRUE(doc);
  auto* view = static_cast<CHDRImageView*>(Frame()->GetActiveView());
  ASSERT_NE(view, nullptr);
  // Two stops are a factor of 2 × 2 = 4. The field is set directly, so OnUpdate is called by hand
  // before the display image is lent.
  view->m_exposureMultiplier = 4.0f;
  view->OnUpdate(nullptr, 0, nullptr);
  std::vector<uint8_t> written[2];
  for (int answer : {IDYES, IDNO}) {
    modal::Reset();
    std::string out = AfxFullPath(TempPath(answer == IDYES ? "answer-yes.ppm" : "answer-no.ppm"));
    modal::ExpectDialog(IDD_SAVE_FORMAT, [](DialogDriver& d) { d.Click(IDC_SAVE_FORMAT_PPM); });
    modal::ExpectFileDialog({out});
    modal::ExpectMessageBox(answer);
    ASSERT_TRUE(Frame()->RunCommand(ID_FILE_SAVE_AS));
    std::vector<uint8_t>& got = written[answer == IDYES ? 0 : 1];
    ASSERT_TRUE(testsupport::ReadFileBytes(out, &got));
    // The oracle, written afterwards to the same path.
    if (answer == IDYES) {
      ByteImage shown;
      ASSERT_TRUE(shown.FromFloat(doc->m_image->Pixels(), 6, 4, 4.0f, 2.2f));
      ASSERT_TRUE(shown.WritePPM(out.c_str()));
    } else {
      ASSERT_TRUE(doc->m_image->WritePPM(out.c_str(), 1.0f, 2.2f));
    }
    std::vector<uint8_t> expected;
    ASSERT_TRUE(testsupport::ReadFileBytes(out, &expected));
    EXPECT_TRUE(got == expected) << (answer == IDYES ? "yes" : "no");
  }
  // The matches above would also hold if both answers gave the same picture; this shows that the
  // exposure really separates them.
  EXPECT_NE(written[0], written[1]);
}

TEST_F(AppTest, SaveAsCancelledWritesNothing) {
  ASSERT_TRUE(Start());
  std::string source = WriteHdr("cancel.hdr");
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(source.c_str()));
  ASSERT_TRUE(doc);
  doc->SetModifiedFlag(TRUE);
  // Escape, the close box and Enter (no button is the default) choose nothing.
  for (void (*close)(DialogDriver&) : {+[](DialogDriver& d) { d.Escape(); }, +[](DialogDriver& d) { d.CloseBox(); },
                                       +[](DialogDriver& d) { d.Enter(); }}) {
    // The unary plus in the loop turns each lambda without captures into a plain function pointer,
    // giving the list one type. Only the chooser is queued, because closing it must end the
    // command before a file dialog opens.
    modal::ExpectDialog(IDD_SAVE_FORMAT, close);
    ASSERT_TRUE(Frame()->RunCommand(ID_FILE_SAVE_AS));
    EXPECT_TRUE(modal::FileDialogs().empty());
    EXPECT_TRUE(modal::MessageBoxes().empty());
    EXPECT_TRUE(doc->IsModified());
  }
  // The name is cut at the last dot of the whole path, folders included, so "/a/b.c/photo" loses
  // everything after "/a/b". A leading dot or an empty name leaves the text unchanged, as the last
  // two checks show.
  EXPECT_EQ(ProposedSaveName("/a/b.c/photo", 1), "/a/b.hdr");
  EXPECT_EQ(ProposedSaveName("/a/photo.hdr", 6), "/a/photo.bmp");
  EXPECT_EQ(ProposedSaveName(".hdr", 6), ".hdr");
  EXPECT_EQ(ProposedSaveName("", 1), "");
}

TEST_F(AppTest, FailedWriteLeavesTheOldFileAsItWas) {
  std::string target = TempPath("keep.hdr");
  // This picture must encode to more than 4096 bytes, or the limit would not be reached and the
  // save would succeed.
  FloatImage big = Picture(300, 300);
  FloatImage small = Picture(3, 2);
  ASSERT_TRUE(small.WriteRadiance(target.c_str()));
  std::vector<uint8_t> before;
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &before));
  // A file-size limit makes the writes fail as a full disk would.
  const int status = testsupport::ExitStatusWithFileSizeLimit(4096, [&] {
    // The document is on the stack here, so auto-delete must be off: deleting it would be
    // undefined behaviour.
    CHDRDoc doc;
    doc.m_bAutoDelete = FALSE;
    *doc.m_image = big;
    modal::SetFailureReporter([](const std::string&) {});
    modal::ExpectMessageBox(IDOK);
    BOOL ok = doc.OnSaveDocument(target.c_str());
    bool boxed = !modal::MessageBoxes().empty() && modal::MessageBoxes()[0].text == "错误节能文件 (" + target + ")";
    return !ok && boxed ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "the save must fail and say so";
  std::vector<uint8_t> after;
  ASSERT_TRUE(testsupport::ReadFileBytes(target, &after));
  EXPECT_EQ(after, before);
}

// Each text is read both as an integer and as a float, whichever kind of prompt was opened.
// Reading stops at the first character that does not fit: "1e3" is 1 as an integer and 1000 as a
// float. Integers too large are held at INT_MAX or INT_MIN, and an empty text gives 0.
TEST(NumberPromptTest, ConversionsAndStartTexts) {
  struct Case {
    const char* typed;
    int intValue;
    float floatValue;
  };
  const Case cases[] = {{"2.5x", 2, 2.5f}, {"1e3", 1, 1000.0f}, {"", 0, 0.0f}, {"-3", -3, -3.0f},
                        {"2.9", 2, 2.9f},  {"99999999999", INT_MAX, 99999999999.0f},
                        {"-99999999999", INT_MIN, -99999999999.0f}};
  for (bool floatMode : {false, true}) {
    for (const Case& c : cases) {
      // The type of the start value picks the constructor, and with it the start text: 0.5f shows
      // as "0.500000", 16 as "16".
      CGetNumberDlg dlg = floatMode ? CGetNumberDlg("Title", "Label", 0.5f) : CGetNumberDlg("Title", "Label", 16);
      modal::ExpectDialog(IDD_GET_NUMBER, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), "Title");
        EXPECT_EQ(d.Text(IDC_GET_NUMBER_LABEL), "Label");
        EXPECT_EQ(d.Text(IDC_GET_NUMBER_VALUE), floatMode ? "0.500000" : "16");
        d.Type(IDC_GET_NUMBER_VALUE, c.typed);
        d.Enter();
      });
      ASSERT_EQ(dlg.DoModal(), IDOK);
      EXPECT_EQ(dlg.m_intValue, c.intValue) << c.typed;
      EXPECT_FLOAT_EQ(dlg.m_floatValue, c.floatValue) << c.typed;
    }
  }
  CGetTwoNumbersDlg two("T2", "desc", "upper", "lower", 7, 9);
  modal::ExpectDialog(IDD_GET_TWO_NUMBERS, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "T2");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_LABEL1), "upper");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_LABEL2), "lower");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_VALUE1), "7");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_VALUE2), "9");
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_DESCRIPTION), "desc");
    d.Type(IDC_GET_TWO_NUMBERS_VALUE1, "12");
    d.Click(IDOK);
  });
  ASSERT_EQ(two.DoModal(), IDOK);
  EXPECT_EQ(two.m_value1, 12);
  // The second edit was not touched, so OK reads back its start text and the value stays 9.
  EXPECT_EQ(two.m_value2, 9);
  CGetThreeNumbersDlg three("T3", "a", 1.0f, "b", 2.5f, "c", -1.0f);
  modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_VALUE1), "1.000000");
    EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_VALUE2), "2.500000");
    EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_VALUE3), "-1.000000");
    EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_LABEL3), "c");
    d.Type(IDC_GET_THREE_NUMBERS_VALUE2, "0.25");
    d.Escape();
  });
  EXPECT_EQ(three.DoModal(), IDCANCEL);
  // Cancelling discards the typed 0.25: the values change only on OK.
  EXPECT_EQ(three.m_value2, 2.5f);
  // OK reads each edit into its own value.
  CGetThreeNumbersDlg ok("T3", "a", 1.0f, "b", 2.5f, "c", -1.0f);
  modal::ExpectDialog(IDD_GET_THREE_NUMBERS, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "T3");
    EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_LABEL1), "a");
    EXPECT_EQ(d.Text(IDC_GET_THREE_NUMBERS_LABEL2), "b");
    d.Type(IDC_GET_THREE_NUMBERS_VALUE1, "0.5");
    d.Type(IDC_GET_THREE_NUMBERS_VALUE2, "7x");
    d.Type(IDC_GET_THREE_NUMBERS_VALUE3, "");
    d.Click(IDOK);
  });
  ASSERT_EQ(ok.DoModal(), IDOK);
  EXPECT_EQ(ok.m_value1, 0.5f);
  EXPECT_EQ(ok.m_value2, 7.0f);
  EXPECT_EQ(ok.m_value3, 0.0f);
  // These are plain tests without the AppTest fixture, so they clear the shared modal records
  // themselves.
  modal::Reset();
}

TEST(RawDialogTest, StartStateGammaMemoryAndSwapBox) {
  CRawImportDlg dlg("/nonexistent/file.raw", "file.raw");
  modal::ExpectDialog(IDD_RAW_IMPORT, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "载入 Raw 数据文件: file.raw");
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_WIDTH), "720");
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_HEIGHT), "480");
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_GAMMA), "1.0");
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_HEADER_BYTES), "0");
    EXPECT_TRUE(d.IsChecked(IDC_RAW_IMPORT_BYTE));
    EXPECT_TRUE(d.IsChecked(IDC_RAW_IMPORT_RGB));
    // Single bytes have no byte order, so the swap box is off until a wider sample type is chosen.
    EXPECT_FALSE(d.IsEnabled(IDC_RAW_IMPORT_SWAP_BYTES));
    d.Type(IDC_RAW_IMPORT_GAMMA, "2.2");
    // Float samples take no gamma: the edit shows 1.0 and is disabled, while the typed 2.2 is
    // remembered behind it.
    d.Click(IDC_RAW_IMPORT_FLOAT32);
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_GAMMA), "1.0");
    EXPECT_FALSE(d.IsEnabled(IDC_RAW_IMPORT_GAMMA));
    EXPECT_TRUE(d.IsEnabled(IDC_RAW_IMPORT_SWAP_BYTES));
    // Passing through another type on the way back shows that it does not overwrite the remembered
    // gamma. The value returns as "2.20" and not "2.2", so it is kept as a number and formatted
    // again.
    d.Click(IDC_RAW_IMPORT_UNSIGNED16);
    d.Click(IDC_RAW_IMPORT_BYTE);
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_GAMMA), "2.20");
    EXPECT_FALSE(d.IsEnabled(IDC_RAW_IMPORT_SWAP_BYTES));
    // An unreadable file leaves the height alone.
    d.Click(IDC_RAW_IMPORT_CALC);
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_HEIGHT), "480");
    d.Escape();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  modal::Reset();
}

// The height is the file size divided by the bytes in a row. For type 2, RGB and width 720 a row
// is 720 × 3 × 2 = 4320 bytes, so 1,382,400 bytes give 320 rows. A width of 0 gives no result, and
// a height too large for an int is held at INT_MAX. The last case has a row of 12,884,901,888
// bytes, which needs 64-bit arithmetic.
TEST(RawDialogTest, CalcHeight) {
  struct Case {
    uint64_t bytes;
    int type;
    bool rgb;
    int width;
    bool computed;
    int height;
  };
  const Case cases[] = {{1382400, 2, true, 720, true, 320},
                        {1386720, 2, true, 720, true, 321},  // the header is not subtracted
                        {1000, 0, false, 0, false, 0},
                        {uint64_t(1) << 40, 0, false, 1, true, INT_MAX},
                        {uint64_t(3) << 33, 5, true, 1 << 30, true, 2}};
  for (const Case& c : cases) {
    // A value the function would not produce, so a refused calculation can be seen to leave the
    // output alone.
    int h = -7;
    EXPECT_EQ(RawHeightFor(c.bytes, c.type, c.rgb, c.width, &h), c.computed) << c.bytes;
    EXPECT_EQ(h, c.computed ? c.height : -7) << c.bytes;
  }
  // Through the dialog with a real file.
  std::string path = TempPath("calc.raw");
  testsupport::WriteFileBytes(path, std::vector<uint8_t>(1382400, 1));
  CRawImportDlg dlg(path, "calc.raw");
  modal::ExpectDialog(IDD_RAW_IMPORT, [](DialogDriver& d) {
    // Width 720 and RGB are the dialog's start values, so this repeats the first case of the table
    // through the controls.
    d.Click(IDC_RAW_IMPORT_UNSIGNED16);
    d.Click(IDC_RAW_IMPORT_CALC);
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_HEIGHT), "320");
    d.Type(IDC_RAW_IMPORT_WIDTH, "0");
    d.Click(IDC_RAW_IMPORT_CALC);
    // With a width of 0 the earlier height stays in the edit instead of being cleared.
    EXPECT_EQ(d.Text(IDC_RAW_IMPORT_HEIGHT), "320");
    d.Escape();
  });
  dlg.DoModal();
  modal::Reset();
}

TEST_F(AppTest, ImportRawReachesEachReaderWithItsArguments) {
  // 3 × 2 RGB pixels of 4-byte samples after an 8-byte header; the smaller
  // types and the mono rows read from the same bytes. Width and height differ,
  // and the gamma, swap and channel settings vary, so every argument shows.
  std::vector<uint8_t> bytes(8 + 3 * 2 * 3 * 4);
  // 37 is odd, so the values do not repeat within 256 bytes and the 80 here all differ. A wrong
  // offset, byte order or channel count then gives different pixels.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
  std::string path = TempPath("import.raw");
  testsupport::WriteFileBytes(path, bytes);
  ASSERT_TRUE(Start());
  struct Case {
    int button;
    bool swap, rgb;
  };
  // The order is the sample type number: the loop index picks the entry here and the reader in the
  // switch below, so the two must be kept in step.
  const Case cases[] = {{IDC_RAW_IMPORT_BYTE, false, true},      {IDC_RAW_IMPORT_SIGNED16, true, true},
                        {IDC_RAW_IMPORT_UNSIGNED16, false, true}, {IDC_RAW_IMPORT_SIGNED32, true, false},
                        {IDC_RAW_IMPORT_UNSIGNED32, false, false}, {IDC_RAW_IMPORT_FLOAT32, true, true}};
  for (int type = 0; type < 6; ++type) {
    const Case& c = cases[type];
    modal::ExpectFileDialog({path});
    modal::ExpectDialog(IDD_RAW_IMPORT, [&](DialogDriver& d) {
      d.Type(IDC_RAW_IMPORT_WIDTH, "3");
      d.Type(IDC_RAW_IMPORT_HEIGHT, "2");
      d.Type(IDC_RAW_IMPORT_HEADER_BYTES, "8");
      d.Click(c.button);
      // Typed only for byte samples, whose reader is the one that takes a gamma argument.
      if (type == 0) d.Type(IDC_RAW_IMPORT_GAMMA, "2.0");
      if (c.swap) d.Click(IDC_RAW_IMPORT_SWAP_BYTES);
      d.Click(c.rgb ? IDC_RAW_IMPORT_RGB : IDC_RAW_IMPORT_MONO);
      d.Click(IDOK);
    });
    ASSERT_TRUE(Frame()->RunCommand(ID_FILE_IMPORTRAW));
    CHDRDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "import.raw");
    // An import has a title but no path, so a plain save has no name to fall back on and cannot
    // overwrite the raw file.
    EXPECT_TRUE(doc->GetPathName().empty());
    FloatImage oracle;
    const char* p = path.c_str();
    int rgb = c.rgb, swap = c.swap;
    switch (type) {
      case 0: oracle.ReadRaw8(p, 3, 2, rgb, 2.0f, 8); break;
      case 1: oracle.ReadRawS16(p, 3, 2, rgb, swap, 8); break;
      case 2: oracle.ReadRawU16(p, 3, 2, rgb, swap, 8); break;
      case 3: oracle.ReadRawS32(p, 3, 2, rgb, swap, 8); break;
      case 4: oracle.ReadRawU32(p, 3, 2, rgb, swap, 8); break;
      case 5: oracle.ReadRawFloat(p, 3, 2, rgb, swap, 8); break;
    }
    ASSERT_EQ(doc->m_image->width, 3) << type;
    ASSERT_EQ(doc->m_image->height, 2) << type;
    for (int i = 0; i < 6; ++i) {
      FloatPixel a = doc->m_image->Pixels()[i], b = oracle.Pixels()[i];
      // Compared as memory because arbitrary bytes read as floats may be NaN, which is not equal
      // to itself.
      EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << "type " << type << " pixel " << i;
    }
  }
  // Each of the six imports opens a window of its own and leaves the earlier ones open.
  EXPECT_EQ(WindowCount(), 6);
}

// A raw file shorter than its stated size opens at that size with the missing
// pixels black, never with leftover memory, and without a message.
TEST_F(AppTest, ShortRawFileOpensWithoutLeftoverPixels) {
  std::string path = TempPath("short.raw");
  // At a width of 4 with one byte a pixel, 12 bytes fill three whole rows and leave the fourth
  // without data.
  testsupport::WriteFileBytes(path, std::vector<uint8_t>(3 * 4, 200));  // 12 of 16 grey bytes
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog({path});
  modal::ExpectDialog(IDD_RAW_IMPORT, [](DialogDriver& d) {
    d.Type(IDC_RAW_IMPORT_WIDTH, "4");
    d.Type(IDC_RAW_IMPORT_HEIGHT, "4");
    d.Click(IDC_RAW_IMPORT_MONO);
    d.Click(IDOK);
  });
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_IMPORTRAW));
  ASSERT_NE(ActiveDoc(), nullptr);
  EXPECT_EQ(WindowCount(), 1);
  const FloatImage& img = *ActiveDoc()->m_image;
  ASSERT_EQ(img.width, 4);
  ASSERT_EQ(img.height, 4);
  // The file's three rows fill the picture from the bottom; the top row is missing.
  for (int y = 1; y < 4; ++y) EXPECT_GT(img.rows[y][2].g, 0.0f) << y;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(img.rows[0][x].r, 0.0f) << x;
  EXPECT_TRUE(modal::MessageBoxes().empty());
}

// A ".float" file does not carry its size, so opening one asks for it: 4 × 3 pixels of three
// floats, 144 bytes here.
TEST_F(AppTest, FloatFileOpensThroughTheSizeDialog) {
  FloatImage img = Picture(4, 3);
  std::string path = TempPath("size.float");
  ASSERT_TRUE(img.WriteRawFloat(path.c_str()));
  ASSERT_TRUE(Start());
  modal::ExpectDialog(IDD_RAW_SIZE, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(IDC_RAW_SIZE_WIDTH), "720");
    EXPECT_EQ(d.Text(IDC_RAW_SIZE_HEIGHT), "480");
    EXPECT_TRUE(d.IsChecked(IDC_RAW_SIZE_RGB));
    d.Type(IDC_RAW_SIZE_WIDTH, "4");
    d.Type(IDC_RAW_SIZE_HEIGHT, "3");
    d.Enter();
  });
  CHDRDoc* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->m_image->width, 4);
  // The last pixel of the last row would be misplaced by a wrong width or row order. Raw floats
  // are stored unchanged, so exact equality is right.
  EXPECT_EQ(doc->m_image->rows[2][3].g, img.rows[2][3].g);
  // Cancelling the size dialog is a failed read.
  modal::ExpectDialog(IDD_RAW_SIZE, [](DialogDriver& d) { d.Escape(); });
  modal::ExpectMessageBox(IDOK);
  Doc other;
  EXPECT_FALSE(other->LoadImage(0.0f, path.c_str()));
  EXPECT_EQ(modal::MessageBoxes().back().text, "读取文件时出错 (" + path + ")");
}

TEST_F(AppTest, RevertReloadsAndKeepsTheModifiedFlag) {
  ASSERT_TRUE(Start());
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(WriteHdr("revert.hdr").c_str()));
  ASSERT_TRUE(doc);
  doc->m_image->rows[0][0] = FloatPixel(9, 9, 9);
  doc->SetModifiedFlag(TRUE);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_REVERT));
  // The edited 9 is gone and the file's 0.5 is back. The tolerance allows for Radiance rounding
  // each pixel to 8-bit mantissas with a shared exponent.
  EXPECT_NEAR(doc->m_image->rows[0][0].b, 0.5f, 0.01f);
  EXPECT_TRUE(doc->IsModified());
  // A document without a path cannot be reverted: the box, and the image as it was.
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_NEW));
  auto* fresh = static_cast<CHDRDoc*>(ActiveDoc());
  ASSERT_NE(fresh, doc);
  // Gives the new document a picture of its own, so that a failed revert which cleared or replaced
  // the image would be noticed.
  fresh->m_image->SetSize(2, 1);
  fresh->m_image->rows[0][1] = FloatPixel(3, 4, 5);
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_REVERT));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "未知文件类型 (没有文件扩展名)");
  // This message uses the path as its caption, and a new document's path is empty.
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "");
  ASSERT_EQ(fresh->m_image->width, 2);
  EXPECT_EQ(fresh->m_image->rows[0][1].g, 4.0f);
}

}  // namespace
