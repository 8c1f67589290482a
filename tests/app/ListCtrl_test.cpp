// The report list control through DialogDriver: rows and cells, the notices of
// a user's clicks, keys and label edits in the order the program expects, the
// sort, the geometry, and a cell editor placed over a cell.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Dialog.h"
#include "platform/KeyInput.h"
#include "platform/ListCtrl.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "platform/Resources.h"

namespace {

// List 100 allows several rows, label edits and a selection that stays drawn without the focus;
// list 101 lacks all three, for comparison. Button 120 is there to take the focus away.
const char kListTemplate[] =
    "dialog 9101 \"列表\"\n"
    "listctrl 100 \"\" showselalways editlabels\n"
    "listctrl 101 \"\" single\n"
    "edit 110 \"\"\n"
    "button 120 \"other\"\n"
    "button 1 \"OK\"\n";

// A sequence table with an editor over its cells: a click opens it, Enter (the
// hidden default button) commits and moves it down, losing the focus commits.
const char kCellTemplate[] =
    "dialog 9102 \"Cells\"\n"
    "listctrl 1424 \"\" single showselalways\n"
    "button 1013 \"载入图片\"\n"
    "edit 1624 \"\" hidden\n"
    "button 1626 \"下一个\" default hidden\n"
    "button 1 \"确定\"\n";

class ListTestBase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // googletest calls this function once for each suite name, and two names share this class
    // through aliases, so the static flag below keeps the files from being registered twice.
    // sizeof counts the closing zero of the text, which is taken off.
    static const res::EmbeddedFile files[] = {
        {"dialog_9101.txt", reinterpret_cast<const unsigned char*>(kListTemplate), sizeof(kListTemplate) - 1},
        {"dialog_9102.txt", reinterpret_cast<const unsigned char*>(kCellTemplate), sizeof(kCellTemplate) - 1}};
    static bool once = false;
    if (!once) res::RegisterFiles(files, 2);
    once = true;
  }
  void TearDown() override {
    // A dialog or box that was expected but did not come fails the test here; the reset then keeps
    // it from leaking into the next one.
    EXPECT_EQ(modal::Unmet(), "");
    modal::Reset();
  }
};
using ListCtrlTest = ListTestBase;

// One line per notice, so that a test compares whole sequences.
std::string Describe(const NMLISTVIEW& n) {
  char buf[256];
  // A null text is how a cancelled edit is told apart from an empty one, which prints as ''.
  auto text = [](const char* t) { return t ? "'" + std::string(t) + "'" : std::string("cancel"); };
  switch (n.code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED: {
      const char* what = n.code == LVN_ITEMCHANGING ? "changing" : "changed";
      // A text change shows old and new text, a state change the old and new bits: focused is 1
      // and selected 2, so "0>3" is a row that gained both.
      if (n.uChanged == LVIF_TEXT)
        std::snprintf(buf, sizeof buf, "%s %d text %s>%s", what, n.iItem, text(n.pszOldText).c_str(),
                      text(n.pszText).c_str());
      else
        std::snprintf(buf, sizeof buf, "%s %d %u>%u", what, n.iItem, n.uOldState, n.uNewState);
      break;
    }
    case NM_CLICK: std::snprintf(buf, sizeof buf, "click %d,%d", n.iItem, n.iSubItem); break;
    case NM_DBLCLK: std::snprintf(buf, sizeof buf, "dblclick %d,%d", n.iItem, n.iSubItem); break;
    case LVN_ITEMACTIVATE: std::snprintf(buf, sizeof buf, "activate %d", n.iItem); break;
    case LVN_KEYDOWN: std::snprintf(buf, sizeof buf, "key %u", n.wVKey); break;
    case LVN_COLUMNCLICK: std::snprintf(buf, sizeof buf, "column %d", n.iSubItem); break;
    case LVN_ENDLABELEDIT:
      std::snprintf(buf, sizeof buf, "endedit %d %s>%s", n.iItem, text(n.pszOldText).c_str(), text(n.pszText).c_str());
      break;
    default: std::snprintf(buf, sizeof buf, "code %u", n.code);
  }
  return buf;
}

class ListDlg : public CDialog {
  DECLARE_COMMAND_TABLE()

