#pragma once
// The registry of table objects by name, for the whole process. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "game/tables/basic_csv.h"

namespace Framework::Utility::CsvHelper {

class CsvFunctions {
 public:
  CsvFunctions() = delete;

  // Stores table under key, replacing any earlier one.
  static void RegisterCsv(std::string_view key, std::shared_ptr<BasicCsv> table);
  // The table stored under name, or null.
  static std::shared_ptr<BasicCsv> Find(std::string_view name);

  // The table under name as a T: with nothing (or null) stored, a new T is stored and returned, not loaded;
  // a stored table of another type gives null.
  template <class T>
  static std::shared_ptr<T> GetCsv(std::string_view name) {
    if (auto found = Find(name)) return std::dynamic_pointer_cast<T>(found);
    auto made = std::make_shared<T>();
    RegisterCsv(name, made);
    return made;
  }

  // Forgets every table; for tests and teardown.
  static void Clear();

 private:
  static std::map<std::string, std::shared_ptr<BasicCsv>, std::less<>>& Tables();
};

}  // namespace Framework::Utility::CsvHelper
