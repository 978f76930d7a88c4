// Frame actions stepped at the engine's fixed step of 0.02 s: step counts, periods and repeats, handles,
// pause, stepping order, changes during a pass, curve flights and failing actions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/battle/bezier.h"
#include "game/battle/frame_action_manager.h"
#include "game/battle/frame_actions.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using HotUpdateScripts::Scripts::NewFight::Manager::FrameActionManager;
using HotUpdateScripts::Scripts::NewFight::TweenAction::FrameActionBase;
using HotUpdateScripts::Scripts::NewFight::TweenAction::FrameTimer;

// The manager is one shared instance, so each test empties it before and after; actions left by
// one test would otherwise be stepped in the next.
class FrameActions : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    m().ResetForTests();
  }
  void TearDown() override {
    // Actions are created with pointers to nodes of the engine state, so they are dropped before
    // that state is reset.
    m().ResetForTests();
    Engine::EngineState::Reset();
  }
  static FrameActionManager& m() { return FrameActionManager::Instance(); }
  // Steps until `steps` calls have been made, noting the step number in `events` through the callbacks.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      // Counted up before the pass, so callbacks of the first pass see 1, while those run inside a
      // Create call see the number of the last finished step.
      ++step;
      m().OnFrameMove();
    }
  }
  Engine::Transform& Node(Vector3 at = {}) {
    auto& node = Engine::SceneObject::Create("node").GetTransform();
    node.SetPosition(at);
    return node;
  }
  // A timer that notes "<name>@<step>" at every step it updates.
  int Ticker(const std::string& name, float time = 1.0f, bool canPause = true) {
    // A frame space of 1 asks for an update on each step, and the missing end callback leaves
    // updates as the sole source of events.
    return m().CreateTimer(
        time, nullptr, canPause, [this, name](int) { events.push_back(name + "@" + std::to_string(step)); }, 1);
  }
  int step = 0;
  std::vector<std::string> events;
};

TEST_F(FrameActions, DurationsBecomeStepsByASinglePrecisionDivideAndACeiling) {
  ASSERT_EQ(FrameActionManager::GetOneFrameTime(), 0.02f);
  struct Case {
    float time;
    int steps;
  };
  // In single precision 0.3 / 0.02 comes out just above 15, so the ceiling gives 16, not 15. The
  // ceiling also moves negative values towards zero: -0.05 / 0.02 is -2.5 and becomes -2.
  for (Case c : {Case{1.0f, 50}, Case{0.3f, 16}, Case{0.5f, 25}, Case{0.0f, 0}, Case{0.02f, 1}, Case{-0.05f, -2}})
    EXPECT_EQ(FrameActionBase::FrameCount(c.time), c.steps) << c.time << " s";
  // None of these quotients fits an int, and converting such a float is undefined in C++, so the
  // range has to be checked before the conversion.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    try {
      FrameActionBase::FrameCount(bad);
      ADD_FAILURE() << bad << " s gave a step count";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.ArgumentOutOfRangeException");
    }
  }
}

TEST_F(FrameActions, AOneSecondMoveEndsOnStepFiftyAndCallsBackOnStepFiftyOne) {
  auto& node = Node({0, 0, 0});
  std::vector<int> updates;
  int calledBack = 0;
  const Vector3 end{1, 2, -3};
  const int h = m().CreateMoveTo(
      &node, {0, 0, 0}, end, 1.0f, [&] { calledBack = step; }, [&] { updates.push_back(step); }, true);
  EXPECT_TRUE(updates.empty()) << "already at the start: no placement callback";
  Step(25);
  // The comparison below is exact, so the position must come from one multiplication by the step
  // number; adding the offset 25 times could round differently.
  const float offset = 2.0f / 50.0f;
  EXPECT_EQ(node.Position().y, offset * 25.0f) << "start + offset × n in single precision";
  // Steps 1 to 49 each report an update. Step 50 places the node at the end without one, which is
  // why the count is still 49 at the bottom of the test.
  Step(24);
  EXPECT_EQ(updates.size(), 49u);
  EXPECT_EQ(updates.back(), 49);
  EXPECT_NE(node.Position(), end);
  Step();
  EXPECT_EQ(node.Position(), end) << "exactly at the end on step 50";
  EXPECT_EQ(calledBack, 0);
  Step();
  EXPECT_EQ(calledBack, 51);
  EXPECT_FALSE(m().CheckHandle(h));
  // The handle counts as dead from the moment of marking, although the action stays in the running
  // list for one more step.
  EXPECT_EQ(m().RunningHandles(), std::vector<int>{h}) << "marked, dropped at the next step";
  Step();
  EXPECT_TRUE(m().RunningHandles().empty());
  EXPECT_EQ(updates.size(), 49u) << "no update callback on the end step";
}