 public:
  ListDlg() : CDialog(9101) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Both lists get the same four rows. Their item data starts at 100, so a test can't mistake a
    // row number for the data of that row.
    for (int id : {100, 101}) {
      CListCtrl l(*GetDlgItem(id));
      l.InsertColumn(0, "名称", LVCFMT_LEFT, 90);
      l.InsertColumn(1, "X", LVCFMT_LEFT, 60);
      l.InsertColumn(2, "Y", LVCFMT_RIGHT, 60);
      const char* names[] = {"a", "b", "Pt_1", "中文"};
      for (int r = 0; r < 4; ++r) {
        l.InsertItem(r, names[r]);
        l.SetItemText(r, 1, std::to_string(r * 10).c_str());
        l.SetItemData(r, uintptr_t(100 + r));
      }
    }
    list = CListCtrl(*GetDlgItem(100));
    single = CListCtrl(*GetDlgItem(101));
    notices.clear();
    return TRUE;
  }
  void OnNotice(NMHDR* notice, LRESULT* result) {
    auto* n = static_cast<NMLISTVIEW*>(notice);
    notices.push_back((notice->idFrom == 101 ? "101 " : "") + Describe(*n));
    data.push_back(n->lParam);
    // TRUE means opposite things: it accepts a label edit but refuses a pending change. refuseRow
    // is -1 by default, which matches no row.
    if (n->code == LVN_ENDLABELEDIT) *result = acceptEdits ? TRUE : FALSE;
    if (n->code == LVN_ITEMCHANGING && n->iItem == refuseRow) *result = TRUE;
    // Accepting a name opens the next row's, so that a column is named in one go.
    if (chain && n->code == LVN_ITEMCHANGED && n->uChanged == LVIF_TEXT && n->iItem + 1 < list.GetItemCount()) {
      // Posted rather than called, so that the next editor opens after the finished edit has
      // returned. The count check above ends the chain at the last row.
      const int next = n->iItem + 1;
      PostCall(this, [this, next] { list.EditLabel(next); });
    }
  }
  BOOL OnCommand(UINT id, UINT code) override {
    // Recorded before the base class acts, which still has to run for OK to close the dialog.
    notices.push_back("command " + std::to_string(id) + " " + std::to_string(code));
    return CDialog::OnCommand(id, code);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // The swap leaves the record empty, so each call returns just what came since the one before;
    // the item data is dropped along with it.
    out.swap(notices);
    data.clear();
    return out;
  }
  CListCtrl list, single;
  std::vector<std::string> notices;
  std::vector<uintptr_t> data;
  bool acceptEdits = true, chain = false;
  int refuseRow = -1;
};

BEGIN_COMMAND_TABLE(ListDlg, CDialog)
ON_NOTIFY(NM_CLICK, 100, OnNotice)
ON_NOTIFY(NM_DBLCLK, 100, OnNotice)
ON_NOTIFY(LVN_ITEMCHANGING, 100, OnNotice)
ON_NOTIFY(LVN_ITEMCHANGED, 100, OnNotice)
ON_NOTIFY(LVN_ITEMACTIVATE, 100, OnNotice)
ON_NOTIFY(LVN_KEYDOWN, 100, OnNotice)
ON_NOTIFY(LVN_COLUMNCLICK, 100, OnNotice)
ON_NOTIFY(LVN_ENDLABELEDIT, 100, OnNotice)
ON_NOTIFY(LVN_ITEMCHANGED, 101, OnNotice)
END_COMMAND_TABLE()

using Lines = std::vector<std::string>;

