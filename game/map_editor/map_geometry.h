#pragma once
// The battle map editor's grid, footprints and occupancy, free of the engine: tile sizes, the grid over a
// background, world ↔ tile conversions and which tiles are blocked.
//
// World units are 100 pixels; the grid is centred on the world origin. Tiles are (x, y), x the column from
// the left, y the row from the bottom.

#include <string_view>
#include <vector>

#include "engine/vector2.h"

namespace Kavra::MapEditing {

struct Tile {
  int x = 0, y = 0;
  friend bool operator==(Tile, Tile) = default;
};

class MapGeometry {
 public:
  // Throws Engine::Exception (System.ArgumentOutOfRangeException) for a tile width of 0 or less, or a
  // background that gives no grid (a size that is not a finite positive number of pixels).
  MapGeometry(float mapWidthPixels, float mapHeightPixels, int tileWidth);

  float ItemW = 0;     // tile width in pixels
  float ItemWPos = 0;  // tile width in world units
  int XNum = 0, YNum = 0;
  Engine::Vector2 LeftDownPos;  // world position of the grid's lower-left corner

  // Truncated toward zero, so points left of or below the grid fall on column or row 0 too.
  Tile WorldPosToPoint(Engine::Vector2 v) const;
  Engine::Vector2 PointToWorldPos(Tile p) const;
  // The tile's centre.
  Engine::Vector2 TileCentre(Tile p) const;
  // The drag snap: |position − lower-left| / tile width per axis, truncated (positions left of or below
  // the grid count from the edge outward).
  Tile CalTileVec(Engine::Vector2 position) const;
  bool Contains(Tile p) const { return p.x >= 0 && p.x < XNum && p.y >= 0 && p.y < YNum; }

  // MapData [y][x]: 1 for tiles outside the view of an orthographic camera of half-height
  // orthographicSize (16:9) or below mapDownTile or above mapTopTile, else 0.
  std::vector<std::vector<int>> Blocking(float orthographicSize, int mapDownTile, int mapTopTile) const;
};

// Width and height of an element's footprint from its size text "W_H". Throws Engine::Exception with the
// runtime's types when the text does not parse (System.FormatException, System.IndexOutOfRangeException).
struct FootprintSize {
  int width = 0, height = 0;
  static FootprintSize Parse(std::string_view size);
};

// The footprint's tiles: (anchor.x + j, anchor.y − i), i over the height (outer), j over the width.
std::vector<Tile> GetTileGroup(Tile anchor, FootprintSize size);

// Occupied tiles as a multiset: overlapping elements each hold their own entries, so removing one element's
// footprint frees only its own.
class TileOccupancy {
 public:
  void Add(const std::vector<Tile>& tiles);
  // Removes one entry per tile (the latest one), where there is one.
  void Remove(const std::vector<Tile>& tiles);
  bool Holds(Tile tile) const;
  const std::vector<Tile>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Tile> entries_;
};

// Whether an element may stand on the tile: inside the grid, not blocked and not occupied.
bool CheckValid(Tile tile, const std::vector<std::vector<int>>& mapData, const TileOccupancy& occupancy);

}  // namespace Kavra::MapEditing
