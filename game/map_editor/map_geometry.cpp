/*
 * Does the editor's tile arithmetic on plain values. MapGeometry fixes the grid's size and origin
 * once, and its conversions and Blocking work from those. GetTileGroup turns a footprint into
 * tiles, TileOccupancy records them, and CheckValid combines that record with the blocking data.
 */
#include "game/map_editor/map_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/exception.h"
#include "game/tables/cell_number.h"
#include "game/tables/customer_gen_csv.h"
#include "game/tables/text_split.h"

namespace Kavra::MapEditing {

namespace {

int Truncate(float v) {
  // The negated test also rejects NaN. Casting a float outside int's range is undefined, so the
  // check comes before the cast.
  if (!(v > -2147483648.0f && v < 2147483648.0f))
    throw Engine::Exception("System.OverflowException", "The position is outside the map's reach.");
  return static_cast<int>(v);
}

}  // namespace

MapGeometry::MapGeometry(float mapW, float mapH, int tileWidth) {
  if (tileWidth <= 0)
    throw Engine::Exception("System.ArgumentOutOfRangeException", "The tile width must be above 0 pixels.");
  ItemW = static_cast<float>(tileWidth);
  ItemWPos = ItemW / 100.0f;
  const float columns = mapW / ItemW, rows = mapH / ItemW;
  // A grid of a million tiles is far beyond any map; it guards the allocation, not the design.
  if (!(columns >= 0 && rows >= 0 && columns * rows <= 1e6f))
    throw Engine::Exception("System.ArgumentOutOfRangeException", "The background gives no usable tile grid.");
  // Partial tiles are dropped: 1920 by 1080 pixels at width 50 give 38 columns and 21 rows.
  // LeftDownPos comes from the full size, so the remainder lies at the right and top edges.
  XNum = static_cast<int>(columns);
  YNum = static_cast<int>(rows);
  LeftDownPos = {mapW / -200.0f, mapH / -200.0f};
}

Tile MapGeometry::WorldPosToPoint(Engine::Vector2 v) const {
  return {Truncate((v.x - LeftDownPos.x) / ItemWPos), Truncate((v.y - LeftDownPos.y) / ItemWPos)};
}

Engine::Vector2 MapGeometry::PointToWorldPos(Tile p) const {
  return {static_cast<float>(p.x) * ItemWPos + LeftDownPos.x, static_cast<float>(p.y) * ItemWPos + LeftDownPos.y};
}

Engine::Vector2 MapGeometry::TileCentre(Tile p) const {
  const Engine::Vector2 corner = PointToWorldPos(p);
  return {corner.x + ItemWPos / 2, corner.y + ItemWPos / 2};
}

// A point one and a half tiles left of the grid gives column 1 here, but -1 in WorldPosToPoint.
Tile MapGeometry::CalTileVec(Engine::Vector2 position) const {
  return {Truncate(std::fabs(position.x - LeftDownPos.x) / ItemWPos),
          Truncate(std::fabs(position.y - LeftDownPos.y) / ItemWPos)};
}

std::vector<std::vector<int>> MapGeometry::Blocking(float orthographicSize, int mapDownTile, int mapTopTile) const {
  const float h = orthographicSize, w = h * 1.7777778f;
  // Partly visible tiles count as visible. With 1920 by 1080 pixels and tile width 50, a
  // half-height of 4 leaves columns 4 to 33 and rows 2 to 18.
  const Tile lo = WorldPosToPoint({-w, -h}), hi = WorldPosToPoint({w, h});
  std::vector<std::vector<int>> data(YNum, std::vector<int>(XNum, 0));
  for (int y = 0; y < YNum; ++y)
    for (int x = 0; x < XNum; ++x)
      data[y][x] = x < lo.x || x > hi.x || y < lo.y || y > hi.y || y < mapDownTile || y > mapTopTile ? 1 : 0;
  return data;
}

FootprintSize FootprintSize::Parse(std::string_view size) {
  auto parts = Framework::Customer::SplitViews(size, '_');
  if (parts.size() < 2) Framework::Customer::ThrowIndexOutOfRange();
  return {Framework::Customer::ParseInt32(parts[0]), Framework::Customer::ParseInt32(parts[1])};
}

// Anchor (5, 7) with 2 by 2 gives (5, 7), (6, 7), (5, 6), (6, 6). Tiles are not clipped to the
// grid.
std::vector<Tile> GetTileGroup(Tile anchor, FootprintSize size) {
  std::vector<Tile> tiles;
  for (int i = 0; i < size.height; ++i)
    for (int j = 0; j < size.width; ++j) tiles.push_back({anchor.x + j, anchor.y - i});
  return tiles;
}

void TileOccupancy::Add(const std::vector<Tile>& tiles) { entries_.insert(entries_.end(), tiles.begin(), tiles.end()); }

void TileOccupancy::Remove(const std::vector<Tile>& tiles) {
  for (Tile tile : tiles) {
    auto it = std::find(entries_.rbegin(), entries_.rend(), tile);
    // A reverse iterator's base points one past its element, so it is advanced first to erase the
    // element found.
    if (it != entries_.rend()) entries_.erase(std::next(it).base());
  }
}

bool TileOccupancy::Holds(Tile tile) const {
  return std::find(entries_.begin(), entries_.end(), tile) != entries_.end();
}

bool CheckValid(Tile tile, const std::vector<std::vector<int>>& mapData, const TileOccupancy& occupancy) {
  if (occupancy.Holds(tile)) return false;
  // The range tests must precede the indexing; a tile outside the grid is simply not valid.
  if (tile.y < 0 || tile.y >= static_cast<int>(mapData.size())) return false;
  const auto& row = mapData[tile.y];
  if (tile.x < 0 || tile.x >= static_cast<int>(row.size())) return false;
  return row[tile.x] != 1;
}

}  // namespace Kavra::MapEditing
