#include "app/PluginDlg.h"

#include <algorithm>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "image/FileFormats.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"

BEGIN_COMMAND_TABLE(CPluginDlg, CDialog)
ON_COMMAND_RANGE(PLUGIN_ROW_BROWSE_FIRST, PLUGIN_ROW_BROWSE_LAST, OnBrowse)
END_COMMAND_TABLE()

namespace {

// Column edges of a row, in client pixels.
constexpr int kFieldLeft = 16, kFieldRight = 300, kFileFieldRight = 216;
constexpr int kBrowseLeft = 226, kLabelLeft = 306, kCheckLeft = 284, kRowRight = 800;
constexpr int kButtonHeight = 56;

// A box the way the run or the query describes it; no caption of its own
// means the application's title.
void ShowMessage(CWnd* owner, const PluginMessage& message) {
  owner->MessageBox(message.text.c_str(), message.caption.empty() ? nullptr : message.caption.c_str(), MB_OK);
}

// The temporary PFM files are written by the format table's PFM entry, as
// saving under a ".pfm" name writes them.
int WritePfm(const FloatImage& image, const char* path) {
  const FileFormat* pfm = FindFileFormatByExtension("pfm");
  return pfm && pfm->write ? pfm->write(image, path) : 0;
}

}  // namespace

std::string PluginTitlePath(const std::string& programPath, const std::string& startupFolder) {
  // The title names the plug-in as the user finds it, under the start-up
  // folder; a path elsewhere is shown whole.
  std::string prefix = startupFolder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (!prefix.empty() && programPath.size() > prefix.size() && programPath.compare(0, prefix.size(), prefix) == 0)
    return programPath.substr(prefix.size());
  return programPath;
}

CPluginDlg::CPluginDlg(const std::string& programPath, CWnd* parent)
    : CDialog(IDD_PLUGIN, parent), m_programPath(programPath) {}

void CPluginDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDCANCEL, m_closeButton);
  DDX_Control(dx, IDOK, m_runButton);
  DDX_Control(dx, IDC_PLUGIN_HELP, m_helpText);
}

BOOL CPluginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(("执行插件: " + PluginTitlePath(m_programPath, theApp.m_startupDirectory)).c_str());
  const PluginUsageQuery query = QueryPluginUsage(m_programPath, m_querySleeps);
  PluginMessage message;
  if (PluginQueryMessage(query, &message)) ShowMessage(this, message);
  // A plug-in that did not end in time leaves the dialog without text or rows.
  if (query.outcome == PluginRunOutcome::TimedOut) return TRUE;
  m_helpText.SetWindowText(query.text.c_str());

  m_usage = ParsePluginUsage(query.text);
  if (!m_usage.hasOptionsLine) return TRUE;
  m_rowControls.clear();
  for (size_t r = 0; r < m_usage.options.size(); ++r) AddRow(m_usage.options[r], int(r));
  const int n = int(m_usage.options.size());
  const int buttonsTop = kRowTop + kRowPitch * n;
  m_runButton.MoveWindow(CRect(16, buttonsTop, 316, buttonsTop + kButtonHeight));
  m_closeButton.MoveWindow(CRect(320, buttonsTop, 486, buttonsTop + kButtonHeight));
  FitToRows(n + 2);
  return TRUE;
}

void CPluginDlg::AddRow(const PluginOption& option, int row) {
  const int top = kRowTop + kRowPitch * row, bottom = top + kRowHeight;
  const char* description = option.description.c_str();
  CControl control;
  auto label = [&] { CControl().Create("static", description, CRect(kLabelLeft, top, kRowRight, bottom), this, -1); };
  switch (option.kind) {
    case PluginOptionKind::Flag:
    case PluginOptionKind::Selection:
      control.Create("check", description, CRect(kCheckLeft, top, kRowRight, bottom), this, PLUGIN_ROW_CHECK);
      // The selection is passed unless the user says otherwise.
      if (option.kind == PluginOptionKind::Selection) control.SetCheck(BST_CHECKED);
      break;
    case PluginOptionKind::Int:
    case PluginOptionKind::Float:
    case PluginOptionKind::String:
      control.Create("edit", option.defaultValue.c_str(), CRect(kFieldLeft, top, kFieldRight, bottom), this,
                     PLUGIN_ROW_FIELD);
      label();
      break;
    case PluginOptionKind::InputFile:
    case PluginOptionKind::OutputFile:
      control.Create("edit", option.defaultValue.c_str(), CRect(kFieldLeft, top, kFileFieldRight, bottom), this,
                     PLUGIN_ROW_FIELD);
      // Rows past the range get a button too, which does nothing.
      CControl().Create("button", "浏览", CRect(kBrowseLeft, top, kFieldRight, bottom), this,
                        int(PLUGIN_ROW_BROWSE_FIRST) + row);
      label();
      break;
    case PluginOptionKind::Image:
      control.Create("combo", "", CRect(kFieldLeft, top, kFieldRight, bottom), this, PLUGIN_ROW_FIELD);
      // The first item is no document; each other carries its document.
      control.AddString("");
      for (CDocument* d : theApp.m_pDocTemplate->Documents()) {
        const int index = control.AddString(d->GetTitle().c_str());
        control.SetItemData(index, uintptr_t(static_cast<CHDRDoc*>(d)));
      }
      control.SetCurSel(0);
      label();
      break;
    case PluginOptionKind::ChoiceList:
      control.Create("combo", "", CRect(kFieldLeft, top, kFieldRight, bottom), this, PLUGIN_ROW_FIELD);
      for (const std::string& item : PluginChoiceItems(option.bracketText)) control.AddString(item.c_str());
      control.SetCurSel(0);
      label();
      break;
  }
  m_rowControls.push_back(control);
}

