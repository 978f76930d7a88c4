// Named timers on the engine's manual clock: progress and completion times, repeats, pauses (by game code
// and by the application), the global table and self-removal.

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "game/util/timer_mgr.h"

namespace Kavra::Game {
namespace {

// Each test runs on an engine reset before and after it, with a clock that moves only when Frame
// moves it. The clock has a member initializer, so it exists before the constructor body installs
// it. The reset in the destructor runs while the callbacks' targets, completions and progress, are
// still alive.
class TimerMgrTest : public ::testing::Test {
 protected:
  TimerMgrTest() {
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(clock);
    // The capture is optional so that it can begin after the reset; a plain member would start
    // before the constructor body.
    log.emplace();
  }
  ~TimerMgrTest() override { Engine::EngineState::Reset(); }

  // One frame of dt seconds of game time and of real time.
  void Frame(float dt = 0.25f) {
    // The clock moves before the step, so timers updated in this frame already see the new real
    // time. The default 0.25 is exact in binary, which lets tests speak of a timer being exactly
    // at its target.
    clock->Advance(dt);
    Engine::FrameLoop::Get().Step(dt);
  }
  // Frames until the completion count changes; the real time since start-up of that frame.
  float RunUntilComplete(int frames = 100) {
    const int before = completions;
    // The frame limit, 25 seconds by default, makes a timer that does not complete fail the test
    // instead of hanging it.
    for (int i = 0; i < frames && completions == before; ++i) Frame();
    return Engine::Time::RealTimeSinceStartup();
  }
  TimerMgr::CompleteTimerDel Count() {
    return [this] { ++completions; };
  }

  // Starts at 100 and not 0, to show that timers work from time since start-up: five frames later
  // that time reads 1.25, not 101.25.
  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(100.0);
  std::optional<Engine::ScopedLogCapture> log;
  // Shared by all callbacks made with Count, so a test with several such timers sees their sum.
  int completions = 0;
  std::vector<float> progress;
};

// Completion needs the elapsed time to exceed the target. Eight frames give exactly 2.0, where
// progress is already 1 but nothing completes; the ninth, at 2.25, completes.
TEST_F(TimerMgrTest, ProgressEachFrameAndCompletionOnTheFirstFrameAfterTheTarget) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(2.0f, Count(), [this](float p) { progress.push_back(p); });
  EXPECT_EQ(timer.Owner().Name(), "TimerItem");
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(progress.back(), 0.5f) << "one second into a two second timer";
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(completions, 0) << "at exactly the target it has not completed";
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  Frame();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(timer._isEnd);
  EXPECT_FALSE(timer._isTimer);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f) << "progress is clamped to 1";
  Frame();
  EXPECT_EQ(completions, 1) << "an ended timer stays ended";
}

// The fourth argument chooses the clock: false for scaled game time, true for real time.
TEST_F(TimerMgrTest, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
  TimerMgr& onGame = TimerMgr::GetTimerMgr("game");
  TimerMgr& onReal = TimerMgr::GetTimerMgr("real");
  int game = 0, real = 0;
  onGame.StartTimer(
      1.0f, [&] { ++game; }, {}, false);
  onReal.StartTimer(
      1.0f, [&] { ++real; }, {}, true);
  Engine::Time::SetTimeScale(0);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(game, 0) << "time scale 0 holds game time";
  EXPECT_EQ(real, 1);
  Engine::Time::SetTimeScale(1);
  // Eight frames at scale 0 added nothing, so the game timer still needs the full five frames to
  // pass one second.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(game, 1);
}

// A new round starts at the frame that completed the last one, so the overshoot adds up. With a 1
// second target and frames of 0.25, completions come every 1.25 seconds, not at 1.25, 2.25 and
// 3.25.
TEST_F(TimerMgrTest, ARepeatingTimerCompletesEveryTargetFromItsCompletionFrame) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(1.0f, Count(), {}, true, true);
  std::vector<float> at;
  for (int i = 0; i < 3; ++i) at.push_back(RunUntilComplete());
  EXPECT_FLOAT_EQ(at[0], 1.25f);
  EXPECT_FLOAT_EQ(at[1], 2.5f);
  EXPECT_FLOAT_EQ(at[2], 3.75f);
  EXPECT_TRUE(timer._isTimer);
  EXPECT_FALSE(timer._isEnd);
}

