// Marker geometry, the invalidation box, hit tests and what a press in a view
// picks or places.
#include <vector>

#include <gtest/gtest.h>

#include "points/PointMarkers.h"

namespace {

const int kDocA = 1, kDocB = 2;
const PointDocument A = &kDocA;
const PointDocument B = &kDocB;

TEST(PointMarkers, MeasuresFollowTheZoomWhenMagnified) {
  // Radii are cut to whole pixels, not rounded: 4 at zoom 1.75 gives 7, whose inner radius 7 ·
  // 0.6666 = 4.67 becomes 4, and 3 at zoom 0.5 gives 1. The gaps are 0 at radius 7 and open to 1
  // and 2 at radius 8. Without magnifying, the zoom has no effect.
  const struct { int size; bool magnify; float zoom; int r, r2, gap, dragGap; } cases[] = {
      {4, true, 2.0f, 8, 5, 1, 2},
      {4, true, 1.75f, 7, 4, 0, 0},
      {4, true, 1.0f, 4, 2, 0, 0},
      {4, false, 8.0f, 4, 2, 0, 0},
      {3, true, 0.5f, 1, 0, 0, 0},
      {12, true, 1.0f, 12, 7, 1, 2},  // 12 · 0.6666 = 7.9992, not 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " at zoom " << c.zoom << (c.magnify ? " magnified" : ""));
    const MarkerMeasures m = MeasureMarker(c.size, c.magnify, c.zoom);
    EXPECT_EQ(m.radius, c.r);
    EXPECT_EQ(m.innerRadius, c.r2);
    EXPECT_EQ(m.gap, c.gap);
    EXPECT_EQ(m.dragGap, c.dragGap);
  }
}

TEST(PointMarkers, ScreenPointsTruncateAndClientPixelsMapToTheirCentres) {
  // The zoom is applied before the offset: 10.5 · 2 - 7 = 14, and 3.75 · 2 + 5 = 12.5, which is
  // cut to 12.
  ScreenPoint p = PositionToScreen(10.5, 3.75, 2.0f, -7, 5);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 12);
  p = PositionToScreen(-0.75, 0, 1.0f, 0, 0);
  // Rounding down would give -1 here.
  EXPECT_EQ(p.x, 0);  // toward zero
  double x, y;
  // Half a pixel is added before dividing by the zoom: (14 - 4 + 0.5) / 1 = 10.5. Sent back
  // through PositionToScreen with the same offset, 14.5 is cut to 14, the pixel it came from.
  ScreenToPosition(14, 12, 1.0f, 4, 2, &x, &y);
  EXPECT_EQ(x, 10.5);
  EXPECT_EQ(y, 10.5);
}

TEST(PointMarkers, LinesAndLabel) {
  // Size 4 at zoom 2 gives radius 8, inner radius 5 and gap 1, the numbers behind the coordinates
  // below.
  const MarkerMeasures m = MeasureMarker(4, true, 2.0f);
  const ScreenPoint p{100, 50};
  const std::vector<MarkerLine> arms = MarkerArms(p, m);
  ASSERT_EQ(arms.size(), 4u);
  // Each arm runs from the outer radius in to the inner one: 100 - 8 = 92 to 100 - 5 = 95. The
  // first arm is the top left, the last the top right.
  EXPECT_EQ((std::vector<int>{arms[0].x0, arms[0].y0, arms[0].x1, arms[0].y1}), (std::vector<int>{92, 42, 95, 45}));
  EXPECT_EQ((std::vector<int>{arms[3].x0, arms[3].y0, arms[3].x1, arms[3].y1}), (std::vector<int>{108, 42, 105, 45}));
  const std::vector<MarkerLine> thin = MarkerDiagonals(p, m.radius, m.gap);
  // The thin diagonals go further in, to the gap: from 100 + 8 = 108 to 100 + 1 = 101.
  EXPECT_EQ((std::vector<int>{thin[1].x0, thin[1].y0, thin[1].x1, thin[1].y1}), (std::vector<int>{108, 58, 101, 51}));
  const ScreenPoint label = MarkerLabelOrigin(p, m);
  // The label starts one pixel right of the marker, 100 + 8 + 1, and 16 pixels above its top, 50 -
  // 8 - 16 = 26.
  EXPECT_EQ(label.x, 109);
  EXPECT_EQ(label.y, 26);
}

