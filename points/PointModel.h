#pragma once
// The point editor's named points: each has a name (the text of its list row)
// and at most one position per open document. The model owns the records, keeps
// the list's row order and the texts of its X and Y columns, and tells a listener
// what to redraw; the window only mirrors it. Documents are opaque ids that the
// caller hands in (never dereferenced here).
#include <string>
#include <unordered_map>
#include <vector>

#include "image/SchmArray.h"

using PointDocument = const void*;

// The position of one named point in one document, in continuous image pixels
// (x right, y down; pixel (i, j) covers (i, j) to (i + 1, j + 1)). A null
// document marks an empty cell where the type serves as a grid cell.
struct PointEntry {
  PointDocument document = nullptr;
  double x = 0;
  double y = 0;
};

class NamedPoint : public SCHMARRAY<PointEntry> {
 public:
  int row = 0;           // index of its list row, kept by PointModel::RenumberRows
  std::string name;      // the row's first column
  std::string xText;     // the row's X column
  std::string yText;     // the row's Y column

  // Index of the position in document, or -1.
  int EntryIndexOf(PointDocument document) const;
};

// What the window does for the model: mirror the list and draw or erase markers
// in every view of a document. Every call has an empty default.
class PointModelListener {
 public:
  virtual ~PointModelListener() = default;
  virtual void OnRowInserted(int /*row*/) {}  // always the new last row
  virtual void OnRowDeleted(int /*row*/) {}
  virtual void OnAllRowsDeleted() {}
  virtual void OnRowTextChanged(int /*row*/) {}  // name, X or Y column
  virtual void OnRowsReordered() {}
  // The marker of point at entry in every view of entry.document.
  virtual void OnDrawPosition(const NamedPoint& /*point*/, const PointEntry& /*entry*/) {}
  // Invalidate the marker's box in every view of entry.document; with repaint,
  // repaint at once (the paint leaves point out, so the marker goes).
  virtual void OnErasePosition(const NamedPoint& /*point*/, const PointEntry& /*entry*/,
                               bool /*repaint*/) {}
  // Repaint every view of document now (after a batch of erasures).
  virtual void OnRepaintViews(PointDocument /*document*/) {}
  // Draw every marker of document in each of its views now, straight onto the
  // view (after a batch of points added without drawing).
  virtual void OnDrawPointsOfDocument(PointDocument /*document*/) {}
};

// The three columns of the list.
enum PointColumn { kColumnName = 0, kColumnX = 1, kColumnY = 2 };

// "%2.4f": the X and Y columns' text of a coordinate.
std::string FormatPointCoordinate(double value);

// Whole-text comparison without regard to the case of ASCII letters (other bytes
// compare as they are): how the list finds a row by name and how names and
// document titles sort.
int CompareTextIgnoringCase(const std::string& a, const std::string& b);

class PointModel {
 public:
  explicit PointModel(PointModelListener* listener = nullptr);
  ~PointModel();
  PointModel(const PointModel&) = delete;
  PointModel& operator=(const PointModel&) = delete;

  void SetListener(PointModelListener* listener) { listener_ = listener; }

  // Records in order of creation (unordered removal): the drawing order and the
  // order of the nearest-point search.
  const SCHMARRAY<NamedPoint*>& Points() const { return points_; }
  // Records in list order; Rows()[i]->row == i.
  const std::vector<NamedPoint*>& Rows() const { return rows_; }
  int RowCount() const { return int(rows_.size()); }
  NamedPoint* RowPoint(int row) const;  // null outside the list

  int NameCounter() const { return nameCounter_; }
  PointDocument CurrentDocument() const { return currentDocument_; }

  // Adds a named point, a position, or both. point null: a row named name, or
  // "Pt_%d" with the name counter when name is null; with findByName, an existing
  // row of that name (case ignored, first in list order) is used instead. No
  // document: done. A position for the document already there: 0 with overwrite
  // off (nothing changes), else moved. Otherwise a new position, drawn when
  // redraw is set. *entryOut receives the index of the position in *pointOut
  // (either may be null). Returns 1 when done, 0 as said.
  int AddPoint(NamedPoint* point, PointDocument document, const char* name, float x, float y,
               NamedPoint** pointOut, int* entryOut, bool findByName, bool overwrite, bool redraw);

  // Appends (document, x, y) to point, which has no position there, without
  // drawing it; the X and Y columns show it. Returns the new entry's index.
  int AppendPosition(NamedPoint* point, PointDocument document, double x, double y);

  // Erases the old marker (with repaint), moves the position, shows it in the X
  // and Y columns and draws it.
  void MovePointEntry(NamedPoint* point, int entry, float x, float y);
  // Sets a position during a drag, when the window draws the drag marker itself:
  // only the X and Y columns follow.
  void SetPositionQuietly(NamedPoint* point, int entry, double x, double y);

  // Renaming a row (an accepted label edit or the grid finder's names): the old
  // markers are erased with repaint and drawn again with the new name.
  void RenamePoint(NamedPoint* point, const std::string& name);

  void DeletePoint(NamedPoint* point, bool repaint);
  // The selected rows' points (any order; duplicates ignored): their markers are
  // erased, the rows go and every touched document's views are repainted once.
  void DeletePoints(const std::vector<NamedPoint*>& selected);
  // Every point; the name counter keeps running.
  void DeleteAllPoints();
  void RenumberRows();

  // The X and Y columns show the document's positions (empty for points
  // without one there).
  void SetCurrentDocument(PointDocument document);
  // The document is gone: its positions leave every point. Called once when a
  // document closes (its last view), not for every view: a document with
  // another view open keeps its points.
  void RemoveDocument(PointDocument document);

  // Draws every marker of document in each of its views at once, after a batch
  // of points added without their own drawing.
  void DrawPointsOfDocument(PointDocument document) { Listener().OnDrawPointsOfDocument(document); }

  // A click on a column title: the same column again reverses the direction,
  // another column sorts ascending. Stable, because the X and Y comparison (by
  // whole pixels, points without a position last) is not transitive.
  void SortByColumn(int column);
  int SortColumn() const { return sortColumn_; }
  int SortDirection() const { return sortDirection_; }

 private:
  NamedPoint* NewRow(const std::string& name);
  // The first row in list order whose name equals name without regard to case,
  // or null.
  NamedPoint* FindRowByName(const std::string& name);
  // Keep the name index in step with a row that gains or loses its name.
  void RememberName(NamedPoint* point);
  void ForgetName(const NamedPoint* point);
  void ShowPosition(NamedPoint* point, double x, double y);
  void RemoveRecord(NamedPoint* point);
  int CompareRows(const NamedPoint* a, const NamedPoint* b) const;

  PointModelListener* listener_;
  PointModelListener silent_;
  PointModelListener& Listener() { return listener_ ? *listener_ : silent_; }

  SCHMARRAY<NamedPoint*> points_;
  std::vector<NamedPoint*> rows_;
  // Each name folded to lower case, with the first row in list order that
  // carries it and the number of rows that do, so that finding a row by name
  // does not walk the list (an import finds every name of its file). Rows made,
  // renamed and removed keep it up to date; a change that can make another row
  // the first (a sort, or the first of several rows of a name leaving) marks it
  // stale, and the next search builds it again.
  struct NameRows {
    NamedPoint* first = nullptr;
    int rows = 0;
  };
  std::unordered_map<std::string, NameRows> rowsByName_;
  bool rowsByNameStale_ = false;
  int nameCounter_ = 0;
  PointDocument currentDocument_ = nullptr;
  int sortColumn_ = -1;
  int sortDirection_ = 1;
};
