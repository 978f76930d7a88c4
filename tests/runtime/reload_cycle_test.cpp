// Hot reload as a cycle: create a domain, load from bytes, run the entry point, call in from a worker
// thread, unload. Repeated, it must not leak.

#include <gtest/gtest.h>

#include <thread>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/gc_handle.h"
#include "runtime/managed_delegate.h"
#include "runtime/method.h"

#include "support/sanitizer.h"

namespace Runtime::Testing {
namespace {

void OneCycle(int cycle) {
  FixtureDomain f = LoadFixture("cycle-" + std::to_string(cycle));
  f.Type("HotUpdateScripts.Program").FindMethod("SetupGame", 0)->Invoke(nullptr);
  // Handles that are still held at unload time: the unload must release them.
  GcHandle kept = GcHandle::Strong(f.Type("HotUpdateScripts.Dog").Instantiate());
  ManagedDelegate<int(int, int)> add(f.Type("HotUpdateScripts.Callbacks").FindMethod("Adder", 0)->Invoke(nullptr));
  int sum = 0;
  std::thread worker([&] { sum = add(cycle, 1); });
  worker.join();
  EXPECT_EQ(sum, cycle + 1);
  f.domain->Unload();
  EXPECT_FALSE(kept.IsHeld());
}

TEST(ReloadCycle, FiftyCyclesInOneProcessDoNotLeak) {
  constexpr int kCycles = 50, kWarmUp = 10;
  std::size_t afterWarmUp = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    OneCycle(cycle);
    if (cycle == kWarmUp - 1) afterWarmUp = ResidentBytes();
  }
  ProbeLog::Take();
  std::size_t growth = ResidentBytes() > afterWarmUp ? ResidentBytes() - afterWarmUp : 0;
  std::printf("resident memory grew by %.1f MB over the last %d cycles\n", static_cast<double>(growth) / (1 << 20),
              kCycles - kWarmUp);
#ifdef KAVRA_UNDER_ASAN
  GTEST_SKIP()
      << "the sanitizer's quarantine grows resident memory by design; the growth limit holds only in normal builds";
#else
  constexpr std::size_t kAllowedGrowth = 20u << 20;
  EXPECT_LT(growth, kAllowedGrowth);
#endif
}

}  // namespace
}  // namespace Runtime::Testing
