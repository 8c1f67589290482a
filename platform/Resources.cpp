/*
 * Turns the text resources built into the program into menus, accelerator tables, strings,
 * dialogs, toolbars and icons. RegisterFiles fills one list, which must happen before a resource
 * is asked for; the Load functions find their file there by kind and number and pass its text to a
 * parser. The parsers share ReadLines, which splits a line into words with Tokenize and gives it
 * to a handler that returns null or the reason for refusing it. A refusal ends the parse, except
 * in the string table, where the line is skipped.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace res {
namespace {

std::vector<EmbeddedFile>& Files() {
  // Made on first use, so files can be registered from another file's static initialisers,
  // whatever order those run in.
  static std::vector<EmbeddedFile> files;
  return files;
}

// Takes a sign as well: dialogs rely on -1 for plain labels and on negative positions. The whole
// word must be a number, so "12a" fails, and out is left alone on failure.
bool ParseUInt(const std::string& s, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end) return false;
  *out = v;
  return true;
}

// Finds "<kind>_<id>.txt" and parses it into out; a malformed file is reported.
template <class T, class Parser>
bool LoadFile(const char* kind, long id, T* out, Parser parse) {
  std::string text, error;
  if (!FindFile(std::string(kind) + "_" + std::to_string(id) + ".txt", &text)) return false;
  // A missing file fails silently, a malformed one with a message. The parsers write into out as
  // they go, so after a failure it may hold the part read before the bad line.
  if (!parse(text, out, &error)) {
    std::fprintf(stderr, "%s %ld: %s\n", kind, id, error.c_str());
    return false;
  }
  return true;
}

}  // namespace

void RegisterFiles(const EmbeddedFile* files, size_t count) {
  for (size_t i = 0; i < count; ++i) Files().push_back(files[i]);
}

bool FindFile(const std::string& name, std::string* text) {
  // The first match wins, so a file registered earlier hides a later one of the same name.
  for (const EmbeddedFile& f : Files()) {
    if (name == f.name) {
      text->assign(reinterpret_cast<const char*>(f.data), f.size);
      return true;
    }
  }
  return false;
}

// Splits a line at blanks. The quoted list runs parallel to tokens and lets the parsers tell the
// text "end" from the word end. Fails only on a string without its closing quote.
bool Tokenize(const std::string& line, std::vector<std::string>* tokens,
              std::vector<bool>* quoted) {
  tokens->clear();
  quoted->clear();
  size_t i = 0, n = line.size();
  while (i < n) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // A comment starts only where a word could: in a#b the character is part of the word, and
    // inside quotes it is plain text.
    if (c == '#') break;
    std::string tok;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // \t and \n become a tab and a line break; any other escaped character stands for itself,
        // which is how a quote or a backslash gets into a string.
        if (d == '\\' && i < n) {
          char e = line[i++];
          tok += e == 't' ? '\t' : e == 'n' ? '\n' : e;
        } else {
          tok += d;
        }
      }
      if (!closed) return false;
      tokens->push_back(tok);
      quoted->push_back(true);
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t') tok += line[i++];
      tokens->push_back(tok);
      quoted->push_back(false);
    }
  }
  return true;
}

bool ReadLines(const std::string& text, const LineHandler& each, std::string* error,
               const char* skipName) {
  std::istringstream in(text);
  std::string raw;
  Line line;
  while (std::getline(in, raw)) {
    ++line.number;
    // Files with CRLF line ends would otherwise leave the carriage return on the last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(" \t");
    // Since blank and comment lines stop here, a handler is given at least one word and may read
    // words[0] without a check.
    if (first == std::string::npos || raw[first] == '#') continue;
    const char* why = Tokenize(raw, &line.words, &line.quoted) ? each(line) : "unclosed string";
    if (!why) continue;
    // With skipName, a refused line is printed and the reading goes on, so the result is still
    // true.
    if (skipName) {
      std::fprintf(stderr, "%s: bad line: %s\n", skipName, raw.c_str());
      continue;
    }
    if (error) *error = "line " + std::to_string(line.number) + ": " + why;
    return false;
  }
  return true;
}

// popup "text" [grayed]
//   item <id> "text" [grayed] [checked]
//   separator
// end
// item <id> "text"      (on the bar itself)
bool ParseMenu(const std::string& text, std::vector<MenuItem>* popups, std::string* error) {
  popups->clear();
  // The list that takes the next item is at the back; the bar itself is at the bottom and must
  // stay there, which is why "end" needs at least two entries.
  std::vector<std::vector<MenuItem>*> stack{popups};
  auto each = [&](const Line& line) -> const char* {
    const std::vector<std::string>& t = line.words;
    const std::vector<bool>& q = line.quoted;
    MenuItem item;
    size_t flagsFrom = 0;
    if (t[0] == "popup") {
      if (t.size() < 2 || !q[1]) return "popup needs a text";
      item.kind = MenuItem::Popup;
      item.text = t[1];
      flagsFrom = 2;
    } else if (t[0] == "item") {
      long id;
      if (t.size() < 3 || !ParseUInt(t[1], &id) || !q[2]) return "item needs an id and a text";
      item.kind = MenuItem::Item;
      item.id = UINT(id);
      item.text = t[2];
      flagsFrom = 3;
    } else if (t[0] == "separator") {
      item.kind = MenuItem::Separator;
      flagsFrom = 1;
    } else if (t[0] == "end") {
      if (stack.size() < 2) return "end without popup";
      stack.pop_back();
      return nullptr;
    } else {
      return "unknown word";
    }
    for (size_t i = flagsFrom; i < t.size(); ++i) {
      if (t[i] == "grayed")
        item.grayed = true;
      else if (t[i] == "checked")
        item.checked = true;
      else
        return "unknown flag";
    }
    // A bar holds popups and plain items (a command right on the bar).
    if (stack.size() == 1 && item.kind == MenuItem::Separator) return "no separator on a bar";
    stack.back()->push_back(item);
    // Points into the item just added. The pointer holds because the parent list does not grow
    // until "end" takes this entry off; adding to the parent earlier could move its items.
    if (item.kind == MenuItem::Popup) stack.push_back(&stack.back()->back().children);
    return nullptr;
  };
  if (!ReadLines(text, each, error)) return false;
  // Something is still open at the end of the text.
  if (stack.size() != 1) {
    if (error) *error = "popup without end";
    return false;
  }
  return true;
}

bool LoadMenu(UINT id, std::vector<MenuItem>* popups) { return LoadFile("menu", id, popups, ParseMenu); }

// One line per entry: <keys> <command>, keys like Ctrl+Shift+A or Alt+Backspace.
bool LoadAccelerators(UINT id, std::vector<Accelerator>* table) {
  std::string text;
  table->clear();
  if (!FindFile("accelerators_" + std::to_string(id) + ".txt", &text)) return false;
  return ReadLines(text, [table](const Line& line) -> const char* {
    long command;
    if (line.words.size() != 2 || !ParseUInt(line.words[1], &command)) return "expected: <keys> <command>";
    Accelerator a;
    a.command = UINT(command);
    std::string keys = line.words[0];
    for (;;) {
      size_t plus = keys.find('+');
      // A plus at the very end is the key itself, not a separator: "Ctrl++" gives the modifier
      // Ctrl and then the key "+".
      if (plus == std::string::npos || plus + 1 >= keys.size()) break;
      std::string mod = keys.substr(0, plus);
      if (mod == "Ctrl")
        a.ctrl = true;
      else if (mod == "Shift")
        a.shift = true;
      else if (mod == "Alt")
        a.alt = true;
      else
        return "unknown modifier";
      keys = keys.substr(plus + 1);
    }
    // Whatever follows the modifiers is taken as the key's name without a check.
    a.key = keys;
    table->push_back(a);
    return nullptr;
  }, nullptr);
}

const std::string* String(UINT id) {
  static std::map<UINT, std::string> table;
  static bool loaded = false;
  if (!loaded) {
    std::string text;
    if (FindFile("strings.txt", &text)) {
      // Set only once the file is found, so a call made before it is registered does not leave the
      // table empty for good.
      loaded = true;
      // A bad line is reported and skipped: the rest of the table still loads.
      ReadLines(
          text,
          [](const Line& line) -> const char* {
            long v;
            if (line.words.size() != 2 || !line.quoted[1] || !ParseUInt(line.words[0], &v))
              return "expected: <id> \"text\"";
            // An id given twice keeps the later text.
            table[UINT(v)] = line.words[1];
            return nullptr;
          },
          nullptr, "strings.txt");
    }
  }
  auto it = table.find(id);
  // The pointer stays good for the rest of the program: a std::map does not move its entries, and
  // the table is not changed after loading.
  return it == table.end() ? nullptr : &it->second;
}

std::string Prompt(UINT id) {
  const std::string* s = String(id);
  if (!s) return std::string();
  // The part before the first line break: "Open a file\nOpen" gives "Open a file". Without a break
  // find returns npos and the whole text is kept.
  return s->substr(0, s->find('\n'));
}

bool DialogControl::Has(const char* flag) const {
  for (const std::string& f : flags)
    if (f == flag) return true;
  return false;
}

CRect DialogUnitsToPixels(const CRect& u) {
  // Rounds to the nearest pixel, halves away from zero: were the base unit 6, 3 units would be 4.5
  // pixels and give (18 + 2) / 4 = 5, and -3 would give -5. Edges are converted rather than sizes,
  // so controls that touch in dialog units still touch in pixels.
  auto x = [](int v) { return (v * kDialogBaseUnitX + (v < 0 ? -2 : 2)) / 4; };
  auto y = [](int v) { return (v * kDialogBaseUnitY + (v < 0 ? -4 : 4)) / 8; };
  return CRect(x(u.left), y(u.top), x(u.right), y(u.bottom));
}

// dialog <id> "title" [size <w> <h>]
// menu <id> / style toolwindow resizable   (optional, before the controls)
// <kind> <id> "text" [flags...] [at <x> <y> <w> <h>]
//                                    (static, edit, button, check, radio, combo, list,
//                                     listctrl, slider, tab; id -1 for plain labels)
// group "text" ... end / row ... end (nesting for the automatic layout)
// With "size", every control but a row carries "at", in dialog units.
bool ParseDialog(const std::string& text, DialogTemplate* tmpl, std::string* error) {
  *tmpl = DialogTemplate();
  // Works as in ParseMenu: the back is the innermost open group or row, the bottom the dialog
  // itself.
  std::vector<std::vector<DialogControl>*> stack{&tmpl->controls};
  bool haveHeader = false;
  static const char* kinds[] = {"static", "edit",     "button", "check", "radio", "combo",
                                "list",   "listctrl", "slider", "tab"};
  auto each = [&](const Line& line) -> const char* {
    const std::vector<std::string>& t = line.words;
    const std::vector<bool>& q = line.quoted;
    long v;
    // The first line that is not blank or a comment must be the header; later checks depend on the
    // size it sets.
    if (!haveHeader) {
      if ((t.size() != 3 && t.size() != 6) || t[0] != "dialog" || !ParseUInt(t[1], &v) || !q[2])
        return "expected: dialog <id> \"title\" [size <w> <h>]";
      tmpl->id = int(v);
      tmpl->title = t[2];
      if (t.size() == 6) {
        long w, h;
        if (t[3] != "size" || !ParseUInt(t[4], &w) || !ParseUInt(t[5], &h) || w <= 0 || h <= 0)
          return "expected: size <w> <h>";
        tmpl->width = int(w);
        tmpl->height = int(h);
      }
      haveHeader = true;
      return nullptr;
    }
    if (t[0] == "menu" || t[0] == "style") {
      // Refused once a control has been read or a group is open, so menu and styles are settled
      // before the first control.
      if (stack.size() != 1 || !tmpl->controls.empty()) return "window lines come before the controls";
      if (t[0] == "menu") {
        if (t.size() != 2 || !ParseUInt(t[1], &v)) return "expected: menu <id>";
        tmpl->menu = UINT(v);
        return nullptr;
      }
      static const char* known[] = {"toolwindow", "resizable"};
      for (size_t i = 1; i < t.size(); ++i) {
        if (q[i] || std::find_if(std::begin(known), std::end(known),
                                 [&](const char* k) { return t[i] == k; }) == std::end(known))
          return "unknown window style";
        tmpl->styles.push_back(t[i]);
      }
      return nullptr;
    }
    if (t[0] == "end") {
      if (stack.size() < 2) return "end without group or row";
      stack.pop_back();
      return nullptr;
    }
    DialogControl c;
    c.kind = t[0];
    size_t flagsFrom;
    // These two have no id, so a text may follow at once; for the other kinds it comes after the
    // id.
    if (c.kind == "group" || c.kind == "row") {
      flagsFrom = 1;
      if (t.size() > 1 && q[1]) {
        c.text = t[1];
        flagsFrom = 2;
      }
    } else {
      bool known = false;
      for (const char* k : kinds) known = known || c.kind == k;
      if (!known) return "unknown control kind";
      if (t.size() < 2 || !ParseUInt(t[1], &v)) return "control needs an id";
      c.id = int(v);
      flagsFrom = 2;
      if (t.size() > 2 && q[2]) {
        c.text = t[2];
        flagsFrom = 3;
      }
    }
    for (size_t i = flagsFrom; i < t.size(); ++i) {
      if (q[i]) return "stray text";
      if (t[i] == "at") {
        long r[4];
        // The fourth number must still be a word of the line. In: static -1 "Name" at 5 8 40 10,
        // "at" is word 3 of 8 and the last number is word 7.
        if (i + 4 >= t.size()) return "at needs <x> <y> <w> <h>";
        for (int k = 0; k < 4; ++k)
          if (!ParseUInt(t[i + 1 + size_t(k)], &r[k]) || (k >= 2 && r[k] < 0)) return "at needs <x> <y> <w> <h>";
        c.placed = true;
        // Width and height become exclusive edges: 5 8 40 10 is stored as 5, 8, 45, 18.
        c.rect = CRect(int(r[0]), int(r[1]), int(r[0] + r[2]), int(r[1] + r[3]));
        // Passes over the four numbers; the loop's own step then moves on to the next flag.
        i += 4;
        continue;
      }
      // Flags are kept unchecked, unlike window styles, so a misspelt one goes unnoticed here.
      c.flags.push_back(t[i]);
    }
    // Checked after the whole line is read, because "at" may stand anywhere among the flags. A
    // group needs it too; just a row may go without.
    if (tmpl->Placed() && c.kind != "row" && !c.placed) return "a placed dialog's control needs at";
    if (!tmpl->Placed() && c.placed) return "at needs a dialog with size";
    stack.back()->push_back(c);
    // As with popups, the pointer into the new control holds because its parent list does not grow
    // until the matching "end".
    if (c.kind == "group" || c.kind == "row") stack.push_back(&stack.back()->back().children);
    return nullptr;
  };
  if (!ReadLines(text, each, error)) return false;
  // Reached by a text with nothing but blank lines and comments. The error string is optional,
  // hence the test before writing to it.
  if (!haveHeader) return error ? (*error = "empty template", false) : false;
  if (stack.size() != 1) return error ? (*error = "group or row without end", false) : false;
  return true;
}

bool DialogTemplate::HasStyle(const char* style) const {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

bool LoadDialog(int id, DialogTemplate* tmpl) { return LoadFile("dialog", id, tmpl, ParseDialog); }

namespace {

// The "colour" and "row" lines that icons and the toolbar's pictures share: a
// character stands for the colour its latest "colour" line gave it.
class PictureRows {
 public:
  // colour <char> <RRGGBB|none>
  const char* Colour(const Line& line) {
    const std::vector<std::string>& t = line.words;
    if (t.size() != 3 || t[1].size() != 1) return "expected: colour <char> <RRGGBB|none>";
    if (t[2] == "none") {
      // Alpha 0, which DrawPicture leaves out.
      colours_[t[1][0]] = 0;
      return nullptr;
    }
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(t[2].c_str(), &end, 16);
    if (t[2].size() != 6 || *end) return "a colour is six hex digits";
    // Full alpha makes the colour opaque: FF0000 is stored as 0xFFFF0000.
    colours_[t[1][0]] = 0xFF000000u | uint32_t(rgb);
    return nullptr;
  }
  // row "..." of picture, which has the width and height it is to reach.
  const char* Row(const Line& line, raster::Picture* picture) const {
    const std::vector<std::string>& t = line.words;
    if (t.size() != 2 || !line.quoted[1]) return "expected: row \"...\"";
    // Rows are counted by their pixels: an accepted row adds exactly width of them, so a full
    // picture refuses one more.
    if (picture->pixels.size() >= size_t(picture->width) * size_t(picture->height))
      return "more rows than the height";
    if (int(t[1].size()) != picture->width) return "a row is not as wide as the picture";
    for (char c : t[1]) {
      auto it = colours_.find(c);
      if (it == colours_.end()) return "a row uses a colour not defined";
      picture->pixels.push_back(it->second);
    }
    return nullptr;
  }
  static bool Complete(const raster::Picture& picture) {
    return picture.pixels.size() == size_t(picture.width) * size_t(picture.height);
  }

 private:
  // Kept from one picture to the next. Rows are turned into colours as they are read, so giving a
  // character a new colour affects later rows only.
  std::map<char, uint32_t> colours_;
};

}  // namespace

// "size <width> <height>" and "colour" lines, then one line per button,
// "button <command> [<theme icon name>]" followed, when a size was given, by
// the rows of its picture, or "separator".
bool ParseToolBar(const std::string& text, std::vector<ToolBarButton>* buttons, std::string* error) {
  buttons->clear();
  PictureRows rows;
  int width = 0, height = 0;
  // A button's picture is complete before the next line that is not one of its rows.
  auto pictureDone = [&]() -> const char* {
    // Nothing to complete: no button yet, a separator, or a toolbar without a size, whose buttons
    // have no rows.
    if (buttons->empty() || buttons->back().separator || height == 0) return nullptr;
    return PictureRows::Complete(buttons->back().picture) ? nullptr : "a button's picture has fewer rows than the height";
  };
  const bool ok = ReadLines(
      text,
      [&](const Line& line) -> const char* {
        const std::vector<std::string>& t = line.words;
        if (t[0] == "row") {
          if (buttons->empty() || buttons->back().separator || height == 0)
            return "a row belongs to a button of a toolbar with a size";
          return rows.Row(line, &buttons->back().picture);
        }
        // Any line but a row ends the button's picture. A "colour" line between two rows of one
        // button is therefore an error; colours go before the button.
        if (const char* why = pictureDone()) return why;
        long v, w;
        if (t[0] == "size") {
          // The buttons copy the size when they are made, so it cannot change after the first one.
          if (!buttons->empty() || height != 0) return "the size comes once, before the buttons";
          if (t.size() != 3 || !ParseUInt(t[1], &w) || !ParseUInt(t[2], &v) || w < 1 || v < 1 || w > 256 ||
              v > 256)
            return "expected: size <width> <height> (1 to 256)";
          width = int(w);
          height = int(v);
          return nullptr;
        }
        if (t[0] == "colour") return rows.Colour(line);
        ToolBarButton button;
        if (t[0] == "separator" && t.size() == 1) {
          button.separator = true;
        } else if (t[0] == "button" && (t.size() == 2 || (t.size() == 3 && !line.quoted[2])) &&
                   !line.quoted[1] && ParseUInt(t[1], &v)) {
          button.command = UINT(v);
          if (t.size() == 3) button.themeIcon = t[2];
          // 0 by 0 when no size was given.
          button.picture.width = width;
          button.picture.height = height;
        } else {
          return "expected: button <command> [<theme icon name>] or separator";
        }
        buttons->push_back(button);
        return nullptr;
      },
      error);
  if (!ok) return false;
  // The last button has no following line to set off the check, so it is done here.
  if (const char* why = pictureDone()) {
    if (error) *error = why;
    return false;
  }
  return true;
}

bool LoadToolBar(UINT id, std::vector<ToolBarButton>* buttons) {
  return LoadFile("toolbar", id, buttons, ParseToolBar);
}

// icon <id> <width> <height> / colour <char> <RRGGBB|none> / row "...", and
// again for each further size of the same icon.
bool ParseIconSizes(const std::string& text, std::vector<raster::Picture>* sizes, std::string* error) {
  sizes->clear();
  PictureRows rows;
  auto each = [&](const Line& line) -> const char* {
    const std::vector<std::string>& t = line.words;
    long v, w;
    // Until the first size has been read, any line is held to the "icon" form, so colours and rows
    // before it are refused.
    if (sizes->empty() || t[0] == "icon") {
      if (!sizes->empty() && !PictureRows::Complete(sizes->back())) return "fewer rows than the height";
      // The id is checked to be a number and then dropped: v is used again for the height.
      if (t.size() != 4 || t[0] != "icon" || !ParseUInt(t[1], &v) || !ParseUInt(t[2], &w) ||
          !ParseUInt(t[3], &v) || w < 1 || v < 1 || w > 256 || v > 256)
        return "expected: icon <id> <width> <height> (1 to 256)";
      raster::Picture picture;
      picture.width = int(w);
      picture.height = int(v);
      sizes->push_back(picture);
      return nullptr;
    }
    if (t[0] == "colour") return rows.Colour(line);
    if (t[0] == "row") return rows.Row(line, &sizes->back());
    return "unknown line";
  };
  if (!ReadLines(text, each, error)) return false;
  // Catches an empty text as well as a last size that is cut short.
  if (sizes->empty() || !PictureRows::Complete(sizes->back())) {
    if (error) *error = "fewer rows than the height";
    return false;
  }
  return true;
}

bool ParseIcon(const std::string& text, raster::Picture* icon, std::string* error) {
  std::vector<raster::Picture> sizes;
  *icon = raster::Picture();
  // Success means at least one complete size, so front() below is valid; it is the size that
  // stands first in the text, not the largest.
  if (!ParseIconSizes(text, &sizes, error)) return false;
  *icon = sizes.front();
  return true;
}

bool LoadIconSizes(UINT id, std::vector<raster::Picture>* sizes) {
  return LoadFile("icon", long(id), sizes, ParseIconSizes);
}
bool LoadIcon(UINT id, raster::Picture* icon) { return LoadFile("icon", long(id), icon, ParseIcon); }

}  // namespace res
