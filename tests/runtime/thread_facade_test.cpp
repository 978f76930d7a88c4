// Game code awaiting ThreadMgr's actions and TimeMgr's delays with C# `await`, against the real runtime, with
// frames stepped by hand.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/life_cycle.h"
#include "core/thread_mgr.h"
#include "core/time_mgr.h"
#include "engine/engine_fixture.h"
#include "managed/glue/thread_icalls.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/host.h"
#include "runtime/method.h"
#include "runtime/thread_attach.h"
#include "support/shared_manual_clock.h"

namespace Runtime::Testing {
namespace {

using namespace std::chrono_literals;
using Kavra::Core::LifeCycleMgr;
using Kavra::Core::ThreadMgr;
using Kavra::Core::TimeMgr;

using KavraTest::SharedManualClock;

// Whether a thread attached to the runtime that idles in native code keeps a collection from finishing. Pool
// and timer threads stay attached once they have run managed work; were this so, the first collection after
// such work would never end. Checked once, with a bound: the idle thread leaves after 2 s, which lets a stuck
// collection finish.
bool IdleAttachedThreadsBlockCollections() {
  static const bool blocked = [] {
    std::mutex m;
    std::condition_variable cv;
    bool attached = false, collected = false, timedOut = false;
    std::thread idle([&] {
      ThreadAttachScope scope;
      std::unique_lock lock(m);
      attached = true;
      cv.notify_all();
      timedOut = !cv.wait_for(lock, 2s, [&] { return collected; });
    });
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return attached; });
    }
    Host::Get().CollectGarbage();
    {
      std::lock_guard lock(m);
      collected = true;
    }
    cv.notify_all();
    idle.join();
    return timedOut;
  }();
  return blocked;
}

#define SKIP_WHILE_WORKERS_BLOCK_COLLECTIONS()                                                             \
  if (IdleAttachedThreadsBlockCollections())                                                               \
  GTEST_SKIP() << "runtime host: an attached thread idling in native code stays in the running state, so " \
                  "every collection waits for it"

class ThreadFacade : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimeMgr::SetClock(realTime);
    LifeCycleMgr::Initialize();
    ThreadMgr::Initialize();
    Frame();
    Call("Begin");
    ProbeLog::Take();
  }
  void TearDown() override {
    ThreadMgr::Stop();
    Kavra::Facade::PurgeThreadWork(*f.domain);
    EXPECT_TRUE(ThreadMgr::Scheduler().WaitForPoolActions(5s));
    EXPECT_EQ(ThreadMgr::Scheduler().Slots().TakenCount(), 0) << "a slot leaked";
    TimeMgr::SetClock(nullptr);
    EngineTest::TearDown();
  }

  // Calls a static method of the fixture's ThreadAwaits; a missing one fails the test.
  ObjectRef Call(const char* method, std::initializer_list<Arg> args = {}) {
    Method* m = f.Type("HotUpdateScripts.ThreadAwaits").FindMethod(method, static_cast<int>(args.size()));
    if (!m) {
      ADD_FAILURE() << "ThreadAwaits has no " << method << " taking " << args.size();
      return nullptr;
    }
    return m->Invoke(nullptr, args);
  }
  // One frame of 0.25 s, then a bounded wait for the pool actions it started.
  void Frame() {
    Step(0.25f);
    ASSERT_TRUE(ThreadMgr::Scheduler().WaitForPoolActions(5s)) << "pool actions did not end";
  }
  // Waits (bounded) until the probe has recorded `count` entries in all.
  std::vector<std::string> WaitForProbe(size_t count) {
    std::vector<std::string> got;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      for (auto& s : ProbeLog::Take()) got.push_back(std::move(s));
      if (got.size() < count) std::this_thread::yield();
    }
    return got;
  }

  FixtureDomain f = LoadFixture("threads");
  std::shared_ptr<SharedManualClock> realTime = std::make_shared<SharedManualClock>();
};

TEST_F(ThreadFacade, AwaitingAMainThreadActionResumesOnTheMainThreadAfterItsGameTime) {
  Call("AwaitMainThread");
  EXPECT_TRUE(ProbeLog::Take().empty());
  Frame();
  EXPECT_TRUE(ProbeLog::Take().empty()) << "0.5 s have not passed since the last drain";
  Frame();
  EXPECT_EQ(ProbeLog::Take(), (std::vector<std::string>{"action on main", "resumed on main"}));
  Frame();
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"generic 7"});
  Frame();
  EXPECT_EQ(ProbeLog::Take(), (std::vector<std::string>{"object x", "done on main"}));
}

