/*
 * Checks delays against clocks that are moved by hand, so no test depends on how fast the machine
 * runs. A delay started on the main thread is completed by a frame, once the clock has reached its
 * due time; one started on another thread is completed by the timer thread, which Pump prompts to
 * read the clock again. TimeMgr is static, so each test sets its clock first, leaves no delay
 * pending and takes the clock away at the end.
 */
#include "core/time_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/exception.h"
#include "engine/game_time.h"
#include "engine/scene_object.h"

namespace Kavra::Core {
namespace {

using namespace std::chrono_literals;

// A manual clock that other threads may read while the test advances it.
class SharedManualClock final : public Engine::Clock {
 public:
  explicit SharedManualClock(double start) : now_(start) {}
  double Now() const override { return now_.load(); }
  // Loads and stores in two steps, so only one thread may advance the clock; any number may read
  // it.
  void Advance(double seconds) { now_.store(now_.load() + seconds); }

 private:
  std::atomic<double> now_;
};

class TimeMgrTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimeMgr::SetClock(clock);  // the frame loop's manual clock: main-thread delays only read it there
  }
  void TearDown() override {
    // The pending list belongs to the process, so a delay left here would complete in a later
    // test, with references to locals that are gone.
    EXPECT_EQ(TimeMgr::PendingOnMainThread(), 0u) << "a test left a delay behind";
    TimeMgr::SetClock(nullptr);
    EngineTest::TearDown();
  }
  // One frame after `ms` of real time.
  void Frame(double ms) {
    // The clock counts in seconds. It is moved before the step, so that the frame already sees the
    // new time.
    clock->Advance(ms / 1000.0);
    Step();
  }
};

