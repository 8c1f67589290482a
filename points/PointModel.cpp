/*
 * Keeps the named points in two orders, points_ by creation and rows_ by list position, both
 * holding the same pointers, and reports changes to the listener so that the window can follow.
 * rowsByName_ is a lookup derived from rows_; it is either in step or marked stale and rebuilt by
 * the next search. MovePointEntry and RenamePoint erase markers while the old position or name is
 * still stored and draw them once the new one is in place. A removal or reordering in rows_ has to
 * be followed by RenumberRows, because listener calls and the name lookup rely on each point's
 * row.
 */
#include "points/PointModel.h"

#include <algorithm>
#include <cstdio>

int NamedPoint::EntryIndexOf(PointDocument document) const {
  for (int i = 0; i < count; ++i)
    if (data[i].document == document) return i;
  return -1;
}

std::string FormatPointCoordinate(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%2.4f", value);
  return text;
}

// Bytes are compared as unsigned, so those above 127 sort after ASCII, and a text that is a prefix
// of the other comes first. Digits have no numeric meaning: "Pt_10" sorts before "Pt_2".
int CompareTextIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

// The key under which CompareTextIgnoringCase finds a name equal: ASCII capitals
// as small letters, every other byte as it is.
std::string FoldedName(const std::string& name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}

}  // namespace

PointModel::PointModel(PointModelListener* listener) : listener_(listener) {}

PointModel::~PointModel() {
  for (int i = 0; i < points_.count; ++i) delete points_.data[i];
}

NamedPoint* PointModel::RowPoint(int row) const {
  return row >= 0 && row < RowCount() ? rows_[size_t(row)] : nullptr;
}

// The row number is taken before the push, when RowCount() is the index the point is about to get.
// RememberName needs it, and the listener is called last so that it finds the row in place.
NamedPoint* PointModel::NewRow(const std::string& name) {
  NamedPoint* point = new NamedPoint;
  point->name = name;
  point->row = RowCount();
  rows_.push_back(point);
  points_.Append(point);
  RememberName(point);
  Listener().OnRowInserted(point->row);
  return point;
}

void PointModel::RememberName(NamedPoint* point) {
  if (rowsByNameStale_) return;
  const auto at = rowsByName_.try_emplace(FoldedName(point->name)).first;
  NameRows& entry = at->second;
  if (!entry.first || point->row < entry.first->row) entry.first = point;
  ++entry.rows;
}

// Must run while point still carries the name it was indexed under, since that name is the key.
void PointModel::ForgetName(const NamedPoint* point) {
  if (rowsByNameStale_) return;
  const auto at = rowsByName_.find(FoldedName(point->name));
  if (at == rowsByName_.end()) return;
  if (--at->second.rows <= 0)
    rowsByName_.erase(at);
  else if (at->second.first == point)
    rowsByNameStale_ = true;  // the next of that name is not known here
}

NamedPoint* PointModel::FindRowByName(const std::string& name) {
  if (rowsByNameStale_) {
    rowsByName_.clear();
    // Reset before the loop because RememberName does nothing while the index is stale.
    rowsByNameStale_ = false;
    for (NamedPoint* row : rows_) RememberName(row);
  }
  const auto at = rowsByName_.find(FoldedName(name));
  return at == rowsByName_.end() ? nullptr : at->second.first;
}

void PointModel::ShowPosition(NamedPoint* point, double x, double y) {
  point->xText = FormatPointCoordinate(x);
  point->yText = FormatPointCoordinate(y);
  Listener().OnRowTextChanged(point->row);
}

int PointModel::AddPoint(NamedPoint* point, PointDocument document, const char* name, float x,
                         float y, NamedPoint** pointOut, int* entryOut, bool findByName,
                         bool overwrite, bool redraw) {
  if (!point) {
    std::string rowName;
    if (name) {
      rowName = name;
      if (findByName) point = FindRowByName(rowName);
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "Pt_%d", nameCounter_);
      ++nameCounter_;
      rowName = text;
    }
    if (!point) point = NewRow(rowName);
  }
  if (pointOut) *pointOut = point;
  // entryOut is left untouched here, and also when an existing position is refused below; pointOut
  // is already set in both cases.
  if (!document) return 1;

  const int existing = point->EntryIndexOf(document);
  if (existing >= 0) {
    if (!overwrite) return 0;
    MovePointEntry(point, existing, x, y);
    if (entryOut) *entryOut = existing;
    return 1;
  }
  const int entry = AppendPosition(point, document, x, y);
  if (entryOut) *entryOut = entry;
  if (redraw) Listener().OnDrawPosition(*point, point->data[entry]);
  return 1;
}

