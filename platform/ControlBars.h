#pragma once
// The main frame's control bars: the status bar's panes, the toolbar and the
// dialog bar made from a dialog template.
#include <memory>
#include <string>
#include <vector>

#include "platform/Wnd.h"

class QLabel;
class QToolBar;
class CControl;
class ControlHost;

constexpr UINT SBPS_NORMAL = 0x0;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_STRETCH = 0x0800;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT CBRS_ALIGN_ANY = 0xF000;
constexpr UINT CBRS_BOTTOM = 0x8000;
constexpr UINT CBRS_TOP = 0x2000;

class CStatusBar : public CWnd {
 public:
  BOOL Create(CWnd* parent, UINT style = 0, UINT id = AFX_IDW_STATUS_BAR);
  BOOL SetIndicators(const UINT* ids, int count);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  std::string GetPaneText(int index) const;
  int PaneCount() const { return int(panes_.size()); }
  QLabel* PaneLabel(int index) const;

 private:
  struct Pane {
    UINT id = 0, style = 0;
    int width = 0;
    QLabel* label = nullptr;
  };
  void ApplyStyle(Pane& pane);
  std::vector<Pane> panes_;
};

class CToolBar : public CWnd {
 public:
  BOOL CreateEx(CWnd* parent, UINT extraStyle = 0, UINT style = 0, CRect borders = CRect(),
                UINT id = AFX_IDW_TOOLBAR);
  BOOL LoadToolBar(UINT resourceId);
  void EnableDocking(UINT) {}
  QToolBar* Bar() const;
  void UpdateButtons();
};

// Control bar made from a dialog template; its buttons send commands to its frame.
class CDialogBar : public CWnd {
 public:
  ~CDialogBar() override;
  BOOL Create(CWnd* parentFrame, UINT templateId, UINT style, UINT barId);
  void SetDlgItemText(int id, const char* text);
  CControl* GetDlgItem(int id);
  // Enables each button exactly when its command is enabled, on idle.
  void UpdateButtons();

 private:
  std::unique_ptr<ControlHost> host_;
};
