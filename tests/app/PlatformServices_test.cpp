// Services of the platform layer that the program's own tests do not reach:
// calls posted from worker threads, the dialog bar's idle update, the
// recent-file item's resource text, and the resource files' line reader.
#include <QAction>
#include <thread>
#include <vector>

#include "app/Resource.h"
#include "platform/Frame.h"
#include "platform/PostedCall.h"
#include "platform/Resources.h"
#include "tests/app/AppFixture.h"

namespace {

TEST(PostedCallTest, CallsPostedFromWorkerThreadsRunOnTheUserInterfaceThreadInOrder) {
  const std::thread::id uiThread = std::this_thread::get_id();
  constexpr int kThreads = 4, kCalls = 200;
  std::vector<std::vector<int>> seen(kThreads);
  bool allOnUiThread = true;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i)
        PostCall(nullptr, [&, t, i] {
          allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
          seen[size_t(t)].push_back(i);
        });
    });
  for (std::thread& w : workers) w.join();
  PumpMessages();
  EXPECT_TRUE(allOnUiThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[size_t(t)].size(), size_t(kCalls)) << "thread " << t;
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(seen[size_t(t)][size_t(i)], i) << "thread " << t;
  }
}

TEST(PostedCallTest, CancelledCallsOfAWindowNeverRun) {
  int ran = 0;
  CWnd* window = reinterpret_cast<CWnd*>(uintptr_t(0x1000));  // only compared, never used
  std::thread worker([&] { PostCall(window, [&] { ++ran; }); });
  worker.join();
  CancelPostedCalls(window);
  PumpMessages();
  EXPECT_EQ(ran, 0);
}

TEST_F(AppTest, DialogBarButtonsFollowTheirCommandsOnIdle) {
  ASSERT_TRUE(Start());
  CControl* ok = Frame()->m_wndDialogBar.GetDlgItem(int(IDC_DIALOGBAR_OK));
  ASSERT_NE(ok, nullptr);
  ok->EnableWindow(FALSE);
  Frame()->UpdateCommandStates();
  EXPECT_TRUE(ok->IsWindowEnabled()) << "the frame handles the dialog bar's OK";
}

// The File popup's first recent-file item, wherever the shown menu has it.
QAction* RecentFileItem(CMenu* bar) {
  for (const CMenu::Item& it : bar->Items())
    if (it.popup && it.popup->ActionOf(ID_FILE_MRU_FILE1)) {
      CMDIFrameWnd* frame = AfxGetMainFrame();
      frame->UpdateMenuPopup(it.popup);
      return it.popup->ActionOf(ID_FILE_MRU_FILE1);
    }
  return nullptr;
}

TEST_F(AppTest, RecentFileItemShowsItsResourceTextWhenTheListEmpties) {
  const std::string path = WriteHdr("gone.hdr");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(theApp.OpenDocumentFile(path.c_str()));
  Stop();
  ASSERT_TRUE(Start());
  QAction* item = RecentFileItem(Frame()->GetMenu());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "&1 " + AfxFullPath(path));
  ASSERT_EQ(std::remove(path.c_str()), 0);
  modal::ExpectMessageBox(IDOK);
  Frame()->RunCommand(ID_FILE_MRU_FILE1);
  ASSERT_TRUE(theApp.RecentFiles().empty());
  item = RecentFileItem(Frame()->GetMenu());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "最近的文件");
}

TEST(ResourceLinesTest, OneReaderForEveryFile) {
  // Blank lines and comments are skipped; lines are numbered as in the file.
  std::vector<int> numbers;
  std::string error;
  const std::string text = "# comment\n\nbutton 57600\r\n   \nseparator # after\nbutton \"unclosed\n";
  EXPECT_FALSE(res::ReadLines(
      text,
      [&](const res::Line& line) -> const char* {
        numbers.push_back(line.number);
        return nullptr;
      },
      &error));
  EXPECT_EQ(numbers, (std::vector<int>{3, 5}));
  EXPECT_EQ(error, "line 6: unclosed string");
  // A handler's reason stops the reading at its line.
  EXPECT_FALSE(res::ReadLines("a\nb\nc\n", [](const res::Line& line) -> const char* {
    return line.words[0] == "b" ? "no b" : nullptr;
  }, &error));
  EXPECT_EQ(error, "line 2: no b");
  // With a name for reports, bad lines are skipped and the rest still read.
  numbers.clear();
  EXPECT_TRUE(res::ReadLines(
      "a\nb\nc\n",
      [&](const res::Line& line) -> const char* {
        if (line.words[0] == "b") return "no b";
        numbers.push_back(line.number);
        return nullptr;
      },
      nullptr, "test.txt"));
  EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
}

