// File/Open through the real file dialog, the names typed into its file-name
// field key by key as a user types them: every file named opens.
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"
#include "image/FimFile.h"
#include "platform/App.h"
#include "platform/Frame.h"

namespace {

// A key press and release where the keyboard sends it: an open popup (the
// name completer's list) first, else the focus widget.
void Key(QWidget* dialog, int key, const QString& text) {
  QWidget* to = QApplication::activePopupWidget();
  if (!to) to = QApplication::focusWidget();
  if (!to) to = dialog->focusWidget();
  if (!to) to = dialog;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &release);
  QApplication::processEvents();
}

// Types text into the file-name field and presses Enter.
modal::FileDialogScript TypeAndEnter(const std::string& typed) {
  return [typed](QWidget* dialog) {
    // The dialog comes up active with the focus in the field; while the field
    // has no focus the dialog writes the name of the file selected in its list there.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    dialog->activateWindow();
    QApplication::processEvents();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    for (QChar ch : QString::fromStdString(typed)) Key(dialog, ch.toUpper().unicode(), QString(ch));
    EXPECT_EQ(edit->text().toStdString(), typed);
    Key(dialog, Qt::Key_Return, "\r");
    // Enter taken by the completer's list ends it; a second Enter is the dialog's.
    if (dialog->isVisible()) Key(dialog, Qt::Key_Return, "\r");
    if (dialog->isVisible()) static_cast<QFileDialog*>(dialog)->reject();
  };
}

class FileOpenTypedTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    cwd_ = cwd;
  }
  void TearDown() override {
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
    AppTest::TearDown();
  }
  // A folder of its own under the test's temporary folder.
  static std::string Folder(const std::string& name) {
    const std::string dir = testsupport::TempPath(name);
    testsupport::RunCommand("mkdir -p " + testsupport::ShellQuote(dir));
    return dir;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (CMDIChildWnd* c : Frame()->Children()) titles.push_back(c->Title());
    return titles;
  }
  std::string cwd_;
};

TEST_F(FileOpenTypedTest, EveryTypedNameOpens) {
  const std::string a = Folder("typed-a"), b = Folder("typed-b"), c = Folder("typed-c"), here = Folder("typed-here");
  FloatImage img;
  img.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.rows[y][x] = FloatPixel(0.1f * x, 0.2f * y, 0.3f);
  ASSERT_TRUE(img.WriteRadiance((a + "/one.hdr").c_str()));
  ASSERT_TRUE(img.WritePFM((b + "/two.pfm").c_str()));
  ASSERT_TRUE(img.WriteRadiance((c + "/three.hdr").c_str()));
  ASSERT_TRUE(img.WriteRadiance((here + "/near.hdr").c_str()));
  ASSERT_EQ(WriteFimImage(&img, (here + "/hidden.fim").c_str()), 0);
  ASSERT_TRUE(img.WriteRadiance((here + "/other.hdr").c_str()));
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"three quoted absolute paths in other folders",
       "\"" + a + "/one.hdr\" \"" + b + "/two.pfm\" \"" + c + "/three.hdr\"",
       {"one.hdr", "two.pfm", "three.hdr"}},
      {"a name the filter hides next to a listed one", "\"near.hdr\" \"hidden.fim\"", {"near.hdr", "hidden.fim"}},
      {"one plain name", "other.hdr", {"other.hdr"}},
      {"a relative and an absolute name", "\"near.hdr\" \"" + a + "/one.hdr\"", {"near.hdr", "one.hdr"}},
  };
  ASSERT_TRUE(Start());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(chdir(here.c_str()), 0);
    modal::ExpectRealFileDialog(TypeAndEnter(k.typed));
    ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
    EXPECT_EQ(Titles(), k.titles);
    EXPECT_TRUE(modal::MessageBoxes().empty());
    for (CMDIChildWnd* w : Frame()->Children()) w->OnClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modal::Reset();
  }
}

// A typed name that is no file gets the dialog's own refusal or the
// document's error box; the other names still open.
TEST_F(FileOpenTypedTest, ATypedBrokenFileGetsItsErrorBoxAndTheOthersOpen) {
  const std::string here = Folder("typed-broken");
  FloatImage img;
  img.SetSize(2, 2);
  ASSERT_TRUE(img.WriteRadiance((here + "/good.hdr").c_str()));
  ASSERT_TRUE(testsupport::WriteFileText(here + "/bad.hdr", "#?RADIANCE\nbroken"));
  ASSERT_TRUE(Start());
  ASSERT_EQ(chdir(here.c_str()), 0);
  modal::ExpectRealFileDialog(TypeAndEnter("\"bad.hdr\" \"good.hdr\""));
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "读取文件时出错 (" + here + "/bad.hdr)");
  EXPECT_EQ(Titles(), std::vector<std::string>{"good.hdr"});
}

}  // namespace
