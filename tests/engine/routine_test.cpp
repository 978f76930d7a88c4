/*
 * Tests how routines started on a component are stepped, suspended and stopped as frames go by.
 * Scripted routines and the Recorder component write to one shared event log, so a single list
 * shows where a resume falls among the frame's callbacks. A test starts its routines, whose first
 * step runs inside StartRoutine, then moves time on with Step and compares the log. The log keeps
 * growing, so tests clear it before the part they measure or filter it by the start of the event
 * name.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/game_time.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

using RoutineTest = EngineTest;

// A routine that records each step as "<name><i>" and waits as told between steps.
std::shared_ptr<Routine> Script(std::string name, std::vector<Yield> waits) {
  // The step number counts from 0 and picks the wait to return; one past the last wait the routine
  // returns nothing and so ends. Two waits thus give three events: s0, s1 and s2. An empty list
  // gives a routine that ends in its first step.
  return MakeRoutine([name = std::move(name), waits = std::move(waits)](int step) -> std::optional<Yield> {
    Events().push_back(name + std::to_string(step));
    if (step < static_cast<int>(waits.size())) return waits[static_cast<size_t>(step)];
    return std::nullopt;
  });
}

Component& Host(const char* name = "host") { return SceneObject::Create(name).AddComponent<Recorder>(name); }

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNextFrameResumesAfterTheUpdatePass) {
  Component& host = Host("h");
  // Drops the wake and enable events that adding the Recorder has just logged.
  Events().clear();
  RoutineHandle handle = host.StartRoutine(Script("s", {Yield::NextFrame(), Yield::NextFrame()}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"s0"}));
  EXPECT_TRUE(Component::IsRoutineRunning(handle));
  Events().clear();
  Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"h.start", "h.fixed", "h.update", "s1", "h.late"}));
  Step();
  EXPECT_FALSE(Component::IsRoutineRunning(handle));
  EXPECT_EQ(EventsWith("s"), (std::vector<std::string>{"s1", "s2"}));
}

TEST_F(RoutineTest, ARoutineStartedDuringUpdateResumesNextFrame) {
  class Starter : public Component {
   protected:
    void OnUpdate() override {
      // Without the frame check every update would start another routine, and the second frame
      // would log a second s0.
      if (Time::FrameCount() == 1) StartRoutine(Script("s", {Yield::NextFrame()}));
    }
  };
  SceneObject::Create("o").AddComponent<Starter>();
  Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"s0"}));
  Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"s0", "s1"}));
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScale) {
  struct Case {
    float wait;
    float timeScale;
    float dt;
    int framesBeforeResume;
  };
  // The expected count is wait / (dt * scale): 1 / (0.25 * 0.5) gives 8 frames. The 0.3 case adds
  // 0.1 three times, where rounding must not cost a fourth frame, and a wait of 0 still takes one
  // frame.
  const Case cases[] = {{1.0f, 1, 0.25f, 4}, {1.0f, 0.5f, 0.25f, 8}, {0.3f, 1, 0.1f, 3}, {0.0f, 1, 0.1f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << " at scale " << c.timeScale);
    EngineState::Reset();
    Events().clear();
    Time::SetTimeScale(c.timeScale);
    Host().StartRoutine(Script("s", {Yield::GameSeconds(c.wait)}));
    int frames = 0;
    // The cap turns a wait that does not end into a failed count of 100 instead of a hang.
    while (EventsWith("s1").empty() && frames < 100) {
      Step(c.dt);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesBeforeResume);
  }
  // Time scale 0: game time stands still, so the wait never ends.
  EngineState::Reset();
  Events().clear();
  Time::SetTimeScale(0);
  Host().StartRoutine(Script("s", {Yield::GameSeconds(0.1f)}));
  FrameLoop::Get().Run(50, 0.1f);
  EXPECT_TRUE(EventsWith("s1").empty());
}

TEST_F(RoutineTest, RealTimeWaitsReadTheClock) {
  Time::SetTimeScale(0);  // game time does not matter
  Host().StartRoutine(Script("s", {Yield::RealSeconds(1.0f)}));
  // The clock is what counts here: it reaches 0.6 and then 1.0, which is enough to resume, while
  // the two frame times add up to just 0.2.
  clock->Advance(0.6);
  Step(0.1f);
  EXPECT_TRUE(EventsWith("s1").empty());
  clock->Advance(0.4);
  Step(0.1f);
  EXPECT_EQ(EventsWith("s1").size(), 1u);
}

TEST_F(RoutineTest, NestedRoutinesRunInsideTheirParent) {
  Component& host = Host("h");
  Events().clear();
  auto inner = Script("inner", {Yield::NextFrame(), Yield::NextFrame()});
  // The inner routine has two waits, so inner1 runs in the first frame and inner2 in the second;
  // outer1 has to wait for inner2.
  host.StartRoutine(Script("outer", {Yield::Nested(inner), Yield::NextFrame()}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"outer0", "inner0"})) << "the nested routine starts at once";
  Step();
  EXPECT_EQ(EventsWith("outer"), (std::vector<std::string>{"outer0"}));
  Events().clear();
  Step();
  // The inner routine ends in this frame and its parent goes on at once, in the same frame.
  EXPECT_EQ(EventsWith("in"), (std::vector<std::string>{"inner2"}));
  EXPECT_EQ(EventsWith("outer"), (std::vector<std::string>{"outer1"}));

  // A nested routine that finishes in its first step lets the parent go straight on.
  Events().clear();
  host.StartRoutine(Script("p", {Yield::Nested(Script("q", {})), Yield::NextFrame()}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"p0", "q0", "p1"}));
}

TEST_F(RoutineTest, AwaitWaitsForAnotherRoutine) {
  Component& host = Host();
  RoutineHandle worker = host.StartRoutine(Script("w", {Yield::NextFrame(), Yield::NextFrame()}));
  host.StartRoutine(Script("a", {Yield::Await(worker)}));
  // w1 runs in this frame and w2 in the next; w2 ends the worker, and a1 must follow in that same
  // frame.
  Step();
  EXPECT_TRUE(EventsWith("a1").empty());
  Step();
  EXPECT_EQ(EventsWith("a1").size(), 1u);
  // Awaiting a routine that has finished goes on at once.
  Events().clear();
  host.StartRoutine(Script("b", {Yield::Await(worker)}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"b0", "b1"}));
}

TEST_F(RoutineTest, StopByHandleEnumeratorOrAll) {
  Component& host = Host();
  // Returns a wait at every step, so such a routine goes on until it is stopped, and the step
  // number in its events tells how often it was resumed.
  auto forever = [](std::string name) {
    return MakeRoutine([name](int step) -> std::optional<Yield> {
      Events().push_back(name + std::to_string(step));
      return Yield::NextFrame();
    });
  };
  RoutineHandle a = host.StartRoutine(forever("a"));
  auto bEnumerator = forever("b");
  host.StartRoutine(bEnumerator);
  RoutineHandle c = host.StartRoutine(forever("c"));
  RoutineHandle d = host.StartRoutine(forever("d"));
  auto eEnumerator = forever("e");
  host.StartRoutine(eEnumerator);
  Step();
  host.StopRoutine(a);
  host.StopRoutine(*bEnumerator);
  host.StopRoutinesWhere([&](const Routine& r) { return &r == eEnumerator.get(); });  // as a managed key would
  Events().clear();
  Step();
  EXPECT_TRUE(EventsWith("a").empty());
  EXPECT_TRUE(EventsWith("b").empty());
  EXPECT_TRUE(EventsWith("e").empty());
  EXPECT_EQ(EventsWith("c"), (std::vector<std::string>{"c2"}));
  EXPECT_EQ(EventsWith("d"), (std::vector<std::string>{"d2"}));
  EXPECT_FALSE(Component::IsRoutineRunning(a));
  host.StopAllRoutines();
  EXPECT_FALSE(Component::IsRoutineRunning(c));
  EXPECT_FALSE(Component::IsRoutineRunning(d));
  Events().clear();
  Step();
  EXPECT_TRUE(EventsWith("c").empty());
  host.StopRoutine(a);  // stale handles are harmless
}

TEST_F(RoutineTest, StoppingAParentStopsItsNestedRoutine) {
  Component& host = Host();
  RoutineHandle outer =
      host.StartRoutine(Script("outer", {Yield::Nested(Script("inner", {Yield::NextFrame(), Yield::NextFrame()}))}));
  // inner0 was logged at the start and is cleared below; an inner routine that outlived its parent
  // would log inner1 and inner2 in the two frames.
  host.StopRoutine(outer);
  Events().clear();
  Step();
  Step();
  EXPECT_TRUE(EventsWith("inner").empty());
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
  Component& host = Host("h");
  RoutineHandle kept = host.StartRoutine(Script("k", {Yield::NextFrame(), Yield::NextFrame()}));
  host.SetEnabled(false);
  Step();
  EXPECT_EQ(EventsWith("k1").size(), 1u);
  // Unlike disabling, this ends the routine for good: k2 does not run even after the object is
  // active again.
  host.Owner().SetActive(false);
  EXPECT_FALSE(Component::IsRoutineRunning(kept));
  host.Owner().SetActive(true);
  Step();
  EXPECT_TRUE(EventsWith("k2").empty());

  host.Owner().SetActive(false);
  // Even a script without waits would log x0 in its first step, so the empty log shows that no
  // step ran on the inactive object.
  EXPECT_TRUE(host.StartRoutine(Script("x", {})).IsNone());
  EXPECT_TRUE(Logged("cannot start"));
  EXPECT_TRUE(EventsWith("x").empty());
}

TEST_F(RoutineTest, AThrowingRoutineEndsAndIsLoggedWhileOthersGoOn) {
  Component& host = Host();
  RoutineHandle bad = host.StartRoutine([](int step) -> std::optional<Yield> {
    // Step 0 runs inside StartRoutine, so throwing at step 1 puts the exception in the frame loop,
    // where the routine started after this one must still get its turn.
    if (step == 1) throw std::runtime_error("routine broke");
    return Yield::NextFrame();
  });
  host.StartRoutine(Script("good", {Yield::NextFrame(), Yield::NextFrame()}));
  Step();
  Step();
  EXPECT_FALSE(Component::IsRoutineRunning(bad));
  EXPECT_EQ(EventsWith("good").size(), 3u);
  auto entries = log->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, LogType::Exception);
  EXPECT_EQ(entries[0].context, &host);
  EXPECT_NE(entries[0].text.find("routine broke"), std::string::npos);
}

TEST_F(RoutineTest, FixedStepEndOfFrameAndConditionWaits) {
  Component& host = Host("h");
  bool open = false;
  host.StartRoutine(Script("f", {Yield::FixedStep()}));
  host.StartRoutine(Script("u", {Yield::Until([&] { return open; })}));
  Step(0.01f);  // no physics step in this frame
  EXPECT_TRUE(EventsWith("f1").empty());
  Events().clear();
  // The two frames of 0.01 together are long enough for one physics step; f1 comes right after the
  // fixed callback and before update.
  Step(0.01f);
  EXPECT_EQ(Events(), (std::vector<std::string>{"h.fixed", "f1", "h.update", "h.late"}));
  EXPECT_TRUE(EventsWith("u1").empty());
  open = true;
  Step(0.01f);
  EXPECT_EQ(EventsWith("u1").size(), 1u);
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndItsComponentCanGoMidStep) {
  Component& host = Host();
  host.StartRoutine([&host](int step) -> std::optional<Yield> {
    // Stopping does not cut the current step short: self1 is still logged, but the wait returned
    // below is ignored and self2 does not appear.
    if (step == 1) host.StopAllRoutines();
    Events().push_back("self" + std::to_string(step));
    return Yield::NextFrame();
  });
  Component& other = Host("other");
  other.StartRoutine([&other](int step) -> std::optional<Yield> {
    if (step == 1) Object::DestroyNow(&other.Owner());
    return Yield::NextFrame();
  });
  Step();
  Step();
  EXPECT_EQ(EventsWith("self"), (std::vector<std::string>{"self0", "self1"}));
  EXPECT_EQ(FrameLoop::Get().Routines().Count(), 0u);
}

}  // namespace
}  // namespace Engine::Testing
