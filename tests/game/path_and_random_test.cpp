// The grid path search on small fixtures (costs, diagonals, blocked cells, the table order's tie-break) and
// the seeded shuffle random's sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/exception.h"
#include "engine/log.h"
#include "game/battle/a_star.h"
#include "game/battle/my_random.h"

namespace {

// Lays the rows end to end, so cell (x, y) is found at y × columns + x. The width is taken from
// the first row, so a fixture needs at least one row and rows of equal length.
AStar::Grid Grid(std::vector<std::vector<int>> rows) {
  AStar::Grid g;
  g.rows = static_cast<int>(rows.size());
  g.columns = static_cast<int>(rows[0].size());
  for (const auto& row : rows) g.cells.insert(g.cells.end(), row.begin(), row.end());
  return g;
}

// The cells from the start to the node, as "x,y" texts.
std::vector<std::string> Path(const AStar::NodePtr& node) {
  std::vector<std::string> out;
  // The search hands back its last node, so the walk runs backwards through the parents and each
  // cell is put in front. The raw pointers stay valid because the node holds its chain of parents.
  for (const AStar::ANode* n = node.get(); n; n = n->parent.get())
    out.insert(out.begin(), std::to_string(n->point.x) + "," + std::to_string(n->point.y));
  return out;
}

// A straight step costs 1 plus the value of the cell entered, and a diagonal one is based on
// 1.45f; 9 is passed as the blocked value. Crossing the 5 would cost 2 + 5 = 7, so the detour of 4
// steps wins. In the tie-break case six steps and one cell of value 1 make 7. A failed search
// returns the start node with cost 0, not null, so callers must look at the node's point to notice
// it.
TEST(GridPathSearch, PathsAndCostsOnTheFixtures) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> map;
    AStar::Point from, to;
    bool diagonal;
    std::vector<std::string> path;
    double gn;
  };
  const Case cases[] = {
      {"one row of zeros", {{0, 0, 0}}, {0, 0}, {2, 0}, false, {"0,0", "1,0", "2,0"}, 2},
      {"round a costly cell",
       {{0, 5, 0}, {0, 0, 0}, {0, 0, 0}},
       {0, 0},
       {2, 0},
       false,
       {"0,0", "0,1", "1,1", "2,1", "2,0"},
       4},
      {"diagonals of 1.45f widened",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {0, 0},
       {2, 2},
       true,
       {"0,0", "1,1", "2,2"},
       2.9000000953674316},
      {"a diagonal past two blocked cells", {{0, 9}, {9, 0}}, {0, 0}, {1, 1}, true, {"0,0", "1,1"}, 1.4500000476837158},
      {"a blocked start cell", {{9, 0, 0}}, {0, 0}, {2, 0}, false, {"0,0", "1,0", "2,0"}, 2},
      // Equal-cost paths: the freed place of the open table decides (via (1,2), not (2,1)).
      {"the table order's tie-break",
       {{0, 0, 0, 9}, {0, 0, 0, 9}, {9, 0, 1, 9}, {0, 9, 0, 0}},
       {0, 0},
       {3, 3},
       false,
       {"0,0", "1,0", "1,1", "1,2", "2,2", "2,3", "3,3"},
       7},
      {"source is destination", {{9}}, {0, 0}, {0, 0}, false, {"0,0"}, 0},
      {"a blocked destination", {{0, 0, 9}}, {0, 0}, {2, 0}, true, {"0,0"}, 0},
      {"a destination off the grid", {{0, 0}}, {0, 0}, {5, 0}, false, {"0,0"}, 0},
  };
  for (const Case& c : cases) {
    const AStar::Grid grid = Grid(c.map);
    auto node = AStar::Instance().Execute(&grid, c.from.x, c.from.y, c.to.x, c.to.y, 9, c.diagonal);
    EXPECT_EQ(Path(node), c.path) << c.what;
    // Compared exactly: 1.45f widened to double is 1.4500000476837158, and a cost summed from the
    // double 1.45 would fail.
    EXPECT_EQ(node->gn, c.gn) << c.what;
    AStar::Instance().DisplayPath(node);
  }
}

TEST(GridPathSearch, TheHeuristicIsTheSinglePrecisionDistance) {
  AStar::ANode a, b;
  a.point = {0, 0};
  b.point = {1, 1};
  // The root is taken in float and then widened, which gives about 1.41421354 instead of the
  // double's 1.41421356. Order among nearly equal nodes can depend on such digits.
  EXPECT_EQ(AStar::ManHattan(a, b), static_cast<double>(std::sqrt(2.0f)));
  EXPECT_EQ(AStar::dist_betweenSqrt(b, a), AStar::ManHattan(a, b));
  // Without a map the start node still comes back, with its distance to the destination already
  // filled in.
  auto node = AStar::Instance().Execute(nullptr, 0, 0, 1, 0, 9, false);
  EXPECT_EQ(node->parent, nullptr);
  EXPECT_EQ(node->hn, 1.0);
}

