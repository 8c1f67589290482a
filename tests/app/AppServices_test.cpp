// The application's services: menus built at run time, the wait cursor, the
// clipboard, shell open and the icons of the resources.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <cstring>
#include <memory>

#include "app/Resource.h"
#include "platform/Clipboard.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "platform/PackedBitmap.h"
#include "platform/Resources.h"
#include "tests/app/AppFixture.h"

namespace {

QMenuBar* ShownBar(CMainFrame* frame) { return static_cast<QMainWindow*>(frame->GetWidget())->menuBar(); }

std::vector<std::string> BarTitles(CMainFrame* frame) {
  std::vector<std::string> titles;
  for (QAction* a : ShownBar(frame)->actions()) titles.push_back(a->text().toStdString());
  return titles;
}

constexpr UINT kUnhandled = 40001;

TEST_F(AppTest, RunTimeMenuItemsRunThroughTheCommandEntryPointShowPromptsAndFollowEnabling) {
  ASSERT_TRUE(Start());
  CMenu* bar = Frame()->GetMenu();
  ASSERT_NE(bar, nullptr);
  auto* popup = new CMenu;  // the bar owns it once appended
  ASSERT_TRUE(popup->CreatePopupMenu());
  popup->AppendMenu(MF_STRING, ID_FILE_NEW, "新的 R&&D");
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING, kUnhandled, "无人");
  ASSERT_TRUE(bar->AppendMenu(MF_POPUP, uintptr_t(popup), "运行(&R)"));
  EXPECT_NE(BarTitles(Frame()).back(), "运行(&R)") << "the shown bar changes at DrawMenuBar";
  Frame()->DrawMenuBar();
  EXPECT_EQ(BarTitles(Frame()).back(), "运行(&R)");

  // Opening the popup enables what the route handles.
  emit popup->Popup()->aboutToShow();
  QAction* made = popup->ActionOf(ID_FILE_NEW);
  QAction* orphan = popup->ActionOf(kUnhandled);
  EXPECT_TRUE(made->isEnabled());
  EXPECT_FALSE(orphan->isEnabled());
  // "&&" is how a menu shows "&" itself.
  EXPECT_EQ(popup->GetMenuString(ID_FILE_NEW, MF_BYCOMMAND), "新的 R&&D");
  EXPECT_EQ(made->text().toStdString(), "新的 R&&D");

  // Highlighting shows the prompt; closing the popup brings the idle text back.
  emit made->hovered();
  EXPECT_EQ(Frame()->StatusBar()->GetPaneText(0), res::Prompt(ID_FILE_NEW));
  emit popup->Popup()->aboutToHide();
  EXPECT_EQ(Frame()->StatusBar()->GetPaneText(0), Frame()->IdleMessage());

  // The run-time item and the resource one run the same command the same way.
  const int before = WindowCount();
  made->trigger();
  EXPECT_EQ(WindowCount(), before + 1);
  QAction* fromResource = nullptr;
  for (const CMenu::Item& it : Frame()->GetMenu()->Items())
    if (it.popup && it.popup->ActionOf(ID_FILE_NEW) && it.popup != popup) {
      emit it.popup->Popup()->aboutToShow();
      fromResource = it.popup->ActionOf(ID_FILE_NEW);
      break;
    }
  ASSERT_NE(fromResource, nullptr);
  fromResource->trigger();
  EXPECT_EQ(WindowCount(), before + 2);
  // An item left enabled by mistake still goes through the entry point, which
  // runs only what is enabled.
  orphan->setEnabled(true);
  orphan->trigger();
  EXPECT_EQ(WindowCount(), before + 2);
}

TEST_F(AppTest, DrawMenuBarShowsAPopupPutInPlaceOfAnotherByPosition) {
  ASSERT_TRUE(Start());
  CMenu* bar = Frame()->GetMenu();
  const int at = bar->GetMenuItemCount() - 4;
  ASSERT_GE(at, 0);
  auto* plugins = new CMenu;
  plugins->CreatePopupMenu();
  plugins->AppendMenu(MF_STRING, ID_FILE_NEW, "Tone Map");
  ASSERT_TRUE(bar->ModifyMenu(UINT(at), MF_BYPOSITION | MF_POPUP, uintptr_t(plugins), "插件(&P)"));
  Frame()->DrawMenuBar();
  ASSERT_GT(BarTitles(Frame()).size(), size_t(at));
  EXPECT_EQ(BarTitles(Frame())[size_t(at)], "插件(&P)");
  EXPECT_EQ(ShownBar(Frame())->actions()[at]->menu(), plugins->Popup());
  const int before = WindowCount();
  emit plugins->Popup()->aboutToShow();
  plugins->ActionOf(ID_FILE_NEW)->trigger();
  EXPECT_EQ(WindowCount(), before + 1);
}

