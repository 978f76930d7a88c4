// Compiled with floating-point contraction off: the heuristic and the cost sums round as the battle's
// results on every device require.

#include "game/battle/a_star.h"

#include <cmath>

#include "engine/log.h"

AStar& AStar::Instance() {
  static AStar instance;
  return instance;
}

double AStar::Distance(Point a, Point b) {
  // Each coordinate is converted before the subtraction, and the sum of squares stays in float;
  // only the square root is taken in double, then narrowed. For (0, 0) and (3, 4) this gives 5.
  // Changing any conversion can change fn and with it the chosen path.
  const float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
  const float dy = static_cast<float>(a.y) - static_cast<float>(b.y);
  return static_cast<double>(std::fabs(static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)))));
}

double AStar::ManHattan(const ANode& nodeA, const ANode& nodeB) { return Distance(nodeA.point, nodeB.point); }
double AStar::dist_betweenSqrt(const ANode& nodeA, const ANode& nodeB) { return Distance(nodeA.point, nodeB.point); }

// Starts by resetting all state of the previous search. The start cell is neither tested for
// reachability nor charged its value. A caller detects a missing path by comparing the returned
// node's point with the destination, since a failed search returns the start node.
AStar::NodePtr AStar::Execute(const Grid* grid, int srcX, int srcY, int distX, int distY, int unreachable,
                              bool allowDiagonal) {
  map = grid ? std::optional<Grid>(*grid) : std::nullopt;
  unreachableVal = unreachable;
  start = Point(srcX, srcY);
  dist = Point(distX, distY);
  openList.Clear();
  closedList.clear();

  auto startNode = std::make_shared<ANode>();
  startNode->point = start;
  startNode->gn = 0;
  startNode->hn = Distance(start, dist);
  startNode->fn = startNode->hn + startNode->gn;
  openList.Set(start, startNode);

  // The float constant widened to double is not exactly 1.45, and the sums in gn depend on that
  // value.
  constexpr double kDiagonal = 1.45f;
  while (!openList.Empty()) {
    NodePtr node = FindMinFn(openList);
    if (node->point == dist) return node;
    openList.Remove(node->point);
    closedList.insert(node->point);
    const int x = node->point.x, y = node->point.y;
    // The order of these calls sets the order in which new cells enter the open table, and so
    // which of several equal-cost paths wins.
    AddToOpenList(Point(x - 1, y), node, 1);
    AddToOpenList(Point(x + 1, y), node, 1);
    AddToOpenList(Point(x, y - 1), node, 1);
    AddToOpenList(Point(x, y + 1), node, 1);
    // Only the target cell is tested, so a diagonal step may pass between two blocked cells that
    // touch at a corner.
    if (allowDiagonal) {
      AddToOpenList(Point(x - 1, y - 1), node, kDiagonal);
      AddToOpenList(Point(x + 1, y - 1), node, kDiagonal);
      AddToOpenList(Point(x - 1, y + 1), node, kDiagonal);
      AddToOpenList(Point(x + 1, y + 1), node, kDiagonal);
    }
  }
  return startNode;
}

void AStar::DisplayPath(const NodePtr& aNode) const {
  for (const ANode* n = aNode.get(); n != nullptr; n = n->parent.get()) {
  }
}

bool AStar::IsReachable(Point point) const {
  if (!map) {
    Engine::Debug::Log("地图数据为空");
    return false;
  }
  // The range tests must come before At, which indexes the vector unchecked.
  return point.x >= 0 && point.x < map->columns && point.y >= 0 && point.y < map->rows &&
         map->At(point.x, point.y) != unreachableVal;
}

void AStar::AddToOpenList(Point point, const NodePtr& parent, double offset) {
  // A closed cell is never reopened, which suits cell values of zero or more; a negative value
  // could make a later route to it cheaper.
  if (!IsReachable(point) || closedList.contains(point)) return;
  auto node = std::make_shared<ANode>();
  node->point = point;
  node->parent = parent;
  // A parent gn of 2, a straight step of 1 and a cell value of 3 give a gn of 6.
  node->gn = (parent->gn + offset) + static_cast<double>(map->At(point.x, point.y));
  node->hn = Distance(point, dist);
  node->fn = node->hn + node->gn;
  if (NodePtr* present = openList.Find(point)) {
    // Both nodes have the same hn, so this really compares gn. Assigning through the pointer swaps
    // the node within its existing slot.
    if (node->fn < (*present)->fn) *present = std::move(node);
    return;
  }
  openList.Set(point, std::move(node));
}

AStar::NodePtr AStar::FindMinFn(Kavra::Game::SlotMap<Point, NodePtr, PointHash>& table) const {
  NodePtr best;
  table.ForEach([&](const Point&, const NodePtr& node) {
    if (!best || node->fn < best->fn) best = node;
  });
  return best;
}
