// The log viewer's capture from 8 threads at once, in lines per second: through the engine log's message
// notification and straight into the viewer's capture entry, against the baseline of writing the same
// lines to a pre-sized vector under one mutex.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "game/debug/log_viewer.h"

namespace {

constexpr int kThreads = 8;
// A fixed count per thread makes the total known in advance, 8 x 50,000 = 400,000 lines, which
// lets the baseline reserve its vector.
constexpr int kLinesPerThread = 50000;

const std::string kLine = "[>>] Battle round 12: archer tower hits the goblin for 37";
const std::string kStack = "at HotUpdateScripts.Battle.Round () [0x00012]";

// Thread 0 sets this before its timed loop. The library holds all threads at a barrier when the
// loop starts, so the others read it only after it is set.
Kavra::Game::LogViewer* g_viewer = nullptr;

void StartViewer() {
  Engine::EngineState::Reset();
  // Swallows the log's output, so printing does not weigh on the measurement.
  Engine::Debug::SetOutput([](Engine::LogType, const std::string&) {});
  g_viewer = &Engine::SceneObject::Create("Reporter").AddComponent<Kavra::Game::LogViewer>();
}

// Runs on thread 0 after the loop's closing barrier, when no thread is still capturing. The
// pointer is cleared before the engine state that owns the viewer is reset.
void StopViewer() {
  g_viewer = nullptr;
  Engine::EngineState::Reset();
  Engine::Debug::ResetOutput();
}

void BM_CaptureThroughTheEngineLog(benchmark::State& state) {
  if (state.thread_index() == 0) StartViewer();
  for (auto _ : state) Engine::Debug::Emit(Engine::LogType::Log, kLine, kStack);
  // Each thread reports its own lines and the library adds them up; with UseRealTime the sum is
  // divided by wall time.
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) StopViewer();
}

void BM_CaptureEntry(benchmark::State& state) {
  if (state.thread_index() == 0) StartViewer();
  for (auto _ : state) g_viewer->Capture(kLine, kStack, Engine::LogType::Log);
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) StopViewer();
}

struct Line {
  Engine::LogType type;
  std::string condition, stacktrace;
};
std::mutex g_mutex;
std::vector<Line> g_lines;

void BM_Baseline_PresizedVectorUnderOneMutex(benchmark::State& state) {
  if (state.thread_index() == 0) {
    g_lines.clear();
    // Room for all 400,000 lines, so no push_back reallocates while holding the lock.
    g_lines.reserve(static_cast<size_t>(kThreads) * kLinesPerThread);
  }
  for (auto _ : state) {
    std::lock_guard lock(g_mutex);
    // Both strings are copied while the mutex is held, so the copies are serialised too.
    g_lines.push_back({Engine::LogType::Log, kLine, kStack});
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) g_lines = {};
}

BENCHMARK(BM_Baseline_PresizedVectorUnderOneMutex)->Threads(kThreads)->Iterations(kLinesPerThread)->UseRealTime();
BENCHMARK(BM_CaptureEntry)->Threads(kThreads)->Iterations(kLinesPerThread)->UseRealTime();
BENCHMARK(BM_CaptureThroughTheEngineLog)->Threads(kThreads)->Iterations(kLinesPerThread)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const auto linesPerSecond = [&](const char* name) { return collector.MedianCounter(name, "items_per_second"); };
  const double baseline = linesPerSecond("BM_Baseline_PresizedVectorUnderOneMutex");
  // Both capture roads are compared with the one baseline. name + 3 drops the "BM_" prefix,
  // leaving "CaptureEntry" for the label.
  for (const char* name : {"BM_CaptureEntry", "BM_CaptureThroughTheEngineLog"})
    if (baseline > 0)
      KavraBench::PrintFigure(std::string("log capture from 8 threads, ") + (name + 3) + ", vs a vector under a mutex",
                              linesPerSecond(name), baseline, "lines/s", KavraBench::Target::None());
  return 0;
}