TEST_F(TimerMgrTest, APauseDelaysCompletionByItsLength) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(2.0f, Count());
  Frame();
  timer.PauseTimer();
  for (int i = 0; i < 12; ++i) Frame();  // three seconds paused
  EXPECT_FLOAT_EQ(timer.GetLeftTime(), 1.75f);
  timer.ContinueTimer();
  EXPECT_FLOAT_EQ(RunUntilComplete(), 5.25f);
}

// The restart leaves the timer paused but must forget the pause time gathered before it. Counting
// those two seconds again would move the end from 4.25 to 6.25.
TEST_F(TimerMgrTest, ARestartWhilePausedCountsOnlyThePauseAfterIt) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(1.0f, Count());
  timer.PauseTimer();
  for (int i = 0; i < 8; ++i) Frame();  // two seconds paused before the restart
  timer.ReStartTimer();
  for (int i = 0; i < 4; ++i) Frame();  // one second paused after it
  timer.ContinueTimer();
  EXPECT_FLOAT_EQ(RunUntilComplete(), 4.25f) << "one second to run after continuing at 3";
}

TEST_F(TimerMgrTest, PausingOrContinuingAnEndedTimerOnlyLogsTheNotice) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  // The target is shorter than one frame, so a single frame ends the timer.
  timer.StartTimer(0.1f, Count());
  Frame();
  ASSERT_TRUE(timer._isEnd);
  timer.PauseTimer();
  timer.ContinueTimer();
  // One notice comes from PauseTimer and one from ContinueTimer. With _isLog off the count below
  // must stay at 2.
  EXPECT_EQ((*log)->Count("计时器已经结束计时"), 2u);
  timer._isLog = false;
  timer.PauseTimer();
  timer.ContinueTimer();
  EXPECT_EQ((*log)->Count("计时器已经结束计时"), 2u);
  EXPECT_TRUE(timer._isEnd);
}

// An empty callback means "keep the stored one", so passing {} cannot be used to remove a
// callback.
TEST_F(TimerMgrTest, AStartWithoutCallbacksKeepsThePreviousOnesAndCanRunTheLastCompletion) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(5.0f, Count(), [this](float p) { progress.push_back(p); });
  Frame();
  timer.StartTimer(0.5f, {}, {}, true, false, false, true);
  EXPECT_EQ(completions, 1) << "runlastCompletAction calls the stored completion first";
  EXPECT_FLOAT_EQ(RunUntilComplete(), 1.0f) << "started at 0.25";
  EXPECT_EQ(completions, 2) << "the kept completion callback ends the new run";
  // One report comes from the first run and three from the second, at 0.5, 0.75 and 1.0; the
  // completing frame reports as well.
  EXPECT_EQ(progress.size(), 4u) << "and the kept progress callback reports it";
}

// The callback restarts the timer from inside its own completion. The state flags must not be
// overwritten after the callback returns, or the new run would be lost. The empty argument keeps
// the same callback, which is running at that moment.
TEST_F(TimerMgrTest, ACompletionThatStartsTheTimerAgainKeepsTheNewRun) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(0.5f, [&] {
    if (++completions == 1) timer.StartTimer(0.5f, {});
  });
  RunUntilComplete();
  EXPECT_TRUE(timer._isTimer);
  RunUntilComplete();
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(timer._isEnd);
}

TEST_F(TimerMgrTest, LeftTimeIsClampedToZeroAndTheTarget) {
  TimerMgr& timer = TimerMgr::GetTimerMgr();
  timer.StartTimer(1.0f, {});
  Frame();
  EXPECT_FLOAT_EQ(timer.GetLeftTime(), 0.75f);
  // The argument is added to the target and does not replace it: 1.0 + 0.5 - 0.25 elapsed leaves
  // 1.25.
  timer.ChangeTargetTime(0.5f);
  EXPECT_FLOAT_EQ(timer.GetLeftTime(), 1.25f);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(timer.GetLeftTime(), 0.0f);
  timer.StartTimer(1.0f, {});
  // Elapsed time is now negative, which would give more than the target without the upper limit.
  timer._now = -3.0f;  // a clock behind the start
  EXPECT_EQ(timer.GetLeftTime(), 1.0f);
}

