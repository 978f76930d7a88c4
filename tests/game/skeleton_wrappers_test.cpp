// The skeleton wrappers on the engine's skeleton stand-in, stepped on the manual clock: which calls restart
// an animation, what they return, facing, spawn arguments, the interface wrapper's partial play, and the
// messages of each failure.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/skeleton/anim_event_listener.h"
#include "game/skeleton/skeleton_object.h"

namespace Framework::Skeleton {
namespace {

// Creates new data on each call, so wrappers share nothing. The lengths 1.2, 2.0 and 0.5 seconds
// are the basis of the expected return values and frame counts below.
std::shared_ptr<Engine::SkeletonData> HeroData() {
  auto data = std::make_shared<Engine::SkeletonData>();
  data->name = "hero";
  data->animations = {{"idle", 1.2f}, {"run", 2.0f}, {"jump", 0.5f}};
  data->skins = {"blue", "red"};
  return data;
}

// Gives each test a reset engine on a manual clock. Make builds a wrapper ready to play, and
// Frames moves time on.
class SkeletonWrappers : public ::testing::Test {
 protected:
  SkeletonWrappers() {
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(clock);
    // The capture is an optional so that it can start here, after the reset, and not when the
    // members are constructed. That is why the tests reach it through (*log)->.
    log.emplace();
  }
  ~SkeletonWrappers() override {
    // The loader is static and its functions may refer to a test's local variables, so it must not
    // outlive the test.
    SkeletonUIObject::LoadMaterial = nullptr;
    Engine::EngineState::Reset();
  }

  template <class W>
  W& Make(std::string name = "hero") {
    auto& object = Engine::SceneObject::Create(name);
    auto& wrapper = object.AddComponent<W>();
    // The data has to be in place before Initialize, which sets up the animation state from it.
    // Name is separate from the scene object's name and is the one that shows up in the logged
    // messages.
    wrapper.skeletonDataAsset = HeroData();
    wrapper.Initialize(true);
    wrapper.Name = name;
    return wrapper;
  }
  // The clock moves before the step, so the frame sees the new time. The default of 0.25 s is
  // exact in binary, so two frames make exactly half a second.
  void Frames(int n, float dt = 0.25f) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(dt);
      Engine::FrameLoop::Get().Step(dt);
    }
  }

  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(10.0);
  std::optional<Engine::ScopedLogCapture> log;
};

// SetAction compares the name with curActionName and returns 0 without touching the track when
// they match; DoAction does not compare and starts over.
TEST_F(SkeletonWrappers, SetActionOfTheCurrentActionKeepsItRunningWhileDoActionRestartsIt) {
  auto& hero = Make<SkeletonObject>();
  EXPECT_FLOAT_EQ(hero.SetAction("idle", true), 1.2f);
  Frames(2);
  EXPECT_FLOAT_EQ(hero.SetAction("idle", true), 0.0f);
  EXPECT_FLOAT_EQ(hero.State()->GetCurrent(0)->trackTime, 0.5f) << "not restarted";
  EXPECT_FLOAT_EQ(hero.DoAction("idle", true), 1.2f);
  EXPECT_FLOAT_EQ(hero.State()->GetCurrent(0)->trackTime, 0.0f) << "restarted";

  // This leaves the record and the track apart: "run" plays while "idle" stays recorded. The
  // following SetAction("idle") therefore takes itself for a repeat and changes nothing.
  hero.DoAction("run", true);
  EXPECT_EQ(hero.curActionName, "idle") << "DoAction records nothing";
  EXPECT_FLOAT_EQ(hero.SetAction("idle", true), 0.0f);
  EXPECT_EQ(hero.State()->GetCurrent(0)->animation, "run") << "no switch back to the recorded action";
  EXPECT_FLOAT_EQ(hero.SetAction("jump", false), 0.5f);
  EXPECT_EQ(hero.curActionName, "jump");
}

