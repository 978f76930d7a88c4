/*
 * Drives a scheduler frame by frame and checks when, where and in which order its queued actions
 * run. A queue call takes a slot and returns an awaiter; a later drain, run from the life cycle's
 * update, runs due actions itself or hands them to the pool, and the end of an action completes
 * its slot and resumes the awaiter. The fixture's Frame steps the engine once and then waits for
 * the pool, so results can be read without racing. Recorded actions append to one list under a
 * mutex, and reading the list empties it. Most tests start with a Frame, because the dispatcher
 * only starts with the first one.
 */
#include "core/thread_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <coroutine>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/life_cycle.h"
#include "core/thread_pool.h"
#include "core/thread_scheduler.h"
#include "engine/engine_fixture.h"
#include "engine/game_time.h"

namespace Kavra::Core {
namespace {

using namespace std::chrono_literals;

// What ran, in order, with the frame and the game time of the drain that ran or started it.
struct Ran {
  std::string name;
  // The frame the action ran in, or -1 for a pool action.
  int64_t frame;
  float drainTime;
  bool onMainThread;
  friend bool operator==(const Ran&, const Ran&) = default;
};

// Gives each test its own engine, life cycle and scheduler with a pool of three threads, so
// queues, slots and game time start fresh.
class ThreadMgrTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Comes before the scheduler, whose Initialize registers its drain with the life cycle's
    // update.
    LifeCycleMgr::Initialize();
    scheduler = std::make_unique<ThreadScheduler>(std::make_shared<ThreadPool>(3));
    scheduler->Initialize();
  }
  void TearDown() override {
    // The scheduler is null when a test has dropped it to use the process-wide one.
    if (scheduler) {
      // Pool actions write to this fixture's list and lock its mutex, so they must have ended
      // before the fixture goes away.
      EXPECT_TRUE(scheduler->WaitForPoolActions(5s)) << "pool actions did not end";
    }
    scheduler.reset();
    EngineTest::TearDown();
  }

  // A fresh engine, dispatcher and scheduler.
  void Restart() {
    scheduler.reset();
    EngineTest::TearDown();
    SetUp();
  }

  // Steps a frame of `dt` and waits (bounded) for the pool actions it started.
  void Frame(float dt = 0.25f) {
    Step(dt);
    // A failed ASSERT leaves only this helper. The calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(scheduler->WaitForPoolActions(5s)) << "pool actions did not end";
  }

  // Makes an action that notes its run in the list. It holds a pointer to the fixture, so it must
  // not run after the test has ended.
  OwnedAction Record(std::string name) {
    return OwnedAction([this, name = std::move(name)] {
      const bool main = std::this_thread::get_id() == mainThread;
      // Pool actions may append at the same time as each other and as the main thread.
      std::lock_guard lock(mutex);
      // Engine state is main-thread only; pool actions note the scheduler's drain time instead.
      ran.push_back({name, main ? Engine::Time::FrameCount() : -1, scheduler->CurTime(), main});
    });
  }
  // Hands over what has run since the last call and leaves the list empty, so each check sees only
  // new entries.
  std::vector<Ran> Taken() {
    std::lock_guard lock(mutex);
    return std::exchange(ran, {});
  }
  // Empties the list too, as it reads through Taken; a second call in a row gives nothing.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Ran& r : Taken()) names.push_back(r.name);
    return names;
  }

  std::unique_ptr<ThreadScheduler> scheduler;
  // Set when the fixture is constructed, on the thread that then runs the test and steps the
  // frames.
  std::thread::id mainThread = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<Ran> ran;
};

