#pragma once
// Command tables: each class lists the command ids (or id ranges) it handles,
// chained to its base's table; the first matching entry wins. Controls in
// dialogs add a notification code to the key; notices that carry data (a
// list's row, column and texts) have entries of their own, with a record.
#include <cstddef>

#include "platform/Types.h"

class CCmdTarget;
using CmdFn = void (CCmdTarget::*)();
using CmdRangeFn = void (CCmdTarget::*)(UINT id);
struct NMHDR;
using NotifyFn = void (CCmdTarget::*)(NMHDR* notice, LRESULT* result);

// The header of every notice that carries data; the record of a kind of
// control derives from it (NMLISTVIEW for the list control).
struct NMHDR {
  UINT idFrom = 0;
  UINT code = 0;
};

struct CommandEntry {
  UINT code;  // BN_CLICKED (0) for menu commands and buttons
  UINT first, last;
  CmdFn fn;
  CmdRangeFn rangeFn;
  NotifyFn notifyFn;  // set on notice entries only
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
  // Runs the notice entry for the record's control and code; *result starts at 0.
  // False when this object's table chain has none.
  bool OnNotifyMsg(NMHDR* notice, LRESULT* result);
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
#define ON_COMMAND(id, fn) {BN_CLICKED, UINT(id), UINT(id), static_cast<CmdFn>(&ThisClass::fn), nullptr, nullptr},
#define ON_COMMAND_RANGE(first, last, fn) \
  {BN_CLICKED, UINT(first), UINT(last), nullptr, static_cast<CmdRangeFn>(&ThisClass::fn), nullptr},
#define ON_CONTROL(code, id, fn) \
  {UINT(code), UINT(id), UINT(id), static_cast<CmdFn>(&ThisClass::fn), nullptr, nullptr},
// fn(NMHDR* notice, LRESULT* result)
#define ON_NOTIFY(code, id, fn) \
  {UINT(code), UINT(id), UINT(id), nullptr, nullptr, static_cast<NotifyFn>(&ThisClass::fn)},
#define END_COMMAND_TABLE()                                                           \
  {0, 0, 0, nullptr, nullptr, nullptr}                                                \
  }                                                                                   \
  ;                                                                                   \
  (void)sizeof(ThisClass);                                                            \
  static const CommandTable table = {&BaseClass::ClassCommandTable, entries,          \
                                     sizeof(entries) / sizeof(entries[0]) - 1};       \
  return &table;                                                                      \
  }
