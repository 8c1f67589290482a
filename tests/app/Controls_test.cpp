// Controls besides the list: focus notices of edits, sorted boxes, push-like
// radio buttons, slider and static defaults, templates placed in dialog
// units, controls made and moved at run time, and a screenshot of a dialog
// with every control kind.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Dialog.h"
#include "platform/ListCtrl.h"
#include "platform/ModalSeam.h"
#include "platform/Resources.h"

namespace {

// Most tests below open this template. It gives no size, so a layout places its controls. 12 and
// 13 are sorted while 14 is not, which lets the list tests compare the two behaviours through the
// same calls. The doubled backslash in static 16 leaves a two-character escape in the template
// text, and the control is expected to show it as line breaks.
const char kControls[] =
    "dialog 9201 \"控件\"\n"
    "edit 10 \"\"\n"
    "edit 11 \"\"\n"
    "combo 12 \"\" sort\n"
    "list 13 \"\" sort\n"
    "combo 14 \"\"\n"
    "slider 15 \"\"\n"
    "static 16 \"E\\nx\\np\" center\n"
    "radio 50 \"无\" first pushlike\nradio 51 \"赛点\" pushlike\nradio 52 \"任意旋转\" pushlike\n"
    "button 60 \"设置\"\n"
    "button 1 \"确定\"\n";

// Rectangles in dialog units; the group frames two controls placed on the dialog.
const char kPlaced[] =
    "dialog 9202 \"运行插件 - \" size 344 233\n"
    "static -1 \"描述 (--帮助)\" at 4 0 76 8\n"
    "edit 1530 \"\" multiline readonly at 4 8 324 72\n"
    "group \"3D旋转\" at 4 84 160 28\n"
    "  radio 20 \"无\" first pushlike at 10 97 40 12\n"
    "  radio 21 \"赛点\" pushlike at 54 97 40 12\n"
    "end\n"
    "button 1 \"运行\" default at 276 192 50 14\n"
    "button 2 \"关闭\" at 276 212 50 14\n";

// Every control kind, for the screenshot.
const char kEveryKind[] =
    "dialog 9203 \"每一种控件\"\n"
    "row\n"
    "  static -1 \"源图像:\"\n"
    "  combo 12 \"\" sort stretch\n"
    "end\n"
    "row\n"
    "  static -1 \"超级采样 N x N:\"\n"
    "  edit 10 \"2\" digits\n"
    "  edit 11 \"可编辑的文字\" stretch\n"
    "end\n"
    "edit 17 \"多行的\\n说明文字\" multiline readonly\n"
    "group \"3D旋转\"\n"
    "  row\n"
    "    radio 50 \"无\" first pushlike\n    radio 51 \"赛点\" pushlike\n    radio 52 \"任意旋转\" pushlike\n"
    "    button 60 \"设置\" disabled\n"
    "  end\n"
    "end\n"
    "group \"选择通道(s)\"\n"
    "  row\n"
    "    radio 30 \"RGB\" first\n    radio 31 \"R\"\n    radio 32 \"G\"\n    radio 33 \"B\"\n"
    "    check 40 \"使用建议的长宽比 (2:1)\"\n"
    "  end\n"
    "end\n"
    "tab 13 \"\"\n"
    "row\n"
    "  list 14 \"\" sort\n"
    "  listctrl 15 \"\" single showselalways stretch\n"
    "end\n"
    "row\n"
    "  static 16 \"E\\nx\\np\\no\\ns\\nu\\nr\\ne\" center\n"
    "  slider 18 \"\" ticks stretch\n"
    "end\n"
    "row\n"
    "  button 1 \"确定\" default\n"
    "  button 2 \"取消\"\n"
    "end\n";

// A window with a menu bar: its client area starts under the bar.
const char kWithMenu[] =
    "dialog 9204 \"点\"\n"
    "menu 9205\n"
    "listctrl 11 \"\"\n";
// The template above names this menu by number, so 9205 there and the name menu_9205.txt in the
// registration have to agree.
const char kMenu[] = "popup \"点(&P)\"\n  item 9206 \"&新建点\"\nend\n";

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The tests reach each template by the number in its file name: RecordingDlg dlg(9201) goes
    // with dialog_9201.txt. The array is static, so the entries outlive this function, and the
    // arrays they point to are globals. The sizes subtract 1 to leave out the terminating zero of
    // the string literal.
    static const res::EmbeddedFile files[] = {
        {"dialog_9201.txt", reinterpret_cast<const unsigned char*>(kControls), sizeof(kControls) - 1},
        {"dialog_9202.txt", reinterpret_cast<const unsigned char*>(kPlaced), sizeof(kPlaced) - 1},
        {"dialog_9203.txt", reinterpret_cast<const unsigned char*>(kEveryKind), sizeof(kEveryKind) - 1},
        {"dialog_9204.txt", reinterpret_cast<const unsigned char*>(kWithMenu), sizeof(kWithMenu) - 1},
        {"menu_9205.txt", reinterpret_cast<const unsigned char*>(kMenu), sizeof(kMenu) - 1}};
    static bool once = false;
    // googletest runs this function again for each round of a repeated run in the same process, so
    // the flag keeps the files from being registered twice. The 5 is the length of the array above
    // and has to grow with it.
    if (!once) res::RegisterFiles(files, 5);
    once = true;
  }
  void TearDown() override {
    // A script that was expected but whose dialog never opened would otherwise pass silently,
    // because its checks run only inside the script. The reset then keeps leftovers of one test
    // out of the next.
    EXPECT_EQ(modal::Unmet(), "");
    modal::Reset();
  }
};

