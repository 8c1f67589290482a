#pragma once
// Command tables: each class lists the command ids (or id ranges) it handles,
// chained to its base's table; the first matching entry wins. Controls in
// dialogs add a notification code to the key.
#include <cstddef>

#include "platform/Types.h"

class CCmdTarget;
using CmdFn = void (CCmdTarget::*)();
using CmdRangeFn = void (CCmdTarget::*)(UINT id);

struct CommandEntry {
  UINT code;  // BN_CLICKED (0) for menu commands and buttons
  UINT first, last;
  CmdFn fn;
  CmdRangeFn rangeFn;
};

struct CommandTable {
  const CommandTable* (*base)();
  const CommandEntry* entries;
  size_t count;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  static const CommandTable* ClassCommandTable();
  virtual const CommandTable* GetCommandTable() const { return ClassCommandTable(); }
  // True when this object's table chain has an entry for (id, code); runs it when
  // execute is set.
  virtual bool OnCmdMsg(UINT id, UINT code, bool execute);
  const CommandEntry* FindCommandEntry(UINT id, UINT code) const;
};

#define DECLARE_COMMAND_TABLE()                       \
 public:                                              \
  static const CommandTable* ClassCommandTable();     \
  const CommandTable* GetCommandTable() const override { return ClassCommandTable(); }

#define BEGIN_COMMAND_TABLE(Class, Base)                   \
  const CommandTable* Class::ClassCommandTable() {         \
    using ThisClass = Class;                               \
    using BaseClass = Base;                                \
    static const CommandEntry entries[] = {
#define ON_COMMAND(id, fn) {BN_CLICKED, UINT(id), UINT(id), static_cast<CmdFn>(&ThisClass::fn), nullptr},
#define ON_COMMAND_RANGE(first, last, fn) \
  {BN_CLICKED, UINT(first), UINT(last), nullptr, static_cast<CmdRangeFn>(&ThisClass::fn)},
#define ON_CONTROL(code, id, fn) {UINT(code), UINT(id), UINT(id), static_cast<CmdFn>(&ThisClass::fn), nullptr},
#define END_COMMAND_TABLE()                                                           \
  {0, 0, 0, nullptr, nullptr}                                                         \
  }                                                                                   \
  ;                                                                                   \
  (void)sizeof(ThisClass);                                                            \
  static const CommandTable table = {&BaseClass::ClassCommandTable, entries,          \
                                     sizeof(entries) / sizeof(entries[0]) - 1};       \
  return &table;                                                                      \
  }
