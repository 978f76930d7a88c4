/*
 * Defines the row types and their keyed tables. Each table class supplies a registry name, an
 * asset path and a ReadRow, while the base class does the line loop, the key lookup and the
 * duplicate check. Rows are built once per line and then shared as pointers to const, so readers
 * cannot change them, and a row someone still holds outlives its table.
 */
#pragma once
// The three native data tables the battle map editor reads: battle maps, map elements and role skeletons.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vector2.h"
#include "game/tables/keyed_csv.h"

// A new column needs a field here and a matching index in BattleMapCsv::ReadRow; names play no
// part in the mapping.
struct BattleMapRow {
  static constexpr std::string_view RowClassName = "BattleMapRow";
  int32_t ID = 0;
  int32_t WeatherID = 0;
  // Comes from a single cell: "3|5|8" gives three items, and an empty cell gives an empty vector.
  std::vector<int32_t> MapElements;
  std::vector<int32_t> MapElementsPos;
  // Pairs inside one cell: "1_2|3_4" gives (1, 2) and (3, 4).
  std::vector<Engine::Vector2> MapElementsTilePoint;
  std::vector<Engine::Vector2> XYTileNum;
  std::vector<int32_t> MapElementsOffsetX;
  std::vector<int32_t> MapElementsPosOffsetY;
  std::string MapName;
  int32_t TileWidth = 0;
  int32_t MapDownTile = 0;
  int32_t MapTopTile = 0;
};

struct MapElementRow {
  static constexpr std::string_view RowClassName = "MapElementRow";
  int32_t ID = 0;
  std::string EditorName;
  int32_t Name = 0;  // the id of the element's name text
  int32_t Des = 0;
  int32_t Type = 0;
  int32_t Sp = 0;    // the id of its role skeleton row
  // Stays unparsed text, so a malformed size goes unnoticed while the table loads.
  std::string Size;  // footprint in tiles, "W_H"
  std::vector<int32_t> Skills;
  std::vector<int32_t> Bullets;
  std::vector<int32_t> Buffs;
  int32_t BaseHp = 0;
  int32_t BaseAtt = 0;
  int32_t BaseDef = 0;
  int32_t Scale = 0;
  int32_t FlipX = 0;
  int32_t FlipY = 0;
  int32_t SortOrder = 0;
};

struct RoleSkeletonRow {
  static constexpr std::string_view RowClassName = "RoleSkeletonRow";
  int32_t ID = 0;
  std::string ResName;
  // The one field of the three row types read by ParseBoolean; the false here is only the value
  // before ReadRow assigns it.
  bool IsUI = false;
  int32_t SortingOrder = 0;
  std::string Skin;
  int32_t DefaultOrientation = 0;
  // This and the next field keep the cell's text unconverted; any parsing is left to the user of
  // the row.
  std::string RaffleRloeScale;
  std::string Raffle_Rloeoffset;
};

class BattleMapCsv : public Framework::Utility::CsvHelper::KeyedCsv<BattleMapRow> {
 public:
  // Doubles as the registry key in CsvAssistant and the result of ClassName, so changing it
  // changes both.
  static constexpr std::string_view TableName = "BattleMapCsv";
  // The path locates the table's text; the registry does not use it as a key.
  BattleMapCsv() : KeyedCsv("Assets/HotUpdateResources/DynamicCsv/BattleMap.csv") {}
  std::string_view ClassName() const override { return TableName; }

 protected:
  BattleMapRow ReadRow(const Framework::Utility::CsvHelper::RowCells& cells) const override;
};

class MapElementCsv : public Framework::Utility::CsvHelper::KeyedCsv<MapElementRow> {
 public:
  static constexpr std::string_view TableName = "MapElementCsv";
  MapElementCsv() : KeyedCsv("Assets/HotUpdateResources/DynamicCsv/MapElement.csv") {}
  std::string_view ClassName() const override { return TableName; }

  // Runs once per line during AnalysisCsv, which is what puts the list in file order.
  void CustomerRowHandler(const std::string& key, const RowPtr& row) override;
  // Every row in file order.
  const std::vector<RowPtr>& GetAllRowList() const { return _mapElementList; }

 protected:
  MapElementRow ReadRow(const Framework::Utility::CsvHelper::RowCells& cells) const override;

 private:
  // Needed because _dict is unordered. It holds the same row objects as _dict, not copies, and
  // grows only in CustomerRowHandler.
  std::vector<RowPtr> _mapElementList;
};

class RoleSkeletonCsv : public Framework::Utility::CsvHelper::KeyedCsv<RoleSkeletonRow> {
 public:
  static constexpr std::string_view TableName = "RoleSkeletonCsv";
  RoleSkeletonCsv() : KeyedCsv("Assets/HotUpdateResources/DynamicCsv/RoleSkeleton.csv") {}
  std::string_view ClassName() const override { return TableName; }

 protected:
  // Has to stay const and free of side effects on the table: storing the row is the job of
  // CustomerRowHandler.
  RoleSkeletonRow ReadRow(const Framework::Utility::CsvHelper::RowCells& cells) const override;
};
