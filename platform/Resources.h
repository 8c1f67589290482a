#pragma once
// Menus, accelerators, the string table, dialog templates and toolbars are data
// files in res/, compiled into the program as text and parsed here on first use.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/Raster.h"
#include "platform/Types.h"

namespace res {

struct EmbeddedFile {
  const char* name;  // e.g. "menu_128.txt", "dialog_153.txt"
  const unsigned char* data;
  size_t size;
};
void RegisterFiles(const EmbeddedFile* files, size_t count);
bool FindFile(const std::string& name, std::string* text);

struct MenuItem {
  enum Kind { Item, Separator, Popup };
  Kind kind = Item;
  UINT id = 0;
  std::string text;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItem> children;
};
// The top-level popups of menu resource id; false when it does not exist or is malformed.
bool LoadMenu(UINT id, std::vector<MenuItem>* popups);

struct Accelerator {
  std::string key;  // "A", "0", "Backspace", "Delete", "Insert", "F6", ...
  bool ctrl = false, shift = false, alt = false;
  UINT command = 0;
};
bool LoadAccelerators(UINT id, std::vector<Accelerator>* table);

// The string table entry id, or null.
const std::string* String(UINT id);
// The prompt part of a command string (before "\n"), or "" when there is none.
std::string Prompt(UINT id);

struct DialogControl {
  std::string kind;  // static edit button check radio group row combo list listctrl slider tab
  int id = -1;
  std::string text;
  std::vector<std::string> flags;
  std::vector<DialogControl> children;  // group and row only
  bool placed = false;  // "at x y w h": a rectangle in dialog units
  CRect rect;
  bool Has(const char* flag) const;
};
struct DialogTemplate {
  int id = 0;
  std::string title;
  // "size w h" in the header: the dialog and every control are placed by their
  // rectangles in dialog units; otherwise everything is laid out automatically.
  int width = 0, height = 0;
  bool Placed() const { return width > 0; }
  std::vector<DialogControl> controls;
  // The window's own: "menu <id>" and "style <word>..." lines after the header
  // (styles: toolwindow, resizable).
  UINT menu = 0;
  std::vector<std::string> styles;
  bool HasStyle(const char* style) const;
};
// Dialog units to client pixels, with the one base-unit pair of the template
// font (a horizontal unit is a quarter of 6 pixels, a vertical one an eighth of 13).
constexpr int kDialogBaseUnitX = 6, kDialogBaseUnitY = 13;
CRect DialogUnitsToPixels(const CRect& units);
bool LoadDialog(int id, DialogTemplate* tmpl);

// A toolbar: "size <width> <height>" and "colour" lines as an icon's, then
// "button <command> [<theme icon name>]" or "separator" for each button, left
// to right; with a size, each button's line is followed by the rows of its
// own picture. The theme name is the desktop icon theme's picture for the
// button (freedesktop naming); the own picture stands in where there is none.
struct ToolBarButton {
  bool separator = false;
  UINT command = 0;
  std::string themeIcon;
  raster::Picture picture;  // empty without a size
};
bool LoadToolBar(UINT id, std::vector<ToolBarButton>* buttons);

// Icons: "icon <id> <width> <height>", then "colour <char> <RRGGBB|none>"
// lines and one "row \"...\"" line of that many characters for each row of
// pixels, top first; a further "icon" header starts another size of the same
// icon (colours carry over). A malformed icon is reported and not loaded.
// LoadIcon gives the first size, LoadIconSizes every one.
bool LoadIcon(UINT id, raster::Picture* icon);
bool LoadIconSizes(UINT id, std::vector<raster::Picture>* sizes);
bool ParseIcon(const std::string& text, raster::Picture* icon, std::string* error);
bool ParseIconSizes(const std::string& text, std::vector<raster::Picture>* sizes, std::string* error);

// Parser entry points, for tests of malformed data.
bool ParseMenu(const std::string& text, std::vector<MenuItem>* popups, std::string* error);
bool ParseDialog(const std::string& text, DialogTemplate* tmpl, std::string* error);
bool ParseToolBar(const std::string& text, std::vector<ToolBarButton>* buttons, std::string* error);

// The one line reader of every resource file. Blank lines and "#" comments are
// skipped; each other line is split into words and given to the handler, which
// returns why the line is malformed, or null. The first malformed line (an
// unclosed string included) stops the reading with "line N: why" in error;
// with skipName, each is reported as "<skipName>: bad line: ..." and skipped.
struct Line {
  int number = 0;  // from 1
  std::vector<std::string> words;
  std::vector<bool> quoted;
};
using LineHandler = std::function<const char*(const Line&)>;
bool ReadLines(const std::string& text, const LineHandler& each, std::string* error,
               const char* skipName = nullptr);
// Splits a line into words and quoted strings (escapes \t \n \" \\).
bool Tokenize(const std::string& line, std::vector<std::string>* tokens, std::vector<bool>* quoted);

}  // namespace res
