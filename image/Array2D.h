#pragma once
// A two-dimensional array in one block of equal rows: the dense matrices of the
// linear algebra (Array2D<double>, rows × cols, rowBytes = cols × 8) and the
// point editor's grid of positions. Sizing never initialises the contents.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename T>
class Array2D {
  static_assert(std::is_trivially_copyable<T>::value, "Array2D moves its block as bytes");

 public:
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t rowBytes = 0;
  T* data = nullptr;  // null exactly when the array is empty

  Array2D() = default;
  // Empty when either size is 0 (or negative), or when the block cannot be had.
  Array2D(int columns, int rowCount) { Allocate(columns, rowCount, RowBytesFor(columns)); }
  Array2D(const Array2D& source) {
    if (source.data && Allocate(source.cols, source.rows, source.rowBytes))
      std::memcpy(data, source.data, BlockBytes());
  }
  Array2D& operator=(const Array2D&) = delete;
  ~Array2D() { Free(); }

  bool IsEmpty() const { return data == nullptr; }

  // Keeps the contents when nothing changes; otherwise a fresh block, or an
  // empty array when it cannot be allocated.
  void Resize(int columns, int rowCount, int bytesPerRow) {
    if (columns == cols && rowCount == rows && bytesPerRow == rowBytes) return;
    Free();
    Allocate(columns, rowCount, bytesPerRow);
  }
  // The usual shape: rows packed without padding.
  void Resize(int columns, int rowCount) { Resize(columns, rowCount, RowBytesFor(columns)); }

  void Free() {
    std::free(data);
    data = nullptr;
    cols = rows = rowBytes = 0;
  }

  void Fill(const T& value) {
    for (int i = 0; i < rows; ++i) {
      T* row = Row(i);
      for (int j = 0; j < cols; ++j) row[j] = value;
    }
  }

  T* Row(int i) { return reinterpret_cast<T*>(reinterpret_cast<char*>(data) + int64_t(i) * rowBytes); }
  const T* Row(int i) const {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(data) + int64_t(i) * rowBytes);
  }
  T& operator()(int row, int col) { return Row(row)[col]; }
  const T& operator()(int row, int col) const { return Row(row)[col]; }

  void Swap(Array2D& other) {
    std::swap(cols, other.cols);
    std::swap(rows, other.rows);
    std::swap(rowBytes, other.rowBytes);
    std::swap(data, other.data);
  }

 private:
  static int64_t RowBytesFor(int columns) { return int64_t(columns) * int64_t(sizeof(T)); }
  size_t BlockBytes() const { return size_t(rows) * size_t(rowBytes); }

  bool Allocate(int64_t columns, int64_t rowCount, int64_t bytesPerRow) {
    if (columns <= 0 || rowCount <= 0 || bytesPerRow < RowBytesFor(int(columns)) ||
        bytesPerRow > INT32_MAX)
      return false;
    // Sizes come from callers' arithmetic; a product that cannot be addressed is refused.
    if (uint64_t(rowCount) > (uint64_t(1) << 40) / uint64_t(bytesPerRow)) return false;
    T* block = static_cast<T*>(std::malloc(size_t(rowCount) * size_t(bytesPerRow)));
    if (!block) return false;
    data = block;
    cols = int32_t(columns);
    rows = int32_t(rowCount);
    rowBytes = int32_t(bytesPerRow);
    return true;
  }
};