TEST_F(FrameActions, ZeroTimesEndAtOnceAndAZeroTimerRunsItsCallbacksInsideCreate) {
  auto& node = Node({5, 5, 0});
  int placed = 0, updated = 0, done = 0;
  // The node stands at (5, 5), so it is first moved to the start (1, 1). With zero steps the end
  // (9, 9) is never applied, and the end callback comes in step 1.
  m().CreateMoveTo(
      &node, {1, 1, 0}, {9, 9, 0}, 0, [&] { done = step; }, [&] { ++updated; }, true);
  // Copied before the first step, to tell the update made inside Create from one made while
  // stepping.
  placed = updated;
  EXPECT_EQ(placed, 1) << "moved to the start, the update callback runs once inside Create";
  EXPECT_EQ(node.Position(), (Vector3{1, 1, 0}));
  Step();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(updated, 1);
  EXPECT_EQ(node.Position(), (Vector3{1, 1, 0})) << "no update and no end update";

  std::vector<std::string> order;
  EXPECT_EQ(
      m().CreateTimer(
          0, [&] { order.push_back("end"); }, true, [&](int n) { order.push_back("update " + std::to_string(n)); }, 1),
      0);
  // The end callback runs before the single update, which reports step number 0.
  EXPECT_EQ(order, (std::vector<std::string>{"end", "update 0"}));
}

TEST_F(FrameActions, RepeatCountsRunTheirPeriods) {
  struct Case {
    int count;
    std::vector<int> callbackSteps;  // within the first 40 steps, with periods of 4 steps
    bool liveAfter;
  };
  // A period is the 3 steps of 0.06 s plus the step that calls back, hence 4, 8 and 12. Counts 0
  // and -1 repeat without end, while -2 runs a single period just like 1.
  const Case cases[] = {{3, {4, 8, 12}, false},
                        {0, {4, 8, 12, 16, 20, 24, 28, 32, 36, 40}, true},
                        {-1, {4, 8, 12, 16, 20, 24, 28, 32, 36, 40}, true},
                        {-2, {4}, false},
                        {1, {4}, false}};
  for (const Case& c : cases) {
    m().ResetForTests();
    // The manager's reset does not touch the fixture's own counter, and the expected steps count
    // from 1 in each case.
    step = 0;
    std::vector<int> calls;
    const int h = m().CreateRepeatTimer(
        0.06f, [&] { calls.push_back(step); }, c.count, true);
    ASSERT_EQ(m().Find(h)->FrameNum, 3);
    Step(40);
    EXPECT_EQ(calls, c.callbackSteps) << "count " << c.count;
    EXPECT_EQ(m().CheckHandle(h), c.liveAfter) << "count " << c.count;
  }
}

TEST_F(FrameActions, FrameSpacingUpdatesOnEveryNthStepOnly) {
  struct Case {
    int frameSpace;
    std::vector<int> updates;
  };
  // The timer has 12 steps and its last one gives no update. Spacing 5 therefore hits 5 and 10,
  // spacing 1 stops at 11, and spacing 12 would first hit on the end step and so gives nothing.
  // Spacing 0 is accepted and gives none either.
  for (const Case& c : {Case{5, {5, 10}}, Case{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, Case{0, {}}, Case{12, {}}}) {
    m().ResetForTests();
    std::vector<int> seen;
    const int h = m().CreateTimer(
        0.24f, nullptr, true, [&](int n) { seen.push_back(n); }, c.frameSpace);
    ASSERT_EQ(m().Find(h)->FrameNum, 12);
    // Twelve steps of running, one for the end callback and one more in which the marked timer is
    // dropped.
    Step(14);
    EXPECT_EQ(seen, c.updates) << "frame space " << c.frameSpace;
  }
}

TEST_F(FrameActions, HandlesAndCheckHandleThroughPendingRunningAndMarked) {
  const int a = Ticker("a");
  EXPECT_EQ(a, 1000);
  FrameTimer unscheduled(1.0f, nullptr, true, nullptr, 1);
  EXPECT_EQ(unscheduled.Handle, 1001) << "constructing draws a handle";
  EXPECT_FALSE(m().CheckHandle(1001)) << "but schedules nothing";
  const int b = Ticker("b");
  EXPECT_EQ(b, 1002);
  // This creation answers a null node with NoHandle, whereas CreateMoveTo throws for one.
  EXPECT_EQ(m().CreateBesselRotate1(nullptr, {}, {}, {}, 1, nullptr, true), FrameActionManager::NoHandle);
  // 0 and 999 lie below the first handle of 1000, and 5000 has not been given out yet.
  for (int h : {0, 999, 5000}) EXPECT_FALSE(m().CheckHandle(h)) << h;
  EXPECT_TRUE(m().CheckHandle(a)) << "pending";
  m().RemoveActionByHandle(b);
  EXPECT_FALSE(m().CheckHandle(b)) << "a pending action is dropped at once";
  Step();
  EXPECT_EQ(events, std::vector<std::string>{"a@1"}) << "the removed pending action never ran";
  EXPECT_TRUE(m().CheckHandle(a)) << "running";
  m().RemoveActionByHandle(a);
  // Removing an action that is already marked is allowed and changes nothing.
  m().RemoveActionByHandle(a);
  EXPECT_FALSE(m().CheckHandle(a)) << "marked";
  Step(2);
  EXPECT_EQ(events, std::vector<std::string>{"a@1"}) << "a marked action is not stepped again";
  EXPECT_TRUE(m().RunningHandles().empty());
}

TEST_F(FrameActions, PauseHoldsActionsThatObeyItAndResumeContinuesThem) {
  const int obeying = Ticker("p");
  Ticker("free", 1.0f, false);
  Step();
  m().Pause();
  const int late = Ticker("late");  // pending while paused: stays unpaused, but obeys the manager's pause
  // Only "free" ignores the pause, so steps 2 and 3 add its events alone.
  Step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"p@1", "free@1", "free@2", "free@3"}));
  EXPECT_EQ(m().Find(obeying)->CurFrameNum, 1);
  EXPECT_FALSE(m().Find(late)->PauseState);
  m().Resume();
  events.clear();
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"p@4", "free@4", "late@4"}));
  // The pass number went on to 4 during the pause but the action's own count did not: it ran in
  // steps 1 and 4, which makes 2.
  EXPECT_EQ(m().Find(obeying)->CurFrameNum, 2) << "continues from where it stopped";

  m().Pause();
  m().Clear();
  EXPECT_FALSE(m().IsPaused()) << "Clear turns the manager's pause off";
  // Find still returns the action after Clear, because running actions are only marked there; the
  // dead handle below shows the mark.
  EXPECT_TRUE(m().Find(obeying)->PauseState) << "and leaves the actions' own";
  EXPECT_FALSE(m().CheckHandle(obeying));
}

