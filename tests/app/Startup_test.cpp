/*
 * Drives application start-up through the fixture's Start, with and without a file argument, then
 * looks at the document windows, the frame's menu, the recorded message boxes and the idle count.
 * A message box must be announced before Start, because it comes up inside that call. When the
 * file fails, Start itself returns false.
 */
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolBar>

#include "tests/app/AppFixture.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"

namespace {

TEST_F(AppTest, NoArgumentsOpensNoDocumentWindow) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(Frame()->GetMenu(), Frame()->OwnMenu());
}

TEST_F(AppTest, FileArgumentOpensIt) {
  std::string path = WriteHdr("start.hdr");
  ASSERT_TRUE(Start({path}));
  ASSERT_EQ(WindowCount(), 1);
  ASSERT_NE(ActiveDoc(), nullptr);
  EXPECT_EQ(ActiveDoc()->GetTitle(), "start.hdr");
  EXPECT_EQ(ActiveDoc()->m_image->width, 4);
  EXPECT_EQ(Frame()->GetMenu(), theApp.m_pDocTemplate->Menu());
}

TEST_F(AppTest, FileThatCannotBeLoadedEndsStartUp) {
  std::string path = testsupport::TempPath("broken.hdr");
  testsupport::WriteFileText(path, "not a picture");
  modal::ExpectMessageBox(IDOK);
  EXPECT_FALSE(Start({path}));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "读取文件时出错 (" + path + ")");
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Brannox");
}

TEST_F(AppTest, FileThatCannotBeOpenedEndsStartUpBeforeAnyReader) {
  std::string path = testsupport::TempPath("missing.hdr");
  modal::ExpectMessageBox(IDOK);
  EXPECT_FALSE(Start({path}));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_NE(modal::MessageBoxes()[0].text.find(path), std::string::npos) << modal::MessageBoxes()[0].text;
  // The reader's error phrase must be absent: that shows the failure came before any reader ran.
  EXPECT_EQ(modal::MessageBoxes()[0].text.find("读取文件时出错"), std::string::npos);
}

// Counts 0 to 49 return true and 50 returns false, which makes 51 calls, the number RunIdle gives
// back.
TEST_F(AppTest, IdleAsksForMoreUntilFifty) {
  ASSERT_TRUE(Start());
  for (long i = 0; i < 50; ++i) EXPECT_TRUE(theApp.OnIdle(i)) << i;
  EXPECT_FALSE(theApp.OnIdle(50));
  EXPECT_EQ(theApp.RunIdle(), 51);
}

}  // namespace