TEST_F(ListCtrlTest, ColumnsRowsCellsAndItemData) {
  ListDlg dlg;
  // The lambda is stored here and runs inside DoModal; its last click on button 1 closes the
  // dialog with IDOK.
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    CListCtrl& l = dlg.list;
    EXPECT_EQ(l.GetColumnCount(), 3);
    EXPECT_EQ(l.GetColumnWidth(0), 90);
    EXPECT_EQ(l.GetColumnFormat(2), LVCFMT_RIGHT);
    // A column put in the middle moves the cells to its right along.
    EXPECT_EQ(l.InsertColumn(1, "Mid", LVCFMT_CENTER, 40), 1);
    // X moved from column 1 to 2 and took its cells and width along: row 3 still shows 3 * 10 =
    // 30, and the new column is empty.
    EXPECT_EQ(l.GetColumnText(2), "X");
    EXPECT_EQ(l.GetItemText(3, 2), "30");
    EXPECT_EQ(l.GetItemText(3, 1), "");
    EXPECT_EQ(l.GetColumnWidth(2), 60);
    // The first column is always left aligned.
    EXPECT_EQ(l.InsertColumn(0, "First", LVCFMT_RIGHT, 30), 0);
    EXPECT_EQ(l.GetColumnFormat(0), LVCFMT_LEFT);
    EXPECT_EQ(l.GetItemText(0, 1), "a");

    EXPECT_EQ(l.GetItemCount(), 4);
    EXPECT_EQ(l.InsertItem(1, "new"), 1);
    // An index past the end appends: four rows and the new one make five, so row 99 becomes row 5.
    // The new row at 1 pushed "b" with its data 101 down to 2, and starts with data 0 itself.
    EXPECT_EQ(l.InsertItem(99, "end"), 5);
    EXPECT_EQ(l.GetItemData(2), 101u);
    EXPECT_EQ(l.GetItemData(1), 0u);
    EXPECT_FALSE(l.SetItemText(9, 0, "x"));
    EXPECT_FALSE(l.SetItemText(0, 9, "x"));
    EXPECT_EQ(l.GetItemText(9, 0), "");
    dlg.Take();
    // Only the name column's text notifies.
    EXPECT_TRUE(l.SetItemText(0, 2, "cell"));
    EXPECT_TRUE(dlg.Take().empty());
    EXPECT_TRUE(l.SetItemText(0, 0, "renamed"));
    // The old text is empty because the name column is the one inserted last, in front of the old
    // names.
    EXPECT_EQ(dlg.Take(), (Lines{"changing 0 text ''>'renamed'", "changed 0 text ''>'renamed'"}));
    EXPECT_TRUE(l.DeleteItem(1));
    EXPECT_EQ(l.GetItemText(1, 1), "b");
    EXPECT_EQ(l.GetItemCount(), 5);
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(l.GetItemCount(), 0);
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

// Whole text, without regard to case, the first match after start, no wrap.
TEST_F(ListCtrlTest, FindItemByWholeTextWithoutCase) {
  ListDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    dlg.list.InsertItem(4, "PT_1");
    // start itself is not searched: from 2, "pt_1" is found in row 4 and not in row 2 again, and
    // from 4 nothing is left. "Pt" is just the beginning of a name, and an empty text matches
    // nothing.
    struct Case {
      const char* text;
      int start, found;
    } cases[] = {{"pt_1", -1, 2}, {"pt_1", 2, 4}, {"pt_1", 4, -1}, {"Pt", -1, -1}, {"中文", -1, 3}, {"", -1, -1}};
    for (const Case& c : cases) {
      LVFINDINFO find;
      find.psz = c.text;
      EXPECT_EQ(dlg.list.FindItem(&find, c.start), c.found) << c.text << " after " << c.start;
    }
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(ListCtrlTest, ClicksSendChangingBeforeChangedThenTheClick) {
  ListDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    ASSERT_TRUE(d.ClickCell(100, 1, 1));
    EXPECT_EQ(dlg.Take(), (Lines{"changing 1 0>3", "changed 1 0>3", "click 1,1"}));
    ASSERT_TRUE(d.ClickCell(100, 2, 0));
    // The row losing the selection is told before the row gaining it, and each has its changing
    // before its changed.
    EXPECT_EQ(dlg.Take(), (Lines{"changing 1 3>0", "changed 1 3>0", "changing 2 0>3", "changed 2 0>3", "click 2,0"}));
    // Ctrl adds a row: the old one keeps its selection, not the focus.
    ASSERT_TRUE(d.ClickCell(100, 0, 2, true));
    EXPECT_EQ(dlg.Take(), (Lines{"changing 2 3>2", "changed 2 3>2", "changing 0 0>3", "changed 0 0>3", "click 0,2"}));
    EXPECT_EQ(dlg.list.GetSelectedCount(), 2u);
    EXPECT_EQ(dlg.list.GetNextItem(-1, LVNI_SELECTED), 0);
    // The search starts after the given row, so passing the last result walks through the
    // selection: -1 gives 0, 0 gives 2, 2 gives -1.
    EXPECT_EQ(dlg.list.GetNextItem(0, LVNI_SELECTED), 2);
    EXPECT_EQ(dlg.list.GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(dlg.list.GetSelectionMark(), 0);
    EXPECT_EQ(dlg.list.GetItemState(0, both), both);
    // Shift selects from the mark to the row.
    ASSERT_TRUE(d.ClickCell(100, 3, 0, false, true));
    dlg.Take();
    EXPECT_EQ(dlg.list.GetSelectedCount(), 4u);
    // Shift leaves the mark where the range began, at row 0, though row 3 was clicked.
    EXPECT_EQ(dlg.list.GetSelectionMark(), 0);
    // A handler that refuses a row's change keeps it as it was.
    ASSERT_TRUE(d.ClickCell(100, 1, 0));
    dlg.Take();
    dlg.refuseRow = 2;
    ASSERT_TRUE(d.ClickCell(100, 2, 0));
    const Lines refused = dlg.Take();
    // Row 1 gave up its selection before row 2 was asked, so after the refusal no row is selected.
    // The click is still sent.
    EXPECT_EQ(refused, (Lines{"changing 1 3>0", "changed 1 3>0", "changing 2 0>3", "click 2,0"}));
    EXPECT_EQ(dlg.list.GetSelectedCount(), 0u);
    // The item data of the row rides on each notice.
    dlg.refuseRow = -1;
    d.ClickCell(100, 3, 1);
    EXPECT_EQ(dlg.data.back(), 103u);
    // A single-selection list keeps one row, Ctrl or not.
    d.ClickCell(101, 0, 0);
    d.ClickCell(101, 2, 0, true);
    EXPECT_EQ(dlg.single.GetSelectedCount(), 1u);
    EXPECT_EQ(dlg.single.GetNextItem(-1, LVNI_SELECTED), 2);
    // Programmatic state changes notify like a user's.
    dlg.Take();
    dlg.list.SetItemState(-1, 0, LVIS_SELECTED);
    // Row -1 stands for all rows. State 0 under the mask LVIS_SELECTED clears that bit alone, so
    // row 3 goes from 3 to 1, and rows without a change send nothing.
    EXPECT_EQ(dlg.Take(), (Lines{"changing 3 3>1", "changed 3 3>1"}));
    d.Click(1);
  });
  dlg.DoModal();
}

TEST_F(ListCtrlTest, DoubleClickActivatesKeysAndColumnClicksNotify) {
  ListDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    ASSERT_TRUE(d.DoubleClickRow(100, 2));
    EXPECT_EQ(dlg.Take(), (Lines{"changing 2 0>3", "changed 2 0>3", "click 2,0", "dblclick 2,0", "activate 2"}));
    ASSERT_TRUE(d.PressKey(100, VK_DELETE));
    EXPECT_EQ(dlg.Take(), (Lines{"key 46"}));
    // The key is told first, then the list moves its selection.
    ASSERT_TRUE(d.PressKey(100, VK_DOWN));
    EXPECT_EQ(dlg.Take(), (Lines{"key 40", "changing 2 3>0", "changed 2 3>0", "changing 3 0>3", "changed 3 0>3"}));
    ASSERT_TRUE(d.ClickHeader(100, 1));
    EXPECT_EQ(dlg.Take(), (Lines{"column 1"}));
    // Enter belongs to the dialog manager, not to the list.
    d.PressKey(100, VK_RETURN);
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

// The end of label editing: accepted or refused by the handler, cancelled by
// Escape, committed by losing the focus.
TEST_F(ListCtrlTest, LabelEditingEndsWithAcceptRefuseCancelAndFocusLoss) {
  struct Case {
    const char* name;
    bool accept;
    void (*end)(DialogDriver&);
    Lines notices;
    const char* finalName;
  };
  const Case cases[] = {
      {"Enter, accepted", true, [](DialogDriver& d) { d.PressKey(100, VK_RETURN); },
       {"endedit 1 'b'>'Neu'", "changing 1 text 'b'>'Neu'", "changed 1 text 'b'>'Neu'"}, "Neu"},
      {"Enter, refused", false, [](DialogDriver& d) { d.PressKey(100, VK_RETURN); }, {"endedit 1 'b'>'Neu'"}, "b"},
      {"Escape", true, [](DialogDriver& d) { d.PressKey(100, VK_ESCAPE); }, {"endedit 1 'b'>cancel"}, "b"},
      {"focus to a button", true, [](DialogDriver& d) { d.Click(120); },
       {"endedit 1 'b'>'Neu'", "changing 1 text 'b'>'Neu'", "changed 1 text 'b'>'Neu'", "command 120 0"}, "Neu"},
      {"click on another row", true, [](DialogDriver& d) { d.ClickCell(100, 3, 0); },
       {"endedit 1 'b'>'Neu'", "changing 1 text 'b'>'Neu'", "changed 1 text 'b'>'Neu'", "changing 3 0>3",
        "changed 3 0>3", "click 3,0"},
       "Neu"},
  };
  for (const Case& c : cases) {
    ListDlg dlg;
    dlg.acceptEdits = c.accept;
    modal::ExpectDialog(9101, [&](DialogDriver& d) {
      EXPECT_FALSE(d.TypeLabel(100, "x")) << "no editor is open yet";
      ASSERT_TRUE(dlg.list.EditLabel(1));
      EXPECT_TRUE(dlg.list.IsEditingLabel());
      ASSERT_TRUE(d.TypeLabel(100, "Neu"));
      // An accepted edit sends endedit, changing and changed; a refused or cancelled one stops
      // after endedit. When the focus goes elsewhere, the edit is finished before the new
      // control's command or click is told.
      c.end(d);
      EXPECT_EQ(dlg.Take(), c.notices) << c.name;
      EXPECT_FALSE(dlg.list.IsEditingLabel()) << c.name;
      EXPECT_EQ(dlg.list.GetItemText(1, 0), c.finalName) << c.name;
      d.Click(1);
    });
    dlg.DoModal();
  }
}

// Accepting a name opens the next row's editor (posted), so that rows are
// named one after the other; accepting the last row's opens nothing.
TEST_F(ListCtrlTest, RenameChainOpensTheNextRow) {
  ListDlg dlg;
  dlg.chain = true;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    ASSERT_TRUE(d.DoubleClickRow(100, 2));
    dlg.list.EditLabel(2);  // what an activate handler does
    d.TypeLabel(100, "third");
    d.PressKey(100, VK_RETURN);
    // The request for row 3 waits among the posted calls, so until they are run no editor is open.
    EXPECT_FALSE(dlg.list.IsEditingLabel());
    RunPostedCalls(&dlg);
    EXPECT_TRUE(dlg.list.IsEditingLabel());
    d.TypeLabel(100, "");
    d.PressKey(100, VK_RETURN);
    RunPostedCalls(&dlg);
    EXPECT_FALSE(dlg.list.IsEditingLabel());
    EXPECT_EQ(dlg.list.GetItemText(2, 0), "third");
    EXPECT_EQ(dlg.list.GetItemText(3, 0), "") << "an empty name is accepted too";
    d.Click(1);
  });
  dlg.DoModal();
}

