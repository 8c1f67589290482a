/*
 * Keeps a tree of menu items in step with the Qt actions and QMenus that show them. A menu made by
 * CreatePopupMenu owns a QMenu; a bar has none, so its actions are shown by whoever reads Items().
 * Lookups by command search down the tree through IndexOf, while user events climb it through
 * parent_ to the nearest sink. A shared popup records the menus that hold it, so either side can
 * be destroyed first. During TrackPopupMenu the sinks are silent and the choice comes back from
 * the call itself.
 */
#include "platform/Menu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "platform/QtText.h"

namespace {
// While a popup menu is tracked its choice is returned, not sent to a sink.
int g_tracking = 0;
}  // namespace

CMenu::CMenu() = default;
CMenu::~CMenu() { Clear(); }

// Drops one holder entry for one item, so a menu holding the popup twice stays listed until both
// items go. If this menu was the popup's parent, the latest remaining holder takes over: with
// holders A, B and parent B, releasing B makes A the parent, and events then reach A's sink.
void CMenu::ReleaseShared(const Item& item) {
  if (!item.popup || item.ownsPopup) return;
  CMenu* popup = item.popup;
  auto& h = popup->holders_;
  const auto mine = std::find(h.begin(), h.end(), this);
  if (mine != h.end()) h.erase(mine);
  if (popup->parent_ == this) popup->parent_ = h.empty() ? nullptr : h.back();
}

// Walks backwards so that an erase does not shift entries still to be visited. The item is copied
// first because ReleaseShared needs it after the erase.
void CMenu::Forget(const CMenu* popup) {
  for (size_t i = items_.size(); i-- > 0;) {
    if (items_[i].popup != popup || items_[i].ownsPopup) continue;
    const Item it = items_[i];
    items_.erase(items_.begin() + long(i));
    if (menu_) menu_->removeAction(it.action);
    ReleaseShared(it);
  }
}

// The nearest sink wins, so a popup with its own sink overrides its parents. Null means nobody is
// told, which is also the answer for every menu while one is being tracked.
const MenuSink* CMenu::Sink() const {
  for (const CMenu* m = this; m; m = m->parent_)
    if (m->sink_) return g_tracking ? nullptr : m->sink_;
  return nullptr;
}

void CMenu::WirePopup() {
  QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] {
    if (const MenuSink* s = Sink(); s && s->showing) s->showing(this);
  });
  QObject::connect(menu_, &QMenu::aboutToHide, menu_, [this] {
    if (const MenuSink* s = Sink(); s && s->closed) s->closed();
  });
}

// Holders are dealt with while this popup's QMenu still exists, since Forget has to take its menu
// action out of theirs. The loop relies on ReleaseShared, reached through Forget, to shrink
// holders_.
void CMenu::Clear() {
  // A shared popup that goes leaves every menu that holds it.
  while (!holders_.empty()) holders_.back()->Forget(this);
  parent_ = nullptr;
  for (Item& it : items_) {
    if (!it.popup) {
      // A bar's own items belong to no Qt menu.
      if (!it.action->parent()) delete it.action;
    } else if (it.ownsPopup) {
      delete it.popup;
    } else {
      ReleaseShared(it);
    }
  }
  items_.clear();
  // This also deletes the plain actions and separators created with the QMenu as parent, which is
  // why the loop above leaves them alone.
  delete menu_;
  menu_ = nullptr;
}

QAction* CMenu::MakeAction(UINT id, const std::string& text) {
  auto* a = new QAction(QtText(text), menu_);
  a->setData(id);
  // Every item, from a resource or added at run time, goes to the sink.
  QObject::connect(a, &QAction::triggered, a, [this, a] {
    const MenuSink* s = Sink();
    if (!s || !s->command) return;
    // Qt toggles a checkable action on click; the handler sets the tick.
    if (a->isCheckable()) a->setChecked(!a->isChecked());
    // The id is read from the action when it fires, so an id changed by ModifyMenu takes effect
    // without reconnecting.
    s->command(a->data().toUInt());
  });
  QObject::connect(a, &QAction::hovered, a, [this, a] {
    if (const MenuSink* s = Sink(); s && s->hovered) s->hovered(a->data().toUInt());
  });
  return a;
}

bool CMenu::Build(const std::vector<res::MenuItem>& list) {
  for (const res::MenuItem& m : list) {
    UINT flags = (m.grayed ? MF_GRAYED : 0) | (m.checked ? MF_CHECKED : 0);
    if (m.kind == res::MenuItem::Separator) {
      AppendMenu(MF_SEPARATOR);
    } else if (m.kind == res::MenuItem::Popup) {
      auto* sub = new CMenu;
      // The QMenu must exist before the title is set and before AppendMenu, which refuses a popup
      // without one.
      sub->CreatePopupMenu();
      sub->menu_->setTitle(QtText(m.text));
      if (!sub->Build(m.children)) {
        delete sub;
        return false;
      }
      AppendMenu(MF_POPUP | flags, uintptr_t(sub), m.text.c_str());
    } else {
      AppendMenu(MF_STRING | flags, m.id, m.text.c_str());
    }
  }
  return true;
}

