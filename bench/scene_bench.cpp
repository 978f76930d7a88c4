// Tearing down root objects: destroying N root objects of the active scene one by one, in the order they were
// made, at 1,000 and at 100,000 objects in one run. The figure is the cost per object at 100,000 against the
// cost per object at 1,000 (target: at most 1.5 ×, i.e. linear teardown).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "bench/interleaved.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/object.h"
#include "engine/scene_object.h"

namespace {

void BM_DestroyRoots(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<Engine::SceneObject*> roots;
  roots.reserve(count);
  for (auto _ : state) {
    state.PauseTiming();
    roots.clear();
    for (size_t i = 0; i < count; ++i) roots.push_back(&Engine::SceneObject::Create("root"));
    state.ResumeTiming();
    for (Engine::SceneObject* root : roots) Engine::Object::DestroyNow(root);
    state.PauseTiming();
    Engine::FrameLoop::Get().Step(0.02f);  // frees what was destroyed
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_DestroyRoots)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  Engine::EngineState::Reset();
  Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>());
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const double small = collector.MedianNs("BM_DestroyRoots/1000") / 1000;
  const double large = collector.MedianNs("BM_DestroyRoots/100000") / 100000;
  if (small > 0 && large > 0)
    KavraBench::PrintFigure("destroying 100k root objects, per object vs at 1k", large, small, "ns",
                            KavraBench::Target::RatioAtMost(1.5));
  Engine::EngineState::Reset();
  return 0;
}