// Does not check for duplicates: a second entry for the same document would stay hidden, as
// EntryIndexOf returns the first match. Callers test for one beforehand.
int PointModel::AppendPosition(NamedPoint* point, PointDocument document, double x, double y) {
  PointEntry entry;
  entry.document = document;
  entry.x = x;
  entry.y = y;
  point->Append(entry);
  ShowPosition(point, x, y);
  return point->count - 1;
}

void PointModel::MovePointEntry(NamedPoint* point, int entry, float x, float y) {
  if (!point || entry < 0 || entry >= point->count) return;
  ShowPosition(point, x, y);
  PointEntry& position = point->data[entry];
  // The listener gets the entry with its old coordinates, which locate the marker to erase.
  // position is a reference into the point, so assigning x and y earlier would erase at the new
  // place.
  Listener().OnErasePosition(*point, position, true);
  position.x = x;
  position.y = y;
  Listener().OnDrawPosition(*point, position);
}

void PointModel::SetPositionQuietly(NamedPoint* point, int entry, double x, double y) {
  if (!point || entry < 0 || entry >= point->count) return;
  point->data[entry].x = x;
  point->data[entry].y = y;
  ShowPosition(point, x, y);
}

void PointModel::RenamePoint(NamedPoint* point, const std::string& name) {
  if (!point) return;
  for (int i = 0; i < point->count; ++i) Listener().OnErasePosition(*point, point->data[i], true);
  // The old name leaves the index before it is overwritten. If that marks the index stale,
  // RememberName does nothing and the later rebuild picks up the new name.
  ForgetName(point);
  point->name = name;
  RememberName(point);
  Listener().OnRowTextChanged(point->row);
  for (int i = 0; i < point->count; ++i) Listener().OnDrawPosition(*point, point->data[i]);
}

void PointModel::RemoveRecord(NamedPoint* point) {
  const int row = point->row;
  if (row >= 0 && row < RowCount() && rows_[size_t(row)] == point) {
    ForgetName(point);
    rows_.erase(rows_.begin() + row);
    // Later points still carry their old row numbers during this call; RenumberRows runs at the
    // end.
    Listener().OnRowDeleted(row);
  }
  // Both callers have checked that point is in points_, so Find succeeds here. The pointer leaves
  // the array before the record is freed.
  points_.remove(points_.Find(point));
  delete point;
  RenumberRows();
}

void PointModel::DeletePoint(NamedPoint* point, bool repaint) {
  if (!point || points_.Find(point) == SCHMARRAY<NamedPoint*>::kNotFound) return;
  for (int i = 0; i < point->count; ++i) Listener().OnErasePosition(*point, point->data[i], repaint);
  RemoveRecord(point);
}

// Works in two passes: markers are erased without repaint while the records still exist, then the
// records go. The repaints come last, when the points are no longer in the model; three points
// spread over two documents cost two OnRepaintViews calls.
void PointModel::DeletePoints(const std::vector<NamedPoint*>& selected) {
  std::vector<PointDocument> touched;
  std::vector<NamedPoint*> doomed;
  for (NamedPoint* point : selected) {
    if (!point || points_.Find(point) == SCHMARRAY<NamedPoint*>::kNotFound) continue;
    if (std::find(doomed.begin(), doomed.end(), point) != doomed.end()) continue;
    doomed.push_back(point);
    for (int i = 0; i < point->count; ++i) {
      Listener().OnErasePosition(*point, point->data[i], false);
      if (std::find(touched.begin(), touched.end(), point->data[i].document) == touched.end())
        touched.push_back(point->data[i].document);
    }
  }
  for (NamedPoint* point : doomed) RemoveRecord(point);
  for (PointDocument document : touched) Listener().OnRepaintViews(document);
}

