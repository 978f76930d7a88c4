#pragma once
// A table of rows of type Row keyed by the raw text of cell 0, filled in file order. Derived tables read one
// row from its cells (ReadRow) and name themselves.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/exception.h"
#include "engine/number_text.h"
#include "game/tables/basic_csv.h"
#include "game/tables/row_cells.h"

namespace Framework::Utility::CsvHelper {

template <class Row>
class KeyedCsv : public BasicCsv {
 public:
  using RowPtr = std::shared_ptr<const Row>;

  void AnalysisCsv(const std::vector<std::string>& lines, const Action& action) override {
    for (const std::string& line : lines) {
      RowCells cells(line);
      auto row = std::make_shared<const Row>(ReadRow(cells));
      CustomerRowHandler(std::string(cells[0]), row);
    }
    if (action) action();
  }

  // Adds the row under key; a key already present throws System.ArgumentException.
  virtual void CustomerRowHandler(const std::string& key, const RowPtr& row) {
    if (!_dict.emplace(key, row).second)
      throw Engine::Exception("System.ArgumentException",
                              "An item with the same key has already been added. Key: " + key);
  }

  RowPtr GetRowByKey(std::string_view key) const {
    auto it = _dict.find(std::string(key));
    return it == _dict.end() ? nullptr : it->second;
  }
  // The row under the decimal text of id.
  RowPtr GetRowByKey(int32_t id) const { return GetRowByKey(Engine::FormatInt(id)); }
  std::size_t Count() const { return _dict.size(); }

 protected:
  using BasicCsv::BasicCsv;
  virtual Row ReadRow(const RowCells& cells) const = 0;

  std::unordered_map<std::string, RowPtr> _dict;
};

}  // namespace Framework::Utility::CsvHelper
