// Named timers, frame-spread runs and skeleton wrappers as game code uses them: managed callbacks called
// from the native components on the frame loop, the wrappers game code holds, and failures inside managed
// callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/posted_messages.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/vector2.h"
#include "game/android/android_sdk_agent.h"
#include "game/debug/log_viewer.h"
#include "game/skeleton/anim_event_listener.h"
#include "game/skeleton/skeleton_object.h"
#include "game/util/cilp_fps.h"
#include "game/util/support_icalls.h"
#include "game/util/timer_mgr.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

using Trace = std::vector<std::string>;

// Tests start managed code through Call or CallIn, step the frame loop with Frames, and compare
// the probe log with an exact trace. Frames moves the manual clock and the loop by the same step,
// so timers and animations advance by known amounts. Taking the log empties it, so each comparison
// covers only what was recorded since the last one. SkeletonFacade reuses the setup with another
// C# class and natively built skeletons.
class SupportFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(clock);
    Kavra::Game::RegisterSupportComponents();
    Kavra::Game::AndroidSDKAgent::Register();
    log.emplace();
    ProbeLog::Take();
  }
  void TearDown() override {
    log.reset();
    Engine::EngineState::Reset();
    if (f.domain) f.domain->Unload();
  }

  ObjectRef Call(const char* method, std::initializer_list<Arg> args = {}) { return CallIn(calls, method, args); }
  ObjectRef CallIn(Class& type, const char* method, std::initializer_list<Arg> args) {
    return type.FindMethod(method, static_cast<int>(args.size()))->Invoke(nullptr, args);
  }
  // The default step of 0.25 s is exact in binary, so sums such as 0.25 + 0.25 carry no rounding
  // into the expected texts. The result also holds entries recorded before the first frame if
  // nobody has taken them.
  Trace Frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(dt);
      Engine::FrameLoop::Get().Step(dt);
    }
    return ProbeLog::Take();
  }

  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(10.0);
  std::optional<Engine::ScopedLogCapture> log;
  FixtureDomain f = LoadFixture("support");
  Class& calls = f.Type("HotUpdateScripts.SupportCalls");
};

TEST_F(SupportFacade, AGlobalTimerCallsManagedProgressAndCompletion) {
  EXPECT_EQ(Call("StartGlobal", {"round", 1.0f, false}).Utf8(), "round");
  EXPECT_TRUE(Call("SameGlobal", {"round"}).Unbox<bool>()) << "one wrapper per timer";
  // Two frames of 0.25 s bring the 1.0 s timer to 0.50, which leaves the 0.5 checked next.
  EXPECT_EQ(Frames(2), (Trace{"round:0.25", "round:0.50"}));
  EXPECT_FLOAT_EQ(Call("LeftTime", {"round"}).Unbox<float>(), 0.5f);
  Call("Pause", {"round"});
  // Four frames are 1.0 s, more than the 0.5 s left, so a pause that did not hold would show
  // progress and completion here.
  EXPECT_EQ(Frames(4), Trace{});
  Call("Continue", {"round"});
  // Counting resumes from the 0.50 reached before the pause. The full time is expected twice
  // before "done".
  EXPECT_EQ(Frames(3), (Trace{"round:0.75", "round:1.00", "round:1.00", "round:done"}));
  EXPECT_TRUE(Call("Ended", {"round"}).Unbox<bool>());
  // A timer that ran out can still be found by its name, unlike a removed one.
  ASSERT_NE(Kavra::Game::TimerMgr::FindGlobal("round"), nullptr);
  EXPECT_TRUE(Kavra::Game::TimerMgr::FindGlobal("round")->Owner().Name() == "round");
}

TEST_F(SupportFacade, AManagedFailureInACallbackIsLoggedAndTheTimerEnds) {
  Call("FailingTimer");
  // Three frames give a timer that went on after its failure the chance to log again, which the
  // count of one would catch.
  Frames(3);
  EXPECT_EQ((*log)->Count("timer callback failed"), 1u) << "logged once, not once a frame";
}

TEST_F(SupportFacade, ARemovedTimerKeepsItsSceneObject) {
  EXPECT_TRUE(Call("RemovedTimerIsNull", {"gone"}).Unbox<bool>());
  EXPECT_EQ(Kavra::Game::TimerMgr::FindGlobal("gone"), nullptr);
}

