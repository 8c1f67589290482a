/*
 * Keeps a list window in step with the point model and carries the menu commands to that model. A
 * command or list notice changes the model, and the model answers through the listener calls,
 * which update the list rows and draw or erase markers in every view of the document concerned. A
 * model row and a list row share one index, so the list must take each change in the order the
 * model reports it. Steps that may take away or replace the points under a running drag end that
 * drag or test it again.
 */
#include "app/PointsDlg.h"

#include <algorithm>
#include <set>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/MainFrm.h"
#include "app/NumberDlgs.h"
#include "app/Resource.h"
#include "platform/KeyInput.h"
#include "platform/Menu.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "points/GridCentres.h"
#include "points/GridFinder.h"
#include "points/PointSnapping.h"
#include "points/PointTexts.h"
#include "points/PointsFile.h"

namespace pt = pointtexts;

BEGIN_COMMAND_TABLE(CPointsDlg, CDialog)
ON_COMMAND(ID_POINTS_NEW, OnNewPoint)
ON_COMMAND(ID_POINTS_NEW_BAR, OnNewPoint)
ON_COMMAND(ID_POINTS_LOAD, OnLoad)
ON_COMMAND(ID_POINTS_SAVE, OnNothing)
ON_COMMAND(ID_POINTS_SAVE_ALL, OnSaveAll)
ON_COMMAND(ID_POINTS_IMPORT, OnImport)
ON_COMMAND(ID_POINTS_CLOSE, OnNothing)
ON_COMMAND(ID_CALC_FIND_LOCAL_MINIMUM, OnFindLocalMinimum)
ON_COMMAND(ID_CALC_FIND_LOCAL_MAXIMUM, OnFindLocalMaximum)
ON_COMMAND(ID_CALC_FIND_LOCAL_GRID, OnFindLocalGrid)
ON_COMMAND(ID_CALC_FIND_GRID, OnFindGrid)
ON_COMMAND(ID_CALC_ALIGN_TO_MINIMUM, OnAlignToMinimum)
ON_COMMAND(ID_CALC_FIND_GRID_CENTRES, OnFindGridCentres)
ON_COMMAND(ID_DISPLAY_SHOW_POINTS, OnShowPoints)
ON_COMMAND(ID_DISPLAY_SHOW_NAMES, OnShowNames)
ON_COMMAND(ID_DISPLAY_WIDE_CROSSHAIR, OnWideCrosshair)
ON_COMMAND(ID_DISPLAY_MAGNIFY_POINTS, OnMagnifyPoints)
ON_COMMAND(ID_DISPLAY_POINT_SIZE, OnPointSize)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_POINTS_LIST, OnEndLabelEdit)
ON_NOTIFY(LVN_ITEMACTIVATE, IDC_POINTS_LIST, OnItemActivate)
ON_NOTIFY(LVN_KEYDOWN, IDC_POINTS_LIST, OnListKeyDown)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_POINTS_LIST, OnColumnClick)
END_COMMAND_TABLE()

CPointsDlg* PointEditor() { return theApp.m_pPointsDlg; }

CPointsDlg::CPointsDlg(CWnd* parent) : CDialog(IDD, parent) {}

// The members outlive this body and list_ is destroyed before model_, so the model must let go of
// its listener here or a late call could reach a list that is gone.
CPointsDlg::~CPointsDlg() { model_.SetListener(nullptr); }

void CPointsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_POINTS_LIST, list_);
}

BOOL CPointsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.InsertColumn(kColumnName, pt::kColumnPoint, LVCFMT_LEFT, pt::kColumnPointWidth);
  list_.InsertColumn(kColumnX, pt::kColumnX, LVCFMT_LEFT, pt::kColumnXWidth);
  list_.InsertColumn(kColumnY, pt::kColumnY, LVCFMT_LEFT, pt::kColumnYWidth);
  // The listener goes in last, once the columns that its callbacks fill exist.
  model_.SetListener(this);
  return TRUE;
}

void CPointsDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A size message can arrive before the list is bound or the window is shown. Such a message is
  // passed over, and FillWithList makes up for it after the window appears.
  if (list_.Widget() && IsWindowVisible()) list_.SetWindowPos(nullptr, 0, 0, cx, cy, 0);
}

