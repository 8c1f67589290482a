/*
 * Checks how the numbers typed into range fields become selection corners, and which other fields
 * must then be rewritten. An edit is passed with the current texts, whether a selection exists,
 * and its corners; the result says whether something changed, whether a selection is created, and
 * the texts to write back. Corners are inclusive, so a size is last minus first plus one.
 */
#include "app/viewmodel/SelectRange.h"

#include <gtest/gtest.h>

namespace {

using F = RangeField;

TEST(SelectRangeTest, TextsOfASelection) {
  const RangeTexts t = RangeTextsOf({10, 20, 14, 25});
  EXPECT_EQ(t.left, "10");
  EXPECT_EQ(t.top, "20");
  EXPECT_EQ(t.right, "14");
  EXPECT_EQ(t.bottom, "25");
  EXPECT_EQ(t.width, "5");
  EXPECT_EQ(t.height, "6");
}

// Two numbers are needed on each axis. The first three edits leave the vertical axis with only its
// top, and the height completes it: 10 + 5 - 1 = 14 and 20 + 6 - 1 = 25.
TEST(SelectRangeTest, NewSelectionAfterTheFourthNumber) {
  RangeTexts t;
  const SelectionCorners none;
  t.left = "10";
  EXPECT_FALSE(ApplyRangeEdit(F::Left, t, false, none).changed);
  t.top = "20";
  EXPECT_FALSE(ApplyRangeEdit(F::Top, t, false, none).changed);
  t.width = "5";
  EXPECT_FALSE(ApplyRangeEdit(F::Width, t, false, none).changed);
  t.height = "6";
  const RangeEditResult r = ApplyRangeEdit(F::Height, t, false, none);
  ASSERT_TRUE(r.changed);
  EXPECT_TRUE(r.creates);
  EXPECT_EQ(r.corners, (SelectionCorners{10, 20, 14, 25}));
  ASSERT_EQ(r.writes.size(), 2u);
  EXPECT_EQ(r.writes[0], std::make_pair(F::Right, std::string("14")));
  EXPECT_EQ(r.writes[1], std::make_pair(F::Bottom, std::string("25")));
}

TEST(SelectRangeTest, NewSelectionFromRightAndSize) {
  RangeTexts t;
  t.right = "9";
  t.width = "4";
  t.top = "-2";
  t.bottom = "3";
  t.height = "100";  // all three filled in: top and bottom win
  // Left follows as 9 - 4 + 1 = 6. The overruled height of 100 is not among the fields written
  // back.
  const RangeEditResult r = ApplyRangeEdit(F::Right, t, false, {});
  ASSERT_TRUE(r.creates);
  EXPECT_EQ(r.corners, (SelectionCorners{6, -2, 9, 3}));
  ASSERT_EQ(r.writes.size(), 1u);
  EXPECT_EQ(r.writes[0], std::make_pair(F::Left, std::string("6")));
}

TEST(SelectRangeTest, ChangesToAnExistingSelection) {
  const SelectionCorners cur{10, 20, 14, 25};
  RangeTexts t = RangeTextsOf(cur);
  // Left beyond right: nothing until right is at least as large.
  t.left = "16";
  EXPECT_FALSE(ApplyRangeEdit(F::Left, t, true, cur).changed);
  t.right = "18";
  // The left text of 16 was never applied to cur, yet it counts now: the corners come from the
  // texts, giving a width of 18 - 16 + 1 = 3.
  RangeEditResult r = ApplyRangeEdit(F::Right, t, true, cur);
  ASSERT_TRUE(r.changed);
  EXPECT_FALSE(r.creates);
  EXPECT_EQ(r.corners, (SelectionCorners{16, 20, 18, 25}));
  ASSERT_EQ(r.writes.size(), 1u);
  EXPECT_EQ(r.writes[0], std::make_pair(F::Width, std::string("3")));
  // A cleared width reads 0 and changes nothing.
  t = RangeTextsOf(cur);
  t.width = "";
  EXPECT_FALSE(ApplyRangeEdit(F::Width, t, true, cur).changed);
  t.height = "2";
  // The width text is still empty here, but editing the height leaves columns 10 to 14 alone and
  // sets bottom to 20 + 2 - 1 = 21.
  r = ApplyRangeEdit(F::Height, t, true, cur);
  EXPECT_EQ(r.corners, (SelectionCorners{10, 20, 14, 21}));
  EXPECT_EQ(r.writes[0], std::make_pair(F::Bottom, std::string("21")));
}

TEST(SelectRangeTest, HugeNumbersSaturate) {
  EXPECT_EQ(ReadRangeNumber("99999999999"), INT32_MAX);
  EXPECT_EQ(ReadRangeNumber("-99999999999"), INT32_MIN);
  EXPECT_EQ(ReadRangeNumber("12abc"), 12);
  EXPECT_EQ(ReadRangeNumber("x"), 0);
  const SelectionCorners cur{10, 20, 14, 25};
  RangeTexts t = RangeTextsOf(cur);
  t.width = "2147483647";
  // The sum 10 + 2147483647 - 1 does not fit in an int, so the right corner stops at INT32_MAX.
  const RangeEditResult r = ApplyRangeEdit(F::Width, t, true, cur);
  EXPECT_EQ(r.corners.x1, INT32_MAX);
}

}  // namespace
