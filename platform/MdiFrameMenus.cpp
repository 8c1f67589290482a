// The main frame's menus: the bar swapped for the active document, popups
// enabled by the command route as they open, the recent-file and window lists.
#include "platform/Frame.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/QtText.h"

void CMDIFrameWnd::ShowMenuFor(CMDIChildWnd* child) {
  CMenu* menu = &ownMenu_;
  if (child) {
    CDocument* doc = child->GetActiveDocument();
    if (doc && doc->GetDocTemplate() && doc->GetDocTemplate()->Menu())
      menu = doc->GetDocTemplate()->Menu();
  }
  if (menu == shownMenu_ || !menuBar_) return;
  shownMenu_ = menu;
  DrawMenuBar();
}

void CMDIFrameWnd::DrawMenuBar() {
  if (!menuBar_ || !shownMenu_) return;
  // One menu bar, refilled: the popups stay alive in their CMenu.
  shownMenu_->SetSink(&menuSink_);
  menuBar_->clear();
  for (const CMenu::Item& it : shownMenu_->Items())
    if (it.action) menuBar_->addAction(it.action);
}

void CMDIFrameWnd::WireMenuSink() {
  menuSink_.command = [this](UINT id) { RunCommand(id); };
  menuSink_.showing = [this](CMenu* popup) { UpdateMenuPopup(popup); };
  menuSink_.hovered = [this](UINT id) { SetMessageText(id); };
  menuSink_.closed = [this] { SetMessageText(AFX_IDS_IDLEMESSAGE); };
}

void CMDIFrameWnd::UpdateMenuPopup(CMenu* popup) {
  RefreshRecentFiles(popup);
  RefreshWindowList(popup);
  for (const CMenu::Item& it : popup->Items()) {
    if (it.separator || it.popup) continue;  // sub-popups keep their stored state
    it.action->setEnabled(IsCommandEnabled(it.id));
  }
  // The bar items' ticks follow the bars, whatever the stored state.
  for (CWnd* bar : {static_cast<CWnd*>(toolBar_), static_cast<CWnd*>(statusBar_)}) {
    if (!bar || !bar->GetWidget()) continue;
    UINT id = bar == toolBar_ ? ID_VIEW_TOOLBAR : ID_VIEW_STATUS_BAR;
    if (popup->ActionOf(id))
      popup->CheckMenuItem(id, bar->GetWidget()->isHidden() ? MF_UNCHECKED : MF_CHECKED);
  }
}

namespace {
// A name shown in a menu item keeps its "&": doubled, it is not a mnemonic.
std::string MenuName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}
}  // namespace

void CMDIFrameWnd::RefreshRecentFiles(CMenu* popup) {
  int at = -1;
  for (size_t i = 0; i < popup->Items().size(); ++i)
    if (popup->Items()[i].id == ID_FILE_MRU_FILE1 && !popup->Items()[i].popup) at = int(i);
  if (at < 0) return;
  while (size_t(at + 1) < popup->Items().size()) {
    UINT id = popup->Items()[size_t(at + 1)].id;
    if (popup->Items()[size_t(at + 1)].popup || id <= ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_LAST) break;
    popup->DeleteMenu(UINT(at + 1), MF_BYPOSITION);
  }
  const std::vector<std::string>& files = AfxGetApp()->RecentFiles();
  QAction* first = popup->Items()[size_t(at)].action;
  // With no recent files the item shows its text from the menu resource, kept
  // before the first file name replaces it.
  const char* kResourceText = "resourceText";
  if (!first->property(kResourceText).isValid()) first->setProperty(kResourceText, first->text());
  if (files.empty()) {
    first->setText(first->property(kResourceText).toString());
    return;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::string text = "&" + std::to_string(i + 1) + " " + MenuName(files[i]);
    if (i == 0) {
      first->setText(QtText(text));
    } else {
      popup->InsertMenu(UINT(at) + UINT(i), MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + i, text.c_str());
    }
  }
}

void CMDIFrameWnd::RefreshWindowList(CMenu* popup) {
  // The document menu's Window popup lists the open windows after its own items.
  if (!popup->ActionOf(ID_WINDOW_CASCADE)) return;
  for (int i = popup->GetMenuItemCount() - 1; i >= 0; --i) {
    UINT id = popup->Items()[size_t(i)].id;
    bool listed = id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + 0xFF;
    if (listed || (popup->Items()[size_t(i)].separator && popup->Items()[size_t(i)].action->property("windowlist").toBool()))
      popup->DeleteMenu(UINT(i), MF_BYPOSITION);
  }
  std::vector<CMDIChildWnd*> children = Children();
  if (children.empty()) return;
  popup->AppendMenu(MF_SEPARATOR);
  popup->Items().back().action->setProperty("windowlist", true);
  CMDIChildWnd* active = MDIGetActive();
  for (size_t i = 0; i < children.size() && i < 9; ++i) {
    std::string text = "&" + std::to_string(i + 1) + " " + MenuName(children[i]->Title());
    popup->AppendMenu(MF_STRING | (children[i] == active ? MF_CHECKED : 0),
                      AFX_IDM_FIRST_MDICHILD + i, text.c_str());
  }
}
