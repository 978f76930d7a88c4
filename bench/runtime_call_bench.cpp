// The cost of one managed parameterless call from C++, three ways in one run:
//   ReflectiveInvoke  Method::Invoke, i.e. the runtime's reflective invoke (mono_runtime_invoke)
//   Thunk             the cached unmanaged thunk the per-frame calls use
//   ManagedLoop       the floor: a managed loop calling the same (non-inlined) method
// each also inside a ManagedCallScope (a batched frame pass), and prints each against the floor. The method is
// HotUpdateScripts.Ticker.Update of the test fixture.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/figure.h"
#include "bench/fixture_host.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/assembly.h"
#include "runtime/call_scope.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace {

using namespace Runtime;

constexpr int kLoopCalls = 10000;  // calls per managed-loop iteration

struct Setup {
  std::unique_ptr<Domain> domain;
  GcHandle ticker;
  const Method* update = nullptr;
  const Method* loop = nullptr;
  Thunk<void()> thunk;
};
Setup* g_setup = nullptr;

// Every measurement runs with the domain current, as the main thread's frame loop runs.
void BM_ReflectiveInvoke(benchmark::State& state) {
  DomainScope scope(*g_setup->domain);
  ObjectRef ticker = g_setup->ticker.Target();
  for (auto _ : state) g_setup->update->Invoke(ticker);
}
BENCHMARK(BM_ReflectiveInvoke)->Unit(benchmark::kNanosecond);

void BM_Thunk(benchmark::State& state) {
  DomainScope scope(*g_setup->domain);
  ObjectRef ticker = g_setup->ticker.Target();
  for (auto _ : state) g_setup->thunk(ticker);
}
BENCHMARK(BM_Thunk)->Unit(benchmark::kNanosecond);

// The thunk inside a ManagedCallScope, as a frame pass batches its calls.
void BM_ThunkInCallScope(benchmark::State& state) {
  ManagedCallScope scope(*g_setup->domain);
  ObjectRef ticker = g_setup->ticker.Target();
  for (auto _ : state) g_setup->thunk(ticker);
}
BENCHMARK(BM_ThunkInCallScope)->Unit(benchmark::kNanosecond);

void BM_ReflectiveInvokeInCallScope(benchmark::State& state) {
  ManagedCallScope scope(*g_setup->domain);
  ObjectRef ticker = g_setup->ticker.Target();
  for (auto _ : state) g_setup->update->Invoke(ticker);
}
BENCHMARK(BM_ReflectiveInvokeInCallScope)->Unit(benchmark::kNanosecond);

// The floor: the same call made kLoopCalls times by managed code; one reflective call per iteration.
void BM_ManagedLoop(benchmark::State& state) {
  ManagedCallScope scope(*g_setup->domain);
  ObjectRef ticker = g_setup->ticker.Target();
  for (auto _ : state) g_setup->loop->Invoke(nullptr, {ticker, kLoopCalls});
  state.SetItemsProcessed(state.iterations() * kLoopCalls);
}
BENCHMARK(BM_ManagedLoop)->Unit(benchmark::kNanosecond);

// Keeps each benchmark's time per call (ns) for the summary.
class Collector : public KavraBench::FigureCollector {
 public:
  std::map<std::string, double> perCall;
  void ReportRuns(const std::vector<Run>& runs) override {
    FigureCollector::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      double ns = run.GetAdjustedRealTime();
      std::string name = run.benchmark_name();
      if (name == "BM_ManagedLoop") ns /= kLoopCalls;
      perCall[name] = ns;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  KavraBench::StartFixtureHost();

  Setup setup;
  setup.domain = Domain::Create("bench");
  Assembly& hot = KavraBench::LoadFixture(*setup.domain);
  Class& ticker = *hot.FindClass("HotUpdateScripts.Ticker");
  setup.ticker = GcHandle::Strong(ticker.Instantiate());
  setup.update = ticker.FindMethod("Update", 0);
  setup.loop = ticker.FindMethod("Loop", 2);
  setup.thunk = Thunk<void()>(*setup.update);
  g_setup = &setup;

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  auto floor = collector.perCall.find("BM_ManagedLoop");
  if (floor != collector.perCall.end() && floor->second > 0) {
    std::printf("\nper call (ns), and against the managed-loop floor (%.2f ns):\n", floor->second);
    for (const auto& [name, ns] : collector.perCall)
      std::printf("  %-32s %8.2f ns  %7.1fx\n", name.c_str(), ns, ns / floor->second);
    auto invoke = collector.perCall.find("BM_ReflectiveInvoke"), thunk = collector.perCall.find("BM_Thunk");
    if (invoke != collector.perCall.end() && thunk != collector.perCall.end() && thunk->second > 0)
      std::printf("  thunk is %.1fx faster than the reflective invoke\n", invoke->second / thunk->second);
    const double floorNs = collector.MedianNs("BM_ManagedLoop") / kLoopCalls;
    for (const char* name : {"BM_Thunk", "BM_ThunkInCallScope", "BM_ReflectiveInvoke"})
      KavraBench::PrintFigure(std::string("managed call, ") + (name + 3) + ", vs a managed loop",
                              collector.MedianNs(name), floorNs, "ns", KavraBench::Target::None());
  }
  g_setup = nullptr;
  setup.ticker.Reset();
  setup.domain->Unload();
  return 0;
}
