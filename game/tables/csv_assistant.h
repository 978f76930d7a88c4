#pragma once
// The accessors of the native tables, and the list of native table classes that tools create them from.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "game/tables/table_rows.h"

class CsvAssistant {
 public:
  CsvAssistant() = delete;

  static std::shared_ptr<BattleMapCsv> GetBattleMapCsv();
  static std::shared_ptr<MapElementCsv> GetMapElementCsv();
  static std::shared_ptr<RoleSkeletonCsv> GetRoleSkeletonCsv();

  // The names of the public members, in declaration order (tools count the accessors among them).
  static const std::vector<std::string_view>& MemberNames();

  struct TableType {
    std::string_view className;
    std::function<std::shared_ptr<Framework::Utility::CsvHelper::BasicCsv>()> create;
  };
  // Every concrete table class of the program, in declaration order.
  static const std::vector<TableType>& AllTableTypes();
};
