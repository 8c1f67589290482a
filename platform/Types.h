/*
 * Gives the window code its Windows-style vocabulary: packed colours, point, size and rectangle
 * values, and the numeric codes passed as commands, notifications and flags. The types are plain
 * values with no link to Qt, so callers convert at the boundary. Several code groups reuse the
 * same numbers, so a code has meaning only together with the kind of message it came with.
 */
#pragma once
// Basic types and constants the program's window code is written against.
#include <cstdint>

#include "image/BitmapInfoHeader.h"  // COLORREF

using BOOL = int;
using UINT = unsigned int;
using LRESULT = intptr_t;
// BOOL is an int, so a nonzero value other than 1 passes a condition yet differs from TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x0080FF. Each part is cut to 8 bits, not
// clamped, so 256 becomes 0.
inline COLORREF RGB(int r, int g, int b) {
  return COLORREF(r & 255) | (COLORREF(g & 255) << 8) | (COLORREF(b & 255) << 16);
}
inline int GetRValue(COLORREF c) { return int(c & 255); }
inline int GetGValue(COLORREF c) { return int((c >> 8) & 255); }
inline int GetBValue(COLORREF c) { return int((c >> 16) & 255); }

struct CPoint {
  int x = 0, y = 0;
  CPoint() = default;
  CPoint(int px, int py) : x(px), y(py) {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
};

struct CSize {
  int cx = 0, cy = 0;
  CSize() = default;
  CSize(int w, int h) : cx(w), cy(h) {}
};

// right and bottom are exclusive, as the program's arithmetic assumes.
struct CRect {
  // CRect(2, 3, 5, 7) is 3 wide and 4 high, and the point (5, 3) lies outside it. Nothing orders
  // the edges, so Width and Height can be negative; IsRectEmpty counts such a rectangle as empty.
  int left = 0, top = 0, right = 0, bottom = 0;
  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// Dialog and message box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message box styles.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
// This value has the bits of both MB_ICONERROR and MB_ICONQUESTION, so icons must be compared as
// whole values, not tested bit by bit.
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
// Separates the buttons from the icon: MB_YESNO | MB_ICONQUESTION is 0x24, and the mask leaves
// 0x4.
constexpr UINT MB_TYPEMASK = 0xF;

// Show states.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Mouse key flags.
constexpr UINT MK_LBUTTON = 0x1;
// One bit for each button or key, so they combine: left button with Control is 0x9.
constexpr UINT MK_RBUTTON = 0x2;
constexpr UINT MK_SHIFT = 0x4;
constexpr UINT MK_CONTROL = 0x8;
constexpr UINT MK_MBUTTON = 0x10;

// Control notifications.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x300;
constexpr UINT EN_KILLFOCUS = 0x200;
constexpr UINT CBN_SELCHANGE = 1;
// Equal to CBN_SELCHANGE, so a handler must know which kind of control sent it.
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
// The unsigned 16-bit form of -551, which is 64985.
constexpr UINT TCN_SELCHANGE = 0x10000 - 551;    // after a user change of tab
constexpr UINT TCN_SELCHANGING = 0x10000 - 552;  // before it

// Scroll and trackbar codes.
constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0;
// The vertical and horizontal names share their numbers; the code alone does not tell which bar
// moved.
constexpr UINT SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2, SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6, SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7, SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;
// These match the SB_ codes number for number.
constexpr UINT TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3,
               TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7,
               TB_ENDTRACK = 8;

// Ids the layer itself knows.
constexpr UINT AFX_IDS_APP_TITLE = 57344;
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
// Inclusive: the recent file range holds 16 ids.
constexpr UINT ID_FILE_MRU_LAST = 57631;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_WINDOW_NEW = 57648;
constexpr UINT ID_WINDOW_ARRANGE = 57649;
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