// Keys with the same tens compare equal, as 31 and 35 do; their order then shows whether the sort
// is stable.
int CompareTens(uintptr_t a, uintptr_t b, uintptr_t) { return int(a / 10) - int(b / 10); }
// sign travels as an unsigned value: uintptr_t(-1) turns back into -1 through intptr_t, so 35
// against 33 gives 2 * -1 = -2 and the larger key comes first.
int CompareDescending(uintptr_t a, uintptr_t b, uintptr_t sign) { return (int(a) - int(b)) * int(intptr_t(sign)); }

TEST_F(ListCtrlTest, SortIsStableAndRowsKeepTheirDataTextAndSelection) {
  ListDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    CListCtrl& l = dlg.list;
    l.DeleteAllItems();
    const uintptr_t keys[] = {31, 12, 35, 10, 33, 11};
    for (int r = 0; r < 6; ++r) {
      l.InsertItem(r, ("r" + std::to_string(keys[r])).c_str());
      l.SetItemData(r, keys[r]);
    }
    d.ClickCell(100, 2, 0);
    ASSERT_TRUE(l.SortItems(CompareTens, 0));
    // The tens 1 and 3 form two groups, each in the order of insertion: 12, 10, 11 and then 31,
    // 35, 33. The selected row, 35, moves from 2 to 4.
    const uintptr_t expected[] = {12, 10, 11, 31, 35, 33};
    for (int r = 0; r < 6; ++r) {
      EXPECT_EQ(l.GetItemData(r), expected[r]) << r;
      EXPECT_EQ(l.GetItemText(r, 0), "r" + std::to_string(expected[r]));
    }
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 4) << "the selection moves with its row";
    ASSERT_TRUE(l.SortItems(CompareDescending, uintptr_t(-1)));
    EXPECT_EQ(l.GetItemData(0), 35u);
    EXPECT_EQ(l.GetItemData(5), 10u);
    d.Click(1);
  });
  dlg.DoModal();
}