// A dialog that logs each command it receives as text, such as "10 change", so that a test can
// compare both the notices and their order with a list of strings.
class RecordingDlg : public CDialog {
 public:
  explicit RecordingDlg(UINT id) : CDialog(id) {}
  BOOL OnCommand(UINT id, UINT code) override {
    // The entry is written before the base class handles the command, so a notice raised during
    // that handling comes later in the log. A code other than the three named ones is logged as
    // its number.
    commands.push_back(std::to_string(id) + (code == EN_KILLFOCUS ? " killfocus"
                                             : code == EN_CHANGE  ? " change"
                                             : code == BN_CLICKED ? " clicked"
                                                                  : " " + std::to_string(code)));
    return CDialog::OnCommand(id, code);
  }
  // Ties the radio group that starts at 50 to a zero-based index: 0 presses button 50 when the
  // dialog opens, and a dialog closed with 51 pressed leaves 1 in rotation.
  void DoDataExchange(CDataExchange* dx) override { DDX_Radio(dx, 50, rotation); }
  // Hands over the log and empties it in one step, so each comparison sees only what happened
  // since the previous call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(commands);
    return out;
  }
  std::vector<std::string> commands;
  int rotation = 0;
};

using Lines = std::vector<std::string>;

// The edit that loses the focus says so before whatever took it acts.
TEST_F(ControlsTest, EditsSendKillFocusWhenTheFocusMoves) {
  RecordingDlg dlg(9201);
  modal::ExpectDialog(9201, [&](DialogDriver& d) {
    // Drops whatever was logged while the dialog opened, so the first comparison starts from an
    // empty log.
    dlg.Take();
    d.Type(10, "1");
    d.Focus(11);
    EXPECT_EQ(dlg.Take(), (Lines{"10 change", "10 killfocus"}));
    dlg.GetDlgItem(11)->SetFocus();
    EXPECT_TRUE(dlg.Take().empty()) << "the focus did not move";
    d.Click(60);
    EXPECT_EQ(dlg.Take(), (Lines{"11 killfocus", "60 clicked"}));
    d.Focus(12);
    EXPECT_TRUE(dlg.Take().empty()) << "only edits tell";
    // Two moves but one notice: going from combo 12 to edit 10 adds nothing, and only leaving the
    // edit for slider 15 is logged.
    dlg.GetDlgItem(10)->SetFocus();
    dlg.GetDlgItem(15)->SetFocus();
    EXPECT_EQ(dlg.Take(), (Lines{"10 killfocus"}));
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A sorted box puts what AddString adds at its place (after equal texts,
// without regard to case) and returns that index; the selection stays on its
// item; InsertString puts it where asked; an unsorted box appends.
TEST_F(ControlsTest, SortedBoxesReturnTheSortedIndexAndKeepTheSelection) {
  RecordingDlg dlg(9201);
  modal::ExpectDialog(9201, [&](DialogDriver& d) {
    // The same steps run on a combo box and a list box, since both are driven through CControl and
    // have to behave alike.
    for (int id : {12, 13}) {
      CControl* box = dlg.GetDlgItem(id);
      EXPECT_EQ(box->AddString("b"), 0) << id;
      EXPECT_EQ(box->AddString("D"), 1) << id;
      EXPECT_EQ(box->AddString("a"), 0) << id;
      EXPECT_EQ(box->AddString("c"), 2) << id;
      // The box now holds a, b, c, D, so index 1 selects "b". Adding "A" puts it at 1, behind "a",
      // and pushes "b" to 2; the selection has to follow the item and not stay at the number.
      EXPECT_EQ(box->SetCurSel(1), 1);
      EXPECT_EQ(box->AddString("A"), 1) << id << ": after the equal text";
      EXPECT_EQ(box->GetCurSel(), 2) << id;
      EXPECT_EQ(box->GetItemText(2), "b");
      EXPECT_EQ(box->AddString("New Image"), 5) << id;
      // An explicit insert ignores the sort order: "z" stays in front and the six sorted items
      // move down by one.
      EXPECT_EQ(box->InsertString(0, "z"), 0);
      const char* order[] = {"z", "a", "A", "b", "c", "D", "New Image"};
      for (int i = 0; i < 7; ++i) EXPECT_EQ(box->GetItemText(i), order[i]) << id << " " << i;
    }
    CControl* plain = dlg.GetDlgItem(14);
    plain->AddString("b");
    EXPECT_EQ(plain->AddString("a"), 1);
    d.Click(1);
  });
  dlg.DoModal();
}

// What the combo box and list box code did untested: the shown text, no
// selection, out-of-range indices.
TEST_F(ControlsTest, ComboAndListBoxEdges) {
  RecordingDlg dlg(9201);
  modal::ExpectDialog(9201, [&](DialogDriver& d) {
    for (int id : {14, 13}) {
      CControl* box = dlg.GetDlgItem(id);
      EXPECT_EQ(box->GetCurSel(), -1) << id;
      // The box is empty, so index 7 ends up as 0. The -1 in the next call also means the end,
      // which gives 1. After that the valid indices are 0 and 1, and the calls with 2, 5 and 9 are
      // out of range.
      EXPECT_EQ(box->InsertString(7, "x"), 0) << id << ": beyond the end appends";
      EXPECT_EQ(box->InsertString(-1, "y"), 1) << id;
      EXPECT_EQ(box->DeleteString(2), -1) << id;
      EXPECT_EQ(box->SetItemData(5, 1), -1) << id;
      EXPECT_EQ(box->SetCurSel(1), 1) << id;
      EXPECT_EQ(box->SetCurSel(9), -1) << id << ": an index beyond the end clears the selection";
      EXPECT_EQ(box->GetCurSel(), -1) << id;
      EXPECT_EQ(box->GetItemText(9), "") << id;
    }
    CControl* combo = dlg.GetDlgItem(14);
    // The loop left combo 14 with "x" and "y" and no selection, so the text it shows has to come
    // from this call.
    combo->SetCurSel(1);
    EXPECT_EQ(combo->GetWindowText(), "y");
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(ControlsTest, PushLikeRadiosSliderRangeAndCentredStatic) {
  RecordingDlg dlg(9201);
  modal::ExpectDialog(9201, [&](DialogDriver& d) {
    auto* pushed = qobject_cast<QPushButton*>(dlg.GetDlgItem(51)->Widget());
    ASSERT_NE(pushed, nullptr) << "a push-like radio is drawn as a push button";
    EXPECT_TRUE(pushed->isCheckable());
    // Nothing has been clicked yet: button 50 is down because rotation starts at 0.
    EXPECT_TRUE(d.IsChecked(50));
    dlg.Take();
    d.Click(51);
    EXPECT_EQ(dlg.Take(), (Lines{"51 clicked"}));
    EXPECT_TRUE(d.IsChecked(51));
    EXPECT_FALSE(d.IsChecked(50));
    d.Click(51);
    EXPECT_TRUE(d.IsChecked(51)) << "a second click leaves it down";
    EXPECT_EQ(dlg.GetCheckedRadioButton(50, 52), 51);

    // The template sets no range for the slider, so these are the defaults a dialog gets when it
    // never calls for another range.
    EXPECT_EQ(dlg.GetDlgItem(15)->GetRangeMin(), 0);
    EXPECT_EQ(dlg.GetDlgItem(15)->GetRangeMax(), 100);
    d.DragSlider(15, 100);
    EXPECT_EQ(d.SliderPos(15), 100);

    auto* label = qobject_cast<QLabel*>(dlg.GetDlgItem(16)->Widget());
    ASSERT_NE(label, nullptr);
    // The alignment is a set of flags that can hold a vertical part too, so the test masks out the
    // horizontal one instead of comparing the whole value.
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(d.Text(16), "E\nx\np");
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // 51 is the second button of the group that starts at 50, so closing with OK stores index 1.
  EXPECT_EQ(dlg.rotation, 1);
}

TEST_F(ControlsTest, PlacedTemplatesParseAndConvertDialogUnits) {
  // Horizontal units count 1.5 pixels and vertical ones 1.625, rounded to the nearest pixel: 344
  // becomes 516, and 233 becomes 378.625 and then 379.
  EXPECT_EQ(res::DialogUnitsToPixels(CRect(0, 0, 344, 233)), CRect(0, 0, 516, 379));
  EXPECT_EQ(res::DialogUnitsToPixels(CRect(4, 8, 328, 80)), CRect(6, 13, 492, 130));
  res::DialogTemplate t;
  std::string error;
  ASSERT_TRUE(res::ParseDialog(kPlaced, &t, &error)) << error;
  EXPECT_TRUE(t.Placed());
  EXPECT_EQ(t.width, 344);
  // Five counts the top level only: static, edit, group and two buttons. The two radios belong to
  // the group's children. The check is an ASSERT because the lines below index into the list.
  ASSERT_EQ(t.controls.size(), 5u);
  EXPECT_EQ(t.controls[2].children.size(), 2u);
  // The template writes position and size, 4 8 324 72, while the rectangle holds corners: 4 + 324
  // = 328 and 8 + 72 = 80.
  EXPECT_EQ(t.controls[1].rect, CRect(4, 8, 328, 80));
  EXPECT_TRUE(t.controls[1].Has("readonly"));
  // The placement is kept in rect alone and does not show up among the style words.
  EXPECT_FALSE(t.controls[1].Has("at"));
  const char* bad[] = {
      "dialog 1 \"t\"\nedit 3 \"\" at 1 2 3 4",             // a rectangle in an automatic dialog
      "dialog 1 \"t\" size 10 10\nedit 3 \"\"",              // a placed dialog's control without one
      "dialog 1 \"t\" size 10 10\nedit 3 \"\" at 1 2 3",     // too few numbers
      "dialog 1 \"t\" size 10 10\nedit 3 \"\" at 1 2 -3 4",  // a negative width
      "dialog 1 \"t\" size 0 10",                            // an empty dialog
      "dialog 1 \"t\" width 10 10",
  };
  for (const char* text : bad) EXPECT_FALSE(res::ParseDialog(text, &t, &error)) << text;
}

// Every text of a placed dialog fits its rectangle in the template font.
void ExpectTextsFit(QWidget* dialog) {
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    // Widgets that are neither labels nor buttons leave the text empty and are skipped here, as
    // are hidden ones.
    if (text.isEmpty() || w->isHidden()) continue;
    const QFontMetrics metrics(w->font());
    int widest = 0;
    // A text with line breaks is as wide as its longest line, so the lines are measured one by
    // one.
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    EXPECT_LE(widest, w->width()) << text.toStdString();
    // Two pixels of slack are allowed: a static 8 units high gets 13 pixels and may hold a font
    // line of up to 15.
    EXPECT_LE(metrics.height(), w->height() + 2) << text.toStdString();
  }
}

TEST_F(ControlsTest, PlacedDialogPutsControlsAtTheirRectanglesAndTakesRunTimeRows) {
  RecordingDlg dlg(9202);
  modal::ExpectDialog(9202, [&](DialogDriver& d) {
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 516, 379));
    CRect r;
    dlg.GetDlgItem(1530)->GetWindowRect(&r);
    EXPECT_EQ(r, res::DialogUnitsToPixels(CRect(4, 8, 328, 80)));
    dlg.GetDlgItem(21)->GetWindowRect(&r);
    EXPECT_EQ(r, res::DialogUnitsToPixels(CRect(54, 97, 94, 109))) << "a framed control is placed on the dialog";
    // With no layout on the dialog, nothing moves the controls away from their rectangles later.
    EXPECT_EQ(dlg.GetWidget()->layout(), nullptr);

    // Rows made at run time at pixel rectangles, two of them with one id.
    CButton check;
    ASSERT_TRUE(check.Create("check", "Verbose output", CRect(284, 150, 800, 174), &dlg, 13453));
    CEdit edit, second;
    ASSERT_TRUE(edit.Create("edit", "1.5", CRect(16, 182, 300, 206), &dlg, 15354));
    ASSERT_TRUE(second.Create("edit", "", CRect(16, 214, 216, 238), &dlg, 15354));
    CComboBox choices;
    // The rectangle is 400 pixels high because, as in Win32, a combo box's height includes its
    // drop-down part. The check below expects the closed field only.
    ASSERT_TRUE(choices.Create("combo", "", CRect(16, 246, 300, 646), &dlg, 15355));
    choices.GetWindowRect(&r);
    EXPECT_LT(r.Height(), 32) << "a drop-down list is as high as its field";
    CStatic hidden;
    ASSERT_TRUE(hidden.Create("static", "x", CRect(0, 0, 10, 10), &dlg, 0xFFFF, "hidden"));
    EXPECT_FALSE(hidden.IsWindowVisible());
    // Without a parent, Create has to fail and leave the control that check already stands for as
    // it was, which the next checks confirm by its rectangle and visibility.
    EXPECT_FALSE(check.Create("check", "x", CRect(), nullptr, 1));
    check.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(284, 150, 800, 174));
    EXPECT_TRUE(check.IsWindowVisible());
    EXPECT_EQ(edit.GetWindowText(), "1.5");
    EXPECT_EQ(dlg.GetDlgItem(15354)->Widget(), edit.Widget()) << "the first of an id is found";
    choices.AddString("fast");
    choices.AddString("slow");
    choices.SetCurSel(0);
    dlg.Take();
    d.Click(13453);
    EXPECT_EQ(dlg.Take(), (Lines{"13453 clicked"}));
    EXPECT_TRUE(check.GetCheck());
    // Two edits share 15354. The driver goes by the id as well, so the text has to land in the one
    // created first.
    d.Type(15354, "2.0");
    EXPECT_EQ(edit.GetWindowText(), "2.0");

    // Moving a control, and raising it over its siblings.
    CControl* run = dlg.GetDlgItem(1);
    // The arguments are position and size: top is 150 + 128 = 278, right is 16 + 300 = 316, and
    // bottom is 278 + 56 = 334.
    run->MoveWindow(16, 150 + 32 * 4, 300, 56);
    run->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(16, 278, 316, 334));
    // The two flags make the zeros for position and size count for nothing, so only the stacking
    // order changes. Without them the button would jump to the origin with no size.
    run->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    run->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(16, 278, 316, 334));
    // Qt keeps sibling widgets in stacking order, and a raised widget becomes the last child.
    EXPECT_EQ(dlg.GetWidget()->children().last(), run->Widget());

    // Runs after the rows were added, so their texts are measured along with those from the
    // template.
    ExpectTextsFit(dlg.GetWidget());
    const QImage shot = d.Screenshot();
    EXPECT_TRUE(shot.save(QString(LUMIVEX_BINARY_DIR) + "/placed-dialog.png"));
    d.Click(2);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A control of an automatic dialog that is moved leaves the layout for good.
TEST_F(ControlsTest, MovedControlLeavesTheAutomaticLayout) {
  RecordingDlg dlg(9201);
  modal::ExpectDialog(9201, [&](DialogDriver& d) {
    CControl* edit = dlg.GetDlgItem(10);
    edit->MoveWindow(CRect(40, 30, 140, 52));
    QLayout* layout = dlg.GetWidget()->layout();
    // Forces a fresh layout pass. A control still managed by the layout would be put back in its
    // old place here, and the rectangle check below would fail.
    layout->invalidate();
    layout->activate();
    CRect r;
    edit->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(40, 30, 140, 52));
    // Qt returns -1 for a widget the layout does not hold.
    EXPECT_LT(layout->indexOf(edit->Widget()), 0);
    EXPECT_TRUE(d.Type(10, "still works"));
    d.Click(1);
  });
  dlg.DoModal();
}

// Client coordinates start under the menu bar: a list moved to the origin
// and given the client size fills the window below the bar.
TEST_F(ControlsTest, PlacementIsInTheClientAreaUnderTheMenuBar) {
  RecordingDlg dlg(9204);
  modal::ExpectDialog(9204, [&](DialogDriver& d) {
    ASSERT_NE(dlg.GetMenu(), nullptr);
    CRect client;
    dlg.GetClientRect(&client);
    CControl* list = dlg.GetDlgItem(11);
    // With no flags set, both the position and the size take effect.
    list->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), 0);
    CRect r;
    list->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, client.Width(), client.Height()));
    // The two views differ on purpose: GetWindowRect reports the top as 0 in client coordinates,
    // while Qt's y counts from the top of the widget's parent and so includes the bar.
    EXPECT_GT(list->Widget()->y(), 0) << "below the menu bar";
    d.Escape();
  });
  dlg.DoModal();
}

// What a user sees: one dialog with every control kind, written to the build
// folder (look at it for clipped texts and missing CJK glyphs).
TEST_F(ControlsTest, ScreenshotOfEveryControlKind) {
  RecordingDlg dlg(9203);
  modal::ExpectDialog(9203, [&](DialogDriver& d) {
    CControl* combo = dlg.GetDlgItem(12);
    for (const char* t : {"新图像.hdr", "Apse.hdr", "New Image"}) combo->AddString(t);
    combo->SetCurSel(0);
    CControl* tab = dlg.GetDlgItem(13);
    tab->InsertItem(0, "第一页");
    tab->InsertItem(1, "第二页");
    CControl* box = dlg.GetDlgItem(14);
    for (const char* t : {"乙", "甲", "Beta", "alpha"}) box->AddString(t);
    box->SetCurSel(1);
    CListCtrl list(*dlg.GetDlgItem(15));
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    list.InsertColumn(0, "源文件", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "实际.尺度", LVCFMT_RIGHT, 80);
    list.InsertColumn(2, "Sort", LVCFMT_LEFT, 60);
    const char* rows[][3] = {{"暗.bmp", "1.0000", "12.50"}, {"中.bmp", "2.0000", "60.25"}, {"亮.bmp", "2.0000", "140.00"}};
    for (int r = 0; r < 3; ++r) {
      // InsertItem creates the row and fills column 0; the other columns can be set only once the
      // row exists.
      list.InsertItem(r, rows[r][0]);
      list.SetItemText(r, 1, rows[r][1]);
      list.SetItemText(r, 2, rows[r][2]);
    }
    d.ClickCell(15, 1, 0);
    list.SetHotItem(2);
    d.Click(51);
    dlg.CheckDlgButton(40, BST_CHECKED);
    dlg.GetDlgItem(18)->SetPos(30);
    // Fixes the width and asks for far less height than the controls need, so the height of the
    // picture comes from what the layout requires. The checks below then show that this minimum
    // leaves the tabs, rows and columns visible.
    dlg.GetWidget()->resize(640, 10);
    const QImage shot = d.Screenshot();
    EXPECT_EQ(shot.width(), 640);
    EXPECT_GT(dlg.GetDlgItem(13)->Widget()->height(), 10) << "the tabs filled in by the script show";
    CRect cell, where;
    // This is the last row and last column, so if it fits, the cells above and to the left do too.
    // The cell is measured from the list's own corner, which is why it is compared with the list's
    // width and height and not with its right and bottom edges.
    list.GetSubItemRect(2, 2, LVIR_LABEL, cell);
    list.GetWindowRect(&where);
    EXPECT_LE(cell.right, where.Width()) << "every cell is in view";
    EXPECT_LE(cell.bottom, where.Height()) << "every row is in view";
    EXPECT_TRUE(shot.save(QString(LUMIVEX_BINARY_DIR) + "/controls-dialog.png"));
    d.Click(1);
  });
  dlg.DoModal();
}

}  // namespace
