#pragma once
// Menus, accelerators, the string table and dialog templates are data files in
// res/, compiled into the program as text and parsed here on first use.
#include <cstddef>
#include <string>
#include <vector>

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
  bool Has(const char* flag) const;
};
struct DialogTemplate {
  int id = 0;
  std::string title;
  std::vector<DialogControl> controls;
};
bool LoadDialog(int id, DialogTemplate* tmpl);

// Parser entry points, for tests of malformed data.
bool ParseMenu(const std::string& text, std::vector<MenuItem>* popups, std::string* error);
bool ParseDialog(const std::string& text, DialogTemplate* tmpl, std::string* error);
// Splits a line into words and quoted strings (escapes \t \n \" \\).
bool Tokenize(const std::string& line, std::vector<std::string>* tokens, std::vector<bool>* quoted);

}  // namespace res