TEST(GridPathSearch, NoMapLogsEveryNeighbourTest) {
  Engine::ScopedLogCapture log;
  auto node = AStar::Instance().Execute(nullptr, 0, 0, 3, 3, 9, true);
  EXPECT_EQ(node->point, AStar::Point(0, 0));
  // Eight neighbours are tested around the start and none can be entered, so the search ends after
  // one line for each.
  EXPECT_EQ(log->Count("地图数据为空"), 8u);
  log->Clear();
  AStar::Instance().Execute(nullptr, 2, 2, 2, 2, 9, false);
  EXPECT_EQ(log->Count("地图数据为空"), 0u) << "the start is the destination";
}

std::vector<int64_t> Draw(MyRandom& random, int count) {
  std::vector<int64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(random.nextInt());
  return out;
}

// Each round deals out the whole range once in a shuffled order, and the next round has another
// order. Twelve draws from ten numbers end in the second round, hence roundInt 2. The upper bound
// is exclusive: from 5 to 6 only 5 can come.
TEST(SeededShuffleRandom, SequencesOfTheKnownSeeds) {
  MyRandom zero(0, 0, 10);
  EXPECT_EQ(Draw(zero, 10), (std::vector<int64_t>{0, 4, 1, 7, 2, 3, 5, 6, 8, 9}));
  EXPECT_EQ(Draw(zero, 2), (std::vector<int64_t>{4, 8}));
  EXPECT_EQ(zero.getSum, 4);
  EXPECT_EQ(zero.roundInt, 2);

  MyRandom seeded(12345, 0, 10);
  EXPECT_EQ(Draw(seeded, 10), (std::vector<int64_t>{0, 3, 1, 8, 2, 6, 4, 9, 5, 7}));

  MyRandom small(12345, 1, 7);
  EXPECT_EQ(Draw(small, 6), (std::vector<int64_t>{3, 1, 2, 4, 5, 6}));
  EXPECT_EQ(Draw(small, 6), (std::vector<int64_t>{5, 6, 1, 2, 3, 4}));

  MyRandom one(99, 5, 6);
  EXPECT_EQ(Draw(one, 4), (std::vector<int64_t>{5, 5, 5, 5}));
}

TEST(SeededShuffleRandom, RoundArgumentsOutsideTheTable) {
  MyRandom random(12345, 0, 10);
  struct Case {
    int64_t round, argument;
  };
  // Certain rounds have an argument of their own, some worked out from the seed in whole numbers.
  // For round 40 it is 12345 / 245 = 50, less 40 % 33 = 7, plus 345, so 388; for round 56 it is
  // 220 % 23 = 13 times 358, so 4654.
  for (Case c : {Case{21, 21}, Case{23, -3200}, Case{1, 981}, Case{30, 488474}, Case{31, 31 * 25 - 75850},
                 Case{36, 12345 % 37}, Case{40, 12345 / 245 - 40 % 33 + 345}, Case{56, (12345 / 56 % 23) * 358}}) {
    random.roundInt = c.round;
    EXPECT_EQ(random.getRoundArgs(), c.argument) << "round " << c.round;
  }
  EXPECT_EQ(random.dicSetupObject.size(), 26u);
}

TEST(SeededShuffleRandom, EveryRoundIsAPermutationOfTheRange) {
  // Includes a negative seed and one beyond 32 bits, where a narrowed or negative remainder could
  // yield an index outside the range.
  for (int64_t seed : {int64_t{0}, int64_t{7}, int64_t{12345}, int64_t{-98765}, int64_t{1} << 40}) {
    for (auto [lo, hi] : {std::pair{0, 10}, std::pair{-5, 27}, std::pair{1, 7}, std::pair{100, 1000}}) {
      MyRandom random(seed, lo, hi);
      for (int round = 0; round < 40; ++round) {
        // Exactly hi - lo numbers are drawn, so each pass takes one complete round and the next
        // starts at a round's beginning.
        auto drawn = Draw(random, hi - lo);
        std::sort(drawn.begin(), drawn.end());
        std::vector<int64_t> expected(hi - lo);
        std::iota(expected.begin(), expected.end(), lo);
        ASSERT_EQ(drawn, expected) << "seed " << seed << " range [" << lo << ", " << hi << ") round " << round;
      }
    }
  }
}

TEST(SeededShuffleRandom, AnEmptyRangeRefusesToDraw) {
  // Construction accepts the empty range; the refusal comes with the first draw.
  MyRandom empty(1, 4, 4);
  try {
    empty.nextInt();
    // Reached only if nothing was thrown. The catch is written out because the exception's kind is
    // a text that EXPECT_THROW could not compare.
    ADD_FAILURE() << "an empty range drew a number";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.ArgumentOutOfRangeException");
  }
}

}  // namespace