TEST_F(ThreadFacade, AwaitingAPoolActionResumesOnThePool) {
  SKIP_WHILE_WORKERS_BLOCK_COLLECTIONS();
  Call("AwaitOtherThread");
  Frame();
  EXPECT_EQ(ProbeLog::Take(), (std::vector<std::string>{"pool action on other", "pool resumed on other"}));
  Frame();
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"pool generic y on other"});
}

TEST_F(ThreadFacade, AThrowingActionReachesTheAwaiterAsItsOwnException) {
  Call("AwaitFailure");
  Frame();
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"caught queued action failed"});
  EXPECT_TRUE(Logged("queued action failed")) << "and is logged like every failed action";
}

TEST_F(ThreadFacade, AnAwaiterKeptPastItsCompletionResumesAtOnceEvenWhenItsSlotIsReused) {
  ASSERT_EQ(Call("Keep").Unbox<int32_t>(), 0);
  Frame();
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"kept ran"});
  auto reuse = ThreadMgr::QueueOnMainThread([] {});  // the same slot, a later use
  ASSERT_EQ(reuse.Index(), 0);
  Call("AwaitKept");
  EXPECT_EQ(ProbeLog::Take(), (std::vector<std::string>{"kept completed: True", "kept resumed on main"}));
  Frame();
  EXPECT_TRUE(ProbeLog::Take().empty()) << "the reuse's completion must not resume the old awaiter again";
}

TEST_F(ThreadFacade, TheQueueCallAfterTheLastSlotThrowsTheFullText) {
  EXPECT_EQ(Call("Fill").Utf8(), "10000 ThreadMgr: ThreadTaskAwaiter is full!");
  Frame();
  EXPECT_EQ(ThreadMgr::Scheduler().Slots().TakenCount(), 0);
}

TEST_F(ThreadFacade, AwaitingADelayOnTheMainThreadResumesThereAfterItsTime) {
  Call("AwaitDelay", {30});
  Call("AwaitNegativeDelay");
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"negative delay failed"}) << "carried by the task";
  realTime->Advance(0.020);
  Frame();
  EXPECT_TRUE(ProbeLog::Take().empty());
  realTime->Advance(0.015);
  Frame();
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"delay 30 resumed on main"});
}

TEST_F(ThreadFacade, ADelayAwaitedOffTheMainThreadCompletesOnTheTimerThread) {
  SKIP_WHILE_WORKERS_BLOCK_COLLECTIONS();
  Call("DelayFromPool", {40});
  Frame();  // the pool action starts the delay
  EXPECT_EQ(TimeMgr::PendingOnTimerThread(), 1u);
  realTime->Advance(0.050);
  TimeMgr::Pump();
  EXPECT_EQ(WaitForProbe(1), std::vector<std::string>{"pool delay resumed on other"});
}

TEST_F(ThreadFacade, PurgeBeforeUnloadDropsTheDomainsQueuedWork) {
  const size_t handlesBefore = f.domain->LiveHandleCount();
  Call("QueueForUnload");
  EXPECT_GT(f.domain->LiveHandleCount(), handlesBefore);
  EXPECT_EQ(Kavra::Facade::PurgeThreadWork(*f.domain), 3u);
  EXPECT_EQ(ThreadMgr::Scheduler().Slots().TakenCount(), 0);
  EXPECT_EQ(f.domain->LiveHandleCount(), handlesBefore) << "the purge released the domain's delegates";
  f.domain->Unload();
  realTime->Advance(1);
  Frame();
  Frame();
  EXPECT_TRUE(ProbeLog::Take().empty());
}

TEST_F(ThreadFacade, WorkLeftBehindByAnUnloadedDomainFailsSafelyAndFreesItsSlot) {
  SKIP_WHILE_WORKERS_BLOCK_COLLECTIONS();
  Call("QueueForUnload");
  f.domain->Unload();  // no purge: the handles read empty from now on
  realTime->Advance(1);
  Frame();
  Frame();
  EXPECT_TRUE(ProbeLog::Take().empty());
  EXPECT_EQ(ThreadMgr::Scheduler().Slots().TakenCount(), 0);
}

}  // namespace
}  // namespace Runtime::Testing