void PointModel::DeleteAllPoints() {
  std::vector<PointDocument> touched;
  for (NamedPoint* point : rows_) {
    for (int i = 0; i < point->count; ++i) {
      Listener().OnErasePosition(*point, point->data[i], false);
      if (std::find(touched.begin(), touched.end(), point->data[i].document) == touched.end())
        touched.push_back(point->data[i].document);
    }
  }
  for (int i = 0; i < points_.count; ++i) delete points_.data[i];
  points_.Clear();
  rows_.clear();
  rowsByName_.clear();
  rowsByNameStale_ = false;
  for (PointDocument document : touched) Listener().OnRepaintViews(document);
  Listener().OnAllRowsDeleted();
}

void PointModel::RenumberRows() {
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->row = int(i);
}

void PointModel::SetCurrentDocument(PointDocument document) {
  currentDocument_ = document;
  for (NamedPoint* point : rows_) {
    // A null document yields -1 for every row, which blanks both columns.
    const int entry = document ? point->EntryIndexOf(document) : -1;
    if (entry >= 0) {
      point->xText = FormatPointCoordinate(point->data[entry].x);
      point->yText = FormatPointCoordinate(point->data[entry].y);
    } else {
      point->xText.clear();
      point->yText.clear();
    }
    Listener().OnRowTextChanged(point->row);
  }
}

void PointModel::RemoveDocument(PointDocument document) {
  if (!document) return;
  for (NamedPoint* point : rows_) {
    const int entry = point->EntryIndexOf(document);
    if (entry >= 0) point->remove(entry);
  }
  if (document == currentDocument_) SetCurrentDocument(nullptr);
}

int PointModel::CompareRows(const NamedPoint* a, const NamedPoint* b) const {
  switch (sortColumn_) {
    case kColumnName:
      return CompareTextIgnoringCase(a->name, b->name) * sortDirection_;
    case kColumnX:
    case kColumnY: {
      const int ia = a->EntryIndexOf(currentDocument_), ib = b->EntryIndexOf(currentDocument_);
      // A missing position has index -1: ascending, ia = -1 and ib = 0 give 1, so a goes after b.
      // Two missing positions give 0 and keep their order.
      if (ia < 0 || ib < 0) return (ib - ia) * sortDirection_;
      const double difference = sortColumn_ == kColumnX ? a->data[ia].x - b->data[ib].x
                                                        : a->data[ia].y - b->data[ib].y;
      // Truncated: points less than a pixel apart compare equal. Clamped so a
      // huge or undefined difference cannot overflow the int.
      const double scaled = difference * sortDirection_;
      // Ascending, 10.2 against 10.9 differs by -0.7 and gives 0, while 12 against 10.5 gives 1.
      // NaN enters this branch, fails both inner tests and gives 0.
      if (!(scaled > -1.0 && scaled < 1.0)) return scaled > 0 ? 1 : (scaled < 0 ? -1 : 0);
      return 0;
    }
    default:
      return 0;
  }
}

void PointModel::SortByColumn(int column) {
  if (column == sortColumn_)
    sortDirection_ = -sortDirection_;
  else
    sortDirection_ = 1;
  sortColumn_ = column;
  // A merge sort of our own: it is stable and stays well defined for a
  // comparison that is not a strict weak order, which std::stable_sort is not.
  std::vector<NamedPoint*> scratch(rows_.size());
  // Runs of width rows are merged in pairs and the width doubles: five rows take passes of width
  // 1, 2 and 4. A last run without a partner has middle equal to end and is copied as it is, so
  // scratch holds every row before the swap.
  for (size_t width = 1; width < rows_.size(); width *= 2) {
    for (size_t start = 0; start < rows_.size(); start += 2 * width) {
      const size_t middle = std::min(start + width, rows_.size());
      const size_t end = std::min(start + 2 * width, rows_.size());
      // On a tie the merge takes the row from the left run first, which is what keeps the sort
      // stable.
      size_t left = start, right = middle, out = start;
      while (left < middle && right < end)
        scratch[out++] = CompareRows(rows_[right], rows_[left]) < 0 ? rows_[right++] : rows_[left++];
      while (left < middle) scratch[out++] = rows_[left++];
      while (right < end) scratch[out++] = rows_[right++];
    }
    rows_.swap(scratch);
  }
  // Done before the listener hears of the new order, so that each point's row matches its index in
  // rows_ again.
  RenumberRows();
  rowsByNameStale_ = true;
  Listener().OnRowsReordered();
}