TEST_F(SupportFacade, FrameSpreadRunsCallManagedActions) {
  Engine::SceneObject::Create("runs").AddComponent<Kavra::Game::CilpFPS>();
  EXPECT_EQ(Call("SpreadRange", {"runs", 5, 2}).Unbox<int32_t>(), 1);
  // The first item runs inside the call, before any frame. The other four follow as i1 and i2 in
  // the next frame and i3 and i4 within the two after it, and only then does the run count as
  // ended.
  EXPECT_EQ(ProbeLog::Take(), Trace{"i0"});
  EXPECT_EQ(Frames(1), (Trace{"i1", "i2"}));
  EXPECT_TRUE(Call("Running", {"runs", 0}).Unbox<bool>());
  EXPECT_EQ(Frames(2), (Trace{"i3", "i4"}));
  EXPECT_FALSE(Call("Running", {"runs", 0}).Unbox<bool>());

  Call("SpreadList", {"runs", 2, false});
  // Unlike the range above, the list run handles two items within the call itself.
  EXPECT_EQ(ProbeLog::Take(), (Trace{"a", "b"}));
  // The run is picked by number: 1 here, where the first run was asked about as 0.
  Call("Stop", {"runs", 1});
  EXPECT_EQ(Frames(2), Trace{}) << "a stopped run calls nothing more";
}

TEST_F(SupportFacade, ChangingTheListDuringARunEndsIt) {
  Engine::SceneObject::Create("runs").AddComponent<Kavra::Game::CilpFPS>();
  Call("SpreadList", {"runs", 1, true});
  // What the call recorded is joined with what the frames recorded, so the check does not depend
  // on where the run was split between them.
  Trace seen = ProbeLog::Take();
  Trace later = Frames(6);
  seen.insert(seen.end(), later.begin(), later.end());
  EXPECT_EQ(seen, (Trace{"a", "b"}));
  // A .NET list enumerator throws this exception when it is advanced after the list was changed.
  EXPECT_TRUE((*log)->Contains("InvalidOperationException")) << "the enumerator's error is logged";
}

TEST_F(SupportFacade, TheChannelsAnswersReachGameCodeByMessageName) {
  // Messages are addressed by scene object name and method name, so this name must match the one
  // used in the posts below.
  Engine::SceneObject::Create("SDKCallBack").AddComponent<Kavra::Game::AndroidCallBack>();
  EXPECT_TRUE(Call("WireChannel", {"SDKCallBack"}).Unbox<bool>()) << "no activity: no channel id";
  // What Java's Player.sendMessage posts.
  Engine::PostedMessages::Post("SDKCallBack", "Run_LoginSuccessCallBack", "token");
  Engine::PostedMessages::Post("SDKCallBack", "Run_LoginFailCallBack", std::nullopt);
  Engine::PostedMessages::Post("SDKCallBack", "Run_TestCallBack", std::nullopt);
  Engine::PostedMessages::Post("SDKCallBack", "Run_LoginOutCallBack", std::nullopt);
  // Posting only queues. The handlers run in the next frame, in posting order, and the test
  // message leaves no entry, so four posts give three.
  EXPECT_EQ(ProbeLog::Take(), Trace{});
  EXPECT_EQ(Frames(1), (Trace{"login:token", "fail", "logout"}));
}

TEST_F(SupportFacade, GameCodeOpensTheLogViewer) {
  Kavra::Game::LogViewer::Register();
  auto& viewer = Engine::SceneObject::Create("Reporter").AddComponent<Kavra::Game::LogViewer>();
  Call("ShowViewer", {"Reporter"});
  EXPECT_TRUE(viewer.show);
  EXPECT_NE(viewer.Owner().GetComponent<Kavra::Game::LogViewerGUI>(), nullptr);
}

// Skeleton wrappers spawned natively with data, as a scene would place them, and played from C#.
class SkeletonFacade : public SupportFacade {
 protected:
  // W must offer `skeletonDataAsset` and `Initialize`. The data is assigned before Initialize
  // runs, and its animation lengths, idle 1.2 s and run 2.0 s, are what the timing checks below
  // are worked out from.
  template <class W>
  W& Make(const char* name) {
    auto& wrapper = Engine::SceneObject::Create(name).AddComponent<W>();
    auto data = std::make_shared<Engine::SkeletonData>();
    data->animations = {{"idle", 1.2f}, {"run", 2.0f}};
    data->skins = {"red"};
    wrapper.skeletonDataAsset = data;
    wrapper.Initialize(true);
    return wrapper;
  }
  // Hides the base fixture's Call, so the same spelling in these tests looks in SkeletonCalls
  // instead of SupportCalls.
  ObjectRef Call(const char* method, std::initializer_list<Arg> args = {}) { return CallIn(skeletons, method, args); }
  Class& skeletons = f.Type("HotUpdateScripts.SkeletonCalls");
};

