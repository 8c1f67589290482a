/*
 * Runs the table of exposures shared by the calibration and the HDR assembly, and merges the
 * exposures into a new document. m_sequence holds the data and the list control mirrors it row by
 * row, so a change goes to the model first or in the same handler, and UpdateRow then copies the
 * cell texts back. Clicking an editable cell lays one floating edit over it, and losing the focus
 * commits the text. The assembly dialog adds its own copy of the response curves, which both the
 * measuring of scales and the final merge use.
 */
#include "app/SequenceDlg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/HDRDoc.h"
#include "app/NumberDlgs.h"
#include "app/NumberText.h"
#include "app/ResponseCurveDlg.h"
#include "app/ResponseCurves.h"
#include "app/WaitCursorScope.h"
#include "image/GammaTable.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"

namespace {

// Both templates give the table's controls the same ids; the shared class uses one set.
constexpr unsigned kList = IDC_ASSEMBLE_HDR_LIST, kCellEditor = IDC_ASSEMBLE_HDR_CELL_EDITOR,
                   kNextCell = IDC_ASSEMBLE_HDR_NEXT_CELL, kLoad = IDC_ASSEMBLE_HDR_LOAD,
                   kRemove = IDC_ASSEMBLE_HDR_REMOVE, kChannelAll = IDC_ASSEMBLE_HDR_CHANNEL_ALL,
                   kChannelR = IDC_ASSEMBLE_HDR_CHANNEL_R, kChannelG = IDC_ASSEMBLE_HDR_CHANNEL_G,
                   kChannelB = IDC_ASSEMBLE_HDR_CHANNEL_B, kStep1 = IDC_ASSEMBLE_HDR_STEP1,
                   kStep2 = IDC_ASSEMBLE_HDR_STEP2, kStep3 = IDC_ASSEMBLE_HDR_STEP3,
                   kStepCustom = IDC_ASSEMBLE_HDR_STEP_CUSTOM;
// The command table and DoDataExchange use the assembly's ids for both dialogs. If the calibration
// template's ids drifted apart, its controls would not be found or its buttons would reach the
// wrong handler, so the build stops instead.
static_assert(kList == IDC_CALIB_SEQUENCE_LIST && kCellEditor == IDC_CALIB_SEQUENCE_CELL_EDITOR &&
                  kNextCell == IDC_CALIB_SEQUENCE_NEXT_CELL && kLoad == IDC_CALIB_SEQUENCE_LOAD &&
                  kRemove == IDC_CALIB_SEQUENCE_REMOVE && kChannelAll == IDC_CALIB_SEQUENCE_CHANNEL_ALL &&
                  kChannelR == IDC_CALIB_SEQUENCE_CHANNEL_R && kChannelG == IDC_CALIB_SEQUENCE_CHANNEL_G &&
                  kChannelB == IDC_CALIB_SEQUENCE_CHANNEL_B && kStep1 == IDC_CALIB_SEQUENCE_STEP1 &&
                  kStep2 == IDC_CALIB_SEQUENCE_STEP2 && kStep3 == IDC_CALIB_SEQUENCE_STEP3 &&
                  kStepCustom == IDC_CALIB_SEQUENCE_STEP_CUSTOM,
              "the two sequence templates share the table's ids");

const char kSequenceFilter[] =
    "低动态范围图像|*.bmp;*.tif;*.tiff;*.jpg;*.jpeg;*.ppm|BMP files (*.bmp)|*.bmp|TIFF 文件 (*.tif, *.tiff)|"
    "*.tif;*.tiff|JPEG 文件 (*.jpg, *.jpeg)|*.jpg;*.jpeg|PPM 文件 (*.ppm)|*.ppm|所有文件 (*.*)|*.*||";

// Limit in bytes on a cell's text, applied both when the editor opens and when it commits.
constexpr int kMaxCellText = 256;

}  // namespace

BEGIN_COMMAND_TABLE(CSequenceDlg, CDialog)
ON_COMMAND(kLoad, OnLoadImages)
ON_COMMAND(kRemove, OnRemoveImage)
ON_NOTIFY(NM_CLICK, kList, OnListClick)
ON_CONTROL(EN_KILLFOCUS, kCellEditor, OnCellEditKillFocus)
ON_COMMAND(kNextCell, OnNextCell)
ON_COMMAND(kStep1, OnStepPreset1)
ON_COMMAND(kStep2, OnStepPreset2)
ON_COMMAND(kStep3, OnStepPreset3)
ON_COMMAND(kStepCustom, OnCustomStep)
ON_COMMAND(kChannelAll, OnChannelAll)
ON_COMMAND(kChannelR, OnChannelR)
ON_COMMAND(kChannelG, OnChannelG)
ON_COMMAND(kChannelB, OnChannelB)
END_COMMAND_TABLE()

