#include "platform/CmdTarget.h"

const CommandTable* CCmdTarget::ClassCommandTable() {
  static const CommandTable table = {nullptr, nullptr, 0};
  return &table;
}

const CommandEntry* CCmdTarget::FindCommandEntry(UINT id, UINT code) const {
  for (const CommandTable* t = GetCommandTable(); t; t = t->base ? t->base() : nullptr) {
    for (size_t i = 0; i < t->count; ++i) {
      const CommandEntry& e = t->entries[i];
      if (e.code == code && id >= e.first && id <= e.last) return &e;
    }
    if (!t->base) break;
  }
  return nullptr;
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