void CPointsDlg::FillWithList() {
  CRect client;
  GetClientRect(&client);
  OnSize(0, client.Width(), client.Height());
}

CHDRDoc* CPointsDlg::CurrentDocument() const {
  // The model knows documents only as untyped pointers and this cast checks nothing, so what
  // SetCurrentDocument puts in must be a CHDRDoc or null.
  return static_cast<CHDRDoc*>(const_cast<void*>(model_.CurrentDocument()));
}

void CPointsDlg::SetCurrentDocument(CHDRDoc* document) { model_.SetCurrentDocument(document); }

void CPointsDlg::RemoveDocument(CHDRDoc* document) {
  model_.RemoveDocument(document);
  // The closed document may have held the position being dragged, so the drag is tested against
  // the model after the removal, not before.
  if (!drag_.Active(model_)) drag_.End();
}

// ---- the list follows the model

void CPointsDlg::OnRowInserted(int row) {
  // The model must already hold the row when it calls this, because the name and both coordinate
  // texts are read back from it.
  const NamedPoint* p = model_.RowPoint(row);
  if (!p) return;
  list_.InsertItem(row, p->name.c_str());
  // The row carries the point's address rather than its number, since numbers shift with
  // insertions and sorting. OnRowsReordered compares through this address, so a point must not
  // move in memory while it is listed.
  list_.SetItemData(row, reinterpret_cast<uintptr_t>(p));
  list_.SetItemText(row, kColumnX, p->xText.c_str());
  list_.SetItemText(row, kColumnY, p->yText.c_str());
}

void CPointsDlg::OnRowDeleted(int row) { list_.DeleteItem(row); }

void CPointsDlg::OnAllRowsDeleted() { list_.DeleteAllItems(); }

void CPointsDlg::OnRowTextChanged(int row) {
  const NamedPoint* p = model_.RowPoint(row);
  if (!p) return;
  if (list_.GetItemText(row, kColumnName) != p->name) list_.SetItemText(row, kColumnName, p->name.c_str());
  list_.SetItemText(row, kColumnX, p->xText.c_str());
  list_.SetItemText(row, kColumnY, p->yText.c_str());
}

void CPointsDlg::OnRowsReordered() {
  // The model has renumbered its rows; the list's rows (and their selection) follow.
  list_.SortItems(
      [](uintptr_t a, uintptr_t b, uintptr_t) {
        // A negative difference puts the first point higher: new rows 2 and 5 give -3. Row numbers
        // are never negative, so the subtraction cannot overflow.
        return reinterpret_cast<const NamedPoint*>(a)->row - reinterpret_cast<const NamedPoint*>(b)->row;
      },
      0);
}

// A document may be open in several views and each has to show the same markers. A null document
// gives an empty list, so callers can loop without a test, but any other pointer is dereferenced
// and must belong to an open document.
std::vector<CHDRImageView*> CPointsDlg::ViewsOf(PointDocument document) const {
  std::vector<CHDRImageView*> views;
  if (!document) return views;
  const auto* doc = static_cast<const CHDRDoc*>(document);
  for (CView* v : doc->Views()) views.push_back(static_cast<CHDRImageView*>(v));
  return views;
}

// Draws straight into each view without waiting for a paint message. The screen position is worked
// out anew for each view, as it depends on the view as well as on the entry.
void CPointsDlg::OnDrawPosition(const NamedPoint& point, const PointEntry& entry) {
  for (CHDRImageView* view : ViewsOf(entry.document)) {
    CDC* dc = view->GetDC();
    DrawPoint(view, dc, point, ScreenOf(view, entry));
    view->ReleaseDC(dc);
  }
}

void CPointsDlg::OnErasePosition(const NamedPoint& point, const PointEntry& entry, bool repaint) {
  for (CHDRImageView* view : ViewsOf(entry.document)) {
    CDC* dc = view->GetDC();
    InvalidatePoint(view, dc, point, ScreenOf(view, entry), repaint);
    view->ReleaseDC(dc);
  }
}