TEST_F(SkeletonFacade, GameCodeSpawnsPlaysAndQueuesByName) {
  Framework::Skeleton::SkeletonObject& hero = Make<Framework::Skeleton::SkeletonObject>("hero");
  EXPECT_EQ(Call("Spawn", {"hero"}).Utf8(), "100 0 hero 7 red Left");
  EXPECT_EQ(hero.Skin(), "red");
  EXPECT_EQ(Call("Play", {"hero"}).Utf8(), "2.4 0 2 0 idle Right 180");
  // Idle needs 1.2 / 2 = 0.6 s: two frames reach 0.5 s and stay silent, the third reaches 0.75 s
  // and reports the end.
  EXPECT_EQ(Frames(2), Trace{});
  EXPECT_EQ(Frames(1), Trace{"done idle on 0"}) << "idle at scale 2 ends after 0.6 s";
  hero.TimeScale = 0.5f;
  EXPECT_FLOAT_EQ(Call("Queue", {"hero"}).Unbox<float>(), 1.0f) << "AddAction uses the component's scale";
  // At half speed run takes 2.0 / 0.5 = 4.0 s, which is 16 frames of 0.25 s: fifteen silent ones,
  // then the one that reports.
  EXPECT_EQ(Frames(15), Trace{});
  EXPECT_EQ(Frames(1), Trace{"queued run"});
  // The skeleton has no "fly" animation. The call answers 0 and logs the failure instead of
  // throwing.
  EXPECT_FLOAT_EQ(Call("Missing", {"hero"}).Unbox<float>(), 0.0f);
  EXPECT_TRUE((*log)->Contains("【必须解决】Skeleton hero - 设置动作失败， Action Name: fly"));
}

TEST_F(SkeletonFacade, LooksAndPartialPlayReachTheNativeWrappers) {
  // The native reference and the C# call by name reach the same component, so what C# sets can be
  // read here directly.
  Framework::Skeleton::SkeletonObject& hero = Make<Framework::Skeleton::SkeletonObject>("hero");
  Call("Looks", {"hero"});
  EXPECT_EQ(hero.color, Engine::Color::Red());
  EXPECT_EQ(hero.Renderer()->propertyBlock.at("_BlurRadius"), 3.0f);
  EXPECT_FALSE(hero.Renderer()->enabled);

  Framework::Skeleton::SkeletonUIObject& ui = Make<Framework::Skeleton::SkeletonUIObject>("panel");
  Call("PartialPlay", {"panel"});
  EXPECT_FLOAT_EQ(ui.State()->GetCurrent(0)->animationStart, 0.5f);
  EXPECT_FLOAT_EQ(ui.State()->GetCurrent(0)->animationEnd, 1.5f);
  EXPECT_FLOAT_EQ(ui.TimeScale, 2.0f);
  EXPECT_EQ(ui.color, (Engine::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(SkeletonFacade, AnimationEventsRunManagedActions) {
  auto& fx = Engine::SceneObject::Create("fx");
  fx.AddComponent<Framework::Skeleton::AnimEventListener>();
  Call("Listen", {"fx"});
  for (const char* method : {"Begin", "Loop", "End"}) fx.SendMessage(method);
  // No frame is stepped, so SendMessage must have run the actions at once. "Loop" is sent as well
  // but leaves no entry.
  EXPECT_EQ(ProbeLog::Take(), (Trace{"begin", "end"}));
}

TEST(ToolbarOperations, BytesRotationAndConstructorOrder) {
  Engine::EngineState::Reset();
  Engine::ScopedLogCapture log;
  FixtureDomain f = LoadFixture("toolbar");
  Class& calls = f.Type("HotUpdateScripts.ToolbarCalls");
  auto call = [&](const char* method, std::initializer_list<Arg> args) {
    return calls.FindMethod(method, static_cast<int>(args.size()))->Invoke(nullptr, args);
  };
  EXPECT_EQ(call("LittleEndian", {1}).Utf8(), "01-00-00-00");
  EXPECT_EQ(call("LittleEndian", {-1}).Utf8(), "FF-FF-FF-FF");
  // The lowest byte comes first, so 0x01020304 reads 04-03-02-01. In the case above, -1 has every
  // bit set and gives four FF bytes.
  EXPECT_EQ(call("LittleEndian", {0x01020304}).Utf8(), "04-03-02-01");
  const auto rotated = call("Rotate", {Engine::Vector2{2, 1}, 90.0}).Unbox<Engine::Vector2>();
  // The length shrinks from √5 to 1, so this is not a turn about the origin. A tolerance is needed
  // because the sine and cosine of 90° in radians are not exact in floating point.
  EXPECT_NEAR(rotated.x, 1.0f, 1e-6f);
  EXPECT_NEAR(rotated.y, 0.0f, 1e-6f);
  EXPECT_EQ(call("LoadMissing", {}).Utf8(), "True:False")
      << "the bundle manager's answer for a package never initialised";
  call("MakeA", {5});
  const std::vector<std::string> texts = log->Texts();
  // This must hold before `size() - 2` is used, since the unsigned subtraction would wrap round on
  // a shorter list.
  ASSERT_GE(texts.size(), 2u);
  // The texts are read from the end, so earlier log lines do not matter. The base constructor's
  // line must come just before the derived one's.
  EXPECT_NE(texts[texts.size() - 2].find(" base i = 5"), std::string::npos);
  EXPECT_NE(texts.back().find(" A i= 5"), std::string::npos);
  f.domain->Unload();
}

}  // namespace
}  // namespace Runtime::Testing
