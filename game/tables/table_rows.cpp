/*
 * Turns the cells of one line into a typed row for each table. KeyedCsv calls ReadRow for a line
 * and then CustomerRowHandler with the result. Columns are bound by position alone, so the indexes
 * here must change together with the column order of the files.
 */
#include "game/tables/table_rows.h"

#include "game/tables/cell_number.h"
#include "game/tables/customer_gen_csv.h"

using Framework::Customer::CustomerGenCsv;
using Framework::Utility::CsvHelper::RowCells;

BattleMapRow BattleMapCsv::ReadRow(const RowCells& c) const {
  BattleMapRow r;
  // The dictionary key is the raw cell, not this number: "007" gives ID 7 but is stored under
  // "007", so GetRowByKey(7) does not find it.
  r.ID = CustomerGenCsv::ToInt(c[0]);
  r.WeatherID = CustomerGenCsv::ToInt(c[1]);
  r.MapElements = CustomerGenCsv::ToIntArray(c[2]);
  r.MapElementsPos = CustomerGenCsv::ToIntArray(c[3]);
  r.MapElementsTilePoint = CustomerGenCsv::ToVector2Array(c[4]);
  r.XYTileNum = CustomerGenCsv::ToVector2Array(c[5]);
  r.MapElementsOffsetX = CustomerGenCsv::ToIntArray(c[6]);
  r.MapElementsPosOffsetY = CustomerGenCsv::ToIntArray(c[7]);
  // Text is taken as it stands, and since lines are cut at every comma it cannot contain one.
  r.MapName = std::string(c[8]);
  r.TileWidth = CustomerGenCsv::ToInt(c[9]);
  r.MapDownTile = CustomerGenCsv::ToInt(c[10]);
  // The highest index read: a line with fewer than 12 cells throws, and extra cells are ignored.
  r.MapTopTile = CustomerGenCsv::ToInt(c[11]);
  return r;
}

MapElementRow MapElementCsv::ReadRow(const RowCells& c) const {
  MapElementRow r;
  r.ID = CustomerGenCsv::ToInt(c[0]);
  r.EditorName = std::string(c[1]);
  r.Name = CustomerGenCsv::ToInt(c[2]);
  r.Des = CustomerGenCsv::ToInt(c[3]);
  r.Type = CustomerGenCsv::ToInt(c[4]);
  r.Sp = CustomerGenCsv::ToInt(c[5]);
  r.Size = std::string(c[6]);
  r.Skills = CustomerGenCsv::ToIntArray(c[7]);
  r.Bullets = CustomerGenCsv::ToIntArray(c[8]);
  r.Buffs = CustomerGenCsv::ToIntArray(c[9]);
  r.BaseHp = CustomerGenCsv::ToInt(c[10]);
  r.BaseAtt = CustomerGenCsv::ToInt(c[11]);
  r.BaseDef = CustomerGenCsv::ToInt(c[12]);
  r.Scale = CustomerGenCsv::ToInt(c[13]);
  r.FlipX = CustomerGenCsv::ToInt(c[14]);
  r.FlipY = CustomerGenCsv::ToInt(c[15]);
  r.SortOrder = CustomerGenCsv::ToInt(c[16]);
  return r;
}

void MapElementCsv::CustomerRowHandler(const std::string& key, const RowPtr& row) {
  // Must come first: it throws on a duplicate key, so a rejected row never reaches the list and
  // both containers hold the same rows.
  KeyedCsv::CustomerRowHandler(key, row);
  _mapElementList.push_back(row);
}

RoleSkeletonRow RoleSkeletonCsv::ReadRow(const RowCells& c) const {
  RoleSkeletonRow r;
  r.ID = CustomerGenCsv::ToInt(c[0]);
  r.ResName = std::string(c[1]);
  // Stricter than the ToInt columns: a cell other than "True" or "False" throws and stops the
  // loading of the table.
  r.IsUI = Framework::Customer::ParseBoolean(c[2]);
  r.SortingOrder = CustomerGenCsv::ToInt(c[3]);
  r.Skin = std::string(c[4]);
  r.DefaultOrientation = CustomerGenCsv::ToInt(c[5]);
  r.RaffleRloeScale = std::string(c[6]);
  r.Raffle_Rloeoffset = std::string(c[7]);
  return r;
}
