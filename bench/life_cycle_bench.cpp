// One frame of the life-cycle dispatcher against the bare runtime thunk loop, in one run:
//   BareThunkLoop     the floor: 10,000 managed objects, each called through the cached thunks of its
//                     FixedUpdate, Update and LateUpdate (30,000 calls, the domain entered once for each loop)
//   DispatcherFrame   one engine frame (Step(0.02): one physics step, the per-frame and the late pass) with the
//                     same 30,000 calls registered as managed physics-step, per-frame and late entries
// (10,000 objects, or --objects=N) and prints the dispatcher's overhead ratio (fastest and median of 15 repetitions
// each, run interleaved). C++ heap allocations (operator new) are counted over whole frames after warm-up and reported
// per call. The object is HotUpdateScripts.CountingBody of the test fixture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/figure.h"
#include "bench/fixture_host.h"
#include "bench/interleaved.h"
#include "core/life_cycle.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/scene_object.h"
#include "managed/glue/framework_icalls.h"
#include "managed/glue/managed_life_cycle.h"
#include "runtime/assembly.h"
#include "runtime/call_scope.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace {

using namespace Runtime;

int g_objects = 10000;  // --objects=N
int g_callsPerFrame = 3 * g_objects;

struct Setup {
  std::unique_ptr<Domain> domain;
  std::vector<GcHandle> bodies;
  Thunk<void()> fixedUpdate, update, lateUpdate;
};
Setup* g_setup = nullptr;

void BareFrame() {
  ManagedCallScope scope(*g_setup->domain);
  for (const GcHandle& body : g_setup->bodies) g_setup->fixedUpdate(body.Target());
  for (const GcHandle& body : g_setup->bodies) g_setup->update(body.Target());
  for (const GcHandle& body : g_setup->bodies) g_setup->lateUpdate(body.Target());
}

void BM_BareThunkLoop(benchmark::State& state) {
  for (auto _ : state) BareFrame();
  state.SetItemsProcessed(state.iterations() * g_callsPerFrame);
}
double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_BareThunkLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

void BM_DispatcherFrame(benchmark::State& state) {
  for (auto _ : state) Engine::FrameLoop::Get().Step(0.02f);
  state.SetItemsProcessed(state.iterations() * g_callsPerFrame);
}
BENCHMARK(BM_DispatcherFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

class Collector : public KavraBench::FigureCollector {
 public:
  // ns per frame: the fastest repetition (what the code costs when nothing else on the machine interferes)
  // and the median.
  double bare = 0, dispatcher = 0, bareMedian = 0, dispatcherMedian = 0;
  void ReportRuns(const std::vector<Run>& runs) override {
    FigureCollector::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      const double ns = run.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
      const bool isBare = run.run_name.function_name == "BM_BareThunkLoop";
      if (run.aggregate_name == "min") (isBare ? bare : dispatcher) = ns;
      if (run.aggregate_name == "median") (isBare ? bareMedian : dispatcherMedian) = ns;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc;) {
    if (!std::string_view(argv[i]).starts_with("--objects=")) {
      ++i;
      continue;
    }
    g_objects = std::atoi(argv[i] + 10);
    if (g_objects <= 0) {
      std::fprintf(stderr, "--objects needs a count above 0\n");
      return 1;
    }
    g_callsPerFrame = 3 * g_objects;
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
  }
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::StartFixtureHost();

  Setup setup;
  setup.domain = Domain::Create("bench");
  Assembly& hot = KavraBench::LoadFixture(*setup.domain);
  Class& body = *hot.FindClass("HotUpdateScripts.CountingBody");
  setup.fixedUpdate = Thunk<void()>(*body.FindMethod("FixedUpdate", 0));
  setup.update = Thunk<void()>(*body.FindMethod("Update", 0));
  setup.lateUpdate = Thunk<void()>(*body.FindMethod("LateUpdate", 0));

  // The engine with the dispatcher, and every object registered as an adaptor registers it: the three
  // repeating entries, conditioned on its own scene object.
  Engine::EngineState::Reset();
  Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>());
  Kavra::Core::LifeCycleMgr::Initialize();
  Kavra::Core::LifeCycleMgr& dispatcher = *Kavra::Core::LifeCycleMgr::Instance();
  setup.bodies.reserve(g_objects);
  for (int i = 0; i < g_objects; ++i) {
    ObjectRef instance = body.Instantiate();
    setup.bodies.push_back(GcHandle::Strong(instance));
    Engine::SceneObject& holder = Engine::SceneObject::Create("body");
    const Kavra::Core::ObjectKey key = Kavra::Facade::ManagedKey(instance);
    Kavra::Facade::UseManagedCallbackScope(Kavra::Facade::DomainOf(key));
    dispatcher.AddFixedUpdateItem(key, Kavra::Facade::ManagedMethodAction(key, "FixedUpdate"), &holder);
    dispatcher.AddUpdateItem(key, Kavra::Facade::ManagedMethodAction(key, "Update"), &holder);
    dispatcher.AddLateUpdateItem(key, Kavra::Facade::ManagedMethodAction(key, "LateUpdate"), &holder);
  }
  g_setup = &setup;

  // Warm up (JIT, first frame, caches), then check that every frame makes exactly the 30,000 calls.
  Field* counts[] = {body.FindField("fixedCount"), body.FindField("updateCount"), body.FindField("lateCount")};
  for (int i = 0; i < 3; ++i) {
    Engine::FrameLoop::Get().Step(0.02f);
    BareFrame();
  }
  {
    ObjectRef first = setup.bodies.front().Target(), last = setup.bodies.back().Target();
    for (Field* count : counts)
      if (count->GetValue<int32_t>(first) != 6 || count->GetValue<int32_t>(last) != 6) {
        std::fprintf(stderr, "the warm-up frames did not make one call of each kind per object and frame\n");
        return 1;
      }
  }
  const double dispatcherAllocations =
      KavraBench::AllocationsPerFrame([] { Engine::FrameLoop::Get().Step(0.02f); }, 20);
  const double bareAllocations = KavraBench::AllocationsPerFrame(BareFrame, 20);

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  if (collector.bare > 0 && collector.dispatcher > 0) {
    std::printf("\none frame of %d managed objects, %d calls (physics step, per frame, late):\n", g_objects,
                g_callsPerFrame);
    std::printf("  fastest of 15 repetitions each, run interleaved:\n");
    std::printf("  bare thunk loop    %9.1f us  %6.2f ns per call\n", collector.bare / 1000,
                collector.bare / g_callsPerFrame);
    std::printf("  dispatcher frame   %9.1f us  %6.2f ns per call\n", collector.dispatcher / 1000,
                collector.dispatcher / g_callsPerFrame);
    std::printf("  dispatcher / bare thunk loop: %.3f fastest repetitions (target <= 1.3), %.3f medians\n",
                collector.dispatcher / collector.bare,
                collector.bareMedian > 0 ? collector.dispatcherMedian / collector.bareMedian : 0.0);
    std::printf("  C++ heap allocations per frame: dispatcher %.2f (%.5f per call), bare loop %.2f\n",
                dispatcherAllocations, dispatcherAllocations / g_callsPerFrame, bareAllocations);
    KavraBench::PrintFigure("dispatcher per managed entry vs bare thunk, " + std::to_string(g_objects) + " objects",
                            collector.dispatcherMedian / g_callsPerFrame, collector.bareMedian / g_callsPerFrame, "ns",
                            KavraBench::Target::RatioAtMost(0.3));
  }
  g_setup = nullptr;
  Engine::EngineState::Reset();
  setup.bodies.clear();
  setup.domain->Unload();
  return 0;
}