BOOL CMenu::LoadMenu(UINT resourceId) {
  std::vector<res::MenuItem> popups;
  // Read before Clear, so a failed load leaves the present menu as it was.
  if (!res::LoadMenu(resourceId, &popups)) return FALSE;
  Clear();
  bar_ = true;
  return Build(popups) ? TRUE : FALSE;
}

BOOL CMenu::CreateMenu() {
  Clear();
  bar_ = true;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  Clear();
  bar_ = false;
  menu_ = new QMenu;
  WirePopup();
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  Clear();
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, uintptr_t idOrPopup, const char* text) {
  return InsertMenu(UINT(items_.size()), flags | MF_BYPOSITION, idOrPopup, text);
}

// By command, position is an item id, and the new item goes in front of that item, in whichever
// sub-popup holds it. By position, a number past the end appends: 9 in a menu of three items
// becomes 3.
BOOL CMenu::InsertMenu(UINT position, UINT flags, uintptr_t idOrPopup, const char* text) {
  if (!(flags & MF_BYPOSITION)) {
    CMenu* owner = nullptr;
    int at = IndexOf(position, MF_BYCOMMAND, &owner);
    if (at < 0) return FALSE;
    return owner->InsertMenu(UINT(at), flags | MF_BYPOSITION, idOrPopup, text);
  }
  size_t at = std::min<size_t>(position, items_.size());
  Item item;
  std::string label = text ? text : "";
  if (flags & MF_SEPARATOR) {
    item.separator = true;
    item.action = new QAction(menu_);
    item.action->setSeparator(true);
  } else if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<CMenu*>(idOrPopup);
    // A bar has no QMenu and cannot be inserted as a popup. On FALSE nothing was stored, so the
    // popup still belongs to the caller.
    if (!item.popup || !item.popup->menu_) return FALSE;
    item.popup->parent_ = this;
    if (flags & MF_SHAREDPOPUP) {
      item.ownsPopup = false;
      item.popup->holders_.push_back(this);
    }
    item.popup->menu_->setTitle(QtText(label));
    item.action = item.popup->menu_->menuAction();
    item.action->setText(QtText(label));
  } else {
    item.id = UINT(idOrPopup);
    item.action = MakeAction(item.id, label);
  }
  item.action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  if (flags & MF_CHECKED) {
    item.action->setCheckable(true);
    item.action->setChecked(true);
  }
  if (menu_) {
    // Looked up before items_ changes, while at still names the item that will follow. A null
    // action makes Qt append.
    QAction* before = at < items_.size() ? items_[at].action : nullptr;
    menu_->insertAction(before, item.action);
  }
  items_.insert(items_.begin() + long(at), item);
  return TRUE;
}

// By command this is a depth-first search in which separators and popup items never match. The
// index counts within *owner, not within this menu: if a bar's first popup has the command as its
// third item, the result is 2 and *owner is that popup.
int CMenu::IndexOf(UINT idOrPosition, UINT flags, CMenu** owner) const {
  if (flags & MF_BYPOSITION) {
    *owner = const_cast<CMenu*>(this);
    return idOrPosition < items_.size() ? int(idOrPosition) : -1;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (!it.separator && !it.popup && it.id == idOrPosition) {
      *owner = const_cast<CMenu*>(this);
      return int(i);
    }
    if (it.popup) {
      int sub = it.popup->IndexOf(idOrPosition, flags, owner);
      if (sub >= 0) return sub;
    }
  }
  return -1;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, uintptr_t idOrPopup, const char* text) {
  CMenu* owner = nullptr;
  int at = IndexOf(position, flags & MF_BYPOSITION, &owner);
  if (at < 0) return FALSE;
  Item& it = owner->items_[size_t(at)];
  // A change to or from a popup or separator replaces the item. After the delete its successor
  // sits at the same index, so inserting there restores the place; an owned popup is destroyed
  // with the old item.
  if ((flags & (MF_POPUP | MF_SEPARATOR)) || it.popup || it.separator) {
    owner->DeleteMenu(UINT(at), MF_BYPOSITION);
    return owner->InsertMenu(UINT(at), flags | MF_BYPOSITION, idOrPopup, text);
  }
  it.id = UINT(idOrPopup);
  it.action->setData(it.id);
  // A null text keeps the label, but tick and greying are always reset from flags: MF_STRING alone
  // enables and unticks the item.
  if (text) it.action->setText(QtText(text));
  it.action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  it.action->setCheckable(flags & MF_CHECKED);
  it.action->setChecked(flags & MF_CHECKED);
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  CMenu* owner = nullptr;
  int at = IndexOf(position, flags & MF_BYPOSITION, &owner);
  if (at < 0) return FALSE;
  // Copied because the erase destroys the entry, while its action and popup are still needed
  // below.
  Item it = owner->items_[size_t(at)];
  owner->items_.erase(owner->items_.begin() + at);
  if (owner->menu_) owner->menu_->removeAction(it.action);
  if (it.popup) {
    if (it.ownsPopup)
      delete it.popup;
    else
      owner->ReleaseShared(it);
  } else {
    delete it.action;
  }
  return TRUE;
}