// Each case queues one action after a first drain at game time 0.25 and steps frames of `dt` at the given time
// scale; the action must run in the first drain whose game time reaches 0.25 + delay.
TEST_F(ThreadMgrTest, ActionsRunInTheFirstDrainThatReachesTheirGameTime) {
  struct Case {
    const char* name;
    float delay;
    float timeScale;
    bool mainThread;
    // A frame of 0.25 s adds 0.25 times the scale to the game time. A delay of 1.5 s thus takes 6
    // frames at scale 1, 3 at scale 2 and 12 at scale 0.5. A delay of 0.3 s is missed by the drain
    // at +0.25 and runs at +0.5, in the second frame.
    int framesAfterQueue;  // the frame (counted from the queue call) whose drain runs it
  };
  const Case cases[] = {
      {"delay 0 runs in the next frame", 0, 1, true, 1},
      {"delay 0 on the pool too", 0, 1, false, 1},
      {"1.5 s at scale 1", 1.5f, 1, true, 6},
      {"1.5 s at scale 2 takes half the frames", 1.5f, 2, true, 3},
      {"1.5 s at scale 0.5 takes twice the frames", 1.5f, 0.5f, true, 12},
      {"1.5 s on the pool", 1.5f, 1, false, 6},
      {"a delay between drains waits for the later one", 0.3f, 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts every case afresh, so that no game time or queued action carries over from the one
    // before.
    Restart();
    Engine::Time::SetTimeScale(c.timeScale);
    Frame();  // the dispatcher starts; its first drain
    Frame();
    // The due time is counted from this drain time, so it is the base for the check further down.
    const float queuedAfter = scheduler->CurTime();
    ASSERT_GT(queuedAfter, 0);
    auto awaiter = c.mainThread ? scheduler->QueueOnMainThread(Record("a"), c.delay)
                                : scheduler->QueueOnOtherThread(Record("a"), c.delay);
    EXPECT_TRUE(Taken().empty()) << "never during the queue call";
    int frames = 0;
    std::vector<Ran> got;
    // The limit of 40 frames ends the loop if the action never runs; the longest case needs 12.
    while (got.empty() && frames < 40) {
      Frame();
      ++frames;
      got = Taken();
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(frames, c.framesAfterQueue);
    EXPECT_EQ(got[0].onMainThread, c.mainThread);
    // Holds for pool actions as well: Frame waits for them before the next step, so the time they
    // note is that of the drain that started them.
    EXPECT_GE(got[0].drainTime, queuedAfter + c.delay);
    EXPECT_TRUE(awaiter.IsCompleted());
  }
}

// Late actions sit between the due ones in the queue. The drain has to pass over them without
// stopping, and without changing the order of either group.
TEST_F(ThreadMgrTest, DueActionsKeepTheirQueueOrderAndTheOthersWait) {
  Frame();
  scheduler->QueueOnMainThread(Record("a late"), 0.5f);
  scheduler->QueueOnMainThread(Record("b now"));
  scheduler->QueueOnMainThread(Record("c late"), 0.5f);
  scheduler->QueueOnMainThread(Record("d now"));
  // Uses the overload that takes an argument. The recording action is made and called on the spot,
  // inside the queued one.
  scheduler->QueueOnMainThread([this](int n) { Record("e now with " + std::to_string(n)).action(); }, 7);
  Frame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b now", "d now", "e now with 7"}));
  // The two late actions are due 0.5 s after the first drain, and this drain is only 0.25 s later.
  EXPECT_EQ(scheduler->QueuedCount(), 2u);
  Frame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a late", "c late"}));
  EXPECT_EQ(scheduler->QueuedCount(), 0u);
}

TEST_F(ThreadMgrTest, PoolActionsRunOffTheMainThreadAndCompleteTheirSlotsThere) {
  Frame();
  // Atomic, because the pool thread writes these while the main thread owns them.
  std::atomic<std::thread::id> continuationThread;
  std::atomic<std::thread::id> actionThread;
  std::string argument;  // read after the pool action ended (WaitForPoolActions orders it)
  auto awaiter = scheduler->QueueOnOtherThread(
      [&](const std::string& p) {
        argument = p;
        actionThread = std::this_thread::get_id();
      },
      std::string("p"));
  // Registered before any drain, so the slot is still open and the continuation has to wait for
  // the action.
  awaiter.OnCompleted(OwnedAction([&] { continuationThread = std::this_thread::get_id(); }));
  Frame();
  EXPECT_TRUE(awaiter.IsCompleted());
  EXPECT_NE(actionThread.load(), mainThread);
  EXPECT_EQ(argument, "p");
  EXPECT_EQ(continuationThread.load(), actionThread.load()) << "the continuation runs where the slot completed";
}

// With T as the last drain before Deactivate, the two actions are due at T + 0.5 and T + 0.75.
// Four inactive frames and one active frame put the next drain at T + 1.25, so both run in it, in
// queue order.
TEST_F(ThreadMgrTest, DeactivateHoldsActionsWithTheirDueTimesAndStopEndsTheDrain) {
  Frame();
  scheduler->QueueOnMainThread(Record("held"), 0.5f);
  scheduler->Deactivate();
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(Names().empty());
  const float before = scheduler->CurTime();
  // Measured from the last drain, not from the call: the drain has not run for four frames.
  scheduler->QueueOnMainThread(Record("queued while inactive"), 0.75f);
  scheduler->Activate();
  Frame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"held", "queued while inactive"}));
  EXPECT_GT(scheduler->CurTime(), before + 0.75f);

  scheduler->QueueOnMainThread(Record("after stop"));
  // Takes the drain off the life cycle's update but leaves the queue alone, so the waiting action
  // runs once Initialize has registered a drain again.
  scheduler->Stop();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(scheduler->QueuedCount(), 1u) << "Stop leaves the queue";
  EXPECT_EQ(LifeCycleMgr::Instance()->GetCounts().update, 0u);

  scheduler->Initialize();
  scheduler->Initialize();  // a second Initialize replaces the drain, never doubles it
  EXPECT_EQ(LifeCycleMgr::Instance()->GetCounts().update, 1u);
  Frame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"after stop"}));
}