// Every cell's centre hits that cell; the bounds of column 0 span the row.
TEST_F(ListCtrlTest, SubItemRectanglesAndHitTestAgreeAndEnsureVisibleScrolls) {
  ListDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    CListCtrl& l = dlg.list;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) {
        CRect cell;
        ASSERT_TRUE(l.GetSubItemRect(r, c, LVIR_LABEL, cell));
        EXPECT_EQ(cell.Width(), l.GetColumnWidth(c));
        LVHITTESTINFO hit;
        hit.pt = CPoint(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2);
        EXPECT_EQ(l.SubItemHitTest(&hit), r);
        EXPECT_EQ(hit.iSubItem, c);
        EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
      }
    CRect row, first, second;
    l.GetSubItemRect(1, 0, LVIR_BOUNDS, row);
    l.GetSubItemRect(1, 0, LVIR_LABEL, first);
    l.GetSubItemRect(1, 1, LVIR_LABEL, second);
    EXPECT_EQ(row.Width(), 90 + 60 + 60);
    EXPECT_EQ(second.left, first.right);
    // Five pixels past the last column lies in no row, and row 4 does not exist yet, so both calls
    // report a miss.
    EXPECT_EQ(l.HitTest(CPoint(row.right + 5, row.top + 2)), -1);
    EXPECT_FALSE(l.GetSubItemRect(4, 0, LVIR_LABEL, row));
    // Rows beyond the window scroll into view.
    for (int r = 4; r < 80; ++r) l.InsertItem(r, "more");
    EXPECT_EQ(l.GetTopIndex(), 0);
    ASSERT_TRUE(l.EnsureVisible(79, FALSE));
    EXPECT_GT(l.GetTopIndex(), 0);
    CRect last, window;
    l.GetSubItemRect(79, 0, LVIR_LABEL, last);
    l.GetWindowRect(&window);
    // Cell rectangles count from the list's own corner, so the bottom is compared with the
    // window's height and not with its bottom edge.
    EXPECT_LE(last.bottom, window.Height());
    EXPECT_TRUE(d.ClickCell(100, 79, 1));
    EXPECT_EQ(l.GetSelectionMark(), 79);
    d.Click(1);
  });
  dlg.DoModal();
}

