// Delayed and repeating calls of a game component's own methods, on the stepped game clock.

#include <gtest/gtest.h>

#include "bridge/invoke_redirections.h"
#include "bridge/redirection_support.h"
#include "engine/game_time.h"

namespace KavraTest {
namespace {

class InvokeRedirections : public RedirectionWorld {
 protected:
  // The time scale and the timers are global, so a test that changed the scale or left calls
  // pending must not pass them on to the next.
  ~InvokeRedirections() override {
    Engine::Time::SetTimeScale(1);
    Kavra::Core::InvokeRedirections::Reset();
  }
  Runtime::ObjectRef Ticker(const std::string& name) {
    Engine::SceneObject& object = Engine::SceneObject::Create(name);
    return Call("Add", {Face(object), TypeObject("HotUpdateScripts.Redirections.Ticker")});
  }
  // Steps frames of 0.25 s until `seconds` of real time have passed.
  void Run(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a float error cannot lose one: 2
    // s give 8.5 and thus 8 frames, 0 s give none.
    for (int i = 0; i < static_cast<int>(seconds / 0.25f + 0.5f); ++i) world.Step(0.25f);
  }
  int Ticks(Runtime::ObjectRef ticker) const { return FieldInt(ticker, "ticks"); }
  // A null name asks whether any call of this instance is pending.
  bool Pending(Runtime::ObjectRef ticker, Runtime::Arg name) { return Call("Pending", {ticker, name}).Unbox<bool>(); }
};

TEST_F(InvokeRedirections, ADelayCountsScaledGameTimeFrameByFrame) {
  struct Row {
    float scale;
    float delay;
    float ranAfter;  // seconds of stepped time
  };
  // At scale 2 each frame counts 0.5 s, so a delay of 2 is over after 4 frames, or 1 s of
  // stepping. A delay of 0 does not run inside Invoke but in the next frame.
  for (Row row : {Row{1, 2, 2}, Row{2, 2, 1}, Row{1, 0, 0.25f}}) {
    Engine::Time::SetTimeScale(row.scale);
    Runtime::ObjectRef ticker = Ticker("T");
    Call("Invoke", {ticker, "Tick", row.delay});
    EXPECT_TRUE(Pending(ticker, "Tick"));
    // Stops one frame short of the due time; the single frame after it has to make the call.
    Run(row.ranAfter - 0.25f);
    EXPECT_EQ(Ticks(ticker), 0) << "scale " << row.scale << ": too early";
    Run(0.25f);
    EXPECT_EQ(Ticks(ticker), 1) << "scale " << row.scale << ": due";
    Run(3);
    EXPECT_EQ(Ticks(ticker), 1) << "a delayed call runs once";
    EXPECT_FALSE(Pending(ticker, "Tick"));
  }
}

TEST_F(InvokeRedirections, TimeScaleZeroHoldsTheDelayAndALaterScaleAppliesFromThen) {
  Runtime::ObjectRef ticker = Ticker("T");
  Call("Invoke", {ticker, "Tick", 2.0f});
  Run(1);
  // One of the two seconds has passed here. The ten stopped seconds add nothing, and at scale 2
  // the remaining second takes two frames of 0.5 s.
  Engine::Time::SetTimeScale(0);
  Run(10);
  EXPECT_EQ(Ticks(ticker), 0) << "stopped time holds the call";
  Engine::Time::SetTimeScale(2);
  Run(0.25f);
  EXPECT_EQ(Ticks(ticker), 0);
  Run(0.25f);
  EXPECT_EQ(Ticks(ticker), 1) << "the second second passed at double speed";
}

TEST_F(InvokeRedirections, RepeatingCallsRunEachIntervalOrOncePerFrameAndCancelPerInstance) {
  Runtime::ObjectRef a = Ticker("A");
  Runtime::ObjectRef b = Ticker("B");
  Call("Repeat", {a, "Tick", 0.5f, 0.5f});
  // With an interval of 0 the call runs in each of the 8 frames of 2 s, without looping inside one
  // frame.
  Call("Repeat", {b, "Tick", 0.0f, 0.0f});
  Run(2);
  EXPECT_EQ(Ticks(a), 4) << "at 0.5, 1, 1.5 and 2 s";
  EXPECT_EQ(Ticks(b), 8) << "an interval of 0 repeats once per frame";
  Call("Cancel", {a, "Tick"});
  EXPECT_FALSE(Pending(a, "Tick"));
  EXPECT_TRUE(Pending(b, "Tick")) << "cancelling one instance leaves the other";
  Run(1);
  EXPECT_EQ(Ticks(a), 4);
  EXPECT_EQ(Ticks(b), 12);
  // A null name cancels every call of the instance.
  Call("Cancel", {b, nullptr});
  EXPECT_FALSE(Pending(b, nullptr));
  Run(1);
  EXPECT_EQ(Ticks(b), 12);
}

TEST_F(InvokeRedirections, ReschedulingKeepsBothCancellableAndOtherCallsGoToTheEngine) {
  Runtime::ObjectRef ticker = Ticker("T");
  Call("Invoke", {ticker, "Tick", 1.0f});
  // A second Invoke of the same method adds a schedule and does not replace the first.
  Call("Invoke", {ticker, "Tick", 2.0f});
  Call("Invoke", {ticker, "Ping", 5.0f});
  EXPECT_TRUE(Pending(ticker, nullptr));
  Call("Cancel", {ticker, "Tick"});
  EXPECT_FALSE(Pending(ticker, "Tick")) << "both schedules of Tick were cancelled";
  EXPECT_TRUE(Pending(ticker, "Ping"));
  // Runs past both cancelled due times, 1 s and 2 s, but not to Ping's 5 s, which is still pending
  // for the count below.
  Run(3);
  EXPECT_EQ(Ticks(ticker), 0);

  // Neither of these two calls becomes a timer here; they are handed on to the engine.
  Call("Invoke", {ticker, "WithArgument", 0.5f});
  Call("Invoke", {ticker, "NoSuchMethod", 0.5f});
  EXPECT_TRUE(Pending(ticker, "WithArgument")) << "the engine's own invoke has it";
  EXPECT_EQ(Kavra::Core::InvokeRedirections::PendingTimers(), 1u) << "only Ping is timed here";
  Run(1);
  EXPECT_EQ(Traced().find("never"), std::string::npos);
}

TEST_F(InvokeRedirections, AnObjectDestroyedWhileWaitingNeverCallsAndAFailingCallIsLogged) {
  Engine::SceneObject& doomed = Engine::SceneObject::Create("Doomed");
  Runtime::ObjectRef ticker = Call("Add", {Face(doomed), TypeObject("HotUpdateScripts.Redirections.Ticker")});
  // Keeps the managed instance alive after its scene object is gone, so its tick count can still
  // be read.
  Runtime::GcHandle kept = Runtime::GcHandle::Strong(ticker);
  Call("Invoke", {ticker, "Tick", 1.0f});
  Engine::Object::Destroy(&doomed);
  Run(2);
  EXPECT_EQ(Ticks(kept.Target()), 0);
  // The waiting timer is dropped together with its object and not merely skipped.
  EXPECT_EQ(Kavra::Core::InvokeRedirections::PendingTimers(), 0u);

  Runtime::ObjectRef failing = Ticker("F");
  Call("Repeat", {failing, "Fail", 0.25f, 0.25f});
  Run(0.5f);
  // Due at 0.25 s and 0.5 s, so a repetition that ended with the first exception would log only
  // once.
  EXPECT_EQ(world.Count("tick failed"), 2) << "logged, and the repetition goes on";
}

TEST_F(InvokeRedirections, CallsScheduledAfterTheDispatcherWasResetForAReloadRunAgain) {
  Runtime::ObjectRef ticker = Ticker("T");
  Call("Invoke", {ticker, "Tick", 0.5f});
  // Removes the pass that drives the timers but not the timers themselves.
  Kavra::Core::LifeCycleMgr::Instance()->Reset();
  Run(1);
  EXPECT_EQ(Ticks(ticker), 0) << "the reset dropped the timers' pass";
  Call("Invoke", {ticker, "Tick", 0.5f});
  Run(1);
  // The second Invoke brings the pass back, and the first call, which had been waiting since
  // before the reset, runs along with the new one.
  EXPECT_EQ(Ticks(ticker), 2) << "both calls ran, each once";
}

}  // namespace
}  // namespace KavraTest