void CPointsDlg::OnRepaintViews(PointDocument document) {
  // UpdateWindow carries out a pending repaint at once, so it cannot come later and cover markers
  // drawn directly after this call.
  for (CHDRImageView* view : ViewsOf(document)) view->UpdateWindow();
}

void CPointsDlg::OnDrawPointsOfDocument(PointDocument document) {
  for (CHDRImageView* view : ViewsOf(document)) {
    CDC* dc = view->GetDC();
    DrawPointsOfDocument(view, view->GetDocument(), dc);
    view->ReleaseDC(dc);
  }
}

// ---- list notices

void CPointsDlg::OnEndLabelEdit(NMHDR* notice, LRESULT* result) {
  auto* n = static_cast<NMLISTVIEW*>(notice);
  // The model sets the row's text itself (with the markers' new labels).
  *result = FALSE;
  NamedPoint* p = model_.RowPoint(n->iItem);
  // A null text means the edit was cancelled: the name stays and the chain of edits stops here.
  if (!n->pszText || !p) return;
  model_.RenamePoint(p, n->pszText);
  // Accepting a name opens the next row's, so a column of points is named in one go.
  const int next = p->row + 1;
  // With four rows, naming row 2 opens row 3, while naming row 3 gives next = 4 and ends the
  // chain. The edit is posted so that it starts only after this notice has returned.
  if (next < model_.RowCount())
    PostCall(this, [this, next] {
      // Rows may have been deleted between posting and running, so the index is checked again,
      // this time against the list.
      if (next < list_.GetItemCount()) list_.EditLabel(next);
    });
}

void CPointsDlg::OnItemActivate(NMHDR* notice, LRESULT*) {
  const int row = static_cast<NMLISTVIEW*>(notice)->iItem;
  if (row >= 0 && row < list_.GetItemCount()) list_.EditLabel(row);
}

std::vector<NamedPoint*> CPointsDlg::SelectedPoints() const {
  std::vector<NamedPoint*> selected;
  // The search starts before the first row with -1 and ends when no selected row follows. Pointers
  // are collected instead of row numbers because changes shift the numbers: with rows 1 and 3
  // selected, deleting row 1 turns row 3 into row 2.
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED))
    if (NamedPoint* p = model_.RowPoint(row)) selected.push_back(p);
  return selected;
}

void CPointsDlg::OnListKeyDown(NMHDR* notice, LRESULT*) {
  if (static_cast<NMLISTVIEW*>(notice)->wVKey != VK_DELETE) return;
  if (MessageBox(pt::kAskDeleteSelected, nullptr, MB_YESNO) != IDYES) return;
  model_.DeletePoints(SelectedPoints());
  if (!drag_.Active(model_)) drag_.End();
}

void CPointsDlg::OnColumnClick(NMHDR* notice, LRESULT*) {
  model_.SortByColumn(static_cast<NMLISTVIEW*>(notice)->iSubItem);
}

// ---- the points menu

void CPointsDlg::OnNewPoint() {
  model_.AddPoint(nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, false, false, true);
}

// Built afresh for each file command, since documents open and close while this window stays up.
std::vector<OpenPointDocument> CPointsDlg::OpenDocuments() const {
  std::vector<OpenPointDocument> docs;
  if (!theApp.m_pDocTemplate) return docs;
  for (CDocument* d : theApp.m_pDocTemplate->Documents()) docs.push_back({d, d->GetTitle()});
  return docs;
}

namespace {
PointsFileMessage ShowThrough(CWnd* window) {
  // The window pointer is captured as it is, so the returned function must not be used after the
  // window is gone.
  return [window](const std::string& text, const char* caption) { window->MessageBox(text.c_str(), caption); };
}
}  // namespace

bool CPointsDlg::SaveAll() {
  CFileDialog dlg(FALSE, pt::kPointsFileExtension, pt::kPointsFileName, OFN_OVERWRITEPROMPT,
                  pt::kPointsFileFilter, this);
  if (dlg.DoModal() != IDOK) return false;
  return WritePointsFile(dlg.GetPathName().c_str(), model_, OpenDocuments(), ShowThrough(this));
}