TEST_F(TimeMgrTest, AMainThreadDelayCompletesOnTheMainThreadInTheFirstFrameAfterItsTime) {
  struct Case {
    int delayMs;
    double frameMs;
    int frames;  // frames until it completes
  };
  // The frame count is the delay divided by the frame length, rounded up, and at least 1. For 30
  // ms in frames of 16 ms, 16 is too short and 32 is enough, so 2 frames; in frames of 10 ms,
  // reaching exactly 30 counts.
  const Case cases[] = {{0, 16, 1}, {1, 16, 1}, {30, 10, 3}, {30, 16, 2}, {100, 25, 4}, {100, 40, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayMs << " ms in frames of " << c.frameMs << " ms");
    DelayTask task = TimeMgr::Delay(c.delayMs);
    EXPECT_FALSE(task.IsCompleted()) << "never inside the call, not even for 0 ms";
    std::thread::id resumedOn;
    int64_t resumedInFrame = 0;
    task.OnCompleted(OwnedAction([&] {
      resumedOn = std::this_thread::get_id();
      resumedInFrame = Engine::Time::FrameCount();
    }));
    const int64_t start = Engine::Time::FrameCount();
    int frames = 0;
    // The limit of 50 frames ends the loop if the delay never completes.
    while (!task.IsCompleted() && frames < 50) {
      Frame(c.frameMs);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_EQ(resumedInFrame, start + c.frames);
    EXPECT_NO_THROW(task.GetResult());
  }
  EXPECT_NE(Engine::SceneObject::Find("TimeMgr"), nullptr) << "the pump object";
}

TEST_F(TimeMgrTest, DueDelaysCompleteInDueOrderAndOnesStartedMeanwhileWait) {
  std::vector<std::string> order;
  // Makes a completion callback that appends its name. The text is copied into it, while the list
  // is shared by reference.
  auto note = [&](std::string what) { return [&order, what](std::exception_ptr) { order.push_back(what); }; };
  TimeMgr::Delay(20, note("20"));
  TimeMgr::Delay(10, note("10 first"));
  TimeMgr::Delay(10, [&](std::exception_ptr) {
    order.push_back("10 second");
    TimeMgr::Delay(0, note("started by a completion"));
  });
  // All three are due after 25 ms. They complete by due time and not by start order, so "20" comes
  // last although it was started first; the two of 10 ms keep their start order.
  Frame(25);
  EXPECT_EQ(order, (std::vector<std::string>{"10 first", "10 second", "20"}));
  // The delay of 0 ms was already due in the frame before, but a delay started during completion
  // waits for the next frame, even if no time passes.
  Frame(0);
  EXPECT_EQ(order.back(), "started by a completion");
}

// The call itself does not throw. It returns a task that has already completed, and the error
// comes out of GetResult.
TEST_F(TimeMgrTest, ANegativeDelayFailsThroughTheTaskAtOnce) {
  DelayTask task = TimeMgr::Delay(-5);
  ASSERT_TRUE(task.IsCompleted());
  try {
    task.GetResult();
    FAIL() << "no failure";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.ArgumentOutOfRangeException");
  }
}

TEST_F(TimeMgrTest, PurgeDropsTheDelaysOfOneOwner) {
  int domain = 0;
  int completed = 0;
  TimeMgr::Delay(
      10, [&](std::exception_ptr) { ++completed; }, &domain);
  TimeMgr::Delay(10, [&](std::exception_ptr) { completed += 10; });
  EXPECT_EQ(TimeMgr::Purge(nullptr), 0u);
  EXPECT_EQ(TimeMgr::Purge(&domain), 1u);
  Frame(20);
  // The owned callback would have added 1, so exactly 10 means that only the delay without an
  // owner ran.
  EXPECT_EQ(completed, 10);
}

// Starts inside the call and frees itself at the end, so the test keeps no handle to it.
struct Detached {
  struct promise_type {
    Detached get_return_object() { return {}; }
    std::suspend_never initial_suspend() { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

TEST_F(TimeMgrTest, CoAwaitOnTheMainThreadResumesThereAfterTheDelay) {
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::string> trace;
  auto body = [&]() -> Detached {
    trace.push_back("before");
    // The first frame of 20 ms is too short; the second brings the clock to 40 ms and resumes the
    // coroutine.
    co_await TimeMgr::Delay(30);
    trace.push_back(std::this_thread::get_id() == main ? "after 30 ms, on main" : "after 30 ms, elsewhere");
    try {
      // This task has failed before it is awaited, so its exception is noted in the same frame and
      // no third one is needed.
      co_await TimeMgr::Delay(-1);
    } catch (const Engine::Exception& e) {
      trace.push_back(e.Type());
    }
  };
  body();
  EXPECT_EQ(trace, std::vector<std::string>{"before"});
  Frame(20);
  EXPECT_EQ(trace.size(), 1u);
  Frame(20);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after 30 ms, on main", "System.ArgumentOutOfRangeException"}));
}

// Off the main thread the delay completes on the timer thread, once its clock says so.
TEST(TimeMgrTimerThread, ADelayStartedOffTheMainThreadCompletesOnTheTimerThread) {
  auto clock = std::make_shared<SharedManualClock>(50.0);
  TimeMgr::SetClock(clock);
  std::promise<std::thread::id> completedOn;
  auto completed = completedOn.get_future();
  std::thread::id starter;
  DelayTask task;
  // The thread is joined before anything is checked, so the starter id and the task can be read
  // here without a lock. The delay outlives the thread that started it.
  std::thread([&] {
    starter = std::this_thread::get_id();
    task = TimeMgr::Delay(40);
    task.OnCompleted(OwnedAction([&] { completedOn.set_value(std::this_thread::get_id()); }));
  }).join();
  EXPECT_EQ(TimeMgr::PendingOnTimerThread(), 1u);
  EXPECT_EQ(TimeMgr::PendingOnMainThread(), 0u);
  EXPECT_FALSE(task.IsCompleted()) << "its clock has not moved";

  // At 39 ms of 40 the delay must hold even though the timer thread looks again. The later 2 ms
  // bring it to 41.
  clock->Advance(0.039);
  TimeMgr::Pump();  // has the timer thread read the clock again
  EXPECT_EQ(completed.wait_for(50ms), std::future_status::timeout) << "1 ms early";
  clock->Advance(0.002);
  TimeMgr::Pump();
  // An ASSERT, because get() on the next line would block for good if the delay never completed.
  ASSERT_EQ(completed.wait_for(5s), std::future_status::ready) << "the timer thread did not complete the delay";
  const std::thread::id on = completed.get();
  EXPECT_NE(on, starter);
  EXPECT_NE(on, std::this_thread::get_id());
  EXPECT_NO_THROW(task.GetResult());
  TimeMgr::SetClock(nullptr);
}

}  // namespace
}  // namespace Kavra::Core
