/*
 * Grows a checkerboard grid outward from four seeds. FindGrid snaps the seeds to the corner
 * response, renames them and fits the first map; GridSearch then works through a queue in which
 * each accepted corner may complete a square, whose own map predicts further corners. The grid
 * cells record what is empty, queued or found, while positions are read back from the model. Seeds
 * must be entered before Grow, because its first step expands the square they form.
 */
#include "points/GridFinder.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "image/LinearAlgebra.h"
#include "points/Extremum.h"
#include "points/PointTexts.h"

namespace {

// Cell states besides the positive ones, which are 1 + an index into found_. A rejected corner's
// cell stays kQueued, so it is not predicted again.
constexpr int32_t kEmpty = 0;
constexpr int32_t kQueued = -1;

Vector2d Map(const Array2D<double>& h, double u, double v) {
  Vector2d out;
  return ApplyHomography(out, h, u, v);
}

double Distance2(const Vector2d& a, const Vector2d& b) {
  return (a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v);
}

int Wrap(int64_t i, int n) {
  // The remainder takes the sign of i: with n = 5, -1 gives -1, which becomes 4.
  const int64_t m = i % n;
  return int(m < 0 ? m + n : m);
}

bool InGrid(int column, int row) {
  return column >= 0 && column < kGridSize && row >= 0 && row < kGridSize;
}

std::string CornerName(int column, int row) {
  char name[32];
  std::snprintf(name, sizeof name, "P_%02d_%02d", column, row);
  return name;
}

// The found corners: a cell holds 1 + the index of its corner here.
struct FoundCorner {
  NamedPoint* point;
  int entry;
};

class GridSearch {
 public:
  GridSearch(PointModel& model, PointDocument document, const FloatImage& response)
      : model_(model), document_(document), response_(response), grid_(kGridSize, kGridSize) {
    grid_.Fill(kEmpty);
  }

  bool Ready() const { return !grid_.IsEmpty(); }

  // The corner is pushed first, so the new size is already 1 + its index and 0 remains free for
  // empty cells.
  void Found(int column, int row, NamedPoint* point, int entry) {
    found_.push_back(FoundCorner{point, entry});
    grid_(row, column) = int32_t(found_.size());
  }

  // The cell must be a found one, since its value minus 1 is the index. The position comes from
  // the model, in its stored single precision.
  Vector2d PositionOf(int column, int row) const {
    const FoundCorner& corner = found_[size_t(grid_(row, column) - 1)];
    const PointEntry& e = corner.point->data[corner.entry];
    return Vector2d(e.x, e.y);
  }

  int Grow(const Array2D<double>& seedMap) {
    // This corner is a seed and already found, so the loop skips Search for it and goes straight
    // to expanding the seed square.
    queue_.push_back(MakeGridCandidate(kGridSeedCorner, kGridSeedCorner, kGridSeedCorner,
                                       kGridSeedCorner, seedMap, response_));
    int added = 0;
    for (size_t next = 0; next < queue_.size(); ++next) {
      // A copy, because Expand appends to queue_ and may move its elements.
      const GridCandidate candidate = queue_[next];
      if (grid_(candidate.row, candidate.column) == kQueued) {
        if (!Search(candidate)) continue;
        ++added;
      }
      Expand(candidate.squareColumn, candidate.squareRow);
    }
    return added;
  }

