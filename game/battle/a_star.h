#pragma once
// Best-first path search on a grid of int cell values [y, x] for the battle logic: entering a cell costs the
// step (1 straight, 1.45f diagonal) plus the cell's value, one value marks blocked cells, and the heuristic
// is the straight-line distance in single precision. The open table is a SlotMap walked linearly for the
// least fn (the earliest entry wins a tie), so the path chosen among equal-cost ones follows its order.
// One search at a time, main thread only.

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "game/battle/slot_map.h"

class AStar {
 public:
  struct Point {
    int x = 0, y = 0;
    Point() = default;
    Point(int _x, int _y) : x(_x), y(_y) {}
    friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
  };
  struct PointHash {
    std::size_t operator()(Point p) const {
      return std::hash<long long>()((static_cast<long long>(p.x) << 32) ^ static_cast<unsigned>(p.y));
    }
  };
  struct ANode {
    Point point;
    std::shared_ptr<ANode> parent;
    double fn = 0, gn = 0, hn = 0;
  };
  using NodePtr = std::shared_ptr<ANode>;

  // A grid of rows × columns cell values, row by row (cells[y * columns + x]).
  struct Grid {
    int rows = 0, columns = 0;
    std::vector<int> cells;
    int At(int x, int y) const { return cells[static_cast<std::size_t>(y) * columns + x]; }
  };

  static AStar& Instance();

  // The destination node, whose parent chain leads to the start node (parent none); the start node when no
  // path exists. With no map (null) every neighbour test logs "地图数据为空".
  NodePtr Execute(const Grid* map, int srcX, int srcY, int distX, int distY, int unreachableVal, bool allowDiagonal);
  // Walks the chain to the start; produces nothing.
  void DisplayPath(const NodePtr& aNode) const;

  // The Euclidean distance between two cells in single precision, widened (the heuristic, despite its name).
  static double ManHattan(const ANode& nodeA, const ANode& nodeB);
  static double dist_betweenSqrt(const ANode& nodeA, const ANode& nodeB);
  static double Distance(Point a, Point b);

  bool IsReachable(Point point) const;
  void AddToOpenList(Point point, const NodePtr& parent, double offset);
  NodePtr FindMinFn(Kavra::Game::SlotMap<Point, NodePtr, PointHash>& table) const;

  // The last search's state.
  std::optional<Grid> map;
  Kavra::Game::SlotMap<Point, NodePtr, PointHash> openList;
  std::unordered_set<Point, PointHash> closedList;
  Point start, dist;
  int unreachableVal = 0;
};
