// The checkerboard grid finder on rendered boards: its names, its accuracy, its
// messages and how it treats seeds and a second run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/LinearAlgebra.h"
#include "points/GridCentres.h"
#include "points/GridFinder.h"
#include "points/PointTexts.h"
#include "points/PointsFile.h"
#include "tests/common/TestSupport.h"
#include "tests/points/Checkerboard.h"

namespace {

using testsupport::Checkerboard;

const int kDoc = 1;
const PointDocument D = &kDoc;

// Four rows around board square (k, l): its top left, bottom left, bottom right
// and top right corners, each moved by (dx, dy).
std::vector<NamedPoint*> Seeds(PointModel& model, const Checkerboard& b, int k, int l, double dx = 0,
                               double dy = 0) {
  const int corners[4][2] = {{k, l}, {k, l + 1}, {k + 1, l + 1}, {k + 1, l}};
  std::vector<NamedPoint*> seeds;
  for (const auto& c : corners) {
    NamedPoint* p = nullptr;
    model.AddPoint(nullptr, D, nullptr, float(b.CornerX(c[0]) + dx), float(b.CornerY(c[1]) + dy), &p,
                   nullptr, false, false, false);
    seeds.push_back(p);
  }
  return seeds;
}

struct GridErrors {
  int corners = 0;    // points with a grid name in the document
  int inner = 0;      // of them, corners where four squares meet
  int misnamed = 0;   // whose name does not match their board corner
  double worst = 0;   // largest distance from the nearest board corner
  int shiftK = 0, shiftL = 0;  // board corner of P_63_63 minus the seed square's corner
};

// Each "P_c_r" point against its nearest board corner: its distance, and whether
// its name counts grid steps from P_63_63 to it.
GridErrors Measure(const PointModel& model, const Checkerboard& b, int k, int l) {
  GridErrors e;
  auto nearest = [&](const PointEntry& at, int* bk, int* bl) {
    *bk = int(std::lround((at.x - b.left) / b.side));
    *bl = int(std::lround((at.y - b.top) / b.side));
    return std::hypot(at.x - b.CornerX(*bk), at.y - b.CornerY(*bl));
  };
  int originK = k, originL = l;
  for (const NamedPoint* p : model.Rows())
    if (p->name == "P_63_63" && p->EntryIndexOf(D) >= 0) nearest(p->data[p->EntryIndexOf(D)], &originK, &originL);
  e.shiftK = originK - k;
  e.shiftL = originL - l;
  for (const NamedPoint* p : model.Rows()) {
    int c, r;
    if (!ParseGridCornerName(p->name, &c, &r) || p->EntryIndexOf(D) < 0) continue;
    ++e.corners;
    int bk, bl;
    e.worst = std::fmax(e.worst, nearest(p->data[p->EntryIndexOf(D)], &bk, &bl));
    if (bk != originK + c - kGridSeedCorner || bl != originL + r - kGridSeedCorner) ++e.misnamed;
    if (bk > 0 && bk < b.columns && bl > 0 && bl < b.rows) ++e.inner;
  }
  return e;
}

Checkerboard Board20() { return Checkerboard(30.3, 40.7, 20, 8, 6); }

TEST(GridFinder, GrowsFromFourSeedsOverTheWholeBoard) {
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b);
  PointModel model;
  const std::vector<NamedPoint*> seeds = Seeds(model, b, 3, 2, 0.3, -0.2);
  const GridSearchResult result = FindGrid(model, D, &image, seeds);
  EXPECT_EQ(result.message, nullptr);
  EXPECT_EQ(seeds[0]->name, "P_63_63");
  EXPECT_EQ(seeds[1]->name, "P_63_64");
  EXPECT_EQ(seeds[2]->name, "P_64_64");
  EXPECT_EQ(seeds[3]->name, "P_64_63");
  const GridErrors e = Measure(model, b, 3, 2);
  EXPECT_EQ(result.cornersAdded, e.corners - 4);
  EXPECT_EQ(e.inner, 7 * 5);  // every corner where four squares meet
  EXPECT_EQ(e.misnamed, 0);
  EXPECT_EQ(e.shiftK, 0);
  EXPECT_EQ(e.shiftL, 0);
  EXPECT_LT(e.worst, 0.15);
  // The two corners across the columns from the seed square.
  std::vector<std::string> names;
  for (const NamedPoint* p : model.Rows()) names.push_back(p->name);
  EXPECT_NE(std::find(names.begin(), names.end(), "P_65_63"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "P_65_64"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "P_60_61"), names.end());  // board corner (1, 1)
  std::printf("20-pixel squares: %d corners (%d inner of 35), worst error %.4f pixel\n", e.corners,
              e.inner, e.worst);
}