 private:
  // True when the candidate's corner was accepted and entered the model.
  bool Search(const GridCandidate& c) {
    const int w = response_.width, h = response_.height;
    // A map that sends the corner to infinity predicts nothing.
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.tolerance)) return false;
    // Keeps at least one pixel between the prediction and the image border before it is cast to
    // integers.
    if (!(c.x >= 1 && c.x < w - 1 && c.y >= 1 && c.y < h - 1)) return false;
    const int px = int(c.x), py = int(c.y);
    const Vector2d peak = RefinedExtremum(response_, px, py, 4, 4, ExtremumKind::Maximum);
    // The squared distance is compared with the tolerance directly. With upright squares of 20
    // pixels the tolerance is about 6.79, so a peak up to about 2.6 pixels away passes.
    if ((peak.u - px) * (peak.u - px) + (peak.v - py) * (peak.v - py) > c.tolerance) return false;
    const double strength = InterpolatedLuminance(response_, peak.u, peak.v);
    // With a reference of 0.4 the peak needs 0.22. A reference of -1 makes the first test pass for
    // any non-negative strength, leaving only the floor of 0.01.
    if (0.55 * c.reference > strength || strength < 0.01) return false;
    NamedPoint* point = nullptr;
    int entry = -1;
    // Peaks lie at pixel centres, half a pixel beyond the model's coordinates, so 0.5 is taken off
    // here; MakeGridCandidate adds it back.
    if (!model_.AddPoint(nullptr, document_, CornerName(c.column, c.row).c_str(),
                         float(peak.u - 0.5), float(peak.v - 0.5), &point, &entry, true, false,
                         true))
      return false;  // a row of that name already has its position here: it stays
    Found(c.column, c.row, point, entry);
    return true;
  }

  bool IsFound(int column, int row) const { return InGrid(column, row) && grid_(row, column) > 0; }

  // Predicts the corners around the square whose first corner is (sc, sr). Nothing happens until
  // all four of its corners are found, so the first of two new corners usually returns early and
  // the second one completes the square.
  void Expand(int sc, int sr) {
    if (sc < 1 || sr < 1) return;
    const int corners[4][2] = {{sc, sr}, {sc, sr + 1}, {sc + 1, sr + 1}, {sc + 1, sr}};
    Vector2d from[4], to[4];
    for (int k = 0; k < 4; ++k) {
      if (!IsFound(corners[k][0], corners[k][1])) return;
      // Grid coordinates serve as the source, so the map can be evaluated directly at neighbours
      // outside the square, such as column sc - 1.
      from[k] = Vector2d(corners[k][0], corners[k][1]);
      to[k] = PositionOf(corners[k][0], corners[k][1]);
    }
    Array2D<double> map;
    // Four found corners that fix no map (coincident or collinear) predict nothing.
    if (!FitHomography(map, from, to, 4)) return;
    // Each row holds a corner's column and row, then the adjoining square it would help to
    // complete. From square (63, 63), corners (62, 63) and (62, 64) both carry square (62, 63).
    const int neighbours[8][4] = {
        {sc - 1, sr, sc - 1, sr},         {sc - 1, sr + 1, sc - 1, sr},
        {sc, sr + 2, sc, sr + 1},         {sc + 1, sr + 2, sc, sr + 1},
        {sc + 2, sr, sc + 1, sr},         {sc + 2, sr + 1, sc + 1, sr},
        {sc, sr - 1, sc, sr - 1},         {sc + 1, sr - 1, sc, sr - 1}};
    for (const auto& n : neighbours) {
      if (!InGrid(n[0], n[1]) || grid_(n[1], n[0]) != kEmpty) continue;
      // Marked before it is queued, so another square sharing this corner does not queue it a
      // second time.
      grid_(n[1], n[0]) = kQueued;
      queue_.push_back(MakeGridCandidate(n[0], n[1], n[2], n[3], map, response_));
    }
  }

  PointModel& model_;
  PointDocument document_;
  const FloatImage& response_;
  Array2D<int32_t> grid_;
  std::vector<FoundCorner> found_;
  std::vector<GridCandidate> queue_;  // first in, first out
};

// Snapped seeds carry the noise of the response (about 1e-4 pixel), far above
// the rounding that the map fit alone tells apart from a line: seeds that do
// not span a square by at least a pixel in every direction are refused here.
constexpr double kSeedSpan = 1.0;

// The tests are negated comparisons, so a NaN coordinate also counts as a refusal. The first pass
// must come first: it guarantees a length of at least 1 for the division in the second.
bool SeedsSpanNoSquare(const Vector2d* p) {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (!(std::hypot(p[j].u - p[i].u, p[j].v - p[i].v) >= kSeedSpan)) return true;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const double dx = p[j].u - p[i].u, dy = p[j].v - p[i].v, length = std::hypot(dx, dy);
      for (int k = 0; k < 4; ++k) {
        if (k == i || k == j) continue;
        // The cross product over the length is the distance from the line. For (0, 0), (10, 0) and
        // (20, 0.5) it is 5 / 10 = 0.5, which is refused.
        const double offLine = std::fabs(dx * (p[k].v - p[i].v) - dy * (p[k].u - p[i].u)) / length;
        if (!(offLine >= kSeedSpan)) return true;
      }
    }
  return false;
}

}  // namespace