TEST_F(SkeletonWrappers, PlayCallsReturnTheEndTimeTimesTheirScale) {
  struct Case {
    const char* name;
    // A plain function pointer, so the cases' lambdas must not capture anything; the wrapper comes
    // in as the argument.
    float (*play)(SkeletonObject&);
    float expected;
  };
  // The length is multiplied by the scale, so "idle" at scale 2 returns 1.2 × 2 = 2.4, which is
  // not the playing time at double speed. AddAction takes the component's TimeScale, while
  // SetTimeScale changes the animation state's, so the last case stays at 1.2.
  const Case cases[] = {
      {"SetAction at scale 2", [](SkeletonObject& w) { return w.SetAction("idle", false, 0, 2); }, 2.4f},
      {"DoAction at scale 2", [](SkeletonObject& w) { return w.DoAction("idle", false, 1, 2); }, 2.4f},
      {"AddAction with the component's scale 2",
       [](SkeletonObject& w) {
         w.TimeScale = 2;
         return w.AddAction("idle", false, 0);
       },
       2.4f},
      {"AddAction ignores the animation state's scale",
       [](SkeletonObject& w) {
         w.SetTimeScale(3);
         return w.AddAction("idle", false, 0);
       },
       1.2f},
  };
  for (const Case& c : cases) {
    // A new wrapper for each case, since a scale or a recorded "idle" left over from the previous
    // one would change the result.
    auto& hero = Make<SkeletonObject>(c.name);
    EXPECT_NEAR(c.play(hero), c.expected, 1e-6f) << c.name;
  }
}

TEST_F(SkeletonWrappers, CallbacksRunAtTheEntrysCompletionAndQueuedActionsFollow) {
  auto& hero = Make<SkeletonObject>();
  std::vector<std::string> done;
  auto record = [&](Engine::TrackEntry& e) { done.push_back(e.animation); };
  hero.SetAction("jump", false, 0, 1, record);
  hero.AddAction("idle", false, 0, record);
  // "jump" lasts 0.5 s: one frame leaves it at 0.25, the second completes it. The queued "idle"
  // needs another 1.2 s, which five frames (1.25 s) cover.
  Frames(1);
  EXPECT_TRUE(done.empty());
  Frames(1);
  EXPECT_EQ(done, std::vector<std::string>{"jump"});
  Frames(5);
  EXPECT_EQ(done, (std::vector<std::string>{"jump", "idle"}));
}

// Left is a yaw of 0 and Right one of 180 degrees. None means "leave as it is" and does not
// overwrite the stored direction either.
TEST_F(SkeletonWrappers, FacingTurnsOnlyOnAChangeToLeftOrRight) {
  auto& hero = Make<SkeletonObject>();
  EXPECT_EQ(hero._faceDir, SkeletonFaceDir::Left);
  auto yaw = [&] { return hero.GetTransform().EulerAngles().y; };
  hero.SetDirection(SkeletonFaceDir::Right);
  EXPECT_NEAR(yaw(), 180.0f, 1e-3f);
  hero.SetDirection(SkeletonFaceDir::None);
  EXPECT_NEAR(yaw(), 180.0f, 1e-3f) << "None never turns";
  EXPECT_EQ(hero._faceDir, SkeletonFaceDir::Right);
  hero.SetDirection(SkeletonFaceDir::Left);
  EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
  hero.SetAction("run", true, 0, 1, {}, SkeletonFaceDir::Right);
  EXPECT_NEAR(yaw(), 180.0f, 1e-3f) << "SetAction turns first";
  // The repeat is detected before the turn, so the direction passed along with the current action
  // is dropped. To turn during an action, SetDirection has to be called.
  EXPECT_FLOAT_EQ(hero.SetAction("run", true, 0, 1, {}, SkeletonFaceDir::Left), 0.0f);
  EXPECT_NEAR(yaw(), 180.0f, 1e-3f) << "the current action turns nothing";
}

TEST_F(SkeletonWrappers, InitSkeletonAppliesTheArgs) {
  auto& parent = Engine::SceneObject::Create("stage");
  // The parent stands off the origin so that local and world values differ: a position taken as
  // world (1, 2) would show up locally as (-4, -3).
  parent.GetTransform().SetLocalPosition({5, 5, 0});
  auto& hero = Make<SkeletonObject>("unnamed");
  SkeletonArgs defaults;
  defaults.Name = "hero";
  defaults.Id = "7";
  hero.InitSkeleton(defaults);
  EXPECT_EQ(hero.Renderer()->sortingOrder, 100);
  EXPECT_EQ(hero.GetTransform().LocalPosition(), (Engine::Vector3{0, 0, 0}));
  // The scale is given in two dimensions, and z becomes 0 instead of 1.
  EXPECT_EQ(hero.GetTransform().LocalScale(), (Engine::Vector3{1, 1, 0}));
  EXPECT_EQ(hero.Name, "hero");
  EXPECT_EQ(hero.curSkinName, "") << "no skin named";

  // Filled by position: id, name, layer, sorting order, parent, position, scale, skin,
  // orientation. A field inserted in SkeletonArgs would shift these values.
  SkeletonArgs args{"8", "archer", 5, 7, &parent.GetTransform(), {1, 2}, {2, 3}, "red", 1};
  hero.InitSkeleton(args);
  EXPECT_EQ(hero.GetTransform().Parent(), &parent.GetTransform());
  EXPECT_EQ(hero.GetTransform().LocalPosition(), (Engine::Vector3{1, 2, 0})) << "local values kept";
  EXPECT_EQ(hero.GetTransform().LocalScale(), (Engine::Vector3{2, 3, 0}));
  EXPECT_EQ(hero.Owner().Layer(), 5);
  EXPECT_EQ(hero.Renderer()->sortingOrder, 7);
  EXPECT_EQ(hero.Skin(), "red");
  EXPECT_EQ(hero.curSkinName, "red");
  EXPECT_EQ(hero.Orientation, 1);
}