TEST(GridFinder, FivePixelSquares) {
  const Checkerboard b(20.4, 15.6, 5, 12, 10);
  const FloatImage image = testsupport::RenderCheckerboard(100, 80, b);
  // The search window reaches past the next corner, so a seed may snap to a
  // neighbouring one: the grid is then named from there, but consistently.
  for (double off : {0.0, -0.3, 0.3}) {
    PointModel model;
    const GridSearchResult result = FindGrid(model, D, &image, Seeds(model, b, 5, 4, off, off));
    EXPECT_EQ(result.message, nullptr);
    const GridErrors e = Measure(model, b, 5, 4);
    EXPECT_EQ(e.misnamed, 0);
    EXPECT_LT(e.worst, 0.5);
    std::printf("5-pixel squares, seeds %+.1f off: %d corners, %d of %d inner, worst error %.4f pixel, "
                "origin moved by (%d, %d) squares\n",
                off, e.corners, e.inner, (b.columns - 1) * (b.rows - 1), e.worst, e.shiftK, e.shiftL);
  }
}

TEST(GridFinder, SeedsAFewTenthsOffTheirCorners) {
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b);
  for (double off : {-0.4, 0.4, 1.5}) {
    PointModel model;
    const std::vector<NamedPoint*> seeds = Seeds(model, b, 3, 2, off, off);
    FindGrid(model, D, &image, seeds);
    const GridErrors e = Measure(model, b, 3, 2);
    std::printf("seeds %+.1f pixel off: %d corners, origin moved by (%d, %d) squares, worst %.4f\n",
                off, e.corners, e.shiftK, e.shiftL, e.worst);
    EXPECT_EQ(e.misnamed, 0);
    EXPECT_EQ(e.inner, 35);
  }
}

TEST(GridFinder, MessagesForTheWrongSelection) {
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b);
  PointModel model;
  std::vector<NamedPoint*> seeds = Seeds(model, b, 3, 2);
  EXPECT_STREQ(FindGrid(model, D, &image, {seeds[0], seeds[1], seeds[2]}).message,
               pointtexts::kSelectFourPoints);
  EXPECT_EQ(seeds[0]->name, "Pt_0");  // nothing changed
  EXPECT_STREQ(FindGrid(model, nullptr, &image, seeds).message, pointtexts::kNoActiveDocument);
  // The third seed has no position in the document: the first two are already
  // snapped and named.
  NamedPoint* bare = nullptr;
  model.AddPoint(nullptr, nullptr, "bare", 0, 0, &bare, nullptr, false, false, false);
  EXPECT_STREQ(FindGrid(model, D, &image, {seeds[0], seeds[1], bare, seeds[3]}).message,
               pointtexts::kSeedWithoutPosition);
  EXPECT_EQ(seeds[1]->name, "P_63_64");
  EXPECT_EQ(seeds[3]->name, "Pt_3");
  EXPECT_EQ(model.RowCount(), 5);
}

TEST(GridFinder, CollinearSeedsEndTheSearchWithAMessage) {
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b);
  PointModel model;
  std::vector<NamedPoint*> seeds;
  for (int k = 1; k <= 4; ++k) {  // four corners along one board row
    NamedPoint* p = nullptr;
    model.AddPoint(nullptr, D, nullptr, float(b.CornerX(k)), float(b.CornerY(2)), &p, nullptr, false,
                   false, false);
    seeds.push_back(p);
  }
  const GridSearchResult result = FindGrid(model, D, &image, seeds);
  EXPECT_STREQ(result.message, pointtexts::kSeedsNotASquare);
  EXPECT_EQ(result.cornersAdded, 0);
  EXPECT_EQ(model.RowCount(), 4);
  for (const NamedPoint* p : model.Rows()) {
    EXPECT_TRUE(std::isfinite(p->data[0].x));
    EXPECT_TRUE(std::isfinite(p->data[0].y));
  }
}