CSequenceDlg::CSequenceDlg(UINT idd, const SequenceTableStyle& style, CWnd* parent)
    : CDialog(idd, parent), m_sequence(style) {}

void CSequenceDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kChannelB, m_channelB);
  DDX_Control(dx, kChannelG, m_channelG);
  DDX_Control(dx, kChannelR, m_channelR);
  DDX_Control(dx, kChannelAll, m_channelAll);
  DDX_Control(dx, kCellEditor, m_cellEditor);
  DDX_Control(dx, kList, m_list);
}

BOOL CSequenceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                          LVS_EX_HEADERDRAGDROP);
  // The style given to the constructor decides the column count, so a dialog shows the first
  // ColumnCount() entries of kSequenceColumns.
  for (int c = 0; c < m_sequence.ColumnCount(); ++c)
    m_list.InsertColumn(c, kSequenceColumns[c].header, LVCFMT_LEFT, kSequenceColumns[c].width);
  // The button and the model are set together, as the check mark alone does not change which
  // channel the cells show.
  m_channelAll.SetCheck(BST_CHECKED);
  m_sequence.SetChannel(AllChannels);
  return TRUE;
}

// Sorting waits until the whole selection is in, so the rows are reordered once per batch and not
// once per file.
void CSequenceDlg::OnLoadImages() {
  CFileDialog open(TRUE, "bmp", nullptr, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                   kSequenceFilter, this);
  if (open.DoModal() != IDOK) return;
  {
    WaitCursorScope cursor;
    for (const std::string& path : open.GetPathNames()) AddImageFile(path);
    SortByBrightness();
  }
}

// Optional hook, null by default. It is called before the load is tried, so it also receives paths
// that then fail.
void (*CSequenceDlg::AddImageFileObserver)(const std::string&) = nullptr;

// A file that fails shows its message and adds no row, and the caller's loop goes on with the next
// path. A successful file is the model's last row: with two images present, the third gets row 2
// in both the model and the list.
void CSequenceDlg::AddImageFile(const std::string& path) {
  if (AddImageFileObserver) AddImageFileObserver(path);
  SequenceLoadMessage message;
  if (!m_sequence.AddFile(path, &message)) {
    MessageBox(message.text.c_str(), message.caption.c_str(), MB_OK);
    return;
  }
  const int row = m_sequence.RowCount() - 1;
  const SequenceImage& record = m_sequence.Row(row);
  m_list.InsertItem(row, record.name.c_str());
  // The record's address serves as the row's identity. SortByBrightness compares it to find the
  // selected image again, which relies on records keeping their addresses while the sequence is
  // reordered.
  m_list.SetItemData(row, reinterpret_cast<uintptr_t>(&record));
  UpdateRow(row);
}

// Keeps the selection on the image, not on the row number. If row 0 is selected and its image
// sorts to row 2, the loop clears row 0 and selects row 2.
void CSequenceDlg::SortByBrightness() {
  const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  const uintptr_t selectedRecord = selected >= 0 ? m_list.GetItemData(selected) : 0;
  m_sequence.SortByBrightness();
  RewriteRows();
  for (int row = 0; row < m_sequence.RowCount(); ++row)
    if (selectedRecord && m_list.GetItemData(row) == selectedRecord)
      m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    else if (m_list.GetItemState(row, LVIS_SELECTED))
      m_list.SetItemState(row, 0, LVIS_SELECTED);
}

// Adds and deletes no items, so the list must already have as many rows as the model. Names are
// compared first, and unchanged ones are not written again.
void CSequenceDlg::RewriteRows() {
  for (int row = 0; row < m_sequence.RowCount(); ++row) {
    const SequenceImage& record = m_sequence.Row(row);
    if (m_list.GetItemText(row, kSequenceNameColumn) != record.name)
      m_list.SetItemText(row, kSequenceNameColumn, record.name.c_str());
    m_list.SetItemData(row, reinterpret_cast<uintptr_t>(&record));
    UpdateRow(row);
  }
}

// Starts at column 1, because the name in column 0 is written by AddImageFile and RewriteRows.
// Callers may pass a row just past the end; the range check absorbs it.
void CSequenceDlg::UpdateRow(int row) {
  if (row < 0 || row >= m_sequence.RowCount() || row >= m_list.GetItemCount()) return;
  for (int c = 1; c < m_sequence.ColumnCount(); ++c)
    m_list.SetItemText(row, c, m_sequence.CellText(row, c).c_str());
}

void CSequenceDlg::UpdateAllRows() {
  for (int row = 0; row < m_sequence.RowCount(); ++row) UpdateRow(row);
}