TEST_F(ThreadMgrTest, AThrowingActionIsLoggedCompletesItsSlotAndFailsItsAwaiter) {
  Frame();
  for (bool main : {true, false}) {
    SCOPED_TRACE(main ? "main thread" : "pool");
    // Without this the pool pass would find the message logged by the main-thread pass.
    log->Clear();
    auto throwing = OwnedAction([] { throw std::runtime_error("action failed"); });
    auto awaiter = main ? scheduler->QueueOnMainThread(throwing) : scheduler->QueueOnOtherThread(throwing);
    std::atomic<bool> resumed{false};
    std::string seen;
    // Captures locals by reference. That works because the continuation runs within the Frame call
    // below, while they are still alive.
    awaiter.OnCompleted(OwnedAction([&] {
      try {
        awaiter.GetResult();
      } catch (const std::runtime_error& e) {
        seen = e.what();
      }
      // Set last, so that a true value means GetResult has returned or thrown and the text is
      // stored.
      resumed = true;
    }));
    // Queued behind the failing action, to show that the same drain carries on after the
    // exception.
    scheduler->QueueOnMainThread(Record("next"));
    Frame();
    EXPECT_TRUE(resumed) << "the awaiter of a failed action must resume";
    EXPECT_EQ(seen, "action failed");
    // The failure can be read more than once: the continuation has already taken it, and the
    // awaiter still throws it here.
    EXPECT_THROW(awaiter.GetResult(), std::runtime_error);
    EXPECT_TRUE(Logged("action failed"));
    EXPECT_EQ(Names(), std::vector<std::string>{"next"}) << "the drain goes on";
    EXPECT_EQ(scheduler->Slots().TakenCount(), 0) << "no slot leaks";
  }
}

TEST_F(ThreadMgrTest, TheQueueCallAfterTheLastSlotThrowsAndQueuesNothing) {
  Frame();
  std::vector<ThreadTaskAwaiter> awaiters;
  // Empty actions are enough to fill the table, since each queue call takes a slot whether or not
  // there is anything to run.
  for (int i = 0; i < ThreadMgr::MaxSize; ++i) awaiters.push_back(scheduler->QueueOnMainThread(OwnedAction()));
  EXPECT_EQ(awaiters.front().Index(), 0);
  EXPECT_EQ(awaiters.back().Index(), 9999);
  try {
    scheduler->QueueOnOtherThread(Record("one too many"));
    FAIL() << "no error";
  } catch (const Engine::Exception& e) {
    EXPECT_STREQ(e.what(), "ThreadMgr: ThreadTaskAwaiter is full!");
  }
  // The failed call left nothing in the queue, so its action cannot run later without a slot.
  EXPECT_EQ(scheduler->QueuedCount(), size_t{ThreadMgr::MaxSize});
  // One drain completes all 10000 slots, which shows that an empty action frees its slot like any
  // other.
  Frame();
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(scheduler->Slots().TakenCount(), 0);
  EXPECT_TRUE(std::all_of(awaiters.begin(), awaiters.end(), [](auto& a) { return a.IsCompleted(); }));
}