QRgb CellPixel(CListCtrl& l, int row, int column) {
  CRect cell;
  l.GetSubItemRect(row, column, LVIR_LABEL, cell);
  // Widget coordinates serve as image coordinates, which needs a device pixel ratio of 1. The
  // point lies one pixel below the cell's top, above the text, and the mask drops alpha so that
  // colours compare by RGB alone.
  const QImage shot = l.Widget()->grab().toImage();
  return shot.pixel(cell.left + cell.Width() / 2, cell.top + 1) & 0xFFFFFF;
}

// The hot row, full-row selection, grid lines and "selection always shown" are drawn.
TEST_F(ListCtrlTest, HotRowSelectionAndExtendedStylesAreDrawn) {
  ListDlg dlg;
  modal::ExpectDialog(9101, [&](DialogDriver& d) {
    CListCtrl& l = dlg.list;
    const QRgb plain = CellPixel(l, 0, 1);
    // SetHotItem returns the row that was hot before, -1 for none. One row is hot at a time, so
    // row 1 is plain again once row 0 is set.
    EXPECT_EQ(l.SetHotItem(1), -1);
    EXPECT_EQ(l.SetHotItem(0), 1);
    EXPECT_EQ(l.GetHotItem(), 0);
    EXPECT_EQ(CellPixel(l, 0, 1), qRgb(204, 232, 255) & 0xFFFFFF);
    EXPECT_EQ(CellPixel(l, 1, 1), plain);
    l.SetHotItem(-1);
    d.ClickCell(100, 2, 0);
    const QRgb highlight = l.Widget()->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
    EXPECT_EQ(CellPixel(l, 2, 0), highlight);
    EXPECT_EQ(CellPixel(l, 2, 1), plain) << "without full-row select only the name is selected";
    EXPECT_EQ(l.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP), 0u);
    EXPECT_EQ(CellPixel(l, 2, 1), highlight);
    EXPECT_TRUE(static_cast<QTreeWidget*>(l.Widget())->header()->sectionsMovable());
    // With the focus elsewhere, only the list that shows its selection always draws it.
    d.ClickCell(101, 2, 0);
    d.Focus(110);
    EXPECT_EQ(CellPixel(l, 2, 0), highlight);
    // List 101 has no showselalways in its template, so its selection is not drawn as highlighted
    // until the focus comes back.
    EXPECT_NE(CellPixel(dlg.single, 2, 0), highlight);
    d.Focus(101);
    EXPECT_EQ(CellPixel(dlg.single, 2, 0), highlight);
    d.Click(1);
  });
  dlg.DoModal();
}