void CSequenceDlg::OnRemoveImage() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= m_sequence.RowCount()) return;
  m_list.DeleteItem(row);
  m_sequence.Remove(row);
  // The image below has moved up to this index. After removing row 2 of 3, the model has two rows
  // and the call returns without work.
  UpdateRow(row);
}

void CSequenceDlg::OnListClick(NMHDR* notice, LRESULT* result) {
  const auto* n = static_cast<NMLISTVIEW*>(notice);
  // A click beside the items carries a negative item index and opens nothing.
  if (n->iItem >= 0 && n->iItem < m_sequence.RowCount() && m_sequence.IsEditableColumn(n->iSubItem))
    OpenCellEditor(n->iItem, n->iSubItem);
  *result = 0;
}

void CSequenceDlg::OpenCellEditor(int row, int column) {
  CRect cell, list;
  if (!m_list.GetSubItemRect(row, column, LVIR_LABEL, cell)) return;
  m_list.GetWindowRect(&list);
  // The cell rectangle is relative to the list, so the list's corner is added. The right edge
  // stops one unit inside the list: with a list from 100 to 300 and a cell from 150 to 250, left
  // is 258, right is 299 and the width 41.
  const int left = list.left + cell.left + 8;
  const int right = std::min(list.left + cell.right, list.right - 1);
  m_cellEditor.SetWindowPos(&CWnd::wndTop, left, list.top + cell.top + 2, right - left, cell.Height(), 0);
  m_cellEditor.SetWindowText(m_list.GetItemText(row, column).substr(0, kMaxCellText).c_str());
  m_cellEditor.SetSel(0, -1);
  m_cellEditor.ShowWindow(SW_SHOW);
  m_cellEditor.SetFocus();
  // The commit finds its cell through these two members, as the edit itself does not know where it
  // lies.
  m_editRow = row;
  m_editColumn = column;
}

void CSequenceDlg::OnCellEditKillFocus() {
  // Focus loss while the editor is hidden commits nothing, so one edit is not committed twice.
  if (!m_cellEditor.IsWindowVisible()) return;
  const std::string text = m_cellEditor.GetWindowText().substr(0, kMaxCellText);
  const int row = m_editRow;
  m_cellEditor.SetSel(int(text.size()), int(text.size()));
  m_cellEditor.ShowWindow(SW_HIDE);
  if (row < 0 || row >= m_sequence.RowCount()) return;
  // The raw text stands only briefly: UpdateRow then replaces it with the model's own text for the
  // cell, whatever CommitEdit made of the input.
  m_list.SetItemText(row, m_editColumn, text.c_str());
  const bool resort = m_sequence.CommitEdit(row, m_editColumn, text.c_str());
  UpdateRow(row);
  UpdateRow(row + 1);
  if (resort) SortByBrightness();
}

void CSequenceDlg::OnNextCell() {
  if (!m_cellEditor.IsWindowVisible()) return;
  // Copied before the focus moves, because that runs OnCellEditKillFocus, which may also re-sort.
  // The row is a position, so the next cell is looked up from there in the new order.
  const int row = m_editRow, column = m_editColumn;
  m_list.SetFocus();  // commits
  const int below = m_sequence.RowBelow(row);
  if (below >= 0) OpenCellEditor(below, column);
}

void CSequenceDlg::ApplyStep(float step) {
  m_sequence.ApplyStep(step);
  UpdateAllRows();
}

void CSequenceDlg::OnCustomStep() {
  CGetNumberDlg prompt("自定义图像序列比例因子", "光圈差异", 1.0f, this);
  if (prompt.DoModal() != IDOK) return;
  // The typed number is not the factor itself; CustomStepFactor converts it first.
  ApplyStep(CustomStepFactor(prompt.m_floatValue));
}

void CSequenceDlg::SetChannel(SequenceChannel channel) {
  m_sequence.SetChannel(channel);
  // The cell texts depend on the channel, so each row is rewritten; the row order stays.
  UpdateAllRows();
}

// ---- the calibration's sequence

CCalibSequenceDlg::CCalibSequenceDlg(CWnd* parent) : CSequenceDlg(IDD, kCalibrationSequenceStyle, parent) {}

// ---- the assembly

BEGIN_COMMAND_TABLE(CAssembleHDRDlg, CSequenceDlg)
ON_COMMAND(IDC_ASSEMBLE_HDR_CALCULATE, OnCalculate)
ON_COMMAND(IDC_ASSEMBLE_HDR_CHANGE_CURVE, OnChangeCurve)
END_COMMAND_TABLE()