// The pointer leads into the owner's vector, so it holds only until an item is inserted or deleted
// there.
const CMenu::Item* CMenu::FindItem(UINT idOrPosition, UINT flags) const {
  CMenu* owner = nullptr;
  const int at = IndexOf(idOrPosition, flags & MF_BYPOSITION, &owner);
  return at < 0 ? nullptr : &owner->items_[size_t(at)];
}

UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT flags) {
  const Item* item = FindItem(idOrPosition, flags);
  if (!item) return kMenuNotFound;
  QAction* a = item->action;
  UINT was = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
  // Only ticked items are checkable, so unticked ones show no empty box.
  bool tick = flags & MF_CHECKED;
  a->setCheckable(tick);
  a->setChecked(tick);
  return was;
}

// Greyed and disabled are one state here, and either flag reads back as MF_GRAYED.
UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT flags) {
  const Item* item = FindItem(idOrPosition, flags);
  if (!item) return kMenuNotFound;
  QAction* a = item->action;
  UINT was = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
  a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  return was;
}

// An enabled, unticked command gives 0; a greyed, ticked one gives 0x1 | 0x8 = 0x9. Compare with
// kMenuNotFound before testing bits, as it has all of them set.
UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const {
  const Item* found = FindItem(idOrPosition, flags);
  if (!found) return kMenuNotFound;
  const Item& it = *found;
  UINT state = 0;
  if (!it.action->isEnabled()) state |= MF_GRAYED;
  if (it.action->isChecked()) state |= MF_CHECKED;
  if (it.separator) state |= MF_SEPARATOR;
  if (it.popup) state |= MF_POPUP;
  return state;
}

std::string CMenu::GetMenuString(UINT idOrPosition, UINT flags) const {
  const Item* item = FindItem(idOrPosition, flags);
  return item ? item->action->text().toStdString() : std::string();
}

// Looks at this level only. A popup gives 0xFFFFFFFF; a separator or a position out of range gives
// 0.
UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || size_t(position) >= items_.size()) return 0;
  const Item& it = items_[size_t(position)];
  return it.popup ? UINT(-1) : it.id;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || size_t(position) >= items_.size()) return nullptr;
  return items_[size_t(position)].popup;
}

QAction* CMenu::ActionOf(UINT id) const {
  const Item* item = FindItem(id, MF_BYCOMMAND);
  return item ? item->action : nullptr;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window) {
  if (!menu_) return FALSE;
  // Called directly because the showing callback stays silent while the menu is tracked.
  if (CMDIFrameWnd* frame = AfxGetMainFrame()) frame->UpdateMenuPopup(this);
  modal::PopupMenuRecord request;
  request.x = x;
  request.y = y;
  request.flags = flags;
  for (const Item& it : items_)
    if (!it.separator && !it.popup)
      request.items.push_back({it.id, it.action->text().toStdString(), it.action->isEnabled()});
  UINT chosen = 0;
  if (modal::AnswerPopupMenu(&request)) {
    chosen = request.chosen;
  } else {
    modal::Scope scope;
    // Silences the sinks during exec; otherwise the triggered action would send the command once
    // and the code below a second time. A counter lets tracked menus nest.
    ++g_tracking;
    QAction* a = menu_->exec(QPoint(x, y));
    --g_tracking;
    if (a && !a->isSeparator() && !a->menu()) chosen = a->data().toUInt();
  }
  // Zero stands for a dismissed menu, so an item with id 0 can never be chosen here. TRUE below
  // means a choice was made, whether or not anything handled it.
  if (!chosen) return FALSE;
  // The command goes to the window that opened the menu, else along the route.
  if (window && window->OnCmdMsg(chosen, BN_CLICKED, false))
    window->OnCmdMsg(chosen, BN_CLICKED, true);
  else
    AfxRunCommand(chosen);
  return TRUE;
}
