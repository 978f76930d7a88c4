#pragma once
// A two-dimensional int grid [rows, columns], stored row by row.

#include <cstdint>
#include <vector>

namespace Framework::Customer {

struct IntGrid {
  int32_t rows = 0;
  int32_t columns = 0;
  std::vector<int32_t> cells;  // rows * columns, row-major

  IntGrid() = default;
  IntGrid(int32_t r, int32_t c)
      : rows(r), columns(c), cells(static_cast<std::size_t>(r) * static_cast<std::size_t>(c)) {}
  // @warning No bounds check: callers index within [0, rows) × [0, columns).
  int32_t& At(int32_t row, int32_t column) { return cells[static_cast<std::size_t>(row) * columns + column]; }
  int32_t At(int32_t row, int32_t column) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
  friend bool operator==(const IntGrid&, const IntGrid&) = default;
};

}  // namespace Framework::Customer
