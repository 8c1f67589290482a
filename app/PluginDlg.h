#pragma once
// The plug-in dialog: opens by asking the plug-in for its usage, shows what it
// printed and makes one row of controls per option below that text; Run runs
// the plug-in on the view's image and opens its result as "PluginResult".
// The protocol and the argument list are plugins/'s; this only reads the
// controls into PluginRowValue and shows the outcome.
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "plugins/PluginRun.h"

class CHDRImageView;

// The plug-in's path as the dialog's title shows it: relative to the start-up
// folder ("plugins/Tone Map.sh") when it lies below it.
std::string PluginTitlePath(const std::string& programPath, const std::string& startupFolder);

class CPluginDlg : public CDialog {
  DECLARE_COMMAND_TABLE()
 public:
  // programPath is the plug-in as it is run (its full path).
  explicit CPluginDlg(const std::string& programPath, CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;  // Run; the dialog stays open
  void OnSize(UINT type, int cx, int cy) override;
  void OnVScroll(UINT code, UINT pos, CControl* control) override;
  void OnBrowse(UINT id);
  // Room for n rows: the content height, and a taller window within the screen.
  void FitToRows(int n);

  // The rows' pixel rectangles in the client area, row r counted from 0.
  static constexpr int kRowTop = 150, kRowPitch = 32, kRowHeight = 24;
  static constexpr int kLinePixels = 32, kPagePixels = 160;

  CHDRImageView* m_pView = nullptr;  // set by the opener
  std::string m_programPath;
  PluginUsage m_usage;
  std::vector<CControl> m_rowControls;  // each row's check box, edit field or list
  int m_scrollPos = 0;
  int m_contentHeight = 0;
  // How long the usage query and a run may take, in 10 ms sleeps.
  int m_querySleeps = kPluginQuerySleeps;
  int m_runSleeps = kPluginRunSleeps;

  CButton m_closeButton, m_runButton;
  CEdit m_helpText;

 private:
  void AddRow(const PluginOption& option, int row);
  PluginRowValue RowValue(size_t row) const;
  void ScrollTo(int position);
};