void CPointsDlg::OnLoad() {
  // With an empty list there is nothing to lose and no question. Otherwise Cancel leaves
  // everything as it is, and No goes on without saving.
  if (model_.RowCount() > 0) {
    const int answer = MessageBox(pt::kAskSaveBeforeLoad, pt::kWarningCaption, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    // The user asked to keep the points: a save that did not happen ends the
    // load rather than losing them.
    if (answer == IDYES && !SaveAll()) return;
  }
  CFileDialog dlg(TRUE, pt::kPointsFileExtension, pt::kPointsFileName, OFN_FILEMUSTEXIST,
                  pt::kPointsFileFilter, this);
  if (dlg.DoModal() != IDOK) return;
  // Loading may replace the points a drag refers to. The drag ends only after the last chance to
  // cancel, so backing out leaves it alone.
  drag_.End();
  LoadPointsFile(dlg.GetPathName().c_str(), model_, OpenDocuments(), ShowThrough(this));
}

void CPointsDlg::OnImport() {
  CFileDialog dlg(TRUE, pt::kPointsFileExtension, pt::kPointsFileName, OFN_FILEMUSTEXIST,
                  pt::kPointsFileFilter, this);
  if (dlg.DoModal() != IDOK) return;
  auto ask = [this] {
    switch (MessageBox(pt::kAskOverwriteOnImport, pt::kWarningCaption, MB_YESNOCANCEL)) {
      case IDYES: return OverwriteAnswer::Yes;
      case IDNO: return OverwriteAnswer::No;
      // Any answer other than Yes or No, such as closing the box, counts as Cancel.
      default: return OverwriteAnswer::Cancel;
    }
  };
  ImportPointsFile(dlg.GetPathName().c_str(), model_, OpenDocuments(), ask, ShowThrough(this));
}

// ---- the Calc menu

namespace {
// Folds no document, no image and an empty image into one null, so callers have a single case to
// handle.
const FloatImage* ImageOf(const CHDRDoc* doc) {
  return doc && doc->m_image && !doc->m_image->IsEmpty() ? doc->m_image : nullptr;
}
}  // namespace

void CPointsDlg::SnapSelection(bool maximum) {
  if (MessageBox(pt::kAskModifySelected, nullptr, MB_YESNO) != IDYES) return;
  CHDRDoc* doc = CurrentDocument();
  // The current document may be null here; ImageOf then gives null too, and both are passed on as
  // they are.
  SnapSelectionToExtremum(model_, doc, ImageOf(doc), SelectedPoints(),
                          maximum ? ExtremumKind::Maximum : ExtremumKind::Minimum);
}

void CPointsDlg::OnFindLocalMinimum() { SnapSelection(false); }
void CPointsDlg::OnFindLocalMaximum() { SnapSelection(true); }

void CPointsDlg::OnFindLocalGrid() {
  if (MessageBox(pt::kAskModifySelected, nullptr, MB_YESNO) != IDYES) return;
  CHDRDoc* doc = CurrentDocument();
  if (const char* message = SnapSelectionToCorner(model_, doc, ImageOf(doc), SelectedPoints()))
    MessageBox(message);
}

void CPointsDlg::OnFindGrid() {
  CHDRDoc* doc = CurrentDocument();
  theApp.DoWaitCursor(1);
  const GridSearchResult r = FindGrid(model_, doc, ImageOf(doc), SelectedPoints());
  // The wait cursor is counted, so this call must match the one above. It comes before the message
  // box, which would otherwise show under the busy pointer.
  theApp.DoWaitCursor(-1);
  if (r.message) MessageBox(r.message);
}

void CPointsDlg::OnFindGridCentres() {
  CHDRDoc* doc = CurrentDocument();
  if (!doc) {
    MessageBox(pt::kNoActiveDocument);
    return;
  }
  if (MessageBox(pt::kAskGridCentres, pt::kGridCentresCaption, MB_YESNO) != IDYES) return;
  drag_.End();
  if (const char* message = FindGridCentres(model_, doc)) MessageBox(message);
}

void CPointsDlg::OnAlignToMinimum() {
  // Only the option is switched here; no point is moved by choosing the command.
  m_alignToMinimum = !m_alignToMinimum;
  if (CMenu* menu = GetMenu()) menu->CheckMenuItem(ID_CALC_ALIGN_TO_MINIMUM, m_alignToMinimum ? MF_CHECKED : MF_UNCHECKED);
}

// ---- the Display menu

void CPointsDlg::InvalidateAllViews() {
  // The set makes each document count once: three points placed in the same two documents give two
  // entries, not six.
  std::set<PointDocument> docs;
  for (const NamedPoint* p : model_.Rows())
    for (int i = 0; i < p->count; ++i) docs.insert(p->data[i].document);
  for (PointDocument d : docs)
    for (CHDRImageView* view : ViewsOf(d)) view->Invalidate(FALSE);
}

// The flag is flipped before the views are invalidated, so the repaint that follows already sees
// the new value.
void CPointsDlg::ToggleDisplay(bool* flag, UINT id) {
  *flag = !*flag;
  if (CMenu* menu = GetMenu()) menu->CheckMenuItem(id, *flag ? MF_CHECKED : MF_UNCHECKED);
  InvalidateAllViews();
}

void CPointsDlg::OnShowPoints() {
  ToggleDisplay(&m_showPoints, ID_DISPLAY_SHOW_POINTS);
  // The mouse no longer edits: a drag under way ends here.
  if (!m_showPoints) drag_.End();
}
void CPointsDlg::OnShowNames() { ToggleDisplay(&m_showNames, ID_DISPLAY_SHOW_NAMES); }
void CPointsDlg::OnWideCrosshair() { ToggleDisplay(&m_wideCrosshair, ID_DISPLAY_WIDE_CROSSHAIR); }
void CPointsDlg::OnMagnifyPoints() { ToggleDisplay(&m_magnifyPoints, ID_DISPLAY_MAGNIFY_POINTS); }

void CPointsDlg::OnPointSize() {
  CGetNumberDlg prompt(pt::kPointSizeTitle, pt::kPointSizeLabel, m_pointSize, this);
  // Cancelling or confirming the same size changes nothing and so causes no repaint.
  if (prompt.DoModal() != IDOK || prompt.m_intValue == m_pointSize) return;
  m_pointSize = prompt.m_intValue;
  InvalidateAllViews();
}

// ---- the panorama conversion

void CPointsDlg::TransferPointsToPanorama(CHDRDoc* source, CHDRDoc* target, PanoramaFormat sourceFormat,
                                          PanoramaFormat targetFormat, const Matrix3& rotation) {
  const FloatImage* from = ImageOf(source);
  const FloatImage* to = ImageOf(target);
  // Both sizes are taken from the images themselves, so the target must already hold its converted
  // image when this is called.
  if (!from || !to) return;
  PanoramaPointTransfer t;
  t.source = source;
  t.sourceWidth = from->width;
  t.sourceHeight = from->height;
  t.sourceFormat = sourceFormat;
  t.target = target;
  t.targetWidth = to->width;
  t.targetHeight = to->height;
  t.targetFormat = targetFormat;
  t.rotation = rotation;
  ::TransferPointsToPanorama(model_, t);
}

// ---- the application's command

void CHDRApp::OnPointEditor() {
  // Only the first command creates the window; later ones show the same one again with its points
  // and current document kept.
  if (!m_pPointsDlg) {
    CDocument* active = m_pMainFrame ? m_pMainFrame->GetActiveDocument() : nullptr;
    m_pPointsDlg = new CPointsDlg(m_pMainFrame);
    m_pPointsDlg->Create(CPointsDlg::IDD, m_pMainFrame);
    // This follows Create so that the list exists by the time the model reports changes. Without
    // an active document it passes null.
    m_pPointsDlg->SetCurrentDocument(static_cast<CHDRDoc*>(active));
  }
  m_pPointsDlg->ShowWindow(SW_SHOWNORMAL);
  // Shown, its menu bar has its final height: the list goes below it.
  m_pPointsDlg->FillWithList();
}
