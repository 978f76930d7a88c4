// Game data and callbacks across the bridge, each against a baseline in the same run:
//   JsonWrite / JsonRead        the framework's JSON mapper on an array of 10,000 small game objects (MB/s),
//   JsonWriteByHand / ...ByHand against code written by hand for the class over the same writer and reader
//   ManagedDelegate             one call of a managed callback (int, int) -> int from C++ through the typed invoker,
//   Thunk                       against the bare runtime thunk of the same method
// and prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/figure.h"
#include "bench/fixture_host.h"
#include "bench/interleaved.h"
#include "runtime/call_scope.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_delegate.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace {

using namespace Runtime;

// Goes to the fixture's Prepare and into the summary line, so the printed count matches the data
// measured.
constexpr int kUnits = 10000;

// What main builds before the runs and the benchmark functions use during them. The domain is
// declared first, so it is destroyed after the thunks and the delegate.
struct Setup {
  std::unique_ptr<Domain> domain;
  int64_t jsonBytes = 0;
  Thunk<int32_t()> write, read, writeByHand, readByHand;
  Thunk<int32_t(int32_t, int32_t)> add;
  ManagedDelegate<int32_t(int32_t, int32_t)> adder;
};
// Registered benchmark functions receive only a State, so they reach the setup through this
// pointer. It points at a local of main and is set only around the runs.
Setup* g_setup = nullptr;

// The bytes processed become the bytes_per_second counter that main reads back. All four JSON
// benchmarks use the same jsonBytes, so their rates compare directly: 50 iterations over 1,000,000
// bytes in 0.5 s give 100 MB/s.
void RunJson(benchmark::State& state, const Thunk<int32_t()>& work) {
  // Entered once outside the timed loop, so its cost is not part of each call.
  DomainScope scope(*g_setup->domain);
  for (auto _ : state) benchmark::DoNotOptimize(work(nullptr));
  state.SetBytesProcessed(state.iterations() * g_setup->jsonBytes);
}
void BM_JsonWrite(benchmark::State& state) { RunJson(state, g_setup->write); }
void BM_JsonWriteByHand(benchmark::State& state) { RunJson(state, g_setup->writeByHand); }
void BM_JsonRead(benchmark::State& state) { RunJson(state, g_setup->read); }
void BM_JsonReadByHand(benchmark::State& state) { RunJson(state, g_setup->readByHand); }
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonWriteByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonReadByHand)->Unit(benchmark::kMillisecond);

void BM_ManagedDelegate(benchmark::State& state) {
  DomainScope scope(*g_setup->domain);
  int32_t sum = 0;
  // Each call takes its argument from the previous result, which chains the calls together. The
  // mask keeps that argument within 0 to 255 (256 becomes 0), however many iterations run.
  for (auto _ : state) sum = g_setup->adder(sum & 0xff, 1);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ManagedDelegate)->Unit(benchmark::kNanosecond);

void BM_Thunk(benchmark::State& state) {
  DomainScope scope(*g_setup->domain);
  int32_t sum = 0;
  // Same arguments as in BM_ManagedDelegate, so the two times differ by the way of calling;
  // nullptr stands for no instance.
  for (auto _ : state) sum = g_setup->add(nullptr, sum & 0xff, 1);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Thunk)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  Setup setup;
  Assembly* hot = nullptr;
  setup.domain = KavraBench::StartWithFixtureDomain(hot);
  Class& bench = *hot->FindClass("HotUpdateScripts.JsonBench");
  setup.jsonBytes = bench.FindMethod("Prepare", 1)->Invoke(nullptr, {kUnits}).Unbox<int32_t>();
  setup.write = Thunk<int32_t()>(*bench.FindMethod("Write", 0));
  setup.read = Thunk<int32_t()>(*bench.FindMethod("Read", 0));
  setup.writeByHand = Thunk<int32_t()>(*bench.FindMethod("WriteByHand", 0));
  setup.readByHand = Thunk<int32_t()>(*bench.FindMethod("ReadByHand", 0));
  setup.add = Thunk<int32_t(int32_t, int32_t)>(*bench.FindMethod("Add", 2));
  setup.adder = ManagedDelegate<int32_t(int32_t, int32_t)>(bench.FindMethod("Adder", 0)->Invoke(nullptr));
  // Set once every member is filled, since the benchmarks dereference it unchecked.
  g_setup = &setup;

  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  std::printf("\n%d units, %lld bytes of JSON\n", kUnits, static_cast<long long>(setup.jsonBytes));
  // Decimal megabytes; a benchmark left out by a filter gives 0.
  const auto mbPerSecond = [&](const char* name) { return collector.MedianCounter(name, "bytes_per_second") / 1e6; };
  using KavraBench::Target;
  // These are rates, so a ratio below 1 means the mapper is slower: 150 against 300 MB/s prints
  // 0.500.
  KavraBench::PrintFigure("JSON mapper write vs hand-written", mbPerSecond("BM_JsonWrite"),
                          mbPerSecond("BM_JsonWriteByHand"), "MB/s", Target::None());
  KavraBench::PrintFigure("JSON mapper read vs hand-written", mbPerSecond("BM_JsonRead"),
                          mbPerSecond("BM_JsonReadByHand"), "MB/s", Target::None());
  // These are times, so here a ratio above 1 means the callback is slower: 12 ns against 8 ns
  // prints 1.500.
  KavraBench::PrintFigure("managed callback vs bare thunk", collector.MedianNs("BM_ManagedDelegate"),
                          collector.MedianNs("BM_Thunk"), "ns", Target::None());
  g_setup = nullptr;
  // The delegate was obtained from this domain, so it is let go before the domain unloads.
  setup.adder = {};
  setup.domain->Unload();
  return 0;
}
