/*
 * Finds and runs command-table entries. A lookup starts at the object's most derived table and
 * follows the base links, so a derived class's entry hides its base's for the same id and code.
 */
#include "platform/CmdTarget.h"

const CommandTable* CCmdTarget::ClassCommandTable() {
  // The root of each chain: no base and no entries, which ends the walk.
  static const CommandTable table = {nullptr, nullptr, 0};
  return &table;
}

namespace {

const CommandEntry* FindEntry(const CCmdTarget* target, UINT id, UINT code, bool notice) {
  for (const CommandTable* t = target->GetCommandTable(); t; t = t->base ? t->base() : nullptr) {
    for (size_t i = 0; i < t->count; ++i) {
      const CommandEntry& e = t->entries[i];
      // Commands and notices share tables; the last test keeps a handler of the wrong signature
      // from being returned.
      if (e.code == code && id >= e.first && id <= e.last && (e.notifyFn != nullptr) == notice) return &e;
    }
    if (!t->base) break;
  }
  return nullptr;
}

}  // namespace

const CommandEntry* CCmdTarget::FindCommandEntry(UINT id, UINT code) const {
  return FindEntry(this, id, code, false);
}

bool CCmdTarget::OnNotifyMsg(NMHDR* notice, LRESULT* result) {
  const CommandEntry* e = FindEntry(this, notice->idFrom, notice->code, true);
  if (!e) return false;
  *result = 0;
  (this->*(e->notifyFn))(notice, result);
  return true;
}

bool CCmdTarget::OnCmdMsg(UINT id, UINT code, bool execute) {
  const CommandEntry* e = FindCommandEntry(id, code);
  if (!e) return false;
  if (execute) {
    if (e->fn)
      (this->*(e->fn))();
    else if (e->rangeFn)
      (this->*(e->rangeFn))(id);
  }
  return true;
}