// ---- a cell editor over the table

class CellDlg : public CDialog {
  DECLARE_COMMAND_TABLE()

 public:
  CellDlg() : CDialog(9102) {}
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1424, list);
    DDX_Control(dx, 1624, editor);
  }
  BOOL OnInitDialog() override {
    // The base class runs the data exchange that binds list and editor, so it has to come before
    // their first use.
    CDialog::OnInitDialog();
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    list.InsertColumn(0, "源文件", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "实际.尺度", LVCFMT_LEFT, 80);
    list.InsertColumn(2, "Abs.尺度", LVCFMT_LEFT, 80);
    for (int r = 0; r < 3; ++r) {
      list.InsertItem(r, ("img" + std::to_string(r) + ".bmp").c_str());
      list.SetItemText(r, 1, "1.0000");
      list.SetItemText(r, 2, "1.0000");
    }
    return TRUE;
  }
  void OpenEditor(int row, int column) {
    CRect cell, where;
    if (!list.GetSubItemRect(row, column, LVIR_LABEL, cell)) return;
    list.GetWindowRect(&where);
    // The cell's rectangle counts from the list's corner, hence where.left is added. A wide cell
    // is cut one pixel before the list's edge. For column 2, from 200 to 280, in a list 300 wide
    // at 0, the editor starts at 208 and is 72 wide.
    const int right = std::min(where.left + cell.right, where.right - 1);
    editor.SetWindowPos(&CWnd::wndTop, where.left + cell.left + 8, where.top + cell.top + 2,
                        right - (where.left + cell.left + 8), cell.Height(), 0);
    editor.SetWindowText(list.GetItemText(row, column).c_str());
    // With the whole text selected, the first key typed replaces the old value.
    editor.SetSel(0, -1);
    editor.ShowWindow(SW_SHOW);
    editor.SetFocus();
    // Set last, so that a commit caused by the focus moving still goes to the cell edited before.
    row_ = row;
    column_ = column;
  }
  void OnListClick(NMHDR* notice, LRESULT* result) {
    auto* n = static_cast<NMLISTVIEW*>(notice);
    // A click beside the rows has item -1 and opens nothing, nor does one on the file names in
    // column 0.
    if (n->iItem >= 0 && n->iSubItem >= 1) OpenEditor(n->iItem, n->iSubItem);
    *result = 0;
  }
  void OnCellKillFocus() {
    // A hidden editor has nothing to commit. Without this check a late focus loss would write its
    // old text into the last cell again.
    if (!editor.IsWindowVisible()) return;
    commits.push_back(std::to_string(row_) + "," + std::to_string(column_) + "=" + editor.GetWindowText());
    list.SetItemText(row_, column_, editor.GetWindowText().c_str());
    editor.ShowWindow(SW_HIDE);
  }
  void OnNextCell() {
    if (!editor.IsWindowVisible()) return;
    // list.SetFocus() takes the focus from the editor, which runs OnCellKillFocus: it commits and
    // hides. After that OpenEditor can use the editor for the row below.
    const int row = row_, column = column_;
    list.SetFocus();
    if (row + 1 < list.GetItemCount()) OpenEditor(row + 1, column);
  }
  CListCtrl list;
  CEdit editor;
  std::vector<std::string> commits;
  int row_ = -1, column_ = -1;
};

