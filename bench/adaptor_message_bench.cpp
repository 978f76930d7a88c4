// Per-frame engine-message delivery to managed components through their adaptors, against the bare runtime
// thunk loop, in one run:
//   BareThunkLoop       the floor: 10,000 managed components, each called through the cached thunk of its
//                       OnWillRenderObject (the domain entered once for the loop)
//   AdaptorDelivery     the same message delivered by name to the 10,000 adaptor components that host them, in
//                       one engine delivery (Engine::DeliverMessage, as SendMessage delivers it): the name
//                       resolved once, each adaptor's cached method, the run handed to managed code in one call
//   AdaptorMiss         the same delivery to 10,000 adaptors whose class lacks the message: the remembered miss
// and prints the overhead ratio (fastest and median of 15 repetitions each, run interleaved). C++ heap
// allocations (operator new) are counted over whole frames after warm-up. The component is
// HotUpdateScripts.Rendered of the adaptor tests' fixture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/figure.h"
#include "bench/fixture_host.h"
#include "bench/interleaved.h"
#include "bridge/hot_component_adapter.h"
#include "core/life_cycle.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/message_delivery.h"
#include "engine/scene_object.h"
#include "runtime/call_scope.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace {

using namespace Runtime;
using Adaptor = Kavra::Core::HotComponentAdapter::Adaptor;

// Also the divisor of the per-component figures, so both adaptor lists and the handle list must
// have this length.
constexpr int kComponents = 10000;
constexpr const char* kMessage = "OnWillRenderObject";

// Everything the measured frames touch, built once by main. The handles and the adaptors are
// filled in the same order, so equal indexes refer to the same managed object.
struct Setup {
  std::unique_ptr<Domain> domain;
  std::vector<GcHandle> components;
  std::vector<Engine::Component*> adaptors, silent;
  Thunk<void()> message;
};
// Benchmark functions receive only their state, so they reach main's local Setup through this
// pointer; it is set after the components are built and cleared before teardown.
Setup* g_setup = nullptr;

void BareFrame() {
  ManagedCallScope scope(*g_setup->domain);
  for (const GcHandle& component : g_setup->components) g_setup->message(component.Target());
}
// Enters the domain once around the whole delivery, as BareFrame does around its loop, so the
// ratio compares the calls and not the cost of entering. The caller picks hits or misses by the
// list it passes.
void DeliveryFrame(const std::vector<Engine::Component*>& adaptors) {
  ManagedCallScope scope(*g_setup->domain);
  Engine::DeliverMessage(adaptors, kMessage, {});
}

void BM_BareThunkLoop(benchmark::State& state) {
  for (auto _ : state) BareFrame();
  state.SetItemsProcessed(state.iterations() * kComponents);
}
void BM_AdaptorDelivery(benchmark::State& state) {
  for (auto _ : state) DeliveryFrame(g_setup->adaptors);
  state.SetItemsProcessed(state.iterations() * kComponents);
}
void BM_AdaptorMiss(benchmark::State& state) {
  for (auto _ : state) DeliveryFrame(g_setup->silent);
  state.SetItemsProcessed(state.iterations() * kComponents);
}
// Registered below as the statistic "min", the name by which Collector picks it out; an empty
// sample gives 0 instead of dereferencing the end iterator.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_BareThunkLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AdaptorDelivery)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AdaptorMiss)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

// Passes the runs on to the base collector and keeps the fastest and median time of each benchmark
// in nanoseconds, for main to print after the run. A time left at 0 means that no such aggregate
// arrived.
class Collector : public KavraBench::FigureCollector {
 public:
  struct Times {
    double fastest = 0, median = 0;
  } bare, delivery, miss;
  void ReportRuns(const std::vector<Run>& runs) override {
    FigureCollector::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single repetitions are skipped; the times wanted here exist only as aggregates over the
      // repetitions.
      if (run.run_type != Run::RT_Aggregate) continue;
      // The adjusted time is in the benchmark's own unit, so the factor depends on kMicrosecond
      // above: 50 us becomes 50,000 ns.
      const double ns = run.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
      const std::string& name = run.run_name.function_name;
      // Any name but the first two counts as the miss, so a further benchmark would need its own
      // case or it would overwrite those times.
      Times& times = name == "BM_BareThunkLoop" ? bare : name == "BM_AdaptorDelivery" ? delivery : miss;
      if (run.aggregate_name == "min") times.fastest = ns;
      if (run.aggregate_name == "median") times.median = ns;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::StartFixtureHost();

  Setup setup;
  setup.domain = Domain::Create("bench");
  Assembly& hot = KavraBench::LoadFixture(*setup.domain);
  Class& rendered = *hot.FindClass("HotUpdateScripts.Rendered");
  Class& silent = *hot.FindClass("HotUpdateScripts.Silent");
  // The thunk is bound to Rendered's method without parameters, so the bare loop may only pass it
  // Rendered instances.
  setup.message = Thunk<void()>(*rendered.FindMethod(kMessage, 0));

  // The engine state is reset before any scene object is created, and the manual clock keeps
  // engine time from following the wall clock during setup and measurement.
  Engine::EngineState::Reset();
  Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>());
  Engine::Application::SetPlaying(true);
  Kavra::Core::LifeCycleMgr::Initialize();
  setup.components.reserve(kComponents);
  for (int i = 0; i < kComponents; ++i) {
    Engine::SceneObject& holder = Engine::SceneObject::Create("component");
    Adaptor& adaptor = holder.AddComponent<Adaptor>();
    ObjectRef instance = rendered.Instantiate();
    // Binding comes before waking, because the wake-up needs the managed instance.
    adaptor.BindHot(setup.domain.get(), instance);
    adaptor.WakeUp();
    // The strong handle keeps the instance alive for the bare loop, which reaches it without going
    // through the adaptor.
    setup.components.push_back(GcHandle::Strong(instance));
    setup.adaptors.push_back(&adaptor);
    // The second adaptor shares the scene object but goes into its own list, so each delivery
    // addresses one kind only.
    Adaptor& quiet = holder.AddComponent<Adaptor>();
    quiet.BindHot(setup.domain.get(), silent.Instantiate());
    quiet.WakeUp();
    setup.silent.push_back(&quiet);
  }
  g_setup = &setup;

