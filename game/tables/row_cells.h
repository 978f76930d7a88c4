#pragma once
// The cells of one table row, read by column index as the generated row readers do: a column past the
// row's end throws System.IndexOutOfRangeException.

#include <string>
#include <string_view>
#include <vector>

#include "game/tables/customer_gen_csv.h"
#include "game/tables/text_split.h"

namespace Framework::Utility::CsvHelper {

class RowCells {
 public:
  explicit RowCells(std::string_view line) : cells_(Customer::SplitViews(line, ',')) {}
  std::string_view operator[](std::size_t column) const {
    if (column >= cells_.size()) Customer::ThrowIndexOutOfRange();
    return cells_[column];
  }
  std::size_t Size() const { return cells_.size(); }

 private:
  std::vector<std::string_view> cells_;
};

}  // namespace Framework::Utility::CsvHelper