TEST_F(FrameActions, AnActionAddedAfterARemovalTakesTheFreedPlace) {
  Ticker("A");
  const int b = Ticker("B");
  Ticker("C");
  Step();
  m().RemoveActionByHandle(b);
  // Removal only marks B; this pass drops it and frees its place. D is created afterwards and so
  // lands between A and C instead of at the end.
  Step();
  Ticker("D");
  events.clear();
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"A@3", "D@3", "C@3"}));
}

TEST_F(FrameActions, ChangesDuringAPassFollowTheirRules) {
  int c = 0, late = 0;
  m().CreateTimer(
      1.0f, nullptr, true,
      [&](int n) {
        events.push_back("A@" + std::to_string(step));
        // The first update of A makes both changes once. The handles are captured by reference,
        // since C is created only after this timer and its handle is not known yet.
        if (n == 1) {
          m().RemoveActionByHandle(c);
          late = Ticker("E");
        }
      },
      1);
  c = Ticker("C");
  Step();
  EXPECT_EQ(events, std::vector<std::string>{"A@1"})
      << "C, marked during the pass, is not stepped later in it; E waits";
  EXPECT_TRUE(m().CheckHandle(late));
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"A@1", "A@2", "E@2"}));
}

TEST_F(FrameActions, ACurveFlightReportsThePositionBeforeEachMove) {
  auto& node = Node({7, 7, 7});
  std::vector<Vector2> reported;
  const Vector3 start{0, 0, 0}, end{4, 0, 0}, c1{2, 4, 0};
  // 0.1 s makes 5 steps: four updates with a report each, then the end step, which reports
  // nothing.
  m().CreateBessel1(
      &node, start, end, c1, 0.1f, nullptr, [&](Vector2 v) { reported.push_back(v); }, true);
  EXPECT_EQ(node.Position(), start) << "placed at the start at once";
  std::vector<Vector3> positions;
  for (int i = 0; i < 4; ++i) {
    Step();
    positions.push_back(node.Position());
  }
  ASSERT_EQ(reported.size(), 4u);
  EXPECT_EQ(reported[0], (Vector2{0, 0})) << "the first update reports the start";
  // Report i belongs to step i + 1 and holds the position left by step i, so reports lag one step
  // behind the node.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(reported[i], (Vector2{positions[i - 1].x, positions[i - 1].y}));
  using Framework::Utility::Helper::Bezier;
  // The second step puts the curve parameter at 2 / 5.
  EXPECT_EQ(positions[1], Bezier::GetPoint(start, c1, end, 2.0f / 5.0f));
  Step();
  EXPECT_EQ(node.Position(), end);
}