  // Warm up, then check that each delivery made exactly one call per component.
  for (int i = 0; i < 3; ++i) {
    BareFrame();
    DeliveryFrame(setup.adaptors);
    DeliveryFrame(setup.silent);
  }
  // Three rounds with one bare and one delivered call each give 3 * 2 = 6; the silent delivery
  // adds nothing. The first and last components are sampled, which catches a run cut short at
  // either end.
  Field* calls = rendered.FindField("count");
  if (calls->GetValue<int32_t>(setup.components.front().Target()) != 6 ||
      calls->GetValue<int32_t>(setup.components.back().Target()) != 6) {
    std::fprintf(stderr, "the warm-up frames did not make one call per component and delivery\n");
    return 1;
  }
  // Counted over 20 frames each, after the warm-up has filled the caches and before the benchmark
  // library starts to run.
  const double deliveryAllocations = KavraBench::AllocationsPerFrame([] { DeliveryFrame(g_setup->adaptors); }, 20);
  const double missAllocations = KavraBench::AllocationsPerFrame([] { DeliveryFrame(g_setup->silent); }, 20);
  const double bareAllocations = KavraBench::AllocationsPerFrame(BareFrame, 20);

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  // A command-line filter can leave a benchmark out, and its times then stay 0; the comparison is
  // printed only when both sides of the ratio were measured.
  if (collector.bare.fastest > 0 && collector.delivery.fastest > 0) {
    // For example, a frame of 50,000 ns over 10,000 components is 5 ns each.
    auto perCall = [](double ns) { return ns / kComponents; };
    std::printf("\none frame of \"%s\" to %d managed components, fastest of 15 repetitions each, interleaved:\n",
                kMessage, kComponents);
    std::printf("  bare thunk loop    %9.1f us  %6.2f ns per component\n", collector.bare.fastest / 1000,
                perCall(collector.bare.fastest));
    std::printf("  adaptor delivery   %9.1f us  %6.2f ns per component\n", collector.delivery.fastest / 1000,
                perCall(collector.delivery.fastest));
    std::printf("  adaptor miss       %9.1f us  %6.2f ns per component\n", collector.miss.fastest / 1000,
                perCall(collector.miss.fastest));
    std::printf("  adaptor delivery / bare thunk loop: %.3f fastest repetitions, %.3f medians\n",
                collector.delivery.fastest / collector.bare.fastest,
                collector.bare.median > 0 ? collector.delivery.median / collector.bare.median : 0.0);
    std::printf("  C++ heap allocations per frame: delivery %.2f, miss %.2f, bare loop %.2f\n", deliveryAllocations,
                missAllocations, bareAllocations);
    // Uses medians, which a single lucky repetition does not move. With the bound of 0.3, a bare
    // call of 10 ns allows a delivery of 3 ns per component.
    KavraBench::PrintFigure("adaptor message delivery per component vs bare thunk, 10000",
                            perCall(collector.delivery.median), perCall(collector.bare.median), "ns",
                            KavraBench::Target::RatioAtMost(0.3));
    // The miss is reported for information, with no bound to meet.
    KavraBench::PrintFigure("adaptor message miss per component vs bare thunk, 10000", perCall(collector.miss.median),
                            perCall(collector.bare.median), "ns", KavraBench::Target::None());
  }
  // Teardown runs from the users to the owner: the engine state first, then the handles, and last
  // the domain whose objects they refer to.
  g_setup = nullptr;
  Engine::EngineState::Reset();
  setup.components.clear();
  setup.domain->Unload();
  return 0;
}
