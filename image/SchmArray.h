#pragma once
// The growable array of the point editor (PointModel's points and each point's
// entries; nothing else uses it today): contiguous
// storage whose capacity doubles when full, removal that fills the hole with the
// last element (order is not kept), and a search from the end, where recently
// appended elements lie. Misuse is reported on stderr and ignored; running out
// of memory ends the process, as nothing that uses these arrays can go on without.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "image/Diagnostics.h"

template <typename T>
class SCHMARRAY {
 public:
  T* data = nullptr;
  int count = 0;     // elements in use: 0 … count − 1
  int capacity = 0;  // elements the storage holds (elements past count stay constructed)

  static constexpr int kNotFound = -999;

  explicit SCHMARRAY(int initialCapacity = 0) {
    if (initialCapacity > 0 && FitsAllocation(initialCapacity)) {
      data = new (std::nothrow) T[size_t(initialCapacity)];
      // A failed first allocation is not fatal: the first Append grows from nothing.
      if (data) capacity = initialCapacity;
    }
  }

  virtual void OnElementMoved(int /*index*/) {}
  virtual void OnRangeRemoved(int /*from*/, int /*to*/) {}

  virtual ~SCHMARRAY() {
    SCHMARRAY::OnRangeRemoved(0, count);
    count = 0;
    delete[] data;
  }

  SCHMARRAY(const SCHMARRAY&) = delete;
  SCHMARRAY& operator=(const SCHMARRAY&) = delete;

  virtual void truncate(int index) {
    if (index < 0 || index >= count) {
      ErrorPrintf("SCHMARRAY::truncate: bad index %d", index);
      return;
    }
    OnRangeRemoved(index, count);
    count = index;
  }

  // n = 0 doubles the capacity (1 from none); otherwise makes room for n elements.
  virtual void Grow(int n) {
    int64_t newCapacity;
    if (n == 0) {
      newCapacity = capacity > 0 ? int64_t(capacity) * 2 : 1;
    } else {
      if (n <= capacity) return;
      newCapacity = n;
    }
    T* storage = nullptr;
    if (FitsAllocation(newCapacity)) storage = new (std::nothrow) T[size_t(newCapacity)];
    if (!storage) {
      errno = ENOMEM;
      FatalErrorPrintf("SCHMARRAY: realloc failed");
    }
    for (int i = 0; i < count; ++i) {
      storage[i] = data[i];
      OnElementMoved(i);
    }
    delete[] data;
    data = storage;
    capacity = int(newCapacity);
  }

  // Elements between the old and the new count are whatever the storage holds.
  virtual void SetSize(int n) {
    if (n <= 0) return;
    Grow(n);
    count = n;
  }

  // compare is a three-way comparison in the C library's style. The elements are
  // moved as T (never as raw bytes), so class elements stay intact.
  virtual void Sort(int (*compare)(const void*, const void*)) {
    if (count < 2) return;
    std::stable_sort(data, data + count,
                     [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
  }

  void Append(const T& element) {
    if (count == capacity) {
      // element may live in the storage that Grow is about to free.
      const T copy(element);
      Grow(0);
      data[count] = copy;
    } else {
      data[count] = element;
    }
    ++count;
  }

  int Find(const T& element) const {
    for (int i = count - 1; i >= 0; --i)
      if (data[i] == element) return i;
    return kNotFound;
  }

  void remove(int index) {
    if (index == kNotFound) return;  // the answer of a failed Find
    if (index < 0 || index >= count) {
      ErrorPrintf("SCHMARRAY::remove: invalid index %d", index);
      return;
    }
    --count;
    data[index] = data[count];
    OnElementMoved(count);
  }

  void Clear() {
    OnRangeRemoved(0, count);
    count = 0;
  }

 private:
  static bool FitsAllocation(int64_t n) {
    return n <= std::numeric_limits<int>::max() &&
           uint64_t(n) <= uint64_t(std::numeric_limits<ptrdiff_t>::max()) / sizeof(T);
  }
};
