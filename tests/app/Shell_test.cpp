// The shell: menus, enabling, accelerators, prompts, bars, window toggles,
// opening files and the recent-file list.
#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>

#include "tests/app/AppFixture.h"
#include "tests/app/MenuTable.h"
#include "tests/app/ViewPixels.h"
#include "app/Resource.h"
#include "app/HDRImageView.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "platform/Resources.h"

namespace {

// One menu item in the flat list that Walk builds. The rows stand in depth-first order, so index i
// of the list meets row i of a MenuRow table. The text and the tick are copies from the time of
// the walk, while the two pointers still lead to the menu's own objects and must not outlive it.
struct Flat {
  int depth;
  std::string text;
  UINT id;
  bool popup;
  bool checked;
  // Kept as a pointer because the enabled state is wanted later than the walk: ExpectEnabling
  // first updates the popups and then reads isEnabled() through it.
  QAction* action;
  // Null for a plain command. For a popup it is the menu that UpdateMenuPopup is called on.
  CMenu* sub;
};

// Appends a popup's own row before the rows of its items, then recurses one level deeper. A popup
// in the bar has depth 0, a command in it depth 1, and a command of a popup nested there depth 2.
// The list is only appended to, so the caller passes an empty one.
void Walk(CMenu* menu, int depth, std::vector<Flat>* out) {
  for (const CMenu::Item& it : menu->Items()) {
    // The tables are matched by count and by index, so a separator that took a slot would shift
    // every later row against its table.
    if (it.separator) continue;
    out->push_back({depth, it.action->text().toStdString(), it.id, it.popup != nullptr,
                    it.action->isChecked(), it.action, it.popup});
    if (it.popup) Walk(it.popup, depth + 1, out);
  }
}

// N comes from the table's array type, so a table can grow without a length to keep in step. The
// check covers the menu as stored, before any popup has been updated by this function.
template <size_t N>
void ExpectTexts(CMenu* menu, const MenuRow (&table)[N], const char* name) {
  std::vector<Flat> items;
  Walk(menu, 0, &items);
  // Guards the indexing below, since a shorter menu would be read past its end. An ASSERT in a
  // helper leaves only the helper, so the calling test goes on to its next menu.
  ASSERT_EQ(items.size(), N) << name;
  for (size_t i = 0; i < N; ++i) {
    EXPECT_EQ(items[i].depth, table[i].depth) << name << " " << table[i].text;
    EXPECT_EQ(items[i].text, table[i].text) << name << " item " << i;
    // A popup carries no command, so its id must be 0 whatever number the table row holds for it.
    EXPECT_EQ(items[i].id, table[i].legend == 'p' ? 0u : table[i].id) << name << " " << table[i].text;
    EXPECT_EQ(items[i].checked, table[i].ticked) << name << " " << table[i].text;
    // Only the popups that the table marks are stored greyed; every item starts enabled.
    EXPECT_EQ(!items[i].action->isEnabled(), table[i].greyed) << name << " " << table[i].text;
  }
}

// Which handlers exist so far, by legend: everything of the platform but the
// empty recent-file entry, the empty handlers, and these commands.
bool ExpectedEnabled(const MenuRow& row, bool withDocument) {
  // Static, so the set is made once and shared by the calls for all rows. A command that gains a
  // handler has to be added here, or its row is still expected to be greyed.
  static const std::set<unsigned> built = {
      ID_FILE_OPEN, ID_APP_ABOUT, ID_FILE_REVERT, ID_PLUGINS_RESCAN, ID_FILE_IMPORTRAW, ID_FILE_IMPORTLDR, ID_CREATE_CALIBRATE, ID_CREATE_ASSEMBLEHDR, ID_WINDOW_TITLEBAR, ID_WINDOW_FULLSCREEN, ID_FILE_SAVE_AS,
      // the image view's display, navigation and selection commands
      ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_VIEW_CENTRE, ID_VIEW_FIT_WINDOW, ID_EXPOSURE_STOP_UP, ID_EXPOSURE_TENTH_STOP_UP, ID_EXPOSURE_TENTH_STOP_DOWN, ID_EXPOSURE_STOP_DOWN, ID_EXPOSURE_RESET, ID_EXPOSURE_CUSTOM, ID_GAMMA_22, ID_GAMMA_175, ID_GAMMA_10,
      ID_GAMMA_CUSTOM, ID_NEGATIVE_ABSOLUTE, ID_NEGATIVE_COLOUR, ID_NEGATIVE_OFFSET_GREY, ID_NEGATIVE_COMPLEMENTARY, ID_CHANNEL_RED, ID_CHANNEL_GREEN, ID_CHANNEL_BLUE, ID_CHANNEL_ALL, ID_SELECT_ALL, ID_SELECT_NONE, ID_DRAW_DASHED, ID_DRAW_CIRCLE,
      ID_CROP_NONE, ID_CROP_INVERT, ID_CROP_BLACK, ID_SELECT_RESTRICT_TO_IMAGE,
      ID_SELECT_WINDOW,       // the selection-range window
      ID_WINDOW_POINTEDITOR,  // the point editor
      // the image commands built so far
      ID_IMAGE_DCT, ID_IMAGE_IDCT, ID_EFFECT_VIGNETTE, ID_EFFECT_RANDOM, ID_EFFECT_SEPIA, ID_EFFECT_QUANTISE,
      ID_EFFECT_SIGNED_QUANTISE, ID_EFFECT_CAMERA_CURVE, ID_PIXEL_SCALE, ID_PIXEL_CLEAR, ID_PIXEL_EXPAND_TO_EXPOSURE,
      ID_PIXEL_CLAMP_TO_EXPOSURE, ID_PIXEL_THRESHOLD, ID_PIXEL_WHITE_BALANCE, ID_INFO_SUM, ID_INFO_AVERAGE,
      ID_IMAGE_CALCULATE, ID_IMAGE_DUPLICATE,
      // the geometric commands and filters
      ID_IMAGE_ROTATE90, ID_IMAGE_ROTATE180, ID_IMAGE_ROTATE270, ID_IMAGE_FLIP_HORIZONTAL, ID_IMAGE_FLIP_VERTICAL,
      ID_IMAGE_PAN_WRAP, ID_SIZE_HALF, ID_SIZE_DOUBLE, ID_SIZE_HALF_X, ID_SIZE_HALF_Y, ID_SIZE_ARBITRARY,
      ID_IMAGE_CROP, ID_PIXEL_SWAP_BYTE_ORDER, ID_FILTER_GAUSSIAN_BLUR, ID_FILTER_X_DERIVATIVE,
      ID_FILTER_Y_DERIVATIVE, ID_FILTER_INTERLACE, ID_FILTER_HORIZONTAL_MOTION_BLUR, ID_FILTER_NEIGHBOUR_AVERAGE,
      ID_FILTER_GRADIENT, ID_FILTER_CORNER_DETECT, ID_FILTER_SMALL_CIRCLE_BLUR,
      // the panorama commands, the clipboard and the external editor
      ID_PANORAMA_CONVERT, ID_PANORAMA_DIFFUSE_CONVOLVE, ID_EDIT_COPY, ID_EDIT_PASTE,
      ID_FILE_EDIT_IN_IMAGE_EDITOR};
  // The legend decides what a row depends on. A 'D', 'V', 'I' or 'Q' row needs both an open
  // document and a place in the set, an 'A' or 'F' row only the place. With ID_GAMMA_22, a 'V' row
  // is thus expected greyed without a document and enabled with one. A '0' row is enabled and a
  // '-' row greyed in both states.
  switch (row.legend) {
    case '0': return true;
    case '-': return false;
    case 'P':
      // Looks at the recent-file list as it stands during the call, so the expectation changes as
      // soon as a file has been opened.
      if (row.id == ID_FILE_MRU_FILE1) return !theApp.RecentFiles().empty();
      if (!withDocument && (row.id == ID_FILE_CLOSE || row.id == ID_FILE_SAVE)) return false;
      if (!withDocument && row.id >= ID_WINDOW_NEW && row.id <= ID_WINDOW_TILE_HORZ) return true;
      return true;
    case 'D':
    case 'V':
    case 'I':
    case 'Q': return withDocument && built.count(row.id);
    case 'A':
    case 'F': return built.count(row.id) > 0;
    default: return false;
  }
}

// Checks the enabled state of each row after its popup has been opened. The caller must have
// brought the application into the state that withDocument names, because the function only
// compares and opens or closes no document.
template <size_t N>
void ExpectEnabling(CMainFrame* frame, CMenu* menu, const MenuRow (&table)[N], bool withDocument,
                    const char* name) {
  // The walk comes before the popups are updated: updating can add items, as the list of open
  // windows in the Window menu shows, and the table describes the stored menu of exactly N items.
  std::vector<Flat> items;
  Walk(menu, 0, &items);
  ASSERT_EQ(items.size(), N);
  // Enabling happens as each popup opens.
  for (const Flat& f : items)
    if (f.popup) frame->UpdateMenuPopup(f.sub);
  for (size_t i = 0; i < N; ++i) {
    // Popups are compared with the table's own greyed mark. ExpectedEnabled answers for commands
    // and would return false for the legend 'p'.
    if (table[i].legend == 'p') {
      // Popups keep their stored state: the no-document Image and View stay greyed.
      EXPECT_EQ(!items[i].action->isEnabled(), table[i].greyed) << name << " " << table[i].text;
      continue;
    }
    EXPECT_EQ(items[i].action->isEnabled(), ExpectedEnabled(table[i], withDocument))
        << name << " " << table[i].id << " " << table[i].text;
  }
}

// Delivers a key press to the main window's widget with sendEvent, which returns only after the
// event has been handled, so a test can check the result on the next line. No release follows.
void Key(CMainFrame* frame, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(frame->GetWidget(), &press);
}

TEST_F(AppTest, MenuBarsCarryTheirExactTexts) {
  ASSERT_TRUE(Start());
  ExpectTexts(Frame()->OwnMenu(), kMenu128, "128");
  ExpectTexts(theApp.m_pDocTemplate->Menu(), kMenu136, "136");
}

// The two halves depend on their order: the frame's own menu is checked while no document exists,
// and the template's menu only once a file is open.
TEST_F(AppTest, MenuEnablingFollowsTheRoute) {
  ASSERT_TRUE(Start());
  ExpectEnabling(Frame(), Frame()->OwnMenu(), kMenu128, false, "128");
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("enable.hdr").c_str()));
  ExpectEnabling(Frame(), theApp.m_pDocTemplate->Menu(), kMenu136, true, "136");
}