TEST_F(ThreadMgrTest, SetCompletedOfNoSlotOrAFreeOneDoesNothing) {
  // Takes a slot without queuing anything. The lowest free one is handed out, which is 0 here.
  const int32_t taken = scheduler->GetIndex();
  ASSERT_EQ(taken, 0);
  // The values -1 and 10000 lie just outside the table, while 1 and 9999 are real slots that
  // nobody holds. None of them may disturb slot 0.
  for (int32_t index : {-1, 10000, 1, 9999}) scheduler->SetCompleted(index);
  EXPECT_TRUE(scheduler->Slots().IsTaken(0));
  EXPECT_EQ(scheduler->Slots().TakenCount(), 1);
  scheduler->SetCompleted(taken);
  EXPECT_EQ(scheduler->Slots().TakenCount(), 0);
}

// Queue calls from several threads at once, with pool and main-thread actions: every action gets its own slot,
// runs once and frees it.
TEST_F(ThreadMgrTest, QueueCallsFromManyThreadsGetDistinctSlotsAndAllComplete) {
  Frame();
  constexpr int kThreads = 6;
  constexpr int kPerThread = 300;
  std::atomic<int> runs{0};
  std::atomic<int> resumed{0};
  // One list per thread, so the threads can append without a lock.
  std::vector<std::vector<int32_t>> slots(kThreads);
  // Holds every thread until all six have arrived, so that their queue calls really overlap.
  std::barrier start(kThreads);
  {
    // The jthreads join when this block closes, so all the slot numbers are written before they
    // are read below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int i = 0; i < kPerThread; ++i) {
          auto work = OwnedAction([&runs] { runs.fetch_add(1); });
          // Odd calls go to the pool with a delay of one frame, even ones to the main thread
          // without a delay.
          auto awaiter = (i % 2) ? scheduler->QueueOnOtherThread(work, 0.25f) : scheduler->QueueOnMainThread(work);
          awaiter.OnCompleted(OwnedAction([&resumed] { resumed.fetch_add(1); }));
          slots[t].push_back(awaiter.Index());
        }
      });
  }
  std::vector<int32_t> all;
  for (auto& s : slots) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  // No frame is stepped while the threads queue, so all 1800 actions are outstanding together and
  // no slot can have been reused.
  ASSERT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two outstanding actions share a slot";
  // With 6 times 300 actions, the slots in use must be exactly 0 to 1799.
  EXPECT_EQ(all.back(), kThreads * kPerThread - 1) << "the lowest slots are used";
  Frame();
  Frame();
  EXPECT_EQ(runs.load(), kThreads * kPerThread);
  EXPECT_EQ(resumed.load(), kThreads * kPerThread);
  EXPECT_EQ(scheduler->Slots().TakenCount(), 0);
}