TEST_F(SkeletonWrappers, RendererLooks) {
  auto& hero = Make<SkeletonObject>();
  hero.ChangeRed(true);
  EXPECT_EQ(hero.color, Engine::Color::Red());
  // Switching red off sets white and does not bring back a colour set earlier.
  hero.ChangeRed(false);
  EXPECT_EQ(hero.color, Engine::Color::White());
  hero.SetMohu(true);
  EXPECT_EQ(hero.Renderer()->propertyBlock, (std::map<std::string, float>{{"_BlurRadius", 3.0f}}));
  hero.SetMohu(false);
  // Switching the blur off writes a radius of 0 and keeps the entry in the property block.
  EXPECT_EQ(hero.Renderer()->propertyBlock, (std::map<std::string, float>{{"_BlurRadius", 0.0f}}));
  hero.EnableMeshRender(false);
  EXPECT_FALSE(hero.Renderer()->enabled);
}

TEST_F(SkeletonWrappers, UpdateSkeletonPlaysThePartBetweenTheRates) {
  auto& hero = Make<SkeletonUIObject>();
  int completions = 0;
  // The rates are fractions of the animation's length: "run" lasts 2 s, so 0.25 and 0.75 become
  // 0.5 and 1.5. The remaining second at scale 2 takes 0.5 s, which is two frames.
  hero.updateSkeleton("run", 0.25f, 0.75f, false, 2);
  Engine::TrackEntry* entry = hero.State()->GetCurrent(0);
  ASSERT_NE(entry, nullptr);
  entry->Complete.push_back([&](Engine::TrackEntry&) { ++completions; });
  EXPECT_FLOAT_EQ(entry->animationStart, 0.5f);
  EXPECT_FLOAT_EQ(entry->animationEnd, 1.5f);
  EXPECT_EQ(hero.SetupPoseCount(), 1);
  EXPECT_FLOAT_EQ(hero.TimeScale, 2.0f);
  Frames(1);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1) << "one second of the animation at twice the speed";
}

// The material's path is built from Name, which appears as folder and as file prefix. A null
// reference from the loader is caught and logged, and the skin is still applied; another kind of
// exception leaves InitSkeleton.
TEST_F(SkeletonWrappers, TheInterfaceWrapperTakesItsMaterialAndGoesOnWithoutOne) {
  auto& hero = Make<SkeletonUIObject>();
  std::string asked;
  SkeletonUIObject::LoadMaterial = [&](std::string_view path) {
    asked = path;
    return std::string("hero_Material");
  };
  SkeletonArgs args;
  args.Name = "hero";
  args.SkinName = "blue";
  hero.InitSkeleton(args);
  EXPECT_EQ(asked, "Assets/HotUpdateResources/Skeleton/hero/hero_Material.mat");
  EXPECT_EQ(hero.material, "hero_Material");

  SkeletonUIObject::LoadMaterial = [](std::string_view) -> std::string { throw Engine::Exception::NullReference(); };
  // A different skin than before, so that the later check shows this call got past the failed
  // material.
  args.SkinName = "red";
  hero.InitSkeleton(args);
  EXPECT_TRUE((*log)->Contains("捕获异常"));
  EXPECT_EQ(hero.curSkinName, "red") << "the rest of the initialisation goes on";

  SkeletonUIObject::LoadMaterial = [](std::string_view) -> std::string {
    throw Engine::Exception::InvalidOperation("x");
  };
  EXPECT_THROW(hero.InitSkeleton(args), Engine::Exception) << "other failures propagate";
  hero.SetColor({0.5f, 0.5f, 0.5f, 1});
  EXPECT_EQ(hero.color, (Engine::Color{0.5f, 0.5f, 0.5f, 1}));
}

