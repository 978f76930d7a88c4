// Battle support and data tables: the grid path search on a 32 × 18 battle map with obstacles against a plain
// binary-heap A* of our own on the same grid and endpoints; table parsing in MB/s against a bare split of the
// same text into cells; 500 frame actions stepped per call against a bare loop over 500 counters.

#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/figure.h"
#include "bench/interleaved.h"
#include "core/log.h"
#include "engine/engine_state.h"
#include "game/battle/a_star.h"
#include "game/battle/frame_action_manager.h"
#include "game/tables/table_rows.h"
#include "game/tables/text_split.h"

namespace {

// Cell values serve as both cost and wall marker: 0 to 3 is the extra cost of entering a cell, 9
// marks one that can't be entered. A scattered cost must therefore never reach kBlocked.
constexpr int kColumns = 32, kRows = 18, kBlocked = 9;

// A 32 × 18 map with walls and scattered costly and blocked cells, and endpoints at opposite corners.
const AStar::Grid& BattleGrid() {
  // Built once, on the first call, from a fixed seed, so both searches and each repetition work on
  // the same map.
  static const AStar::Grid grid = [] {
    AStar::Grid g;
    g.rows = kRows;
    g.columns = kColumns;
    g.cells.assign(kRows * kColumns, 0);
    std::mt19937 rng(17);
    for (int& cell : g.cells) {
      const unsigned r = rng() % 100;
      // Of the values 0 to 99, 0 to 17 block the cell, 18 to 29 give it an extra cost of 1 to 3,
      // and the rest leave it free. Only the middle case draws a second number, so changing a
      // threshold shifts the random sequence for all later cells.
      cell = r < 18 ? kBlocked : r < 30 ? static_cast<int>(1 + rng() % 3) : 0;
    }
    for (int y = 2; y < kRows - 2; ++y) g.cells[y * kColumns + 10] = kBlocked;  // walls with gaps at the ends
    // This wall runs down to the last row, so column 21 can be crossed only in rows 0 and 1. A
    // path to the bottom right corner has to climb back to the top, while the wall at column 10
    // also leaves rows 16 and 17 to the scatter.
    for (int y = 2; y < kRows; ++y) g.cells[y * kColumns + 21] = kBlocked;
    // The scatter may have blocked or priced the two endpoints, so they are cleared last.
    g.cells[0] = g.cells[kRows * kColumns - 1] = 0;
    return g;
  }();
  return grid;
}

// The baseline: textbook A* over a binary heap with the same costs and heuristic, no table-order ties.
double HeapAStar(const AStar::Grid& g, int sx, int sy, int tx, int ty, bool diagonal) {
  // Ordered by f alone; with std::greater the priority queue hands out the smallest f first.
  // Entries with equal f come out in no defined order.
  struct Open {
    double f, gn;
    int cell;
    bool operator>(const Open& o) const { return f > o.f; }
  };
  std::vector<double> best(g.cells.size(), INFINITY);
  std::vector<char> closed(g.cells.size(), 0);
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
  auto h = [&](int x, int y) { return AStar::Distance({x, y}, {tx, ty}); };
  best[sy * g.columns + sx] = 0;
  open.push({h(sx, sy), 0, sy * g.columns + sx});
  static constexpr int dx[] = {-1, 1, 0, 0, -1, 1, -1, 1}, dy[] = {0, 0, -1, 1, -1, -1, 1, 1};
  while (!open.empty()) {
    const Open o = open.top();
    open.pop();
    // The heap has no way to lower an entry's key, so a cell reached more cheaply is pushed again.
    // The first pop closes the cell, and its older, dearer entries are dropped here.
    if (closed[o.cell]) continue;
    closed[o.cell] = 1;
    const int x = o.cell % g.columns, y = o.cell / g.columns;
    // The search ends when the target is popped, not when it is first reached, because a cheaper
    // way to it may still be waiting in the heap.
    if (x == tx && y == ty) return o.gn;
    // The offsets list the four straight moves first, so the loop bound alone switches diagonals
    // on, and k < 4 picks the step cost.
    for (int k = 0; k < (diagonal ? 8 : 4); ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= g.columns || ny >= g.rows) continue;
      const int n = ny * g.columns + nx;
      if (g.cells[n] == kBlocked || closed[n]) continue;
      // The cost of a cell is paid on entering it: a diagonal step from gn 3 into a cell of cost 2
      // gives 3 + 1.45 + 2 = 6.45. The constant is a float widened to double, which differs
      // slightly from the double 1.45 and would show up in a cost comparison.
      const double gn = o.gn + (k < 4 ? 1.0 : double(1.45f)) + g.cells[n];
      if (gn < best[n]) {
        best[n] = gn;
        open.push({gn + h(nx, ny), gn, n});
      }
    }
  }
  // The heap ran empty without reaching the target. Step costs on this map are positive, so -1
  // can't be mistaken for a path cost.
  return -1;
}

