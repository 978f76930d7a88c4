/*
 * Drives the engine one frame at a time with chosen frame lengths and checks which callbacks run,
 * in what order and with what time values. Small components attached to scene objects write to the
 * shared Events() list or to their own counters, and a test compares those after calling Step.
 * AddComponent already triggers wake and enable, so several tests clear Events() before stepping
 * to leave just the frame's own callbacks. Time settings, scenes and the event list live outside
 * the components, so a test that runs several cases has to reset the engine between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/application.h"
#include "engine/game_time.h"
#include "engine/object_ref.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

using FrameLoopTest = EngineTest;

// Counts physics steps and checks what Time says inside them.
class StepCounter : public Component {
 public:
  int steps = 0;
  // Kept apart from frameDeltas because the same Time::DeltaTime() call answers differently by
  // phase: the fixed step length inside a physics step, the clamped and scaled frame length inside
  // an update.
  std::vector<float> fixedDeltas;
  std::vector<float> frameDeltas;

 protected:
  void OnFixedStep() override {
    ++steps;
    fixedDeltas.push_back(Time::DeltaTime());
    EXPECT_TRUE(Time::InFixedStep());
  }
  void OnUpdate() override {
    frameDeltas.push_back(Time::DeltaTime());
    EXPECT_FALSE(Time::InFixedStep());
  }
};

// Checks that scaled frame time is collected and spent in whole fixed steps, with the remainder
// carried to the next frame.
TEST_F(FrameLoopTest, PhysicsStepsFollowTheAccumulator) {
  struct Case {
    const char* name;
    float fixedStep;
    float timeScale;
    std::vector<float> frames;
    std::vector<int> stepsPerFrame;
  };
  // Worked numbers for the less obvious rows: at scale 0.5 a 0.05 frame adds 0.025, which pays for
  // one step and leaves 0.005; the next frame brings that to 0.03, again one step. A 1.0 frame is
  // cut to 1/3 second, and 0.333 / 0.02 gives 16 whole steps; the following zero-length frame adds
  // nothing, so the remainder of about 0.013 triggers none.
  const Case cases[] = {
      {"0.05 runs two steps and carries 0.01", 0.02f, 1, {0.05f, 0.01f}, {2, 1}},
      {"one step per matching frame", 0.02f, 1, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
      {"short frames add up", 0.02f, 1, {0.005f, 0.005f, 0.005f, 0.005f}, {0, 0, 0, 1}},
      {"three steps fit 0.06 exactly", 0.02f, 1, {0.06f}, {3}},
      {"time scale 2 doubles the steps", 0.02f, 2, {0.05f}, {5}},
      {"time scale 0.5 halves them, with carry", 0.02f, 0.5f, {0.05f, 0.05f}, {1, 1}},
      {"time scale 0 stops physics", 0.02f, 0, {0.05f, 0.05f}, {0, 0}},
      {"a long frame counts as the maximum delta", 0.02f, 1, {1.0f, 0.0f}, {16, 0}},
      {"another fixed step", 0.1f, 1, {0.25f, 0.05f}, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset keeps the carried time and the objects of one case out of the next. Step length
    // and scale are set after it, so that the case runs with its own values.
    EngineState::Reset();
    Time::SetFixedDeltaTime(c.fixedStep);
    Time::SetTimeScale(c.timeScale);
    auto& counter = SceneObject::Create("counter").AddComponent<StepCounter>();
    Step(0);  // starts the component; no time passes
    std::vector<int> got;
    for (float dt : c.frames) {
      int before = counter.steps;
      Step(dt);
      // The difference to the count before the frame gives the steps of this frame alone.
      got.push_back(counter.steps - before);
    }
    EXPECT_EQ(got, c.stepsPerFrame);
    for (float d : counter.fixedDeltas) EXPECT_FLOAT_EQ(d, c.fixedStep);
    // The extra entry comes from Step(0), which also runs an update. This must be an ASSERT,
    // because the loop below indexes up to c.frames.size() and would read past the end of a
    // shorter vector.
    ASSERT_EQ(counter.frameDeltas.size(), c.frames.size() + 1);
    // Index i + 1 skips the entry of Step(0). The limit of 1/3 second applies before the scale, so
    // a 1.0 frame at scale 1 reports 0.333.
    for (size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_FLOAT_EQ(counter.frameDeltas[i + 1], std::min(c.frames[i], 1.0f / 3) * c.timeScale);
  }
}

// Two frames of 0.1 at scale 0.5 give 0.2 of unscaled time but 0.1 of game time, and a last delta
// of 0.05 against 0.1 unscaled.
TEST_F(FrameLoopTest, TimeValuesTrackScaledUnscaledAndRealTime) {
  Time::SetTimeScale(0.5f);
  Step(0.1f);
  Step(0.1f);
  EXPECT_EQ(Time::FrameCount(), 2);
  EXPECT_NEAR(Time::GameTime(), 0.1f, 1e-6);
  EXPECT_NEAR(Time::UnscaledTime(), 0.2f, 1e-6);
  EXPECT_NEAR(Time::DeltaTime(), 0.05f, 1e-6);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1f, 1e-6);
  // Real time comes from the clock only, whatever the frames said.
  EXPECT_DOUBLE_EQ(Time::RealTimeSinceStartupAsDouble(), 0.0);
  clock->Advance(2.5);
  EXPECT_DOUBLE_EQ(Time::RealTimeSinceStartupAsDouble(), 2.5);

  // A negative scale and a zero fixed step are both refused: the former values stay in force and
  // each call logs one error, hence the count of two.
  Time::SetTimeScale(-1);
  Time::SetFixedDeltaTime(0);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
  EXPECT_EQ(CountLogged(LogType::Error), 2u);
}

TEST_F(FrameLoopTest, PhasesRunInEngineOrder) {
  SceneObject& o = SceneObject::Create("o");
  auto& r = o.AddComponent<Recorder>("a");
  // The step argument counts the resumptions. Step 0 runs during StartRoutine, so its event is
  // gone after the clear below; step 1 resumes between update and late update, and its EndOfFrame
  // yield brings step 2 after the late pass of the same frame.
  r.StartRoutine([](int step) -> std::optional<Yield> {
    Events().push_back("a.routine" + std::to_string(step));
    if (step == 0) return Yield::NextFrame();
    if (step == 1) return Yield::EndOfFrame();
    return std::nullopt;
  });
  Events().clear();
  // A frame of 0.02 holds exactly one fixed step, so "a.fixed" appears once.
  Step(0.02f);
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"a.start", "a.fixed", "a.update", "a.routine1", "a.late", "a.routine2"}));
}

TEST_F(FrameLoopTest, WakeAndEnableRunInsideAddComponent) {
  SceneObject& active = SceneObject::Create("active");
  active.AddComponent<Recorder>("a");
  EXPECT_EQ(Events(), (std::vector<std::string>{"a.wake", "a.enable"}));

  Events().clear();
  SceneObject& inactive = SceneObject::Create("inactive");
  inactive.SetActive(false);
  auto& b = inactive.AddComponent<Recorder>("b");
  EXPECT_TRUE(Events().empty()) << "an inactive object wakes nothing";
  // Activation delivers the wake that was held back while the object was inactive, followed by
  // enable.
  inactive.SetActive(true);
  EXPECT_EQ(Events(), (std::vector<std::string>{"b.wake", "b.enable"}));
  EXPECT_TRUE(b.IsActiveAndEnabled());

  Events().clear();
  // Built by hand and disabled before it is attached, because the other AddComponent form wakes
  // and enables the component before the caller could switch it off.
  auto disabled = std::make_unique<Recorder>("c");
  disabled->SetEnabled(false);
  active.AddComponent(std::move(disabled));
  EXPECT_EQ(Events(), (std::vector<std::string>{"c.wake"})) << "a disabled component wakes but is not enabled";
}

TEST_F(FrameLoopTest, StartRunsBeforeTheFirstUpdateAndObjectsMadeInAFrameStartNextFrame) {
  class Spawner : public Component {
   protected:
    void OnUpdate() override {
      // Without this guard every later frame would create another "late" object and the second
      // frame's event list would hold extra entries.
      if (spawned_) return;
      spawned_ = true;
      SceneObject::Create("late").AddComponent<Recorder>("late");
    }
    bool spawned_ = false;
  };
  SceneObject::Create("spawner").AddComponent<Spawner>();
  Step();
  // The object is made during the update pass, yet it gets no late update in that frame even
  // though the late pass is still to come.
  EXPECT_EQ(EventsWith("late."), (std::vector<std::string>{"late.wake", "late.enable"}));
  Events().clear();
  Step();
  EXPECT_EQ(EventsWith("late."), (std::vector<std::string>{"late.start", "late.fixed", "late.update", "late.late"}));
}

// A pending start survives frames spent disabled and is delivered after enabling. Switching off
// and on again must not make it pending a second time.
TEST_F(FrameLoopTest, StartWaitsUntilTheComponentIsEnabled) {
  auto& r = SceneObject::Create("o").AddComponent<Recorder>("r");
  r.SetEnabled(false);
  Step();
  Step();
  EXPECT_TRUE(EventsWith("r.start").empty());
  r.SetEnabled(true);
  Step();
  EXPECT_EQ(EventsWith("r.start").size(), 1u);
  r.SetEnabled(false);
  r.SetEnabled(true);
  Step();
  EXPECT_EQ(EventsWith("r.start").size(), 1u) << "start runs once";
}

TEST_F(FrameLoopTest, PassesCanBeChosen) {
  auto& r = SceneObject::Create("o").AddComponent<Recorder>("r");
  // Choosing passes affects fixed, update and late calls but not start, which still arrives in the
  // first frame.
  r.SetPasses(FramePass::LateUpdate);
  Step();
  EXPECT_EQ(EventsWith("r."), (std::vector<std::string>{"r.wake", "r.enable", "r.start", "r.late"}));
  Events().clear();
  r.SetPasses(FramePass::None);
  Step();
  EXPECT_TRUE(Events().empty());
  r.SetPasses(FramePass::Update);
  Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.update"}));
}

TEST_F(FrameLoopTest, DeferredDestroyHappensAtTheEndOfTheFrame) {
  // Asks for its owner's destruction in the middle of the update pass, which tests that the
  // remaining phases still reach the object.
  class SelfDestroyer : public Component {
   protected:
    void OnUpdate() override { Object::Destroy(&Owner()); }
  };
  SceneObject& o = SceneObject::Create("doomed");
  o.AddComponent<Recorder>("r");
  o.AddComponent<SelfDestroyer>();
  SceneObject& child = SceneObject::Create("child");
  child.GetTransform().SetParent(&o.GetTransform());
  // The references turn false once their objects are destroyed, so they can be tested afterwards
  // without touching the objects.
  ObjectRef<SceneObject> ref(o), childRef(child);
  Events().clear();
  Step();
  // The late pass still ran: destruction waits for the end of the frame.
  EXPECT_EQ(EventsWith("r."),
            (std::vector<std::string>{"r.start", "r.fixed", "r.update", "r.late", "r.disable", "r.destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_EQ(SceneObject::Find("doomed"), nullptr);
  EXPECT_EQ(SceneManager::Get().ActiveScene().RootCount(), 0u);
}

TEST_F(FrameLoopTest, DelayedDestroyWaitsForGameTime) {
  SceneObject& o = SceneObject::Create("o");
  ObjectRef<SceneObject> ref(o);
  Object::Destroy(&o, 0.1f);
  // The scale changes after the delay was given, and the delay still counts in game time. Each
  // 0.05 frame adds 0.025, so three frames reach 0.075 and the fourth reaches the 0.1 that is due.
  Time::SetTimeScale(0.5f);
  for (int i = 0; i < 3; ++i) Step(0.05f);
  EXPECT_TRUE(ref) << "0.075 s of game time have passed";
  Step(0.05f);
  EXPECT_FALSE(ref);
}

TEST_F(FrameLoopTest, ImmediateDestroyRunsCallbacksAtOnceAndUnlinks) {
  SceneObject& parent = SceneObject::Create("parent");
  SceneObject& o = SceneObject::Create("o");
  o.GetTransform().SetParent(&parent.GetTransform());
  auto& r = o.AddComponent<Recorder>("r");
  ObjectRef<Recorder> componentRef(r);
  Step();
  Events().clear();
  // Unlike Destroy, this sends disable and destroy before it returns and removes the object from
  // its parent's children, with no frame in between.
  Object::DestroyNow(&o);
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.disable", "r.destroy"}));
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(parent.GetTransform().ChildCount(), 0u);
  EXPECT_FALSE(Object::IsAlive(&o)) << "memory stays until the frame ends, so the pointer can still be tested";
  Events().clear();
  Step();
  EXPECT_TRUE(Events().empty());
}

TEST_F(FrameLoopTest, DestroyingAComponentLeavesTheObject) {
  SceneObject& o = SceneObject::Create("o");
  auto& a = o.AddComponent<Recorder>("a");
  o.AddComponent<Recorder>("b");
  Step();
  Object::DestroyNow(&a);
  EXPECT_EQ(o.ComponentCount(), 2u);  // transform and b
  // The transform belongs to the object for its whole life, so this request is refused with a
  // logged message and the object keeps running, as the update of "b" shows.
  Object::DestroyNow(&o.GetTransform());
  EXPECT_TRUE(Logged("A transform cannot be destroyed on its own"));
  Events().clear();
  Step();
  EXPECT_EQ(EventsWith("a.").size(), 0u);
  EXPECT_EQ(EventsWith("b.update").size(), 1u);
}

TEST_F(FrameLoopTest, DestroyNowDuringAPassSkipsTheVictimAndKeepsTheRest) {
  class Killer : public Component {
   public:
    Component* victim = nullptr;

   protected:
    void OnUpdate() override {
      Object::DestroyNow(victim);
      Object::DestroyNow(&Owner());  // itself too, while its own call runs
    }
  };
  // Creation order matters: the killer comes first, so its update runs before the victim's and the
  // victim is removed while its own call in the same pass is still due. The bystander comes last
  // to show that the pass goes on past both removals.
  auto& killer = SceneObject::Create("killer").AddComponent<Killer>();
  auto& victim = SceneObject::Create("victim").AddComponent<Recorder>("victim");
  SceneObject::Create("bystander").AddComponent<Recorder>("bystander");
  killer.victim = &victim;
  Step();
  EXPECT_TRUE(EventsWith("victim.update").empty());
  EXPECT_EQ(EventsWith("bystander.update").size(), 1u);
  EXPECT_EQ(EventsWith("bystander.late").size(), 1u);
  EXPECT_EQ(SceneManager::Get().ActiveScene().RootCount(), 2u) << "the killer's object went, the victim's stays";
}

TEST_F(FrameLoopTest, AnExceptionInOneUpdateIsLoggedAndTheOthersRun) {
  class Thrower : public Component {
   protected:
    // Thrown while AddComponent runs, yet it does not reach the caller: the engine logs it and the
    // component is still attached.
    void OnWake() override { throw std::runtime_error("wake failed"); }
    void OnUpdate() override { throw Exception("System.InvalidOperationException", "update failed"); }
  };
  SceneObject::Create("first").AddComponent<Recorder>("first");
  auto& thrower = SceneObject::Create("thrower").AddComponent<Thrower>();
  SceneObject::Create("last").AddComponent<Recorder>("last");
  EXPECT_TRUE(thrower.IsActiveAndEnabled()) << "a failed wake still enables";
  Step();
  Step();
  EXPECT_EQ(EventsWith("first.update").size(), 2u);
  EXPECT_EQ(EventsWith("last.update").size(), 2u);
  EXPECT_EQ(EventsWith("last.late").size(), 2u);
  auto entries = log->Entries();
  // The log holds three exceptions, one from wake and one from each of the two frames. The context
  // check covers them all, while this count takes just the update failures.
  int updateFailures = 0;
  for (const auto& e : entries) {
    if (e.type != LogType::Exception) continue;
    EXPECT_EQ(e.context, &thrower);
    updateFailures += e.text.find("System.InvalidOperationException: update failed") != std::string::npos;
  }
  EXPECT_EQ(updateFailures, 2);
  EXPECT_TRUE(Logged("wake failed"));
}

TEST_F(FrameLoopTest, StepInsideAFrameIsRefused) {
  class Reentrant : public Component {
   protected:
    // The nested call must return without running a frame, so the frame count stays at 1 rather
    // than 2.
    void OnUpdate() override { FrameLoop::Get().Step(0.02f); }
  };
  SceneObject::Create("o").AddComponent<Reentrant>();
  Step();
  EXPECT_EQ(Time::FrameCount(), 1);
  EXPECT_TRUE(Logged("called from inside a frame"));
}

TEST_F(FrameLoopTest, QuitSendsApplicationQuitThenDestroysEverything) {
  class Quitter : public Component {
   protected:
    void OnUpdate() override { Application::Quit(); }
  };
  auto& kept = SceneObject::Create("kept");
  // This object is created first but is expected last in the quit order, which shows that the
  // order follows the scenes and not the time of creation.
  SceneManager::Get().KeepAcrossLoads(kept);
  kept.AddComponent<Recorder>("kept");
  SceneObject::Create("o").AddComponent<Recorder>("o");
  SceneObject& quitter = SceneObject::Create("quitter");
  quitter.AddComponent<Quitter>();
  int notified = 0;
  // The listener writes into the same list as the components, so its place between the quit and
  // the destroy callbacks can be checked.
  Application::AddQuittingListener([&] {
    ++notified;
    Events().push_back("listener");
  });
  Step();
  EXPECT_TRUE(FrameLoop::Get().HasQuit());
  EXPECT_EQ(notified, 1);
  auto quitEvents = std::vector<std::string>{};
  // Leaves out start, update and similar events, whose order is not the subject here.
  for (const auto& e : Events())
    if (e.find("quit") != std::string::npos || e == "listener" || e.find("destroy") != std::string::npos)
      quitEvents.push_back(e);
  EXPECT_EQ(quitEvents, (std::vector<std::string>{"o.quit", "kept.quit", "listener", "o.destroy", "kept.destroy"}))
      << "loaded scenes first, the kept scene last";
  EXPECT_EQ(SceneObject::Find("o"), nullptr);
  int64_t frames = Time::FrameCount();
  Step();
  EXPECT_EQ(Time::FrameCount(), frames) << "no frames after quitting";
}

}  // namespace
}  // namespace Engine::Testing
