// The whole start-up road from the start scene (boot component, update component, update screen) to the
// game's entry points, and hot reload back to the start scene: the game runs again, the logger is not
// stacked, the replaced domain unloads and repeated reloads do not grow memory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "bridge/boot_support.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/hot_domains.h"
#include "bridge/init_kavra.h"
#include "content/updater.h"
#include "core/frame_stats.h"
#include "core/life_cycle.h"
#include "core/log.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

#include "support/sanitizer.h"

namespace KavraTest {
namespace {

using Kavra::Core::InitKavra;

class BootRoad : public ::testing::Test {
 protected:
  BootRoad() {
    world.PlaceEditorCopy(FixtureDll(), &FixtureSymbols());
    world.PlaceStartScenes(true);
  }
  // Loads the start scene and steps until the game's RunGame has run `times` times in all.
  void StartUp(int times) {
    ASSERT_TRUE(world.StepUntilLogged("RunGame ran")) << "the start-up never reached RunGame";
    for (int frame = 0; frame < 600 && world.Count("RunGame ran") < times; ++frame) world.Step();
    ASSERT_EQ(world.Count("RunGame ran"), times);
  }
  // Layers of the framework's logger in front of the engine log's handler.
  static int LoggerLayers() {
    int layers = 0;
    auto handler = Engine::Debug::Logger().GetLogHandler();
    while (auto logger = std::dynamic_pointer_cast<Kavra::Core::Logger>(handler)) {
      ++layers;
      handler = logger->GetLogHandler();
    }
    return layers;
  }

