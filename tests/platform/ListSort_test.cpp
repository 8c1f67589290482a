// The list control's sort: stable, and whole and bounded for any compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/ListSort.h"

namespace {

bool IsPermutation(const std::vector<int>& order, int n) {
  std::vector<int> sorted(order);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < n; ++i)
    if (sorted.size() != size_t(n) || sorted[size_t(i)] != i) return false;
  return true;
}

// Against std::stable_sort on keys with many ties, at sizes around the merge widths.
TEST(ListSortTest, MatchesAStableSortOnKeysWithTies) {
  std::mt19937 random(7);
  for (int n : {0, 1, 2, 3, 7, 8, 9, 31, 64, 100}) {
    std::vector<int> keys{};
    keys.resize(size_t(n));
    for (int& k : keys) k = int(random() % 4);
    std::vector<int> expected{};
    expected.resize(size_t(n));
    for (int i = 0; i < n; ++i) expected[size_t(i)] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    const std::vector<int> order =
        listsort::StableOrder(n, [&](int a, int b) { return keys[size_t(a)] - keys[size_t(b)]; });
    EXPECT_EQ(order, expected) << n;
  }
}

// A compare that only knows "less than one pixel apart is equal" is not
// transitive; one that answers at random contradicts itself. Either way every
// row comes back once, compares stay in range, and rows the compare never
// ranks against each other keep their order.
TEST(ListSortTest, NonTransitiveAndContradictoryComparesLoseNoRowAndStayInRange) {
  const std::vector<double> x = {0.0, 0.6, 1.2, 1.8, 2.4, 0.3, 0.9, 5.0, 4.5, 0.1};
  const int n = int(x.size());
  int outOfRange = 0;
  auto truncating = [&](int a, int b) {
    if (a < 0 || b < 0 || a >= n || b >= n) ++outOfRange;
    return int(x[size_t(a)] - x[size_t(b)]);
  };
  const std::vector<int> order = listsort::StableOrder(n, truncating);
  EXPECT_TRUE(IsPermutation(order, n));
  // 5.0 and 4.5 differ by less than one: equal, so they keep their order.
  const auto at = [&](int row) { return std::find(order.begin(), order.end(), row) - order.begin(); };
  EXPECT_LT(at(7), at(8));
  EXPECT_EQ(outOfRange, 0);

  std::mt19937 random(11);
  long compares = 0;
  const int big = 500;
  const std::vector<int> shuffled = listsort::StableOrder(big, [&](int a, int b) {
    if (a < 0 || b < 0 || a >= big || b >= big) ++outOfRange;
    ++compares;
    return int(random() % 3) - 1;
  });
  EXPECT_TRUE(IsPermutation(shuffled, big));
  EXPECT_EQ(outOfRange, 0);
  EXPECT_LE(compares, long(big) * 10);  // n log2 n at most
}

}  // namespace