CAssembleHDRDlg::CAssembleHDRDlg(CWnd* parent) : CSequenceDlg(IDD, kAssemblySequenceStyle, parent) {
  // The dialog can measure and merge before a curve is chosen. With gamma 2.2, byte 128 maps to
  // (128/255)^2.2, about 0.22.
  for (float* curve : m_curves) BuildGammaTable(2.2f, curve);
}

void CAssembleHDRDlg::DoDataExchange(CDataExchange* dx) {
  CSequenceDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_ASSEMBLE_HDR_CURVE_LABEL, m_curveLabel);
  DDX_Control(dx, IDC_ASSEMBLE_HDR_UPPER_LIMIT, m_upperLimit);
  DDX_Control(dx, IDC_ASSEMBLE_HDR_LOWER_LIMIT, m_lowerLimit);
}

BOOL CAssembleHDRDlg::OnInitDialog() {
  CSequenceDlg::OnInitDialog();
  m_lowerLimit.SetWindowText("0.05");
  m_upperLimit.SetWindowText("0.80");
  return TRUE;
}

// The limits are read from the edits on each press, so a changed number counts from the next
// calculation on. The results land in m_sequence and reach the list through UpdateAllRows.
void CAssembleHDRDlg::OnCalculate() {
  const float lo = TextToFloat(m_lowerLimit.GetWindowText().c_str());
  const float hi = TextToFloat(m_upperLimit.GetWindowText().c_str());
  if (m_sequence.Empty()) return;
  {
    WaitCursorScope cursor;
    MeasureSequenceScales(m_sequence, lo, hi, m_curves[0], m_curves[1], m_curves[2]);
  }
  UpdateAllRows();
}

// Without a view the curve dialog edits m_gamma directly and builds the shared ResponseCurves.
void CAssembleHDRDlg::OnChangeCurve() {
  CResponseCurveDlg dlg(nullptr, FALSE, "相机响应曲线", this, &m_gamma);
  // Must be cleared before DoModal: with it set, the dialog's first paint would take the
  // remembered choice and press OK by itself.
  g_responseCurveChoice.applyToAll = false;
  dlg.m_curveFileName = m_curveFileName;
  const int result = dlg.DoModal();
  // Copied after Cancel too, since the dialog has then rebuilt the shared tables from the gamma it
  // started with, and the label below names that gamma. The 768 floats go over as one block, which
  // needs both arrays to be three rows of 256.
  std::copy(&ResponseCurves[0][0], &ResponseCurves[0][0] + 3 * 256, &m_curves[0][0]);
  char label[600];
  if (result == IDOK && dlg.m_chosenPage == CResponseCurveDlg::kCurveFilePage) {
    m_curveFileName = dlg.m_curveFileName;
    std::snprintf(label, sizeof label, "伽玛曲线:\n%s", m_curveFileName.c_str());
  } else {
    std::snprintf(label, sizeof label, "伽玛 %2.2f", double(m_gamma));
  }
  m_curveLabel.SetWindowText(label);
}

void CAssembleHDRDlg::OnOK() {
  // Refused before any document exists, so nothing is left behind and the
  // user can put the table right.
  std::vector<MergeExposure> exposures;
  std::string refusal;
  if (!ResolveMergeExposures(m_sequence, &exposures, &refusal)) {
    MessageBox(refusal.c_str(), "Error", MB_OK);
    return;
  }
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* doc = NewDocumentWindow(&frame);
  if (!doc) {
    MessageBox("无法创建新文档", "Error", MB_OK);
    return;
  }
  doc->SetTitle("生成HDR图像");
  HdrMergeResult merged;
  {
    WaitCursorScope cursor;
    // The merge writes straight into the new document's image, so the document has to exist first.
    merged = AssembleHDR(exposures.data(), int(exposures.size()), m_curves[0], m_curves[1], m_curves[2],
                         *doc->m_image);
  }
  // Neither message returns early: the window is still shown and the dialog still closes.
  if (merged == HdrMergeResult::SizeMismatch)
    MessageBox("图片大小不匹配！", "Error", MB_OK);
  else if (merged == HdrMergeResult::OutOfMemory)
    MessageBox("内存不足，无法生成图像", "Error", MB_OK);
  // The assembled image exists nowhere else: closing it must offer to save
  // it. A refused merge leaves an empty window with nothing to lose.
  if (!doc->m_image->IsEmpty()) doc->SetModifiedFlag(TRUE);
  // Comes after the merge, so the window's first update already finds the finished image.
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  EndDialog(IDOK);
}

// The dialog's result is not needed, because OnOK itself opens the document with the merged image.
void AssembleHDRFromSequence() {
  CAssembleHDRDlg dlg(nullptr);
  dlg.DoModal();
}