// A coroutine that awaits the scheduler: through the pool and back to the main thread.
struct Detached {
  // With no suspension at either end, the body starts inside the call and the coroutine frame
  // destroys itself when the body finishes. Nobody has to hold or resume a handle.
  struct promise_type {
    Detached get_return_object() { return {}; }
    std::suspend_never initial_suspend() { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

TEST_F(ThreadMgrTest, CoAwaitResumesWhereTheSlotCompletesAndSeesFailures) {
  Frame();
  std::mutex m;
  std::vector<std::string> trace;
  // The coroutine changes threads between its notes, hence the lock.
  auto note = [&](std::string s) {
    std::lock_guard lock(m);
    trace.push_back(std::move(s));
  };
  // The captures live in this lambda object and not in the coroutine frame, so the object must
  // outlive the coroutine. A temporary lambda called on the spot would leave it with dangling
  // references.
  auto body = [&]() -> Detached {
    co_await scheduler->QueueOnOtherThread(OwnedAction());
    note(std::this_thread::get_id() == mainThread ? "pool resumed on main" : "pool resumed on pool");
    co_await scheduler->QueueOnMainThread(OwnedAction());
    note(std::this_thread::get_id() == mainThread ? "main resumed on main" : "main resumed on pool");
    try {
      // The exception is thrown inside the action, stored with its slot and thrown again at this
      // co_await, where the coroutine can catch it.
      co_await scheduler->QueueOnMainThread([] { throw std::logic_error("inside"); });
    } catch (const std::logic_error& e) {
      note(std::string("caught ") + e.what());
    }
    ThreadTaskAwaiter done;  // no slot: completed, so no suspension at all
    co_await done;
    note("end");
  };
  // Runs only up to the first co_await; the frames below carry it on.
  body();
  Frame();  // pool action, resumes on the pool, queues the main-thread one
  Frame();  // main-thread action, resumes on main, queues the throwing one
  Frame();
  std::lock_guard lock(m);
  EXPECT_EQ(trace, (std::vector<std::string>{"pool resumed on pool", "main resumed on main", "caught inside", "end"}));
}

TEST_F(ThreadMgrTest, PurgeDropsWhatAnOwnerHasQueuedOrAwaits) {
  Frame();
  int domain = 0;  // stands for a domain being unloaded
  // Only the address serves as the key; the value of the integer is never read.
  const WorkOwner owner = &domain;
  // The domain's own work, due in 0.25 s and 0.5 s. The three frames stepped further down would
  // run both if they were still queued.
  auto unloading = scheduler->QueueOnMainThread(OwnedAction(Record("from the domain").action, owner), 0.25f);
  auto poolUnloading = scheduler->QueueOnOtherThread(OwnedAction(Record("pool from the domain").action, owner), 0.5f);
  auto native = scheduler->QueueOnMainThread(Record("native"));
  std::vector<std::string> resumed;
  unloading.OnCompleted(OwnedAction([&] {
    try {
      unloading.GetResult();
      resumed.push_back("native awaiter: ran");
    } catch (const Engine::Exception& e) {
      resumed.push_back("native awaiter: " + e.Type());
    }
  }));
  // The reverse of the case above: the action is native, but the continuation waiting for it
  // belongs to the domain.
  native.OnCompleted(OwnedAction([&] { resumed.push_back("domain's awaiter"); }, owner));

  // Counts the two dropped actions and not the dropped continuation. Their slots complete during
  // this call with a cancellation, so the native awaiter has resumed before any further frame.
  EXPECT_EQ(scheduler->Purge(owner), 2u);
  EXPECT_EQ(scheduler->Purge(nullptr), 0u) << "native work is never dropped";
  EXPECT_TRUE(poolUnloading.IsCompleted());
  EXPECT_EQ(resumed, std::vector<std::string>{"native awaiter: System.OperationCanceledException"});
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Names(), std::vector<std::string>{"native"});
  EXPECT_EQ(resumed.size(), 1u) << "the domain's continuation was dropped";
  EXPECT_EQ(scheduler->Slots().TakenCount(), 0);
}

// The process's scheduler behind the static calls.
TEST_F(ThreadMgrTest, TheStaticFrontDrivesTheProcessScheduler) {
  // Drops the fixture's scheduler first, so that only the process-wide one has a drain on the life
  // cycle and the final count of 0 speaks for it alone.
  scheduler.reset();
  ThreadMgr::Initialize();
  Step();
  int runs = 0;
  auto awaiter = ThreadMgr::QueueOnMainThread([&runs](int add) { runs += add; }, 2);
  Step();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(awaiter.IsCompleted());
  ThreadMgr::Deactivate();
  // Held while inactive, so the count stays at 2 until Activate and reaches 3 in the frame after
  // it.
  ThreadMgr::QueueOnMainThread([&runs] { ++runs; });
  Step();
  EXPECT_EQ(runs, 2);
  ThreadMgr::Activate();
  Step();
  EXPECT_EQ(runs, 3);
  // The process-wide scheduler outlives this test, so its drain is taken off before the engine
  // goes down.
  ThreadMgr::Stop();
  EXPECT_EQ(LifeCycleMgr::Instance()->GetCounts().update, 0u);
}

}  // namespace
}  // namespace Kavra::Core