// The frame shows its own menu while no document window is open and the template's while at least
// one is. Closing one of two windows must therefore leave the document menu in place, and closing
// the last one must bring the frame's back.
TEST_F(AppTest, MenuBarSwapsWithDocumentWindows) {
  ASSERT_TRUE(Start());
  CMenu* docMenu = theApp.m_pDocTemplate->Menu();
  EXPECT_EQ(Frame()->GetMenu(), Frame()->OwnMenu());
  CDocument* a = theApp.OpenDocumentFile(WriteHdr("swap1.hdr").c_str());
  CDocument* b = theApp.OpenDocumentFile(WriteHdr("swap2.hdr").c_str());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Frame()->GetMenu(), docMenu);
  EXPECT_EQ(Frame()->GetActiveDocument(), b);
  EXPECT_EQ(Frame()->FrameTitle() + " - swap2.hdr", Frame()->GetWindowText());
  // The command closes the active document, which is b, the one opened last. The window of a then
  // becomes active without any further step.
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_CLOSE));
  EXPECT_EQ(Frame()->GetActiveDocument(), a);
  EXPECT_EQ(Frame()->GetMenu(), docMenu);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_CLOSE));
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(Frame()->GetMenu(), Frame()->OwnMenu());
}

// A "&" in a file name is shown, not taken as the item's mnemonic, in both
// lists of names the menus carry.
TEST_F(AppTest, AmpersandsInNamesShowInTheMenus) {
  ASSERT_TRUE(Start());
  const std::string path = WriteHdr("salt&pepper.hdr");
  ASSERT_TRUE(theApp.OpenDocumentFile(path.c_str()));
  // Submenus are addressed by position in the bar: 0 holds the recent files and 7 the open
  // windows. A popup inserted before them would shift these numbers.
  CMenu* file = theApp.m_pDocTemplate->Menu()->GetSubMenu(0);
  CMenu* window = theApp.m_pDocTemplate->Menu()->GetSubMenu(7);
  Frame()->UpdateMenuPopup(file);
  Frame()->UpdateMenuPopup(window);
  std::vector<std::string> shown;
  for (CMenu* popup : {file, window})
    for (const CMenu::Item& it : popup->Items())
      if ((it.id == ID_FILE_MRU_FILE1 || it.id == AFX_IDM_FIRST_MDICHILD) && !it.popup)
        shown.push_back(it.action->iconText().toStdString());
  // Qt derives iconText() from the item's text by dropping a single "&" and turning "&&" into "&".
  // The text "&1 salt&&pepper.hdr" gives "1 salt&pepper.hdr", while an undoubled name would come
  // out as "1 saltpepper.hdr". The recent file shows its full path, the window only its title.
  EXPECT_EQ(shown, (std::vector<std::string>{"1 " + AfxFullPath(path), "1 salt&pepper.hdr"}));
}

