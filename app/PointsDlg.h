#pragma once
// The point editor: a modeless tool window listing the named points (name, X
// and Y in the current document), its menu of file, snapping and display
// commands, and the markers and mouse editing it does in the image views. The
// model of points/ holds the points; this window mirrors it in the list and
// draws what it asks for in the views.
#include <vector>

#include "app/Resource.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"
#include "points/PointMarkers.h"
#include "points/PointModel.h"
#include "points/PointsFile.h"
#include "points/PanoramaPointTransfer.h"

class CDC;
class CHDRDoc;
class CHDRImageView;

class CPointsDlg : public CDialog, private PointModelListener {
  DECLARE_COMMAND_TABLE()
 public:
  enum { IDD = IDD_POINTS };
  explicit CPointsDlg(CWnd* parent = nullptr);
  ~CPointsDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy) override;
  // The list fills the client area (the window is first sized before it shows).
  void FillWithList();

  PointModel& Model() { return model_; }
  CListCtrl& List() { return list_; }
  CHDRDoc* CurrentDocument() const;

  // Options of the Display and Calc menus.
  bool m_showPoints = true;
  bool m_showNames = true;
  bool m_wideCrosshair = true;
  bool m_magnifyPoints = true;
  int m_pointSize = 4;
  bool m_alignToMinimum = false;

  // ---- what the views call
  void SetCurrentDocument(CHDRDoc* document);
  // The document closes: its positions leave every point.
  void RemoveDocument(CHDRDoc* document);
  // The paint hook: every marker of document, except the one just erased.
  void DrawPointsOfDocument(CHDRImageView* view, CHDRDoc* document, CDC* dc);
  // Mouse hooks, with the image position under the mouse.
  void OnImageLButtonDown(CHDRImageView* view, CHDRDoc* document, double x, double y, bool ctrl);
  void OnImageMouseMove(CHDRImageView* view, CHDRDoc* document, double x, double y);
  void OnImageLButtonUp(CHDRImageView* view, CHDRDoc* document, double x, double y);
  // The Delete key in a view: during a drag, the dragged point goes.
  void DeleteCurrentPoint(CHDRImageView* view, CHDRDoc* document);
  // The panorama conversion made target from source: the points follow.
  void TransferPointsToPanorama(CHDRDoc* source, CHDRDoc* target, PanoramaFormat sourceFormat,
                                PanoramaFormat targetFormat, const Matrix3& rotation);
  const PointDrag& Drag() const { return drag_; }

  // ---- markers, in one view with a DC of that view
  void DrawPoint(CHDRImageView* view, CDC* dc, const NamedPoint& point, ScreenPoint at);
  void DrawPointColored(CHDRImageView* view, CDC* dc, const NamedPoint& point, ScreenPoint at,
                        COLORREF colour);
  void DrawDragMarker(CHDRImageView* view, CDC* dc, ScreenPoint at);
  void InvalidatePoint(CHDRImageView* view, CDC* dc, const NamedPoint& point, ScreenPoint at,
                       bool repaint);
  MarkerMeasures Measures(const CHDRImageView* view) const;
  static ScreenPoint ScreenOf(const CHDRImageView* view, const PointEntry& entry);

  // ---- commands
  void OnNewPoint();
  void OnLoad();
  // False when nothing was written (cancelled or failed).
  bool SaveAll();
  void OnSaveAll() { SaveAll(); }
  void OnImport();
  void OnNothing() {}
  void OnFindLocalMinimum();
  void OnFindLocalMaximum();
  void OnFindLocalGrid();
  void OnFindGrid();
  void OnAlignToMinimum();
  void OnFindGridCentres();
  void OnShowPoints();
  void OnShowNames();
  void OnWideCrosshair();
  void OnMagnifyPoints();
  void OnPointSize();

 private:
  // List notices.
  void OnEndLabelEdit(NMHDR* notice, LRESULT* result);
  void OnItemActivate(NMHDR* notice, LRESULT* result);
  void OnListKeyDown(NMHDR* notice, LRESULT* result);
  void OnColumnClick(NMHDR* notice, LRESULT* result);

  // PointModelListener: the list and the views follow the model.
  void OnRowInserted(int row) override;
  void OnRowDeleted(int row) override;
  void OnAllRowsDeleted() override;
  void OnRowTextChanged(int row) override;
  void OnRowsReordered() override;
  void OnDrawPosition(const NamedPoint& point, const PointEntry& entry) override;
  void OnErasePosition(const NamedPoint& point, const PointEntry& entry, bool repaint) override;
  void OnRepaintViews(PointDocument document) override;
  void OnDrawPointsOfDocument(PointDocument document) override;

  std::vector<CHDRImageView*> ViewsOf(PointDocument document) const;
  std::vector<NamedPoint*> SelectedPoints() const;
  std::vector<OpenPointDocument> OpenDocuments() const;
  void SnapSelection(bool maximum);
  // The check mark of a menu item and the views of every point's documents.
  void ToggleDisplay(bool* flag, UINT id);
  void InvalidateAllViews();
  // Recolours every position of the row's point except entry skip.
  void SetHotPoint(int oldRow, int newRow, int skip);
  void ColourRow(int row, int skip, COLORREF colour);

  PointModel model_;
  CListCtrl list_;
  PointDrag drag_;
  const NamedPoint* excluded_ = nullptr;  // left out by the next paint of a view
};

// The point editor when it exists, else null.
CPointsDlg* PointEditor();