TEST(ResourceLinesTest, ToolBarButtonsAndSeparators) {
  std::vector<res::ToolBarButton> buttons;
  std::string error;
  ASSERT_TRUE(res::ParseToolBar("button 57600\n# file\nseparator\nbutton 57664\n", &buttons, &error));
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].command, ID_FILE_NEW);
  EXPECT_TRUE(buttons[1].separator);
  EXPECT_EQ(buttons[2].command, ID_APP_ABOUT);
  EXPECT_TRUE(buttons[0].picture.pixels.empty()) << "no size, no pictures";
  for (const char* bad : {"button\n", "button x\n", "knob 3\n", "separator 4\n", "button \"5\n"}) {
    EXPECT_FALSE(res::ParseToolBar(bad, &buttons, &error)) << bad;
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
  }
  // The program's toolbar: eight buttons in three groups.
  ASSERT_TRUE(res::LoadToolBar(IDR_MAINFRAME, &buttons));
  int separators = 0;
  for (const res::ToolBarButton& b : buttons) separators += b.separator;
  EXPECT_EQ(buttons.size(), 11u);
  EXPECT_EQ(separators, 3);
}

// With a size, each button's line is followed by its own picture; the colours
// are shared and a later colour line redefines a character for the rows after it.
TEST(ResourceLinesTest, ToolBarPicturesFollowTheirButtons) {
  const char* text =
      "size 2 2\n"
      "colour . none\n"
      "colour r FF0000\n"
      "button 57600 document-new\n"
      "row \".r\"\n"
      "row \"r.\"\n"
      "separator\n"
      "colour r 0000FF\n"
      "button 57664 help-about\n"
      "row \"rr\"\n"
      "row \"..\"\n";
  std::vector<res::ToolBarButton> buttons;
  std::string error;
  ASSERT_TRUE(res::ParseToolBar(text, &buttons, &error)) << error;
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].themeIcon, "document-new");
  EXPECT_EQ(buttons[2].themeIcon, "help-about");
  EXPECT_EQ(buttons[0].picture.width, 2);
  EXPECT_EQ(buttons[0].picture.pixels, (std::vector<uint32_t>{0, 0xFFFF0000u, 0xFFFF0000u, 0}));
  EXPECT_EQ(buttons[2].picture.pixels, (std::vector<uint32_t>{0xFF0000FFu, 0xFF0000FFu, 0, 0}));

  struct Bad {
    const char* text;
    int line;  // 0: reported at the end
  };
  const Bad bad[] = {
      {"size 1 1\ncolour . none\nrow \".\"\n", 3},                                 // a row before any button
      {"size 1 1\ncolour . none\nseparator\nrow \".\"\n", 4},                     // a row of a separator
      {"colour . none\nbutton 57600\nrow \".\"\n", 3},                             // rows without a size
      {"size 1 2\ncolour . none\nbutton 57600\nrow \".\"\nseparator\n", 5},      // too few rows, then more
      {"size 1 2\ncolour . none\nbutton 57600\nrow \".\"\n", 0},                  // too few rows at the end
      {"size 1 1\ncolour . none\nbutton 57600\nrow \".\"\nrow \".\"\n", 5},     // too many rows
      {"size 1 1\ncolour . none\nbutton 57600\nrow \"..\"\n", 4},                 // too wide
      {"size 1 1\nbutton 57600\nrow \"x\"\n", 3},                                  // a colour not defined
      {"button 57600\nsize 1 1\n", 2},                                              // the size after a button
      {"size 0 1\n", 1},
      {"button 57600 \"document-new\"\n", 1},                                      // a theme name is a word
      {"button 57600 document-new extra\n", 1},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(res::ParseToolBar(b.text, &buttons, &error)) << b.text;
    if (b.line > 0)
      EXPECT_EQ(error.rfind("line " + std::to_string(b.line) + ": ", 0), 0u) << b.text << error;
    else
      EXPECT_FALSE(error.empty()) << b.text;
  }
}

}  // namespace
