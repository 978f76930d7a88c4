/*
 * Keeps one map from name to table, which GetCsv searches through Find and fills through
 * RegisterCsv.
 */
#include "game/tables/csv_functions.h"

namespace Framework::Utility::CsvHelper {

// Built on first use, so static initialisers may register tables too; std::less<> lets find take a
// string_view directly.
std::map<std::string, std::shared_ptr<BasicCsv>, std::less<>>& CsvFunctions::Tables() {
  static std::map<std::string, std::shared_ptr<BasicCsv>, std::less<>> tables;
  return tables;
}

void CsvFunctions::RegisterCsv(std::string_view key, std::shared_ptr<BasicCsv> table) {
  Tables().insert_or_assign(std::string(key), std::move(table));
}

std::shared_ptr<BasicCsv> CsvFunctions::Find(std::string_view name) {
  auto it = Tables().find(name);
  return it == Tables().end() ? nullptr : it->second;
}

void CsvFunctions::Clear() { Tables().clear(); }

}  // namespace Framework::Utility::CsvHelper