void CPluginDlg::FitToRows(int n) {
  m_contentHeight = kRowPitch * n + 158;
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  const int h = m_contentHeight, ch = client.Height();
  if (ch >= h) return;
  const int screen = GetSystemMetrics(SM_CYFULLSCREEN);
  const int allowance = window.Width() - client.Width();
  if (h + allowance > screen) {
    window.top = 5;
    window.bottom = screen - 5;
  } else if (window.top + h + allowance > screen) {
    window.top += (screen - 5 - window.bottom) - (h - ch);
    window.bottom = screen - 5;
  } else {
    window.bottom += h - ch;
  }
  SetWindowPos(nullptr, window.left, window.top, window.Width() + 1, window.Height() + 1, 0);
  // The scroll bar follows the new size at once, as the size message would
  // tell a window that is not shown yet.
  GetClientRect(&client);
  OnSize(0, client.Width(), client.Height());
}

void CPluginDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (CControl* help = GetDlgItem(IDC_PLUGIN_HELP)) {
    CRect r;
    help->GetWindowRect(&r);
    help->MoveWindow(r.left, r.top, cx - 10 - r.left, r.Height());
  }
  if (cy < m_contentHeight) {
    const int most = m_contentHeight - cy;
    SetScrollRange(SB_VERT, 0, most, FALSE);
    // The rows move with the stored position, so a position that no longer
    // fits takes them back with it.
    if (m_scrollPos >= most) ScrollTo(most - 1);
  } else {
    SetScrollRange(SB_VERT, 0, 0, FALSE);
    ScrollTo(0);
  }
}

void CPluginDlg::OnVScroll(UINT code, UINT pos, CControl* control) {
  int position = m_scrollPos;
  switch (code) {
    case SB_LINEUP: position -= kLinePixels; break;
    case SB_LINEDOWN: position += kLinePixels; break;
    case SB_PAGEUP: position -= kPagePixels; break;
    case SB_PAGEDOWN: position += kPagePixels; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = m_contentHeight; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = int(pos); break;
    default: return;  // the end of a scroll moves nothing
  }
  // Not past what the scroll bar reaches: further down only empty client
  // area would show.
  int low = 0, high = 0;
  GetScrollRange(SB_VERT, &low, &high);
  ScrollTo(std::clamp(position, 0, std::max(0, high)));
  CDialog::OnVScroll(code, pos, control);
}

void CPluginDlg::ScrollTo(int position) {
  position = std::max(0, position);
  if (position != m_scrollPos) ScrollWindow(0, m_scrollPos - position);
  m_scrollPos = position;
  SetScrollPos(SB_VERT, position, TRUE);
}

void CPluginDlg::OnBrowse(UINT id) {
  const size_t row = id - PLUGIN_ROW_BROWSE_FIRST;
  if (row >= m_usage.options.size()) return;
  const bool open = m_usage.options[row].kind == PluginOptionKind::InputFile;
  CFileDialog dialog(open ? TRUE : FALSE, nullptr, nullptr,
                     OFN_EXPLORER | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT), "所有文件  (*.*)|*.*||");
  if (dialog.DoModal() == IDOK) m_rowControls[row].SetWindowText(dialog.GetPathName().c_str());
}

PluginRowValue CPluginDlg::RowValue(size_t row) const {
  const CControl& control = m_rowControls[row];
  PluginRowValue value;
  switch (m_usage.options[row].kind) {
    case PluginOptionKind::Flag:
    case PluginOptionKind::Selection:
      value.checked = control.GetCheck() == BST_CHECKED;
      break;
    case PluginOptionKind::Image: {
      value.selectedIndex = std::max(0, control.GetCurSel());
      const auto* doc = reinterpret_cast<const CHDRDoc*>(control.GetItemData(value.selectedIndex));
      value.image = doc ? doc->m_image : nullptr;
      break;
    }
    case PluginOptionKind::ChoiceList:
      value.selectedIndex = std::max(0, control.GetCurSel());
      break;
    default:
      value.text = control.GetWindowText();
      break;
  }
  return value;
}

void CPluginDlg::OnOK() {
  PluginRunRequest request;
  request.programPath = m_programPath;
  request.usage = m_usage;
  for (size_t r = 0; r < m_rowControls.size(); ++r) request.values.push_back(RowValue(r));
  if (m_pView) {
    const SelectionState& selection = m_pView->m_selection;
    request.area.hasSelection = selection.active;
    request.area.x0 = selection.corners.x0;
    request.area.y0 = selection.corners.y0;
    request.area.x1 = selection.corners.x1;
    request.area.y1 = selection.corners.y1;
    if (const ByteImage* shown = m_pView->CurrentDisplayImage()) {
      request.area.width = shown->width;
      request.area.height = shown->height;
    }
    if (CHDRDoc* doc = m_pView->GetDocument()) request.image = doc->m_image;
  }
  request.waitSleeps = m_runSleeps;
  request.writeImage = WritePfm;
  PluginRunResult result = RunPlugin(request);
  ShowMessage(this, PluginRunMessage(result));
  if (!result.hasResult) return;
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* doc = NewDocumentWindow(&frame);
  if (!doc) return;
  doc->SetTitle(kPluginResultTitle);
  doc->m_image->Swap(result.result);
  // The result exists nowhere else: closing it must offer to save it.
  if (!doc->m_image->IsEmpty()) doc->SetModifiedFlag(TRUE);
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
}