TEST_F(FrameActions, MovesByDirectionCoverTheirLengthAndRefuseAZeroDirection) {
  auto& node = Node();
  const int h = m().CreateMoveDir(&node, {0, 0, 0}, {1, 0, 0}, 0.5f, nullptr, nullptr, true);
  EXPECT_EQ(m().Find(h)->FrameNum, 25) << "0.5 / (1 / 50) steps";
  Step(10);
  EXPECT_EQ(node.Position().x, 0.02f * 10.0f);
  Step(15);
  EXPECT_EQ(node.Position(), (Vector3{1, 0, 0}));
  // GetUnique uses up a number itself. If it gives N here, the two failed creations take N + 1 and
  // N + 2, and the call after them gives N + 3.
  const int before = m().GetUnique();
  try {
    // Both points are the same, so there is no direction to move along.
    m().CreateMoveDir(&node, {1, 1, 1}, {1, 1, 1}, 1, nullptr, nullptr, true);
    ADD_FAILURE() << "a zero direction was accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.ArgumentException");
  }
  try {
    m().CreateMoveTo(nullptr, {}, {1, 0, 0}, 1, nullptr, nullptr, true);
    ADD_FAILURE() << "a move without node was accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.NullReferenceException");
  }
  EXPECT_EQ(m().GetUnique(), before + 3) << "both failed creations drew (and lost) a handle";
  // Creating a rotation does not check the node, unlike a move, so the error comes out of the
  // step.
  m().CreateRotate(nullptr, 0, 90, 0.1f, nullptr, true);
  EXPECT_THROW(Step(), Engine::Exception) << "a rotation without node fails at its first update";
}

TEST_F(FrameActions, AThrowingActionDoesNotStarveTheOnesAfterIt) {
  Engine::ScopedLogCapture log;
  m().CreateTimer(
      1.0f, nullptr, true, [](int) { throw Engine::Exception("first"); }, 1);
  Ticker("B");
  m().CreateTimer(
      1.0f, nullptr, true, [](int) { throw Engine::Exception("second"); }, 1);
  Ticker("D");
  // Two passes show that a throwing action stays scheduled: it fails again in the second pass, and
  // "second" is logged once in each.
  for (int i = 1; i <= 2; ++i) {
    try {
      Step();
      ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Message(), "first") << "the first failure of the pass";
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"B@1", "D@1", "B@2", "D@2"})) << "order kept, every action stepped";
  EXPECT_EQ(log->Count("second"), 2u) << "later failures of a pass are logged";
}

TEST(BezierCurves, PointsDerivativesAndLengths) {
  using Framework::Utility::Helper::Bezier;
  const Vector3 a{0, 0, 0}, b{1, 2, 0}, c{2, 0, 0}, d{3, 3, 0};
  // A quarter of a, half of b and a quarter of c: x is 0.5 + 0.5 = 1 and y is 1.
  EXPECT_EQ(Bezier::GetPoint(a, b, c, 0.5f), (Vector3{1, 1, 0}));
  EXPECT_EQ(Bezier::GetPoint(a, b, c, 2.0f), c) << "t is clamped";
  EXPECT_EQ(Bezier::GetPoint(a, b, c, d, -1.0f), a);
  EXPECT_EQ(Bezier::GetFirstDerivative(a, b, c, 0.0f), (Vector3{2, 4, 0}));
  // At t = 2 the formula 2(1 - t)(b - a) + 2t(c - b) gives -2 · (1, 2) + 4 · (1, -2) = (2, -12).
  // Clamping t to 1 would give (2, -4).
  EXPECT_EQ(Bezier::GetFirstDerivative(a, b, c, 2.0f), (Vector3{2, -12, 0})) << "the quadratic one is not clamped";
  // At the end of a cubic the derivative is 3(d - c), here 3 · (1, 3).
  EXPECT_EQ(Bezier::GetFirstDerivative(a, b, c, d, 1.0f), (Vector3{3, 9, 0}));
  // The length against a fine polyline.
  double polyline = 0;
  Vector3 prev = a;
  for (int i = 1; i <= 100000; ++i) {
    Vector3 p = Bezier::GetPoint(a, b, c, i / 100000.0f);
    // The sum is kept in double, because adding 100000 tiny pieces in single precision would lose
    // too much for the 1e-3 tolerance.
    polyline += std::hypot(p.x - prev.x, p.y - prev.y);
    prev = p;
  }
  EXPECT_NEAR(Bezier::GetCurveLenght({0, 0}, {1, 2}, {2, 0}), polyline, 1e-3);
  // With evenly spaced points on a line a - 2b + c is zero, and the usual closed form for the
  // length divides by a value built from it, so this case needs its own path.
  EXPECT_EQ(Bezier::GetCurveLenght({0, 0}, {1, 1}, {2, 2}), std::sqrt(8.0f)) << "a straight curve has a length too";
}

}  // namespace