// A shared popup sits in two bars at once and stays its owner's: a bar that
// goes leaves it alone, and a popup that goes leaves every bar that held it.
TEST_F(AppTest, ASharedPopupLivesInTwoBarsAndEachForgetsItWhenEitherGoes) {
  ASSERT_TRUE(Start());
  auto popup = std::make_unique<CMenu>();
  popup->CreatePopupMenu();
  popup->AppendMenu(MF_STRING, ID_FILE_NEW, "Tone Map");
  CMenu one, two;
  one.CreateMenu();
  two.CreateMenu();
  for (CMenu* bar : {&one, &two}) {
    bar->AppendMenu(MF_STRING, ID_APP_ABOUT, "About");
    ASSERT_TRUE(bar->AppendMenu(MF_POPUP | MF_SHAREDPOPUP, uintptr_t(popup.get()), "Plug-ins"));
  }
  EXPECT_EQ(one.GetSubMenu(1), popup.get());
  EXPECT_EQ(two.GetSubMenu(1), popup.get());
  // Replaced by position in one bar, the popup is not destroyed with the item.
  ASSERT_TRUE(one.ModifyMenu(1, MF_BYPOSITION | MF_POPUP | MF_SHAREDPOPUP, uintptr_t(popup.get()), "插件"));
  ASSERT_TRUE(one.DeleteMenu(1, MF_BYPOSITION));
  EXPECT_EQ(popup->GetMenuString(ID_FILE_NEW, MF_BYCOMMAND), "Tone Map");
  EXPECT_EQ(two.GetMenuString(ID_FILE_NEW, MF_BYCOMMAND), "Tone Map") << "found by command through the bar";
  {
    CMenu three;
    three.CreateMenu();
    three.AppendMenu(MF_POPUP | MF_SHAREDPOPUP, uintptr_t(popup.get()), "Plug-ins");
  }
  EXPECT_EQ(popup->GetMenuItemCount(), 1) << "a holder that went left the popup";
  popup.reset();
  EXPECT_EQ(two.GetMenuItemCount(), 1);
  EXPECT_EQ(two.GetSubMenu(1), nullptr);
  EXPECT_EQ(two.GetMenuString(ID_FILE_NEW, MF_BYCOMMAND), "");
}

TEST(WaitCursorTest, NestsCountsAndRestoresOnlyAtTheLastLevel) {
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->WaitCursorDepth(), 0);
  app->DoWaitCursor(1);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  app->DoWaitCursor(1);
  EXPECT_EQ(app->WaitCursorDepth(), 2);
  QApplication::changeOverrideCursor(Qt::ArrowCursor);
  app->DoWaitCursor(0);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor) << "0 shows it again";
  app->DoWaitCursor(-1);
  EXPECT_EQ(app->WaitCursorDepth(), 1);
  ASSERT_NE(QApplication::overrideCursor(), nullptr) << "the outer level still shows it";
  app->DoWaitCursor(-1);
  EXPECT_EQ(app->WaitCursorDepth(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  app->DoWaitCursor(-1);  // one too many
  EXPECT_EQ(app->WaitCursorDepth(), 0);
  app->DoWaitCursor(1);
  EXPECT_EQ(app->WaitCursorDepth(), 1) << "an extra -1 does not swallow the next +1";
  app->DoWaitCursor(-1);
}

// A packed bitmap of a 3 x 2 image in a memory block, as the copy command makes it.
HGLOBAL BlockOf(const std::vector<unsigned char>& dib) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dib.size());
  std::memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  return block;
}

packed::RgbRows ThreeByTwo() {
  packed::RgbRows image;
  image.width = 3;
  image.height = 2;
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 3; ++c) image.bytes.push_back(static_cast<unsigned char>(40 * i + c * 7));
  return image;
}

TEST(ClipboardTest, APackedBitmapGoesToQtsImageTopDownRgbAndComesBack) {
  CWnd owner;
  ASSERT_TRUE(owner.OpenClipboard());
  EXPECT_FALSE(owner.OpenClipboard()) << "one owner at a time";
  ASSERT_TRUE(EmptyClipboard());
  const std::vector<unsigned char> dib = packed::FromRgbRows(ThreeByTwo());
  ASSERT_NE(SetClipboardData(CF_DIB, BlockOf(dib)), nullptr);
  ASSERT_TRUE(CloseClipboard());

  const QImage shown = QGuiApplication::clipboard()->image();
  ASSERT_EQ(shown.size(), QSize(3, 2));
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFFu, 0x00070Eu) << "the image's top row, red first";
  EXPECT_EQ(shown.pixel(2, 1) & 0xFFFFFFu, QColor(200, 207, 214).rgb() & 0xFFFFFFu);

  ASSERT_TRUE(owner.OpenClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  HGLOBAL got = GetClipboardData(CF_DIB);
  ASSERT_NE(got, nullptr);
  ASSERT_GE(GlobalSize(got), dib.size());
  EXPECT_EQ(std::memcmp(GlobalLock(got), dib.data(), dib.size()), 0) << "the same bitmap back";
  GlobalUnlock(got);
  CloseClipboard();
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr) << "closed";
}