// The benchmark argument selects the moves: 0 for straight only, 1 for diagonals too. The grid is
// fetched before the loop, so building it is not timed.
void BM_AStarSearch(benchmark::State& state) {
  const AStar::Grid& grid = BattleGrid();
  const bool diagonal = state.range(0) != 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(AStar::Instance().Execute(&grid, 0, 0, kColumns - 1, kRows - 1, kBlocked, diagonal));
  state.counters["searches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HeapAStarBaseline(benchmark::State& state) {
  const AStar::Grid& grid = BattleGrid();
  const bool diagonal = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(HeapAStar(grid, 0, 0, kColumns - 1, kRows - 1, diagonal));
  state.counters["searches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A map-element table of 5,000 rows.
const std::string& ElementTableText() {
  // Three heading lines (names, types, descriptions) precede the rows. Row i = 7 starts
  // "1007,Element7,20007,37,2,11,2_3" and fills all 17 columns; lists inside a cell are separated
  // by '|', so a split at commas keeps them whole.
  static const std::string text = [] {
    std::string t =
        "ID,EditorName,Name,Des,Type,Sp,Size,Skills,Bullets,Buffs,BaseHp,BaseAtt,BaseDef,Scale,FlipX,FlipY,SortOrder\n"
        "INT,STRING,INT,INT,INT,INT,STRING,INT[],INT[],INT[],INT,INT,INT,INT,INT,INT,INT\n说明\n";
    for (int i = 0; i < 5000; ++i)
      t += std::to_string(1000 + i) + ",Element" + std::to_string(i) + "," + std::to_string(20000 + i) + ",3" +
           std::to_string(i) + ",2,11,2_3,101|102|103,7|8,12," + std::to_string(800 + i) + ",45,12,100,0,1,5\n";
    return t;
  }();
  return text;
}

void BM_ParseElementTable(benchmark::State& state) {
  const std::string& text = ElementTableText();
  for (auto _ : state) {
    // A new table per iteration makes each parse start from empty; its construction and
    // destruction are part of the measured time.
    MapElementCsv table;
    table.Parse(text, nullptr);
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_SplitCellsBaseline(benchmark::State& state) {  // lines and cells cut out, nothing converted or stored
  const std::string& text = ElementTableText();
  for (auto _ : state) {
    std::size_t cells = 0;
    for (std::string_view line : Framework::Customer::SplitViews(text, '\n'))
      cells += Framework::Customer::SplitViews(line, ',').size();
    benchmark::DoNotOptimize(cells);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

constexpr int kActions = 500;

void BM_StepFrameActions(benchmark::State& state) {
  using HotUpdateScripts::Scripts::NewFight::Manager::FrameActionManager;
  // The manager is a shared instance, so it is reset first to keep earlier timers out of the
  // count.
  FrameActionManager& m = FrameActionManager::Instance();
  m.ResetForTests();
  int sink = 0;
  for (int i = 0; i < kActions; ++i)
    m.CreateTimer(
        1.0f, nullptr, true, [&sink](int n) { sink += n; }, 1);
  m.OnFrameMove();  // all running from here on; each repeats its 50-step period for ever
  // Indexing the running handles up to kActions relies on the step above having put each new timer
  // among them. The repeat count is changed before the timed loop, so the number of live actions
  // stays at 500 throughout.
  for (int i = 0; i < kActions; ++i) m.Find(m.RunningHandles()[i])->RepeatNum = -1;
  for (auto _ : state) m.OnFrameMove();
  benchmark::DoNotOptimize(sink);
  state.counters["action steps/s"] =
      benchmark::Counter(double(state.iterations()) * kActions, benchmark::Counter::kIsRate);
  // The callbacks hold a reference to the local sink, so the timers must be gone before this
  // function returns.
  m.ResetForTests();
}

void BM_CounterLoopBaseline(benchmark::State& state) {  // 500 counters through a std::function each
  std::vector<int> counters(kActions, 0);
  int sink = 0;
  std::vector<std::function<void(int)>> calls(kActions, [&sink](int n) { sink += n; });
  for (auto _ : state) {
    for (int i = 0; i < kActions; ++i) {
      // Each counter runs 1 to 50 and then 0, a cycle of 51 calls, and passes its value on as a
      // frame action's callback receives its number.
      if (++counters[i] > 50) counters[i] = 0;
      calls[i](counters[i]);
    }
    benchmark::DoNotOptimize(sink);
  }
  state.counters["action steps/s"] =
      benchmark::Counter(double(state.iterations()) * kActions, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AStarSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeapAStarBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseElementTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCellsBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepFrameActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CounterLoopBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

// Prints the path costs of both searches, runs the benchmarks through a collecting reporter, then
// sets each median beside its baseline's.
int main(int argc, char** argv) {
  Engine::EngineState::Reset();
  Kavra::Core::Log::OpenLog = false;  // the parse's progress warnings would swamp the output
  // Both searches must agree on the cost before their speeds mean anything.
  for (bool diagonal : {false, true}) {
    // The cost is read through the returned node, so the map must have a path for both kinds of
    // move; a change to the seed or the walls has to keep one open.
    const double ours = AStar::Instance().Execute(&BattleGrid(), 0, 0, kColumns - 1, kRows - 1, kBlocked, diagonal)->gn;
    const double heap = HeapAStar(BattleGrid(), 0, 0, kColumns - 1, kRows - 1, diagonal);
    std::printf("path cost %s diagonals: %.4f (binary-heap baseline %.4f)\n", diagonal ? "with" : "without", ours,
                heap);
  }
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  // The names are lookup keys into the collector and must match the registered benchmarks,
  // including the "/0" or "/1" that Arg() appends.
  const struct {
    const char* what;
    const char* name;
    const char* baseline;
  } figures[] = {
      {"A* search, 32 x 18 map, straight moves, vs binary-heap A*", "BM_AStarSearch/0", "BM_HeapAStarBaseline/0"},
      {"A* search, 32 x 18 map, diagonals, vs binary-heap A*", "BM_AStarSearch/1", "BM_HeapAStarBaseline/1"},
      {"table parsing vs a bare cell split", "BM_ParseElementTable", "BM_SplitCellsBaseline"},
      {"500 frame actions stepped vs a counter loop", "BM_StepFrameActions", "BM_CounterLoopBaseline"}};
  // Medians arrive in nanoseconds whatever unit a benchmark displays; dividing by 1000 turns
  // 84,000 ns into 84 us.
  for (const auto& figure : figures)
    KavraBench::PrintFigure(figure.what, collector.MedianNs(figure.name) / 1000,
                            collector.MedianNs(figure.baseline) / 1000, "us", KavraBench::Target::None());
  return 0;
}