// The messages of each failure, with the level they are logged at.
TEST_F(SkeletonWrappers, FailuresLogTheirTexts) {
  struct Case {
    const char* what;
    // Both wrappers are passed to each case, which uses the one it needs. The same missing
    // animation is a warning from the world wrapper's SetAction but an error from the interface
    // wrapper's.
    void (*act)(SkeletonObject& world, SkeletonUIObject& ui);
    Engine::LogType type;
    const char* text;
  };
  const Case cases[] = {
      {"world SetAction of a missing animation", [](auto& w, auto&) { w.SetAction("fly", true); },
       Engine::LogType::Warning, "【必须解决】Skeleton hero - 设置动作失败， Action Name: fly"},
      {"interface SetAction of a missing animation", [](auto&, auto& u) { u.SetAction("fly", true); },
       Engine::LogType::Error, "【必须解决】Skeleton hero - 设置动作失败， Action Name: fly"},
      {"DoAction of a missing animation", [](auto& w, auto&) { w.DoAction("fly", true); }, Engine::LogType::Error,
       "Skeleton hero- 设置动作失败， Action Name: fly"},
      {"AddAction of a missing animation", [](auto&, auto& u) { u.AddAction("fly", true); }, Engine::LogType::Error,
       "Skeleton hero- 设置动作失败， Action Name: fly"},
      {"SetSkin of a missing skin", [](auto& w, auto&) { w.SetSkin("gold"); }, Engine::LogType::Error,
       "皮肤设置失败 - Id = 9  name = hero  skinName : gold"},
      {"InitSkeleton with a missing skin",
       [](auto& w, auto&) {
         SkeletonArgs args;
         args.Id = "9";
         args.Name = "hero";
         args.SkinName = "gold";
         w.InitSkeleton(args);
       },
       Engine::LogType::Error, "皮肤设置失败 - Id: 9 - Name: hero - SkinName - gold"},
      {"SetTimeScale without a state",
       [](auto& w, auto&) {
         // Takes the animation state away first, so that the scale has nothing to be set on.
         w.ClearState();
         w.SetTimeScale(1.5f);
       },
       Engine::LogType::Error, "Skeleton - hero 设置 TimeScale - 1.5 失败，请检查。"},
      {"ClearTrack without a state",
       [](auto& w, auto&) {
         w.ClearTrack();
         w.ClearTrack();
       },
       Engine::LogType::Error, "动画问题,无AnimationState, hero"},
  };
  for (const Case& c : cases) {
    auto& world = Make<SkeletonObject>();
    auto& ui = Make<SkeletonUIObject>();
    world.Id = "9";
    // Gives the wrapper a skin that a failed change must leave in place. The log is cleared
    // afterwards, so the first entry comes from the case itself.
    world.SetSkin("blue");
    (*log)->Clear();
    c.act(world, ui);
    const auto entries = (*log)->Entries();
    ASSERT_FALSE(entries.empty()) << c.what;
    EXPECT_EQ(entries.front().type, c.type) << c.what;
    EXPECT_NE(entries.front().text.find(c.text), std::string::npos) << c.what << ": " << entries.front().text;
    // A failed action must not be recorded; otherwise the next SetAction of that name would pass
    // for a repeat and return 0 silently.
    EXPECT_EQ(world.curActionName, "") << c.what;
    // The case's own text selects this check: the lower-case "skin" occurs in the two missing-skin
    // cases and not in "InitSkeleton" itself. Rewording a case can switch the check off.
    if (std::string(c.what).find("skin") != std::string::npos) {
      EXPECT_EQ(world.Skin(), "blue") << c.what << ": the previous skin stays";
    }
  }
}

// An animation event arrives as a message with a method's name, and the listener runs the action
// stored for that event.
TEST_F(SkeletonWrappers, AnimationEventsCallTheStoredActionsByName) {
  auto& object = Engine::SceneObject::Create("fx");
  auto& listener = object.AddComponent<AnimEventListener>();
  std::vector<std::string> ran;
  // Relies on the events being numbered from 0 to Count - 1 without gaps.
  for (int e = 0; e < AnimEventListener::Count; ++e) {
    const auto event = static_cast<AnimEventListener::Event>(e);
    if (event == AnimEventListener::Loop) continue;  // one slot left empty
    // The event is captured by value because the loop variable is gone by the time the action
    // runs.
    listener.Set(event, [&ran, event] { ran.emplace_back(AnimEventListener::MethodName(event)); });
  }
  // "Loop" is sent too: the message finds its method, so it counts as delivered, but with no
  // action stored nothing is added to the list.
  for (const char* method : {"AniOnEnterEvent", "AniOnExistEvent", "OnDispatchShow", "Begin", "End", "Loop"})
    EXPECT_TRUE(object.SendMessage(method)) << method;
  EXPECT_EQ(ran, (std::vector<std::string>{"AniOnEnterEvent", "AniOnExistEvent", "OnDispatchShow", "Begin", "End"}));
}

}  // namespace
}  // namespace Framework::Skeleton