TEST(ClipboardTest, ABitmapWhoseHeaderAndLengthDisagreeIsRefusedAndTheClipboardKept) {
  CWnd owner;
  ASSERT_TRUE(owner.OpenClipboard());
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_DIB, BlockOf(packed::FromRgbRows(ThreeByTwo()))), nullptr);
  std::vector<unsigned char> lying = packed::FromRgbRows(ThreeByTwo());
  lying[8] = 200;  // biHeight: 200 rows in a block of two
  HGLOBAL block = BlockOf(lying);
  EXPECT_EQ(SetClipboardData(CF_DIB, block), nullptr);
  GlobalFree(block);  // still ours
  CloseClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(3, 2));
}

TEST(ShellOpenTest, AFailureTheSeamAnswersIsReportedAsAWindowsErrorCode) {
  modal::Reset();
  modal::ExpectShellOpen(false);
  EXPECT_LE(ShellExecuteA(nullptr, nullptr, "LumivexTEMP.bmp", nullptr, nullptr, 1), 32);
  modal::ExpectShellOpen();
  EXPECT_GT(ShellExecuteA(nullptr, nullptr, "LumivexTEMP.bmp", nullptr, nullptr, 1), 32);
  ASSERT_EQ(modal::ShellOpens().size(), 2u);
  EXPECT_EQ(modal::ShellOpens()[0], "LumivexTEMP.bmp");
  EXPECT_EQ(modal::Unmet(), "");
  modal::Reset();
}

TEST(IconTest, TheCameraCurveIconsLoadAndMalformedOnesAreRefused) {
  RegisterAppResources();
  for (UINT id : {IDI_LOW_CUTOFF, IDI_HIGH_CUTOFF, IDI_ANCHOR}) {
    HICON icon = theApp.LoadIcon(id);
    ASSERT_NE(icon, nullptr) << id;
    EXPECT_EQ(icon->width, 16);
    EXPECT_EQ(icon->height, 16);
    EXPECT_EQ(icon->pixels[0] >> 24, 0u) << "corners are transparent";
    EXPECT_EQ(theApp.LoadIcon(id), icon) << "loaded once";
  }
  // The handles' tips lie on the cut-off line, column 8; the anchor is centred on (8, 8).
  EXPECT_NE(theApp.LoadIcon(IDI_LOW_CUTOFF)->pixels[1 * 16 + 8] >> 24, 0u);
  EXPECT_NE(theApp.LoadIcon(IDI_ANCHOR)->pixels[8 * 16 + 8] >> 24, 0u);
  EXPECT_EQ(theApp.LoadIcon(9999), nullptr);

  const char* bad[] = {
      "icon 1 2 1\ncolour . none\nrow \"...\"\n",      // too wide a row
      "icon 1 2 2\ncolour . none\nrow \"..\"\n",       // too few rows
      "icon 1 2 1\ncolour . none\nrow \".x\"\n",       // a colour not defined
      "icon 1 2 1\ncolour x 12345G\nrow \"xx\"\n",     // not hex
      "icon 1 0 1\n",                                  // no width
      "icon 1 1 1\ncolour . none\nrow \".\"\nrow \".\"\n",  // too many rows
      "icon 1 1 2\ncolour . none\nrow \".\"\nicon 1 1 1\nrow \".\"\n",  // a size cut short by the next
      "icon 1 1 1\ncolour . none\nrow \".\"\nicon 1 2 1\n",  // the last size without its rows
  };
  for (const char* text : bad) {
    raster::Picture icon;
    std::string error;
    EXPECT_FALSE(res::ParseIcon(text, &icon, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  raster::Picture ok;
  ASSERT_TRUE(res::ParseIcon("icon 1 2 1\ncolour . none\ncolour r FF0000\nrow \".r\"\n", &ok, nullptr));
  EXPECT_EQ(ok.pixels, (std::vector<uint32_t>{0, 0xFFFF0000u}));
  // Further sizes of one icon follow the first, its colours still defined;
  // LoadIcon's picture is the first.
  std::vector<raster::Picture> sizes;
  ASSERT_TRUE(res::ParseIconSizes(
      "icon 1 2 1\ncolour . none\ncolour r FF0000\nrow \".r\"\nicon 1 1 1\nrow \"r\"\n", &sizes, nullptr));
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1].width, 1);
  EXPECT_EQ(sizes[1].pixels, (std::vector<uint32_t>{0xFFFF0000u}));
  ASSERT_TRUE(res::ParseIcon("icon 1 2 1\ncolour . none\nrow \"..\"\nicon 1 1 1\nrow \".\"\n", &ok, nullptr));
  EXPECT_EQ(ok.width, 2);
}

}  // namespace