// The table returns the same timer for the same name. Removing a name takes away its timer
// component but leaves the scene object to its owner.
TEST_F(TimerMgrTest, GlobalTimersByName) {
  TimerMgr& a = TimerMgr::GetIGobalnstance("battle");
  EXPECT_EQ(&TimerMgr::GetIGobalnstance("battle"), &a);
  EXPECT_NE(&TimerMgr::GetIGobalnstance("other"), &a);
  EXPECT_EQ(a.Owner().Name(), "battle");

  TimerMgr::RemoveTimer("nobody");  // nothing
  // Taken before the removal, because the timer reference must not be used afterwards.
  Engine::SceneObject& holder = a.Owner();
  TimerMgr::RemoveTimer("battle");
  Frame();
  EXPECT_TRUE(Engine::Object::IsAlive(&holder)) << "the scene object stays";
  EXPECT_EQ(holder.GetComponent<TimerMgr>(), nullptr);
  EXPECT_EQ(TimerMgr::FindGlobal("battle"), nullptr);
}

TEST_F(TimerMgrTest, AGlobalTimerThatDestroysItselfLeavesTheTableAndItsObject) {
  TimerMgr& timer = TimerMgr::GetIGobalnstance("once");
  // The object is going to be destroyed, so it is held by an ObjectRef, which can be tested
  // afterwards; a plain reference could not.
  Engine::ObjectRef<Engine::SceneObject> holder(timer.Owner());
  timer.StartTimer(0.5f, Count(), {}, true, false, true);
  RunUntilComplete();
  ASSERT_EQ(completions, 1);
  Frame();
  EXPECT_FALSE(holder);
  EXPECT_EQ(TimerMgr::FindGlobal("once"), nullptr);
  EXPECT_NE(TimerMgr::GetIGobalnstance("once").Owner().Id(), holder.Id()) << "the name gives a new timer";
}

// Both timers carry the name "shared", but only one is in the global table. Self-removal must
// compare the entry with the timer itself, since erasing by name would drop the other one.
TEST_F(TimerMgrTest, SelfRemovalLeavesAnotherTimersEntryOfTheSameName) {
  TimerMgr& global = TimerMgr::GetIGobalnstance("shared");
  TimerMgr& local = TimerMgr::GetTimerMgr("shared");
  local.StartTimer(0.5f, Count(), {}, true, false, true);
  RunUntilComplete();
  EXPECT_EQ(TimerMgr::FindGlobal("shared"), &global);
}

// Resuming must remember which timers the application pause stopped. Restarting whatever is
// stopped would also wake the one paused by the game and the one that was never started.
TEST_F(TimerMgrTest, TheApplicationPauseResumesOnlyWhatItPaused) {
  TimerMgr& running = TimerMgr::GetTimerMgr("running");
  TimerMgr& pausedByGame = TimerMgr::GetTimerMgr("paused");
  TimerMgr& neverStarted = TimerMgr::GetTimerMgr("idle");
  running.StartTimer(1.0f, Count());
  pausedByGame.StartTimer(1.0f, Count());
  pausedByGame.PauseTimer();
  Engine::Application::SetPaused(true);
  EXPECT_FALSE(running._isTimer);
  for (int i = 0; i < 8; ++i) Frame();
  Engine::Application::SetPaused(false);
  EXPECT_TRUE(running._isTimer);
  EXPECT_FALSE(pausedByGame._isTimer) << "a timer the game paused stays paused";
  EXPECT_FALSE(neverStarted._isTimer) << "a timer never started does not start";
  // Two seconds of pause and five frames of running give 3.25. The other timer shares the counter
  // but cannot add to it while paused.
  EXPECT_FLOAT_EQ(RunUntilComplete(), 3.25f) << "the two seconds of the application pause do not count";
}

}  // namespace
}  // namespace Kavra::Game