TEST(PointMarkers, InvalidationBoxGrowsByTheName) {
  const MarkerMeasures m = MeasureMarker(4, true, 1.0f);
  ScreenRect box = MarkerInvalidationBox(ScreenPoint{20, 30}, m, false, 50, 13);
  // Radius 4 plus a margin of 2 gives 14 and 24; the right and bottom edges lie one pixel further
  // out, at 27 and 37.
  EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}), (std::vector<int>{14, 24, 27, 37}));
  box = MarkerInvalidationBox(ScreenPoint{20, 30}, m, true, 50, 13);
  // The name lifts the top by its height, 24 - 13 = 11, and pushes the right edge out to 76; the
  // left and bottom edges stay.
  EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}), (std::vector<int>{14, 11, 76, 37}));
}

PointModel* Positions(PointModel* model, const std::vector<std::pair<float, float>>& where) {
  // Without a name the model numbers the points itself, Pt_0, Pt_1 and so on, which the tie test
  // below relies on.
  for (const auto& w : where)
    model->AddPoint(nullptr, A, nullptr, w.first, w.second, nullptr, nullptr, false, false, false);
  return model;
}

TEST(PointMarkers, AMarkerReachesAClipThroughItsLinesOrItsLabelOnly) {
  // Marker at (100, 100), radius 4: lines within 96 … 104, the 5-pixel pen to
  // 94 … 106; label at (105, 80), 16 high.
  const MarkerMeasures m = MeasureMarker(4, false, 1.0f);
  const ScreenPoint p{100, 100};
  const struct {
    const char* what;
    ScreenRect clip;
    bool names;
    int width;
    // The width comes from a callback, and this flag says whether it may be called. It is asked
    // for only when the lines miss the clip, names are on and the label's rows and left edge leave
    // the answer open. From 105, a width of 30 ends before the clip at 150, while 60 reaches past
    // it.
    bool reaches, widthAsked;
  } cases[] = {
      {"over the centre", {98, 98, 103, 103}, true, 30, true, false},
      {"the pen's last column", {106, 100, 110, 101}, false, 0, true, false},
      {"the pen's last row, above", {96, 93, 97, 95}, false, 0, true, false},
      {"well below", {0, 200, 50, 250}, true, 30, false, false},
      {"left of the marker on the label's rows", {0, 80, 90, 90}, true, 30, false, false},
      {"right of a short label", {150, 85, 160, 90}, true, 30, false, true},
      {"under a long label", {150, 85, 160, 90}, true, 60, true, true},
      {"under a long label, names off", {150, 85, 160, 90}, false, 60, false, false},
  };
  for (const auto& c : cases) {
    // The flag starts afresh for each case, so an earlier call cannot count for a later one.
    bool asked = false;
    EXPECT_EQ(MarkerMayReach(p, m, c.names, 16, c.clip, [&] { asked = true; return c.width; }), c.reaches)
        << c.what;
    EXPECT_EQ(asked, c.widthAsked) << c.what;
  }
  // A magnified radius at the end of the int range covers everything, without overflow.
  MarkerMeasures huge = m;
  // This is the largest int, so adding even the pen's margin or the marker's position to it in int
  // arithmetic would overflow.
  huge.radius = 2147483647;
  EXPECT_TRUE(MarkerMayReach(ScreenPoint{2147483647, -5}, huge, true, 16, ScreenRect{0, 0, 10, 10},
                             [] { return 2147483647; }));
}

