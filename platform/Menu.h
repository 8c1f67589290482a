#pragma once
// Menus: the resource menus built into Qt menus, popups made at run time and
// the context menu, every item keeping its id, text, tick and greyed state.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Wnd.h"

class QMenu;
class QAction;

constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_SEPARATOR = 0x800;
// The layer's own: with MF_POPUP, the popup stays its caller's. It may sit in
// several menus at once (the same popup in both menu bars); each forgets it
// when it goes.
constexpr UINT MF_SHAREDPOPUP = 0x10000000;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT kMenuNotFound = 0xFFFFFFFF;

class CMenu;

// Where the items of a menu tree send what the user does: the main frame for
// its bars, a dialog for its own. Every item and popup of the tree reaches it,
// those added at run time too.
struct MenuSink {
  std::function<void(UINT id)> command;       // an item was chosen
  std::function<void(CMenu* popup)> showing;  // a popup is about to open
  std::function<void(UINT id)> hovered;       // an item is highlighted
  std::function<void()> closed;               // a popup closed
};

// A menu bar or popup. Items keep their id, text, tick and greyed state.
class CMenu {
 public:
  CMenu();
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL LoadMenu(UINT resourceId);
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  BOOL AppendMenu(UINT flags, uintptr_t idOrPopup = 0, const char* text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, uintptr_t idOrPopup = 0, const char* text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, uintptr_t idOrPopup = 0, const char* text = nullptr);
  BOOL DeleteMenu(UINT position, UINT flags);
  UINT CheckMenuItem(UINT idOrPosition, UINT flags);
  UINT EnableMenuItem(UINT idOrPosition, UINT flags);
  UINT GetMenuState(UINT idOrPosition, UINT flags) const;
  std::string GetMenuString(UINT idOrPosition, UINT flags) const;
  int GetMenuItemCount() const { return int(items_.size()); }
  UINT GetMenuItemID(int position) const;
  CMenu* GetSubMenu(int position) const;
  // A popup menu at screen point (x, y); the chosen command goes to window when
  // it handles it, else along the command route. In tests the modal seam picks
  // the command (or dismisses the menu).
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window);

  // The layer's side.
  // The sink of this menu and of everything inserted into it.
  void SetSink(const MenuSink* sink) { sink_ = sink; }
  // This menu's sink, or that of the menu it was last inserted into.
  const MenuSink* Sink() const;
  QMenu* Popup() const { return menu_; }
  QAction* ActionOf(UINT id) const;  // the first item with that command, sub-popups included
  struct Item {
    UINT id = 0;
    bool separator = false;
    QAction* action = nullptr;
    CMenu* popup = nullptr;  // owned unless borrowed
    bool ownsPopup = true;
  };
  const std::vector<Item>& Items() const { return items_; }

 private:
  bool Build(const std::vector<res::MenuItem>& items);
  int IndexOf(UINT idOrPosition, UINT flags, CMenu** owner) const;
  // The item by command (sub-popups included) or by position, or null.
  const Item* FindItem(UINT idOrPosition, UINT flags) const;
  QAction* MakeAction(UINT id, const std::string& text);
  void Clear();
  void WirePopup();
  // A shared popup's holders, and a holder's forgetting of one that goes.
  void Forget(const CMenu* popup);
  void ReleaseShared(const Item& item);
  std::vector<Item> items_;
  std::vector<CMenu*> holders_;
  QMenu* menu_ = nullptr;  // null for a bar
  const MenuSink* sink_ = nullptr;
  const CMenu* parent_ = nullptr;
  bool bar_ = false;
  friend class CMDIFrameWnd;
};