double InterpolatedLuminance(const FloatImage& image, double x, double y) {
  if (image.IsEmpty() || !std::isfinite(x) || !std::isfinite(y)) return 0;
  const double tx = std::trunc(x), ty = std::trunc(y);
  // Bounds the values before the casts below, as converting a double outside the range of int is
  // undefined.
  if (std::fabs(tx) > INT_MAX / 2 || std::fabs(ty) > INT_MAX / 2) return 0;
  const int ix = int(tx), iy = int(ty);
  const double fx = x - ix, fy = y - iy;
  const int c0 = Wrap(ix, image.width), c1 = Wrap(int64_t(ix) + 1, image.width);
  const int r0 = Wrap(iy, image.height), r1 = Wrap(int64_t(iy) + 1, image.height);
  // At (2.25, 3.5) the weights are 0.375, 0.125, 0.375 and 0.125; they sum to 1.
  const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
  const FloatPixel &a = image.rows[r0][c0], &b = image.rows[r0][c1], &c = image.rows[r1][c0],
                   &d = image.rows[r1][c1];
  const FloatPixel mixed(float(w00 * a.r + w10 * b.r + w01 * c.r + w11 * d.r),
                         float(w00 * a.g + w10 * b.g + w01 * c.g + w11 * d.g),
                         float(w00 * a.b + w10 * b.b + w01 * c.b + w11 * d.b));
  return mixed.Luminance();
}

GridCandidate MakeGridCandidate(int column, int row, int squareColumn, int squareRow,
                                const Array2D<double>& map, const FloatImage& response) {
  GridCandidate c;
  c.column = column;
  c.row = row;
  c.squareColumn = squareColumn;
  c.squareRow = squareRow;
  const Vector2d predicted = Map(map, column, row);
  c.x = predicted.u + 0.5;
  c.y = predicted.v + 0.5;
  // Measures how far 0.24 of a grid step reaches in the image, along the columns here and along
  // the rows next, so the tolerance follows the local size and slant of the squares.
  const double along = Distance2(Map(map, column - 0.12, row), Map(map, column + 0.12, row));
  const double across = Distance2(Map(map, column, row - 0.12), Map(map, column, row + 0.12));
  c.tolerance = float(std::sqrt(along + across));
  const Vector2d first = Map(map, squareColumn, squareRow);
  const double X = first.u + 0.5, Y = first.v + 0.5;
  // A NaN position fails these comparisons as well and gets -1.
  c.reference = X > 0 && X < response.width && Y > 0 && Y < response.height
                    ? float(InterpolatedLuminance(response, X, Y))
                    : -1.0f;
  return c;
}

GridSearchResult FindGrid(PointModel& model, PointDocument document, const FloatImage* image,
                          const std::vector<NamedPoint*>& selected) {
  GridSearchResult result;
  if (selected.size() != 4) {
    result.message = pointtexts::kSelectFourPoints;
    return result;
  }
  if (!document || !image || image->IsEmpty()) {
    result.message = pointtexts::kNoActiveDocument;
    return result;
  }
  const FloatImage response = ComputeCornerResponse(*image);
  // search keeps a reference to response, which therefore has to outlive it.
  GridSearch search(model, document, response);
  if (response.IsEmpty() || !search.Ready()) return result;

  // Column and row for each selected point in list order, going round the square; the order of the
  // selection thus fixes the grid's orientation.
  static const int kSeeds[4][2] = {{63, 63}, {63, 64}, {64, 64}, {64, 63}};
  Vector2d from[4], to[4];
  int seeds = 0;
  for (NamedPoint* point : selected) {
    // Null entries are skipped without using up a seed, so the count is checked again after the
    // loop.
    if (!point) continue;
    if (seeds == 4) break;
    const int entry = point->EntryIndexOf(document);
    if (entry < 0) {
      result.message = pointtexts::kSeedWithoutPosition;
      return result;
    }
    const PointEntry& e = point->data[entry];
    const Vector2d peak = RefinedExtremum(response, e.x, e.y, 4, 4, ExtremumKind::Maximum);
    model.MovePointEntry(point, entry, float(peak.u - 0.5), float(peak.v - 0.5));
    const int column = kSeeds[seeds][0], row = kSeeds[seeds][1];
    search.Found(column, row, point, entry);
    model.RenamePoint(point, CornerName(column, row));
    from[seeds] = Vector2d(column, row);
    // Read back after the move, so the first map is fitted to the same stored values that
    // PositionOf returns later.
    to[seeds] = Vector2d(point->data[entry].x, point->data[entry].y);
    ++seeds;
  }
  if (seeds < 4) {
    result.message = pointtexts::kSelectFourPoints;
    return result;
  }
  Array2D<double> map;
  // The span test runs first and spares the fit. By now the seeds have been moved and renamed, and
  // a refusal leaves them so.
  if (SeedsSpanNoSquare(to) || !FitHomography(map, from, to, 4)) {
    result.message = pointtexts::kSeedsNotASquare;
    return result;
  }
  result.cornersAdded = search.Grow(map);
  return result;
}