TEST(PointMarkers, HitTestPicksTheNearestInsideTheBoxAndTiesGoToArrayOrder) {
  PointModel model;
  // Distances² from (10, 10): 5, 2, 2, outside (dx 4.5).
  Positions(&model, {{12, 11}, {11, 11}, {9, 9}, {14.5f, 10}});
  PointHit hit = HitTestPoints(model, A, 10, 10, 4);
  // Rows 1 and 2 are equally near, and the one created first wins.
  EXPECT_EQ(hit.point, model.Rows()[1]);
  EXPECT_EQ(hit.entry, 0);
  EXPECT_EQ(HitTestPoints(model, B, 10, 10, 4).point, nullptr);  // other document
  // dx = dy = 4 exactly is inside.
  EXPECT_EQ(HitTestPoints(model, A, 18.5, 14, 4).point, model.Rows()[3]);
  EXPECT_EQ(HitTestPoints(model, A, 30, 30, 4).point, nullptr);
  // The creation order decides ties, not the list order.
  model.SortByColumn(kColumnName);
  model.SortByColumn(kColumnName);  // descending: the list order is reversed
  // The list now runs from Pt_3 down to Pt_0, so a tie settled by list order would give Pt_2.
  EXPECT_EQ(HitTestPoints(model, A, 10, 10, 4).point->name, "Pt_1");
}

TEST(PointMarkers, CtrlPressGivesThePositionToTheFirstRowWithoutOne) {
  PointModel model;
  model.AddPoint(nullptr, A, "has", 1, 1, nullptr, nullptr, false, false, false);
  model.AddPoint(nullptr, B, "other", 1, 1, nullptr, nullptr, false, false, false);
  model.AddPoint(nullptr, nullptr, "empty", 0, 0, nullptr, nullptr, false, false, false);
  // The row "has" is passed over because it has a position in A; one in B does not count, so
  // "other" comes first.
  PointHit hit = PressInView(model, A, 20, 30, true, -1, 4);
  EXPECT_EQ(hit.point->name, "other");
  // This row already held a position in B, so the index is taken from the hit and not assumed to
  // be 0.
  EXPECT_EQ(hit.point->data[hit.entry].x, 20);
  EXPECT_EQ(hit.point->xText, "20.0000");
  hit = PressInView(model, A, 21, 31, true, -1, 4);
  EXPECT_EQ(hit.point->name, "empty");
  EXPECT_EQ(hit.entry, 0);
  // Every row has a position in A: a new row, dragged at once.
  hit = PressInView(model, A, 22, 32, true, -1, 4);
  // The three rows with names of their own use up no number, so the new row starts at Pt_0.
  EXPECT_EQ(hit.point->name, "Pt_0");
  EXPECT_EQ(hit.entry, 0);
  EXPECT_EQ(model.RowCount(), 4);
}

TEST(PointMarkers, CtrlPressOnAnEmptyListMakesARow) {
  PointModel model;
  const PointHit hit = PressInView(model, A, 2, 3, true, -1, 4);
  ASSERT_NE(hit.point, nullptr);
  EXPECT_EQ(hit.point->name, "Pt_0");
}

TEST(PointMarkers, PlainPressPicksOrGivesThePositionToTheSelectionMark) {
  PointModel model;
  model.AddPoint(nullptr, A, "near", 10, 10, nullptr, nullptr, false, false, false);
  model.AddPoint(nullptr, nullptr, "marked", 0, 0, nullptr, nullptr, false, false, false);
  // A point within reach wins over the selection mark, and the marked row stays without a
  // position.
  EXPECT_EQ(PressInView(model, A, 11, 11, false, 1, 4).point->name, "near");
  // Nothing in the box: the selection mark's row gets the position.
  PointHit hit = PressInView(model, A, 50, 50, false, 1, 4);
  EXPECT_EQ(hit.point->name, "marked");
  EXPECT_EQ(hit.point->data[hit.entry].y, 50);
  // The marked row already has a position here, or there is no mark: nothing.
  EXPECT_EQ(PressInView(model, A, 80, 80, false, 1, 4).point, nullptr);
  EXPECT_EQ(PressInView(model, A, 80, 80, false, -1, 4).point, nullptr);
  // Unlike a Ctrl press, none of these plain presses added a row.
  EXPECT_EQ(model.RowCount(), 2);
}