BEGIN_COMMAND_TABLE(CellDlg, CDialog)
ON_NOTIFY(NM_CLICK, 1424, OnListClick)
ON_CONTROL(EN_KILLFOCUS, 1624, OnCellKillFocus)
ON_COMMAND(1626, OnNextCell)
END_COMMAND_TABLE()

using CellEditorTest = ListTestBase;

TEST_F(CellEditorTest, EditorOverTheCellCommitsOnEnterAndOnFocusLoss) {
  CellDlg dlg;
  modal::ExpectDialog(9102, [&](DialogDriver& d) {
    EXPECT_FALSE(d.IsVisible(1624));
    ASSERT_TRUE(d.ClickCell(1424, 0, 2));
    ASSERT_TRUE(d.IsVisible(1624));
    // The editor lies over the cell, 8 pixels in and 2 down, and above the list.
    CRect cell, where, edit;
    dlg.list.GetSubItemRect(0, 2, LVIR_LABEL, cell);
    dlg.list.GetWindowRect(&where);
    dlg.editor.GetWindowRect(&edit);
    EXPECT_EQ(edit.left, where.left + cell.left + 8);
    EXPECT_EQ(edit.top, where.top + cell.top + 2);
    EXPECT_EQ(edit.Height(), cell.Height());
    EXPECT_LE(edit.right, where.right - 1);
    QWidget* parent = dlg.editor.Widget()->parentWidget();
    // Qt paints siblings in the order of the child list, so the last child lies on top.
    EXPECT_EQ(parent->children().indexOf(dlg.editor.Widget()), parent->children().size() - 1) << "raised";
    EXPECT_EQ(d.Text(1624), "1.0000");
    // Enter: the hidden default button commits and moves the editor down.
    d.Type(1624, "2.5");
    d.PressKey(1624, VK_RETURN);
    EXPECT_EQ(dlg.commits, (std::vector<std::string>{"0,2=2.5"}));
    EXPECT_EQ(dlg.list.GetItemText(0, 2), "2.5");
    EXPECT_TRUE(d.IsVisible(1624));
    EXPECT_EQ(dlg.row_, 1);
    // The placed editor keeps its rectangle when the dialog lays itself out again.
    dlg.editor.GetWindowRect(&edit);
    // Forces the layout to place its children anew; an editor still managed by it would be moved.
    dlg.GetWidget()->layout()->invalidate();
    dlg.GetWidget()->layout()->activate();
    CRect after;
    dlg.editor.GetWindowRect(&after);
    EXPECT_EQ(after, edit);
    // Losing the focus to a button commits too.
    d.Type(1624, "3");
    d.Click(1013);
    EXPECT_EQ(dlg.commits, (std::vector<std::string>{"0,2=2.5", "1,2=3"}));
    EXPECT_FALSE(d.IsVisible(1624));
    // A click on another cell while editing commits, then opens there.
    d.ClickCell(1424, 2, 1);
    d.Type(1624, "4");
    d.ClickCell(1424, 0, 1);
    // The commit names the old cell, 2,1, though the editor already stands on row 0: the focus
    // went to the list before OpenEditor changed row_ and column_.
    EXPECT_EQ(dlg.commits.back(), "2,1=4");
    EXPECT_TRUE(d.IsVisible(1624));
    EXPECT_EQ(dlg.row_, 0);
    // Enter on the last row commits and leaves the editor closed.
    d.ClickCell(1424, 2, 2);
    d.Type(1624, "9");
    d.PressKey(1624, VK_RETURN);
    EXPECT_EQ(dlg.commits.back(), "2,2=9");
    EXPECT_FALSE(d.IsVisible(1624));
    d.Click(1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace
