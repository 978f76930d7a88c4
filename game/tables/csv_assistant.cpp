/*
 * Hands out the table objects of the process-wide registry under each class's TableName, and lists
 * the table classes with their factories. The accessors go through GetCsv, so the first call for
 * an unregistered table stores an empty one that later calls share; filling it is a separate step.
 */
#include "game/tables/csv_assistant.h"

#include "game/tables/csv_functions.h"

using Framework::Utility::CsvHelper::CsvFunctions;

std::shared_ptr<BattleMapCsv> CsvAssistant::GetBattleMapCsv() {
  return CsvFunctions::GetCsv<BattleMapCsv>(BattleMapCsv::TableName);
}
std::shared_ptr<MapElementCsv> CsvAssistant::GetMapElementCsv() {
  return CsvFunctions::GetCsv<MapElementCsv>(MapElementCsv::TableName);
}
std::shared_ptr<RoleSkeletonCsv> CsvAssistant::GetRoleSkeletonCsv() {
  return CsvFunctions::GetCsv<RoleSkeletonCsv>(RoleSkeletonCsv::TableName);
}

const std::vector<std::string_view>& CsvAssistant::MemberNames() {
  static const std::vector<std::string_view> names = {"GetBattleMapCsv", "GetMapElementCsv", "GetRoleSkeletonCsv",
                                                      "MemberNames", "AllTableTypes"};
  return names;
}

// These factories bypass the registry: each create() returns a fresh, unregistered table, not the
// one the accessors share.
const std::vector<CsvAssistant::TableType>& CsvAssistant::AllTableTypes() {
  static const std::vector<TableType> types = {
      {BattleMapCsv::TableName, [] { return std::make_shared<BattleMapCsv>(); }},
      {MapElementCsv::TableName, [] { return std::make_shared<MapElementCsv>(); }},
      {RoleSkeletonCsv::TableName, [] { return std::make_shared<RoleSkeletonCsv>(); }},
  };
  return types;
}
