#include "app/viewmodel/Selection.h"

#include <gtest/gtest.h>

namespace {

const ViewPoint kOrigin{0, 0};

SelectionCorners C(int x0, int y0, int x1, int y1) { return SelectionCorners{x0, y0, x1, y1}; }

// Drags with the left button at zoom 1 and origin 0, on a 30 × 20 image.
bool Drag(SelectionState* s, int x, int y, bool space = false, bool restrict = true) {
  return DragSelection(s, {x, y}, 1.0f, kOrigin, space, restrict, 30, 20);
}

TEST(SelectionTest, CreatingAndSwappingCorners) {
  SelectionState s;
  StartSelection(&s, {15, 7}, 1.0f, kOrigin, true, 30, 20);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(s.corners, C(15, 7, 15, 7));
  ASSERT_TRUE(Drag(&s, 20, 10));
  EXPECT_EQ(s.corners, C(15, 7, 20, 10));
  // Past the starting pixel to the left and up: corners exchange, the drag goes on with the other.
  ASSERT_TRUE(Drag(&s, 10, 5));
  EXPECT_EQ(s.corners, C(10, 5, 15, 7));
  EXPECT_EQ(s.grabX, GrabX::X0);
  EXPECT_EQ(s.grabY, GrabY::Y0);
  ASSERT_TRUE(Drag(&s, 12, 6));
  EXPECT_EQ(s.corners, C(12, 6, 15, 7));
  EndDrag(&s);
  EXPECT_FALSE(Drag(&s, 0, 0));
  EXPECT_EQ(s.corners, C(12, 6, 15, 7));
}

TEST(SelectionTest, StartClampsToTheImageWhenRestricted) {
  SelectionState s;
  StartSelection(&s, {-4, 50}, 1.0f, kOrigin, true, 30, 20);
  EXPECT_EQ(s.corners, C(0, 19, 0, 19));
  StartSelection(&s, {-4, 50}, 1.0f, kOrigin, false, 30, 20);
  EXPECT_EQ(s.corners, C(-4, 50, -4, 50));
  // Left of the image the press floors: -0.5 screen pixels at zoom 2 is column -1.
  StartSelection(&s, {-1, 0}, 2.0f, kOrigin, false, 30, 20);
  EXPECT_EQ(s.corners.x0, -1);
}

TEST(SelectionTest, ClampingResizeAgainstMove) {
  SelectionState s;
  s.active = true;
  s.corners = C(5, 5, 14, 14);
  // Resize: dragging the right edge past the image stops at width - 1.
  ASSERT_EQ(PressOnSelection(&s, {15, 10}, 1.0f, kOrigin), PressOutcome::Resizing);
  EXPECT_EQ(s.grabX, GrabX::X1);
  Drag(&s, 45, 10);
  EXPECT_EQ(s.corners, C(5, 5, 29, 14));
  Drag(&s, 45, 10, false, false);
  EXPECT_EQ(s.corners, C(5, 5, 45, 14));
  EndDrag(&s);
  // Move: against the left edge the width is kept.
  s.corners = C(5, 5, 14, 14);
  ASSERT_EQ(PressOnSelection(&s, {10, 10}, 1.0f, kOrigin), PressOutcome::Moving);
  EXPECT_EQ(s.moveOffsetX, 5);
  Drag(&s, 2, 10);
  EXPECT_EQ(s.corners, C(0, 5, 9, 14));
  Drag(&s, 40, 30);
  EXPECT_EQ(s.corners, C(20, 10, 29, 19));
  EndDrag(&s);
  // Resize: the left edge dragged past the image only stops there.
  s.corners = C(5, 5, 14, 14);
  ASSERT_EQ(PressOnSelection(&s, {5, 10}, 1.0f, kOrigin), PressOutcome::Resizing);
  Drag(&s, -3, 10);
  EXPECT_EQ(s.corners, C(0, 5, 14, 14));
}

TEST(SelectionTest, SpaceDuringAResizeMovesWithTheGrabbedEdge) {
  SelectionState s;
  s.active = true;
  s.corners = C(5, 5, 14, 14);
  ASSERT_EQ(PressOnSelection(&s, {15, 10}, 1.0f, kOrigin), PressOutcome::Resizing);
  Drag(&s, 18, 10, true);
  EXPECT_EQ(s.corners, C(9, 5, 18, 14));
}

TEST(SelectionTest, PressRules) {
  SelectionState s;
  s.active = true;
  s.corners = C(10, 10, 29, 29);  // on screen (10, 10)-(30, 30) at zoom 1
  EXPECT_EQ(PressOnSelection(&s, {5, 20}, 1.0f, kOrigin), PressOutcome::Dropped);  // 5 outside
  EXPECT_FALSE(s.active);
  s.active = true;
  EXPECT_EQ(PressOnSelection(&s, {6, 20}, 1.0f, kOrigin), PressOutcome::Resizing);
  EXPECT_EQ(s.grabX, GrabX::X0);
  EXPECT_EQ(s.grabY, GrabY::None);
  EXPECT_EQ(PressOnSelection(&s, {29, 11}, 1.0f, kOrigin), PressOutcome::Resizing);
  EXPECT_EQ(s.grabX, GrabX::X1);
  EXPECT_EQ(s.grabY, GrabY::Y0);
  EXPECT_EQ(PressOnSelection(&s, {20, 20}, 1.0f, kOrigin), PressOutcome::Moving);
  EXPECT_TRUE(s.moving);
  EXPECT_EQ(s.moveOffsetX, 10);
  // Narrower than 10 screen pixels: a press inside grabs x1 and y1 (the later tests win).
  s.corners = C(10, 10, 13, 13);
  EXPECT_EQ(PressOnSelection(&s, {12, 12}, 1.0f, kOrigin), PressOutcome::Resizing);
  EXPECT_EQ(s.grabX, GrabX::X1);
  EXPECT_EQ(s.grabY, GrabY::Y1);
  EXPECT_FALSE(s.moving);
}

TEST(SelectionTest, ScreenRectangles) {
  EXPECT_EQ(SelectionClientRect(C(1, 2, 3, 4), 4.0f, {-3, 5}), (ViewRect{1, 13, 13, 25}));
  EXPECT_EQ(SelectionClientRect(C(1, 2, 4, 4), 0.5f, {0, 0}), (ViewRect{0, 1, 2, 2}));
  EXPECT_EQ(ImageClientRect(30, 20, 2.0f, {-3, 5}), (ViewRect{-3, 5, 57, 45}));
  EXPECT_EQ(AllOf(30, 20), C(0, 0, 29, 19));
}

TEST(SelectionTest, SizingCursors) {
  const ViewRect r{10, 10, 30, 30};
  const struct {
    ViewPoint p;
    SizingCursor cursor;
  } cases[] = {
      {{7, 20}, SizingCursor::Horizontal},   {{28, 20}, SizingCursor::Horizontal},
      {{20, 12}, SizingCursor::Vertical},    {{20, 34}, SizingCursor::Vertical},
      {{11, 11}, SizingCursor::DiagonalNwSe}, {{29, 29}, SizingCursor::DiagonalNwSe},
      {{29, 11}, SizingCursor::DiagonalNeSw}, {{11, 29}, SizingCursor::DiagonalNeSw},
      {{20, 20}, SizingCursor::None},        {{5, 20}, SizingCursor::None},
  };
  for (const auto& c : cases) EXPECT_EQ(SizingCursorAt(r, c.p), c.cursor) << c.p.x << "," << c.p.y;
  // A selection less than 10 pixels wide leaves the cursor alone.
  EXPECT_EQ(SizingCursorAt(ViewRect{10, 10, 16, 40}, {12, 20}), SizingCursor::None);
}

// Counts how many of the rectangles hold (x, y).
int Hits(const std::vector<ViewRect>& rects, int x, int y) {
  int n = 0;
  for (const ViewRect& r : rects) n += x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  return n;
}

bool In(const ViewRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

TEST(SelectionBandsTest, CoverExactlyTheirSetsOnce) {
  const ViewRect image{0, 0, 20, 16};
  const ViewRect sels[] = {
      {4, 3, 10, 9},      // inside
      {-5, 2, 8, 30},     // beyond the left and bottom edges
      {25, 20, 30, 30},   // wholly outside
      {0, 0, 20, 16},     // the image itself
      {12, 8, 6, 4},      // right and bottom before left and top: taken as empty
      {10, 2, 14, 6},
  };
  for (const ViewRect& a : sels)
    for (const ViewRect& b : sels) {
      const auto inverted = InvertedBands(image, a);
      const auto moved = InvertedMoveBands(image, a, b);
      const auto black = BlackMoveBands(image, a, b);
      const auto diff = RectDifference(a, b);
      for (int y = -8; y < 34; ++y)
        for (int x = -8; x < 34; ++x) {
          const bool inImage = In(image, x, y), inA = In(a, x, y), inB = In(b, x, y);
          ASSERT_EQ(Hits(inverted, x, y), int(inImage && !inA)) << x << "," << y;
          // After a move, the image outside the new selection is inverted exactly once.
          const bool invertedBefore = inImage && !inB;
          ASSERT_EQ(invertedBefore ^ (Hits(moved, x, y) == 1), inImage && !inA) << x << "," << y;
          ASSERT_LE(Hits(moved, x, y), 1);
          ASSERT_EQ(Hits(black, x, y), int(inImage && inB && !inA)) << x << "," << y;
          ASSERT_EQ(Hits(diff, x, y), int(inA != inB)) << x << "," << y;
        }
    }
}

TEST(SelectionBandsTest, InsideSelectionGivesTheFourBands) {
  const auto bands = InvertedBands({0, 0, 20, 16}, {4, 3, 10, 9});
  ASSERT_EQ(bands.size(), 4u);
  EXPECT_EQ(bands[0], (ViewRect{0, 0, 20, 3}));
  EXPECT_EQ(bands[1], (ViewRect{0, 9, 20, 16}));
  EXPECT_EQ(bands[2], (ViewRect{0, 3, 4, 9}));
  EXPECT_EQ(bands[3], (ViewRect{10, 3, 20, 9}));
}

}  // namespace