TEST(GridFinder, NearlyCollinearSeedsOnANoisyBoardAreRefused) {
  // With noise the seeds snap a few thousandths of a pixel off any line, which
  // rounding alone would take for four points in general position.
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b, 0.01, 5);
  const struct {
    const char* what;
    int corners[4][2];  // board corners (k, l) of the four seeds
  } cases[] = {
      {"one column", {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {"one row", {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {"three on a row, the fourth off it", {{1, 2}, {2, 2}, {3, 3}, {3, 2}}},
      {"three on a column, the fourth off it", {{3, 1}, {3, 2}, {4, 2}, {3, 3}}},
  };
  for (const auto& c : cases) {
    PointModel model;
    std::vector<NamedPoint*> seeds;
    for (const auto& corner : c.corners) {
      NamedPoint* p = nullptr;
      model.AddPoint(nullptr, D, nullptr, float(b.CornerX(corner[0]) + 0.2),
                     float(b.CornerY(corner[1]) - 0.3), &p, nullptr, false, false, false);
      seeds.push_back(p);
    }
    const GridSearchResult result = FindGrid(model, D, &image, seeds);
    EXPECT_STREQ(result.message, pointtexts::kSeedsNotASquare) << c.what;
    EXPECT_EQ(result.cornersAdded, 0) << c.what;
    EXPECT_EQ(model.RowCount(), 4) << c.what;
  }
  // Seeds around one square of the same board still grow the grid.
  PointModel model;
  const GridSearchResult result = FindGrid(model, D, &image, Seeds(model, b, 3, 2, 0.3, -0.2));
  EXPECT_EQ(result.message, nullptr);
  const GridErrors e = Measure(model, b, 3, 2);
  EXPECT_EQ(e.misnamed, 0);
  EXPECT_EQ(e.inner, 35);
}

TEST(GridFinder, ASecondRunKeepsTheFoundCornersAndStopsAfterTheSeedSquare) {
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b);
  PointModel model;
  const std::vector<NamedPoint*> seeds = Seeds(model, b, 3, 2);
  FindGrid(model, D, &image, seeds);
  const int rows = model.RowCount();
  const GridSearchResult again = FindGrid(model, D, &image, seeds);
  EXPECT_EQ(again.message, nullptr);
  EXPECT_EQ(again.cornersAdded, 0);
  EXPECT_EQ(model.RowCount(), rows);
}

TEST(GridFinder, CandidateToleranceAndReference) {
  // A 20-pixel grid map: tolerance ≈ 0.34 · 20.
  Array2D<double> map;
  const Vector2d from[4] = {{63, 63}, {63, 64}, {64, 64}, {64, 63}};
  const Vector2d to[4] = {{100, 100}, {100, 120}, {120, 120}, {120, 100}};
  ASSERT_TRUE(FitHomography(map, from, to, 4));
  FloatImage response;
  response.SetSize(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) response.rows[y][x] = FloatPixel(float(x), float(x), float(x));
  const GridCandidate c = MakeGridCandidate(65, 63, 64, 63, map, response);
  EXPECT_NEAR(c.x, 140.5, 1e-9);
  EXPECT_NEAR(c.y, 100.5, 1e-9);
  EXPECT_NEAR(c.tolerance, std::sqrt(2 * 4.8 * 4.8), 1e-4);
  EXPECT_EQ(c.reference, -1);  // (120.5, 100.5) lies outside the response
  // Bilinear interpolation wraps the right neighbour to column 0.
  EXPECT_NEAR(InterpolatedLuminance(response, 49.5, 3), 0.5 * 49, 1e-4);
}

TEST(GridFinder, TinyImagesAndSeedsOutsideReadOnlyTheImage) {
  for (int size : {1, 2, 3, 6}) {
    const FloatImage image = testsupport::RenderCheckerboard(size, size, Checkerboard(0.5, 0.5, 1, 4, 4));
    PointModel model;
    std::vector<NamedPoint*> seeds;
    const float where[4][2] = {{0, 0}, {-50, 3}, {1e6f, 1e6f}, {2, -1e6f}};
    for (const auto& w : where) {
      NamedPoint* p = nullptr;
      model.AddPoint(nullptr, D, nullptr, w[0], w[1], &p, nullptr, false, false, false);
      seeds.push_back(p);
    }
    FindGrid(model, D, &image, seeds);  // any message; no read outside, no NaN
    for (const NamedPoint* p : model.Rows())
      for (int i = 0; i < p->count; ++i) {
        EXPECT_TRUE(std::isfinite(p->data[i].x)) << size;
        EXPECT_TRUE(std::isfinite(p->data[i].y)) << size;
      }
  }
}

// From the picture to a file another tool reads: the found grid, saved, loads
// in Octave with every corner's position.
TEST(GridFinder, TheFoundGridSavesAndLoadsInOctave) {
  REQUIRE_TOOL("octave-cli");
  const Checkerboard b = Board20();
  const FloatImage image = testsupport::RenderCheckerboard(230, 190, b);
  PointModel model;
  FindGrid(model, D, &image, Seeds(model, b, 3, 2, 0.2, 0.3));
  const std::string path = testsupport::TempPath("grid.m");
  ASSERT_TRUE(WritePointsFile(path.c_str(), model, {{D, "board.hdr"}}, [](const std::string&, const char*) {}));
  const std::string script =
      "source('" + path + "');"
      "i = find(strcmp(Point_Names, 'P_65_64'));"
      "printf('%d %d %s %.2f %.2f\\n', numel(Point_Names), size(Points, 3), File_Names{1}, Points(i, 1), Points(i, 2));";
  std::string output;
  ASSERT_EQ(testsupport::RunCommand("octave-cli --no-gui --quiet --eval " + testsupport::ShellQuote(script), &output), 0)
      << output;
  const NamedPoint* corner = nullptr;
  for (const NamedPoint* p : model.Rows())
    if (p->name == "P_65_64") corner = p;
  ASSERT_NE(corner, nullptr);
  EXPECT_NEAR(corner->data[0].x, b.CornerX(5), 0.15);
  EXPECT_NEAR(corner->data[0].y, b.CornerY(3), 0.15);
  char expected[96];
  std::snprintf(expected, sizeof expected, "%d 1 board.hdr %.2f %.2f\n", model.RowCount(), corner->data[0].x,
                corner->data[0].y);
  EXPECT_NE(output.find(expected), std::string::npos) << output << " expected " << expected;
}

}  // namespace
