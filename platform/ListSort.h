#pragma once
// The list control's sort, without Qt: the new order of n rows under a
// three-way compare of the program's (negative: a before b).
#include <algorithm>
#include <functional>
#include <vector>

namespace listsort {

// A merge sort that moves a row before an earlier one only when the compare
// says the later row comes first, so rows that compare equal keep their order.
// It asks only about pairs of rows in range and ends after O(n log n) compares
// whatever the answers, so a compare that is not transitive (or contradicts
// itself) gives some order of all rows, never a crash or a lost row.
// order[i] is the old index of the row that goes to position i.
inline std::vector<int> StableOrder(int n, const std::function<int(int a, int b)>& compare) {
  std::vector<int> order(size_t(n > 0 ? n : 0)), scratch(order.size());
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, order.size()), hi = std::min(lo + 2 * width, order.size());
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) scratch[out++] = compare(order[b], order[a]) < 0 ? order[b++] : order[a++];
      while (a < mid) scratch[out++] = order[a++];
      while (b < hi) scratch[out++] = order[b++];
    }
    order.swap(scratch);
  }
  return order;
}

}  // namespace listsort
