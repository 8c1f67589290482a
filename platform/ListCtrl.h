#pragma once
// The report list control ("listctrl" in a template): columns, rows of cell
// texts with item data, selection, label editing, and the notices it sends to
// its dialog's command table (ON_NOTIFY entries with an NMLISTVIEW record).
//
// Template flags: "single" (one selected row at most), "showselalways" (the
// selection stays drawn while the list lacks the focus), "editlabels".
// Rectangles and points are in the list's window coordinates: add the corner
// of its GetWindowRect to get the dialog's client coordinates.
#include <cstdint>
#include <string>

#include "platform/CmdTarget.h"
#include "platform/Controls.h"

constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;

// Item states and what a notice says changed.
constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;
constexpr UINT LVIF_TEXT = 0x1, LVIF_STATE = 0x8;

constexpr int LVNI_ALL = 0, LVNI_SELECTED = 0x2;
constexpr int LVIR_BOUNDS = 0, LVIR_LABEL = 2;
constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMLABEL = 0x4;
constexpr UINT LVFI_STRING = 0x2;

// Extended styles.
constexpr UINT LVS_EX_GRIDLINES = 0x1, LVS_EX_HEADERDRAGDROP = 0x10, LVS_EX_FULLROWSELECT = 0x20;

// Notice codes, in the order a user's actions send them: a click sends
// LVN_ITEMCHANGING and LVN_ITEMCHANGED for each row whose state changes (rows
// losing their state first), then NM_CLICK; a double click then NM_DBLCLK and
// LVN_ITEMACTIVATE. The end of label editing sends LVN_ENDLABELEDIT (pszText
// null when the user cancelled); when the handler accepts (result TRUE) the
// new name is set, with its LVN_ITEMCHANGING and LVN_ITEMCHANGED (LVIF_TEXT).
// An LVN_ITEMCHANGING handler refuses the change with result TRUE.
constexpr UINT NM_CLICK = 0x10000 - 2;
constexpr UINT NM_DBLCLK = 0x10000 - 3;
constexpr UINT LVN_ITEMCHANGING = 0x10000 - 100;
constexpr UINT LVN_ITEMCHANGED = 0x10000 - 101;
constexpr UINT LVN_COLUMNCLICK = 0x10000 - 108;
constexpr UINT LVN_ITEMACTIVATE = 0x10000 - 114;
constexpr UINT LVN_KEYDOWN = 0x10000 - 155;
constexpr UINT LVN_ENDLABELEDIT = 0x10000 - 176;

// The record of every list notice; the fields a code does not use keep their
// defaults.
struct NMLISTVIEW : NMHDR {
  int iItem = -1;     // the row, -1 for none (a column click)
  int iSubItem = 0;   // the column
  UINT uNewState = 0, uOldState = 0;
  UINT uChanged = 0;  // LVIF_STATE or LVIF_TEXT
  CPoint ptAction;    // clicks: where, in the list's window coordinates
  uintptr_t lParam = 0;  // the row's item data
  UINT wVKey = 0;        // LVN_KEYDOWN: the key code (platform/KeyInput.h)
  const char* pszText = nullptr;     // the new text (LVN_ENDLABELEDIT: null when cancelled)
  const char* pszOldText = nullptr;  // the text before the change
};

struct LVHITTESTINFO {
  CPoint pt;
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

struct LVFINDINFO {
  UINT flags = LVFI_STRING;
  const char* psz = nullptr;
};

// negative: the row with data a comes before the one with data b.
using PFNLVCOMPARE = int (*)(uintptr_t a, uintptr_t b, uintptr_t sortData);

class CListCtrl : public CControl {
 public:
  CListCtrl() = default;
  explicit CListCtrl(const CControl& c) : CControl(c) {}

  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
  int GetColumnWidth(int column) const;
  int GetColumnCount() const;
  std::string GetColumnText(int column) const;
  int GetColumnFormat(int column) const;

  // A new row with text in column 0; its index, or -1.
  int InsertItem(int row, const char* text);
  int GetItemCount() const;
  BOOL SetItemCount(int count);  // a size hint only
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  BOOL SetItemText(int row, int column, const char* text);
  std::string GetItemText(int row, int column) const;
  BOOL SetItemData(int row, uintptr_t data);
  uintptr_t GetItemData(int row) const;

  // States LVIS_SELECTED and LVIS_FOCUSED; row -1 sets every row. Each change
  // is notified as a user's is.
  BOOL SetItemState(int row, UINT state, UINT mask);
  UINT GetItemState(int row, UINT mask) const;
  // The first row after start (-1: from the top) with the flags.
  int GetNextItem(int start, int flags) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int row);
  BOOL EnsureVisible(int row, BOOL partialOK);
  int GetTopIndex() const;
  // The hot row is drawn highlighted; -1 for none. Returns the previous one.
  int SetHotItem(int row);
  int GetHotItem() const;

  // Stable, whatever the compare answers; selection and item data move with their rows.
  BOOL SortItems(PFNLVCOMPARE compare, uintptr_t sortData);
  // LVFI_STRING: the first row after start whose column 0 is the text, without
  // regard to case; no wrap. -1 when none.
  int FindItem(const LVFINDINFO* find, int start = -1) const;

  BOOL GetSubItemRect(int row, int column, int area, CRect& rect) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;

  // Opens the name editor on column 0 of the row (the list takes the focus).
  BOOL EditLabel(int row);
  bool IsEditingLabel() const;
  // Ends label editing as Enter (accept) or Escape would.
  void EndEditLabel(bool accept);

  UINT GetExtendedStyle() const;
  UINT SetExtendedStyle(UINT styles);
  bool ShowsSelectionAlways() const;
};