TEST_F(AppTest, WindowMenuListsTheOpenWindows) {
  ASSERT_TRUE(Start());
  CDocument* a = theApp.OpenDocumentFile(WriteHdr("list1.hdr").c_str());
  CDocument* b = theApp.OpenDocumentFile(WriteHdr("list2.hdr").c_str());
  ASSERT_TRUE(a && b);
  CMenu* window = theApp.m_pDocTemplate->Menu()->GetSubMenu(7);
  ASSERT_NE(window, nullptr);
  Frame()->UpdateMenuPopup(window);
  int n = window->GetMenuItemCount();
  // The open windows are the last entries of the popup, so with two of them the indices n - 2 and
  // n - 1 are used. The check keeps both from going below zero.
  ASSERT_GE(n, 2);
  // These are references into the popup's item list, so they are read only up to the next
  // UpdateMenuPopup, which fills the window entries in again.
  const CMenu::Item& first = window->Items()[size_t(n - 2)];
  const CMenu::Item& second = window->Items()[size_t(n - 1)];
  EXPECT_EQ(first.action->text().toStdString(), "&1 list1.hdr");
  EXPECT_EQ(second.action->text().toStdString(), "&2 list2.hdr");
  EXPECT_FALSE(first.action->isChecked());
  EXPECT_TRUE(second.action->isChecked()) << "the active window is ticked";
  ASSERT_TRUE(Frame()->RunCommand(first.id));
  EXPECT_EQ(Frame()->GetActiveDocument(), a);
  // Opening the popup again lists them once.
  Frame()->UpdateMenuPopup(window);
  // An unchanged count shows that an update replaces the earlier window entries. If it appended
  // them, the popup would grow by two each time it opened.
  EXPECT_EQ(window->GetMenuItemCount(), n);
}

TEST_F(AppTest, AcceleratorsRunEnabledCommandsOnly) {
  ASSERT_TRUE(Start());
  // Ctrl+O opens the multi-select open dialog in both menu states.
  modal::ExpectFileDialog({});
  Key(Frame(), Qt::Key_O, Qt::ControlModifier);
  // The records of file dialogs add up over the test, hence one here and two after the second
  // Ctrl+O. The empty selection given beforehand stands for a cancelled dialog.
  ASSERT_EQ(modal::FileDialogs().size(), 1u);
  EXPECT_TRUE(modal::FileDialogs()[0].flags & OFN_ALLOWMULTISELECT);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
  // filter starts with this text.
  EXPECT_EQ(modal::FileDialogs()[0].filter.rfind("Supported Formats|", 0), 0u);
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("accel.hdr").c_str()));
  modal::ExpectFileDialog({});
  Key(Frame(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(modal::FileDialogs().size(), 2u);
  // Ctrl+Z and Shift+Delete have no handler: nothing runs, nothing asks.
  Key(Frame(), Qt::Key_Z, Qt::ControlModifier);
  Key(Frame(), Qt::Key_Delete, Qt::ShiftModifier);
  // RunCommand returns false when no handler takes the command. A handler that does nothing
  // returns true, as EmptyHandlersAreEnabledAndDoNothing checks.
  EXPECT_FALSE(Frame()->RunCommand(ID_EDIT_UNDO));
  // Ctrl+N is the platform's new document.
  Key(Frame(), Qt::Key_N, Qt::ControlModifier);
  // Two windows: accel.hdr and the new document. The cancelled dialogs added none.
  EXPECT_EQ(WindowCount(), 2);
  EXPECT_EQ(ActiveDoc()->GetTitle(), "HDR1");
}

TEST_F(AppTest, AcceleratorTableAndWhatItsKeysRun) {
  ASSERT_TRUE(Start());
  struct Row {
    const char* key;
    bool ctrl, shift, alt;
    UINT command;
  };
  // Compared with the loaded table row by row, so the order counts too. Some commands have two
  // keys, such as copy with Ctrl+C and Ctrl+Insert, and both rows must be there.
  const Row table[] = {{"0", false, false, false, ID_EXPOSURE_RESET},        {"0", true, false, false, ID_PIXEL_EXPAND_TO_EXPOSURE},
                       {"A", true, false, false, ID_SELECT_ALL},         {"C", true, false, false, ID_EDIT_COPY},
                       {"D", true, false, false, ID_SELECT_NONE},         {"N", true, false, false, ID_FILE_NEW},
                       {"O", true, false, false, ID_FILE_OPEN},         {"S", true, false, false, ID_FILE_SAVE},
                       {"V", true, false, false, ID_EDIT_PASTE},         {"Backspace", false, false, true, ID_EDIT_UNDO},
                       {"Delete", false, true, false, ID_EDIT_CUT},    {"F6", false, false, false, ID_NEXT_PANE},
                       {"F6", false, true, false, ID_PREV_PANE},        {"Insert", true, false, false, ID_EDIT_COPY},
                       {"Insert", false, true, false, ID_EDIT_PASTE},    {"X", true, false, false, ID_EDIT_CUT},
                       {"Z", true, false, false, ID_EDIT_UNDO}};
  const std::vector<res::Accelerator>& loaded = Frame()->Accelerators();
  // Has to stop the test on a mismatch, because the loop runs over the loaded entries and would
  // index the expected table out of range if there were more of them.
  ASSERT_EQ(loaded.size(), std::size(table));
  for (size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i].key, table[i].key) << i;
    EXPECT_EQ(loaded[i].ctrl, table[i].ctrl) << i;
    EXPECT_EQ(loaded[i].shift, table[i].shift) << i;
    EXPECT_EQ(loaded[i].alt, table[i].alt) << i;
    EXPECT_EQ(loaded[i].command, table[i].command) << i;
  }
  // Without a document the view's and the document's keys reach nobody: no
  // save dialog, nothing selected (an unexpected modal fails the test).
  Key(Frame(), Qt::Key_S, Qt::ControlModifier);
  Key(Frame(), Qt::Key_A, Qt::ControlModifier);
  Key(Frame(), Qt::Key_0, Qt::NoModifier);
  EXPECT_EQ(WindowCount(), 0);
  std::string path = WriteHdr("keys.hdr");
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<CHDRImageView*>(Frame()->GetActiveView());
  ASSERT_NE(view, nullptr);
  // 0 sets the exposure back; the keypad's 0 is another key.
  view->m_exposureMultiplier = 4.0f;
  // Qt reports the keypad's 0 as the same key code with KeypadModifier set, so only the modifiers
  // tell the two apart. The multiplier must stay at 4 here and go to 1 with the plain key.
  Key(Frame(), Qt::Key_0, Qt::KeypadModifier);
  EXPECT_EQ(view->m_exposureMultiplier, 4.0f);
  Key(Frame(), Qt::Key_0, Qt::NoModifier);
  EXPECT_EQ(view->m_exposureMultiplier, 1.0f);
  Key(Frame(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(view->HasSelection());
  Key(Frame(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(view->HasSelection());
  // Ctrl+S saves the document under its path.
  doc->m_image->rows[0][0] = FloatPixel(8, 8, 8);
  // The pixel was changed directly, without SetModifiedFlag, so this also shows that the save
  // command writes a document that is not marked as modified.
  Key(Frame(), Qt::Key_S, Qt::ControlModifier);
  FloatImage back;
  ASSERT_TRUE(back.ReadRadiance(path.c_str()));
  // A Radiance pixel holds 8-bit mantissas with a shared exponent. The value 8 is stored as 128
  // with steps of 16 / 256 = 0.0625, so a tolerance of 0.1 accepts an error of one step.
  EXPECT_NEAR(back.rows[0][0].g, 8.0f, 0.1f);
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(AppTest, PromptOfHighlightedItemShowsInPaneZero) {
  ASSERT_TRUE(Start());
  CStatusBar* bar = Frame()->StatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "就绪");
  QAction* open = Frame()->OwnMenu()->ActionOf(ID_FILE_OPEN);
  ASSERT_NE(open, nullptr);
  // hover() emits the signal that highlighting the item would, so the prompt can be tested without
  // showing the popup.
  open->hover();
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "打开一个现有文档");
  QMenu* file = Frame()->OwnMenu()->GetSubMenu(0)->Popup();
  // The popup was never shown and so will not hide by itself. Emitting the signal by hand runs the
  // step that puts the idle text back.
  emit file->aboutToHide();
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "就绪");
  // The document menu bar's items too; an item without a prompt leaves the pane empty.
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("prompt.hdr").c_str()));
  CMenu* doc = theApp.m_pDocTemplate->Menu();
  doc->ActionOf(ID_FILE_REVERT)->hover();
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "放弃你所做的任何自上次保存的变化");
  doc->ActionOf(ID_SELECT_WINDOW)->hover();
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "显示或隐藏“选择范围”窗口");
  // The pane still holds the prompt of the item before, so an empty text proves that an item
  // without a prompt clears it and does not just leave it alone.
  doc->ActionOf(ID_IMAGE_ROTATE_ARBITRARY)->hover();
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "");
  emit doc->GetSubMenu(0)->Popup()->aboutToHide();
  EXPECT_EQ(bar->GetPaneText(kPaneMessage), "就绪");
}

TEST_F(AppTest, StatusBarPanesToolbarAndDialogBar) {
  ASSERT_TRUE(Start());
  CStatusBar* bar = Frame()->StatusBar();
  ASSERT_EQ(bar->PaneCount(), 9);
  struct Pane {
    const char* text;
    int width;  // -1: stretches; 0: sized to its text
    bool border;
  };
  const Pane panes[] = {{"就绪", -1, false}, {"像素", 50, false}, {"X -", 35, false},
                        {"Y -", 35, false},  {"颜色", 0, true},   {"R -", 45, false},
                        {"G -", 45, false},  {"B -", 45, false},  {"停止", 120, true}};
  for (int i = 0; i < 9; ++i) {
    QLabel* l = bar->PaneLabel(i);
    EXPECT_EQ(bar->GetPaneText(i), panes[i].text) << i;
    EXPECT_EQ(l->frameShape() != QFrame::NoFrame, panes[i].border) << i;
    // A fixed pane has equal minimum and maximum widths, so it can neither grow nor shrink with
    // the window. The stretching pane and the one sized to its text are checked by their actual
    // width instead.
    if (panes[i].width > 0) {
      EXPECT_EQ(l->minimumWidth(), panes[i].width) << i;
      EXPECT_EQ(l->maximumWidth(), panes[i].width) << i;
    } else if (panes[i].width < 0) {
      EXPECT_GE(l->width(), 50);
      EXPECT_GT(l->width(), bar->PaneLabel(8)->width()) << "pane 0 takes the free width";
    } else {
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
    }
  }
  EXPECT_TRUE(Frame()->m_wndToolBar.Bar()->isHidden());
  // The toolbar's buttons (0 a separator), enabled by the same route as the menus.
  std::vector<UINT> buttons;
  // Has no entry for a separator, unlike the list of ids: 11 toolbar entries with three separators
  // leave 8 states, from New to About.
  std::vector<bool> enabled;
  // Brings the buttons up to date explicitly before their states are read, while the bar itself is
  // still hidden.
  Frame()->m_wndToolBar.UpdateButtons();
  for (QAction* a : Frame()->m_wndToolBar.Bar()->actions()) {
    buttons.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    if (!a->isSeparator()) enabled.push_back(a->isEnabled());
  }
  EXPECT_EQ(buttons, (std::vector<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT}));
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false, false, false, false, true}));
  EXPECT_FALSE(Frame()->m_wndDialogBar.GetWidget()->isHidden());
  EXPECT_FALSE(Frame()->StatusBar()->GetWidget()->isHidden());
  // Window/Toolbar shows it.
  EXPECT_TRUE(Frame()->RunCommand(ID_VIEW_TOOLBAR));
  EXPECT_FALSE(Frame()->m_wndToolBar.Bar()->isHidden());
  EXPECT_TRUE(Frame()->OwnMenu()->GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  // The dialog bar's text takes most of its width.
  Frame()->GetWidget()->resize(800, 600);
  Frame()->GetWidget()->show();
  QCoreApplication::processEvents();
  QWidget* text = Frame()->m_wndDialogBar.GetDlgItem(IDC_DIALOGBAR_TEXT)->Widget();
  // Doubling the width avoids a division: the text must take more than half of the bar.
  EXPECT_GT(text->width() * 2, Frame()->m_wndDialogBar.GetWidget()->width()) << text->width();
  // The dialog bar's OK hides it.
  EXPECT_TRUE(Frame()->m_wndDialogBar.GetDlgItem(IDC_DIALOGBAR_OK)->Widget() != nullptr);
  static_cast<QAbstractButton*>(Frame()->m_wndDialogBar.GetDlgItem(IDC_DIALOGBAR_OK)->Widget())->click();
  EXPECT_TRUE(Frame()->m_wndDialogBar.GetWidget()->isHidden());
}

// The main window names the active document once: "Lumivex - name", or
// "Lumivex - [name]" while the document window is maximised.
TEST_F(AppTest, MainTitleNamesTheActiveDocumentOnce) {
  ASSERT_TRUE(Start({WriteHdr("title.hdr")}));
  QWidget* main = Frame()->GetWidget();
  EXPECT_EQ(main->windowTitle().toStdString(), "Lumivex - title.hdr");
  CMDIChildWnd* child = Frame()->Children().at(0);
  // The title is read only after the events have been processed, so a change of window state that
  // arrives through the event queue has taken effect by then.
  child->ShowWindow(SW_SHOWMAXIMIZED);
  QCoreApplication::processEvents();
  EXPECT_EQ(main->windowTitle().toStdString(), "Lumivex - [title.hdr]");
  // Opened while the first window is maximised. The brackets in the next title show that the new
  // document window comes up maximised as well.
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("second.hdr").c_str()));
  QCoreApplication::processEvents();
  EXPECT_EQ(main->windowTitle().toStdString(), "Lumivex - [second.hdr]");
  for (CMDIChildWnd* c : Frame()->Children()) c->ShowWindow(SW_SHOWNORMAL);
  QCoreApplication::processEvents();
  EXPECT_EQ(main->windowTitle().toStdString(), "Lumivex - second.hdr");
  Frame()->RunCommand(ID_APP_EXIT);
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(AppTest, TitleBarAndFullScreenToggles) {
  ASSERT_TRUE(Start());
  CMenu* own = Frame()->OwnMenu();
  CMenu* doc = theApp.m_pDocTemplate->Menu();
  // Reads the title bar tick from whichever menu is passed, so the frame's own menu and the
  // document menu can be checked alike, whether or not they are the one on show.
  auto ticked = [](CMenu* m) { return (m->GetMenuState(ID_WINDOW_TITLEBAR, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  EXPECT_TRUE(Frame()->GetStyle() & WS_CAPTION);
  EXPECT_TRUE(Frame()->RunCommand(ID_WINDOW_TITLEBAR));
  EXPECT_FALSE(Frame()->GetStyle() & WS_CAPTION);
  EXPECT_TRUE(Frame()->IsWindowVisible()) << "changing the frame must not hide the window";
  // The tick follows the window in whichever bar shows next.
  EXPECT_FALSE(ticked(own));
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("title.hdr").c_str()));
  EXPECT_EQ(Frame()->GetMenu(), doc);
  EXPECT_FALSE(ticked(doc));
  EXPECT_TRUE(Frame()->RunCommand(ID_WINDOW_TITLEBAR));
  EXPECT_TRUE(Frame()->GetStyle() & WS_CAPTION);
  EXPECT_TRUE(ticked(doc));
  // The frame's own menu is not on show at this point, yet its tick must change too, or it would
  // be wrong when the last document closes.
  EXPECT_TRUE(ticked(own));
  // Full screen: no caption, maximised; the title bar command brings the caption back.
  EXPECT_TRUE(Frame()->RunCommand(ID_WINDOW_FULLSCREEN));
  EXPECT_FALSE(Frame()->GetStyle() & WS_CAPTION);
  EXPECT_TRUE(Frame()->IsZoomed());
  EXPECT_FALSE(ticked(doc));
  EXPECT_TRUE(Frame()->RunCommand(ID_WINDOW_TITLEBAR));
  EXPECT_TRUE(Frame()->GetStyle() & WS_CAPTION);
  // Bringing the caption back undoes only that part of full screen. The window stays maximised.
  EXPECT_TRUE(Frame()->IsZoomed());
}

TEST_F(AppTest, AboutBoxFromTheMenuAndTheDialogBar) {
  ASSERT_TRUE(Start());
  // Used for both ways into the box. Each run clicks the web page button once, so each needs its
  // own ExpectShellOpen beside its ExpectDialog. The click must leave the box open, and OK then
  // ends it.
  auto script = [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), "关于 Lumivex");
    EXPECT_FALSE(d.Text(IDC_ABOUT_INFO).empty()) << "the information text is filled in when the box opens";
    EXPECT_TRUE(d.Click(IDC_ABOUT_WEBPAGE));
    EXPECT_FALSE(d.Ended());
    d.Click(IDOK);
  };
  modal::ExpectDialog(IDD_ABOUT, script);
  modal::ExpectShellOpen();
  EXPECT_TRUE(Frame()->RunCommand(ID_APP_ABOUT));
  ASSERT_EQ(modal::ShellOpens().size(), 1u);
  EXPECT_EQ(modal::ShellOpens()[0].rfind("https://", 0), 0u) << modal::ShellOpens()[0];
  // The dialog bar's "关于..." opens the same box.
  modal::ExpectDialog(IDD_ABOUT, script);
  modal::ExpectShellOpen();
  auto* about = static_cast<QAbstractButton*>(Frame()->m_wndDialogBar.GetDlgItem(IDC_DIALOGBAR_ABOUT)->Widget());
  EXPECT_EQ(about->text().toStdString(), "关于...");
  about->click();
  EXPECT_EQ(modal::ShellOpens().size(), 2u);
}

TEST_F(AppTest, FullScreenWithoutCaptionOnlyMaximises) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Frame()->RunCommand(ID_WINDOW_TITLEBAR));
  ASSERT_FALSE(Frame()->GetStyle() & WS_CAPTION);
  // With the caption already off, the command must not switch it on again. It sets a state here
  // and does not toggle one.
  EXPECT_TRUE(Frame()->RunCommand(ID_WINDOW_FULLSCREEN));
  EXPECT_FALSE(Frame()->GetStyle() & WS_CAPTION);
  EXPECT_TRUE(Frame()->IsZoomed());
  EXPECT_FALSE(Frame()->OwnMenu()->GetMenuState(ID_WINDOW_TITLEBAR, MF_BYCOMMAND) & MF_CHECKED);
  // Window/Status bar hides and shows the status bar; its tick follows the bar
  // from the first time the popup opens.
  CMenu* window = Frame()->OwnMenu()->GetSubMenu(7);
  ASSERT_NE(window, nullptr);
  Frame()->UpdateMenuPopup(window);
  EXPECT_TRUE(window->GetMenuState(ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(window->GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(Frame()->RunCommand(ID_VIEW_STATUS_BAR));
  EXPECT_TRUE(Frame()->StatusBar()->GetWidget()->isHidden());
  // Read without another UpdateMenuPopup, so the tick must already be right when RunCommand
  // returns. The same holds after the bar is shown again.
  EXPECT_FALSE(Frame()->OwnMenu()->GetMenuState(ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(Frame()->RunCommand(ID_VIEW_STATUS_BAR));
  EXPECT_FALSE(Frame()->StatusBar()->GetWidget()->isHidden());
  EXPECT_TRUE(Frame()->OwnMenu()->GetMenuState(ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(AppTest, EmptyHandlersAreEnabledAndDoNothing) {
  ASSERT_TRUE(Start());
  // The true result is the point of the check: a handler exists and takes the command, which is
  // why the items are enabled, although nothing visible follows.
  for (UINT id : {ID_CREATE_SPHERICAL, ID_WINDOW_INFO, ID_FILTER_IDENTITY}) EXPECT_TRUE(Frame()->RunCommand(id)) << id;
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("empty.hdr").c_str()));
  EXPECT_TRUE(Frame()->RunCommand(ID_WINDOW_IMAGELIST));
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(AppTest, FileOpenOfThreeWithOneFailing) {
  std::string good1 = WriteHdr("one.hdr"), good2 = WriteHdr("two.hdr");
  std::string bad = testsupport::TempPath("bad.hdr");
  // Starts like a Radiance file and breaks off after that, so the type is recognised and the
  // reading fails. Placed between two good files in the selection, it also shows that a failure
  // does not stop the files after it.
  testsupport::WriteFileText(bad, "#?RADIANCE\nbroken");
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog({good1, bad, good2});
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "读取文件时出错 (" + bad + ")");
  EXPECT_EQ(modal::MessageBoxes()[0].caption, "Brannox");
  std::vector<std::string> titles;
  for (CMDIChildWnd* c : Frame()->Children()) titles.push_back(c->Title());
  EXPECT_EQ(titles, (std::vector<std::string>{"one.hdr", "two.hdr"}));
  // Only the files that loaded enter the recent-file list, and it outlives a restart.
  std::vector<std::string> recent = {AfxFullPath(good2), AfxFullPath(good1)};
  // The newest file stands first, so the list is two.hdr and then one.hdr. The broken file is in
  // neither place.
  EXPECT_EQ(theApp.RecentFiles(), recent);
  Stop();
  // The profile is written in this run's own config folder, nowhere shared.
  EXPECT_TRUE(testsupport::FileExists(testsupport::TempPath("config") +
                                      "/Local AppWizard-Generated Applications/Lumivex.conf"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(theApp.RecentFiles(), recent);
  // The recent-file entry reopens a file; it activates it when it is already open.
  EXPECT_TRUE(Frame()->RunCommand(ID_FILE_MRU_FILE1));
  // The first run opens two.hdr in the restarted application. It stays at the head of the list, so
  // the second run names the same file and only activates its window, which leaves the count at 1.
  EXPECT_TRUE(Frame()->RunCommand(ID_FILE_MRU_FILE1));
  EXPECT_EQ(WindowCount(), 1);
  EXPECT_EQ(ActiveDoc()->GetTitle(), "two.hdr");
}

TEST_F(AppTest, FileOpenOpensAnOpenFileAgainAndRefusesUnknownTypes) {
  std::string path = WriteHdr("again.hdr");
  std::string jpeg = testsupport::TempPath("photo.jpeg");
  testsupport::WriteFileText(jpeg, "not looked at");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(theApp.OpenDocumentFile(path.c_str()));
  modal::ExpectFileDialog({path, jpeg});
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  std::vector<CMDIChildWnd*> children = Frame()->Children();
  ASSERT_EQ(children.size(), 2u);
  // File/Open makes a second, separate document for a path that is already open. The recent-file
  // entry and dropped files activate the existing window instead.
  EXPECT_NE(children[0]->GetActiveDocument(), children[1]->GetActiveDocument());
  ASSERT_EQ(modal::MessageBoxes().size(), 1u);
  EXPECT_EQ(modal::MessageBoxes()[0].text, "未知文件类型");
  EXPECT_EQ(modal::MessageBoxes()[0].caption, jpeg);
}

TEST(FileFilterTest, WindowsFiltersBecomeQtFilters) {
  struct Case {
    const char* windows;
    const char* qt;
  };
  // Each pair of description and patterns becomes one Qt filter, with spaces between the patterns
  // and ";;" between the filters. In the last case the empty pattern in "*.a;;*.b" is dropped, and
  // the empty field after it ends the list, so "ignored" and "*.c" do not appear.
  const Case cases[] = {
      {"Radiance Files (*.hdr, *.pic)|*.hdr;*.pic|", "Radiance Files (*.hdr, *.pic) (*.hdr *.pic)"},
      // "*.*" is every file, also one without a point in its name.
      {"所有文件 (*.*)|*.*|RAW 文件 (*.raw)|*.raw||", "所有文件 (*.*) (*);;RAW 文件 (*.raw) (*.raw)"},
      {"A|*.a;;*.b||ignored|*.c|", "A (*.a *.b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(modal::QtFilterFromWindows(c.windows), c.qt) << c.windows;
}

TEST_F(AppTest, OpenAndImportDialogsAskAsTheyShould) {
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog({});
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  modal::ExpectFileDialog({});
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_IMPORTRAW));
  ASSERT_EQ(modal::FileDialogs().size(), 2u);
  // A reference into the recorded dialogs. It stays usable because no further dialog is run after
  // both records exist.
  const modal::FileDialogRecord& open = modal::FileDialogs()[0];
  EXPECT_TRUE(open.open);
  EXPECT_EQ(open.defaultExtension, "hdr");
  EXPECT_EQ(open.flags, UINT(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST));
  EXPECT_EQ(open.filter,
            "Supported Formats|*.hdr;*.pic;*.tif;*.tiff;*.pfm;*.raw;*.float;*.flx;*.bmp;*.jpg;*.jpeg;*.ppm;*.tim;*.tga|"
            "Radiance Files (*.hdr, *.pic)|*.hdr;*.pic|TIFF Files (*.tif, *.tiff)|*.tif;*.tiff|"
            "Portable Floatmap Files (*.pfm)|*.pfm|Raw Binary Files (*.raw, *.float)|*.raw;*.float|"
            "FLX Files (*.flx)|*.flx|Windows BMP Files (*.bmp)|*.bmp|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg|"
            "Portable Pixmap Files (*.ppm)|*.ppm|Targa Files (*.tga)|*.tga|Terse Image Files (*.tim)|*.tim|"
            "All Files (*.*)|*.*||");
  const modal::FileDialogRecord& raw = modal::FileDialogs()[1];
  EXPECT_TRUE(raw.open);
  EXPECT_EQ(raw.defaultExtension, "");
  // Unlike File/Open, the raw import takes one file at a time, so the multi-select flag must be
  // absent. The whole flag word is compared, so an extra flag fails as well.
  EXPECT_EQ(raw.flags, UINT(OFN_EXPLORER | OFN_FILEMUSTEXIST));
  EXPECT_EQ(raw.filter, "所有文件 (*.*)|*.*|RAW 文件 (*.raw)|*.raw||");
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(AppTest, FileOpenTakesAnySelectionLength) {
  // Far beyond a 260-character name buffer.
  std::vector<std::string> paths;
  // The names alone come to 650 characters, ten of 54 and two of 55, before any folder is added.
  for (int i = 0; i < 12; ++i)
    paths.push_back(WriteHdr("a-rather-long-file-name-for-the-selection-buffer-" + std::to_string(i) + ".hdr"));
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog(paths);
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  EXPECT_EQ(WindowCount(), 12);
}

// A file chosen in a file dialog makes its folder the current directory, so the
// next dialog starts where the user last was (the system's dialogs do this).
TEST_F(AppTest, FileDialogsLeaveTheChosenFolderCurrent) {
  char before[4096];
  // The current directory belongs to the whole process. It is kept here and put back at the end,
  // so that later tests do not run in the chosen folder.
  ASSERT_TRUE(getcwd(before, sizeof before));
  const std::string folder = testsupport::TempPath("chosen folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/picked.hdr";
  ASSERT_EQ(rename(WriteHdr("picked.hdr").c_str(), path.c_str()), 0);
  ASSERT_TRUE(Start());
  modal::ExpectFileDialog({});
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  char now[4096];
  ASSERT_TRUE(getcwd(now, sizeof now));
  EXPECT_STREQ(now, before) << "a cancelled dialog changes nothing";
  modal::ExpectFileDialog({path});
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_OPEN));
  ASSERT_TRUE(getcwd(now, sizeof now));
  // getcwd returns a path with symbolic links resolved, so the comparison relies on the temporary
  // folder's path containing none.
  EXPECT_EQ(std::string(now), folder);
  EXPECT_EQ(WindowCount(), 1);
  ASSERT_EQ(chdir(before), 0);
}

TEST_F(AppTest, DroppedFilesOpenOrActivate) {
  std::string path = WriteHdr("drop.hdr");
  ASSERT_TRUE(Start());
  // The same path twice in one drop: the first opens the file, the second finds it open and
  // activates it, so one window results.
  Frame()->OnDropFiles({path, path});
  EXPECT_EQ(WindowCount(), 1);
}

// The keys every MDI frame gives its document windows: Ctrl+F6 and
// Ctrl+Shift+F6 step through them, Ctrl+F4 closes the active one as its close
// box does (asking first when it has changes).
TEST_F(AppTest, DocumentWindowKeysStepAndClose) {
  ASSERT_TRUE(Start());
  std::vector<CDocument*> docs;
  for (const char* name : {"k1.hdr", "k2.hdr", "k3.hdr"}) docs.push_back(theApp.OpenDocumentFile(WriteHdr(name).c_str()));
  ASSERT_EQ(WindowCount(), 3);
  ASSERT_EQ(Frame()->GetActiveDocument(), docs[2]);
  // Sends the key to the active view, where the focus would be, so the test also covers its way
  // from the view up to the frame. The view is looked up again for each key, because stepping and
  // closing change which one is active.
  auto press = [&](int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    CView* view = Frame()->GetActiveView();
    QApplication::sendEvent(view ? view->GetWidget() : Frame()->GetWidget(), &e);
  };
  std::vector<CDocument*> visited;
  for (int i = 0; i < 3; ++i) {
    press(Qt::Key_F6, Qt::ControlModifier);
    visited.push_back(Frame()->GetActiveDocument());
  }
  // From k3, the last opened, Ctrl+F6 goes to k2, then k1, and wraps round to k3. With Shift it
  // goes the other way, so the next press leads from k3 straight to k1.
  EXPECT_EQ(visited, (std::vector<CDocument*>{docs[1], docs[0], docs[2]}));
  press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Frame()->GetActiveDocument(), docs[0]);
  docs[0]->SetModifiedFlag(TRUE);
  // Cancel must keep the window, hence still three afterwards. Once the flag is cleared the same
  // key closes it, and no answer is prepared because no question may come.
  modal::ExpectMessageBox(IDCANCEL);
  press(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(WindowCount(), 3);
  EXPECT_EQ(modal::MessageBoxes().back().text, "是否保存对 k1.hdr 的更改?");
  docs[0]->SetModifiedFlag(FALSE);
  press(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(WindowCount(), 2);
  // Carries out pending deleteLater() calls now. No event loop runs between the key presses, so
  // they would otherwise still be waiting when the next key arrives.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  press(Qt::Key_F4, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  press(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(AppTest, ModifiedDocumentAsksBeforeClosing) {
  ASSERT_TRUE(Start());
  CDocument* doc = theApp.OpenDocumentFile(WriteHdr("ask.hdr").c_str());
  ASSERT_TRUE(doc);
  doc->SetModifiedFlag(TRUE);
  modal::ExpectMessageBox(IDCANCEL);
  Frame()->RunCommand(ID_FILE_CLOSE);
  EXPECT_EQ(WindowCount(), 1);
  EXPECT_EQ(modal::MessageBoxes().back().text, "是否保存对 ask.hdr 的更改?");
  // Answering No closes without saving, so exit goes through with no file dialog. The question
  // comes from closing the file and from leaving the application alike.
  modal::ExpectMessageBox(IDNO);
  Frame()->RunCommand(ID_APP_EXIT);
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(AppTest, AnsweringYesSavesBeforeClosing) {
  ASSERT_TRUE(Start());
  std::string path = WriteHdr("yes.hdr");
  auto* doc = static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
  ASSERT_TRUE(doc);
  // Writing to the image does not by itself mark the document as modified here, so the flag is set
  // next. It is what brings up the save question on exit.
  doc->m_image->rows[1][1] = FloatPixel(6, 6, 6);
  doc->SetModifiedFlag(TRUE);
  modal::ExpectMessageBox(IDYES);
  // The document has a path, so Yes saves there directly. No file dialog is prepared, and one that
  // appeared would fail the test.
  Frame()->RunCommand(ID_APP_EXIT);
  EXPECT_EQ(WindowCount(), 0);
  FloatImage back;
  ASSERT_TRUE(back.ReadRadiance(path.c_str()));
  // The value 6 is stored as 192 with steps of 8 / 256 = 0.03125, so 0.05 accepts an error of one
  // step.
  EXPECT_NEAR(back.rows[1][1].r, 6.0f, 0.05f);
}

// A document without a name (an imported picture, say) is saved under one the
// user types; a name typed without extension gets the template's first one, so
// the save does not end in "unknown file type".
TEST_F(AppTest, SavingAnUnnamedDocumentProposesTheFirstExtension) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_NEW));
  auto* doc = ActiveDoc();
  ASSERT_TRUE(doc);
  doc->m_image->SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) doc->m_image->rows[y][x] = FloatPixel(1, 2, 3);
  const std::string out = testsupport::TempPath("unnamed.hdr");
  modal::ExpectFileDialog({out});
  ASSERT_TRUE(Frame()->RunCommand(ID_FILE_SAVE));
  ASSERT_EQ(modal::FileDialogs().size(), 1u);
  EXPECT_FALSE(modal::FileDialogs()[0].open);
  // The scripted path already ends in .hdr, so the rule for a bare name is checked through the
  // default extension handed to the dialog.
  EXPECT_EQ(modal::FileDialogs()[0].defaultExtension, "hdr");
  EXPECT_EQ(modal::FileDialogs()[0].filter.rfind("能够识别的格式|*.hdr;*.pic;", 0), 0u);
  EXPECT_TRUE(testsupport::FileExists(out));
  // Saving also gives the document its name, so that it is no longer unnamed afterwards.
  EXPECT_EQ(doc->GetPathName(), AfxFullPath(out));
}

TEST_F(AppTest, ScreenshotOfTheMainWindow) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("shot.hdr", 160, 100).c_str()));
  QWidget* w = Frame()->GetWidget();
  w->resize(800, 600);
  QCoreApplication::processEvents();
  std::string path = std::string(LUMIVEX_BINARY_DIR) + "/lumivex-screenshot.png";
  // The picture is saved and read back, and the checks below use what was read, so they cover the
  // file itself. PNG is lossless, so the pixel comparison is not disturbed by it.
  ASSERT_TRUE(w->grab().save(QString::fromStdString(path)));
  const QImage shot(QString::fromStdString(path));
  // grab() scales with the screen's device pixel ratio, so 800 pixels for a window 800 wide relies
  // on a ratio of 1.
  EXPECT_EQ(shot.width(), 800);
  // The document window shows the picture at zoom 1, and the saved screenshot
  // holds its display conversion where the view is.
  auto* view = static_cast<CHDRImageView*>(Frame()->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWidget()->width(), 160);
  EXPECT_EQ(view->GetWidget()->height(), 100);
  std::string mismatch;
  // The comparison starts at the view's origin in main window coordinates and returns the number
  // of pixels compared. Requiring 160 * 100 = 16000 keeps a clipped view from passing with fewer.
  EXPECT_EQ(CompareWithDisplayConversion(shot, view->GetWidget()->mapTo(w, QPoint(0, 0)), *view,
                                         *ActiveDoc()->m_image, &mismatch),
            160 * 100);
  EXPECT_EQ(mismatch, "");
}

// Qt takes the number locale from the environment; a user's may write "2,5".
// The start-up step run after the QApplication is made must put "C" back.
TEST(NumberLocale, ResetToCAfterQtStarts) {
  // setlocale returns null when the system does not have the locale. The test is then skipped, or
  // fails if the environment variable demands the full set of tools.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    if (std::getenv("LUMIVEX_REQUIRE_TOOLS")) FAIL() << "locale de_DE.UTF-8 is missing (./test.sh makes it)";
    GTEST_SKIP() << "locale de_DE.UTF-8 is missing";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 2.5);
  // Proves that the comma is really in effect. Without it the checks after AfxQtStarted() would
  // pass even if that call did nothing.
  ASSERT_STREQ(text, "2,5") << "the test locale must write a decimal comma";
  AfxQtStarted();
  std::snprintf(text, sizeof text, "%.1f", 2.5);
  EXPECT_STREQ(text, "2.5");
  // Reading depends on the locale as well: with a decimal comma, atof would stop at the point and
  // return 2.
  EXPECT_DOUBLE_EQ(std::atof("2.5"), 2.5);
}

}  // namespace