TEST(PointMarkers, HitBoxIsInImagePixelsWhateverTheZoom) {
  // Magnify off at zoom 8 keeps the marker at radius 4 on screen, but the hit
  // box is still ±4 image pixels (±32 screen pixels).
  PointModel model;
  Positions(&model, {{10, 10}});
  EXPECT_EQ(MeasureMarker(4, false, 8.0f).radius, 4);
  double x, y;
  // The pixel maps to x = 111.5 / 8 = 13.9375, which is 3.9375 from the point and so just inside
  // 4, although the press is 31 screen pixels from a marker drawn with radius 4.
  ScreenToPosition(int(10 * 8 + 31), int(10 * 8), 8.0f, 0, 0, &x, &y);
  EXPECT_NE(HitTestPoints(model, A, x, y, 4).point, nullptr);
}

TEST(PointMarkers, PaintLeavesTheExcludedPointOut) {
  PointModel model;
  Positions(&model, {{1, 1}, {2, 2}, {3, 3}});
  model.AddPoint(nullptr, B, "b", 1, 1, nullptr, nullptr, false, false, false);
  // The middle point is left out by its pointer and "b" by its document; the others keep their
  // list order.
  const std::vector<PointHit> markers = MarkersOfDocument(model, A, model.Rows()[1]);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].point, model.Rows()[0]);
  EXPECT_EQ(markers[1].point, model.Rows()[2]);
}

TEST(PointMarkers, ADragKeepsTheGrabOffsetAndEndsWhenItsPointGoes) {
  PointModel model;
  Positions(&model, {{10, 10}});
  const PointHit hit = PressInView(model, A, 11.5, 9, false, -1, 4);
  ASSERT_NE(hit.point, nullptr);
  PointDrag drag;
  // The grab is 1.5 right of and 1 above the point. The drag keeps that offset, so moving the
  // pointer to (21.5, 19) puts the point at (20, 20) and not under the pointer.
  drag.Start(hit, 11.5, 9);
  EXPECT_TRUE(drag.Active(model));
  drag.MoveTo(model, 21.5, 19, nullptr);
  EXPECT_EQ(hit.point->data[0].x, 20);
  EXPECT_EQ(hit.point->data[0].y, 20);
  EXPECT_EQ(hit.point->xText, "20.0000");
  // Align to minimum: the dragged position lands on the refined darkest pixel.
  FloatImage image;
  image.SetSize(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) image.rows[y][x] = FloatPixel(1, 1, 1);
  // Rows are indexed before columns, so the dark pixel is at column 18, row 22, two pixels left of
  // and two below (20, 20). Its centre is (18.5, 22.5).
  image.rows[22][18] = FloatPixel(0, 0, 0);
  drag.MoveTo(model, 21.5, 19, &image);
  EXPECT_EQ(hit.point->data[0].x, 18.5);
  EXPECT_EQ(hit.point->data[0].y, 22.5);
  // The dragged row leaves the model here, so the test reads nothing through hit.point afterwards;
  // Active and MoveTo are given the model to find that out.
  model.DeleteAllPoints();
  EXPECT_FALSE(drag.Active(model));
  drag.MoveTo(model, 1, 1, nullptr);  // nothing to move, nothing read
  drag.End();
  // End puts the drag back to no point and entry -1.
  EXPECT_EQ(drag.point, nullptr);
  EXPECT_EQ(drag.entry, -1);
}

}  // namespace