  BootWorld world;
};

TEST_F(BootRoad, TheStartSceneReachesTheGamesEntryPoints) {
  Engine::SceneManager::Get().LoadScene(0);
  StartUp(1);
  EXPECT_TRUE(InitKavra::Success());
  EXPECT_EQ(world.Count("SetupGame ran"), 1);
  EXPECT_EQ(world.Count("成功进入热更场景"), 1);
  EXPECT_EQ(Engine::SceneManager::Get().ActiveScene().Name(), "Game");
  // The boot, update and framework objects survived the scene change.
  EXPECT_NE(InitKavra::Instance(), nullptr);
  EXPECT_NE(Kavra::Core::Updater::Instance(), nullptr);
  EXPECT_NE(Kavra::Core::ClassBindMgr::Instance(), nullptr);
  EXPECT_NE(Engine::SceneObject::Find("GameStats"), nullptr);
  EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
  EXPECT_EQ(LoggerLayers(), 1);
  // Load mode Develop: the update check's one line saying a player should not run it, and nothing else.
  EXPECT_THAT(world.Errors(), ::testing::ElementsAre(::testing::HasSubstr("AssetLoadMode = AssetLoadMode.Develop")));
}

TEST_F(BootRoad, HotReloadTwiceRunsTheGameAgainWithOneLoggerAndOneLiveDomain) {
  Engine::SceneManager::Get().LoadScene(0);
  StartUp(1);
  for (int reload = 1; reload <= 2; ++reload) {
    InitKavra::HotReload();
    EXPECT_FALSE(InitKavra::Success());
    EXPECT_EQ(Engine::SceneManager::Get().ActiveScene().Name(), "Start");
    EXPECT_EQ(Kavra::Core::ClassBindMgr::Instance(), nullptr);
    StartUp(reload + 1);
    EXPECT_TRUE(InitKavra::Success());
    EXPECT_EQ(Kavra::Core::HotDomains::Created(), reload + 1);
    EXPECT_EQ(Kavra::Core::HotDomains::Collect(), 0u) << "the replaced domain is still loaded";
    EXPECT_EQ(LoggerLayers(), 1) << "start-up " << reload + 1 << " stacked the logger";
  }
  // An exception carrying a managed trace reaches the log with that trace once.
  Engine::Exception e("System.Exception", "boom");
  e.SetData("StackTrace", "  at HotUpdateScripts.Program.RunGame ()");
  Engine::Debug::LogException(e);
  const auto entries = world.Log().Entries();
  ASSERT_FALSE(entries.empty());
  const std::string& trace = entries.back().stackTrace;
  EXPECT_EQ(trace.find("Program.RunGame"), trace.rfind("Program.RunGame")) << trace;
  EXPECT_NE(trace.find("Program.RunGame"), std::string::npos) << trace;
}

TEST_F(BootRoad, UnobservedTaskExceptionsReachTheLogWithOneHandlerPerDomain) {
  Engine::SceneManager::Get().LoadScene(0);
  StartUp(1);
  auto call = [](const char* type, const char* method, std::initializer_list<Runtime::Arg> args = {}) {
    return InitKavra::Appdomain()
        ->FindClass(type)
        ->FindMethod(method, static_cast<int>(args.size()))
        ->Invoke(nullptr, args);
  };
  auto handlers = [&] { return call("HotUpdateScripts.TaskHandlers", "Count").Unbox<int32_t>(); };
  EXPECT_EQ(handlers(), 1);
  // A collection may keep a task alive a little longer: leak until one is reported (it is, once).
  for (int attempt = 0; attempt < 10 && world.Count("unobserved") == 0; ++attempt)
    call("HotUpdateScripts.Tasks", "LeakFaultedTask", {"unobserved"});
  EXPECT_EQ(world.Count("unobserved"), 1);
  // Wiring the domain again, as a second start-up would, adds no second handler.
  call("Kavra.Core.TaskExceptionLog", "Install");
  EXPECT_EQ(handlers(), 1);
  InitKavra::HotReload();
  StartUp(2);
  EXPECT_EQ(handlers(), 1) << "the new domain routes them too, once";
}

TEST_F(BootRoad, HotReloadSkipsWhatIsMissing) {
  // Nothing has started: no update component, class-binding manager, statistics or boot instance.
  InitKavra::HotReload();
  EXPECT_EQ(Engine::SceneManager::Get().ActiveScene().Name(), "Start");
  StartUp(1);
}

TEST_F(BootRoad, TheNewestBootComponentWins) {
  InitKavra& first = world.AddBoot("KavraTestKey0001");
  Engine::SceneObject* firstObject = &first.Owner();
  InitKavra& second = world.AddBoot("KavraTestKey0002");
  EXPECT_EQ(InitKavra::Instance(), &second);
  EXPECT_TRUE(Engine::Object::IsAlive(firstObject)) << "the older one goes at the end of the frame";
  world.Step();
  EXPECT_EQ(Engine::SceneObject::Find("Boot"), &second.Owner());
}

TEST_F(BootRoad, TwentyHotReloadsGrowResidentMemoryByLessThan20MB) {
  Engine::SceneManager::Get().LoadScene(0);
  StartUp(1);
  constexpr int kWarmUp = 5, kReloads = 20;
  for (int i = 0; i < kWarmUp; ++i) {
    InitKavra::HotReload();
    StartUp(2 + i);
  }
  world.Log().Clear();
  const std::size_t before = ResidentBytes();
  for (int i = 0; i < kReloads; ++i) {
    InitKavra::HotReload();
    ASSERT_TRUE(world.StepUntilLogged("RunGame ran")) << "reload " << i;
    world.Log().Clear();
  }
  const std::size_t after = ResidentBytes();
  const std::size_t growth = after > before ? after - before : 0;
  std::printf("resident memory grew by %.1f MB over %d hot reloads\n", static_cast<double>(growth) / (1 << 20),
              kReloads);
  EXPECT_EQ(Kavra::Core::HotDomains::Collect(), 0u);
#ifdef KAVRA_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's quarantine grows resident memory by design; the limit holds in normal builds";
#else
  EXPECT_LT(growth, std::size_t{20} << 20);
#endif
}

}  // namespace
}  // namespace KavraTest
