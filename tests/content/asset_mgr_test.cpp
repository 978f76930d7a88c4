// The asset facade: its mode, its loads and releases, and the scene loads with held activation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/asset_mgr.h"
#include "content/bundle_manager_fixture.h"
#include "engine/scene_manager.h"

namespace content_test {
namespace {

using Kavra::Core::AssetMgr;
using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;

constexpr const char* kHero = "Assets/Game/Hero.txt";
constexpr const char* kVillain = "Assets/Game/Villain.txt";
constexpr const char* kScene = "Assets/Scene/Game.scene.json";

// Starts each case with the package Main written to the shipped folder and initialised. A test
// that changes the load mode therefore does so on a package that is already set up, and the base
// fixture's tear-down puts the configuration back.
class Facade : public BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    WritePackage(Shipped("Main"), MainPackage());
    ASSERT_TRUE(Initialize("Main"));
  }
  std::string ActiveScene() { return std::string(Engine::SceneManager::Get().ActiveScene().Name()); }
  // A bundle that waits for unloading: the villain's, released by path.
  void LeaveAWaitingBundle() {
    // The villain shares game.ab with the hero, so releasing it leaves the whole of game.ab
    // without users, and that bundle is what the scene tests later expect to be gone.
    ASSERT_NE(AssetComponent::Load(kVillain), nullptr);
    AssetComponent::UnLoadByPath(kVillain);
    ASSERT_TRUE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
  }
};

TEST_F(Facade, RuntimeModeIsOnInEveryModeButDevelop) {
  const std::pair<AssetLoadMode, bool> cases[] = {
      {AssetLoadMode::Develop, false}, {AssetLoadMode::Local, true}, {AssetLoadMode::Build, true}};
  for (auto [mode, runtime] : cases) {
    AssetComponentConfig::AssetLoadMode = mode;
    EXPECT_EQ(AssetMgr::RuntimeMode(), runtime) << static_cast<int>(mode);
  }
}

TEST_F(Facade, LoadsTakeAHandleEachThatUnloadByPathDoesNotRelease) {
  Engine::Object* first = AssetMgr::Load(kHero);
  Engine::Object* second = AssetMgr::Load<Engine::TextFile>(kHero);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Each of the two loads counts once on game.ab and once more on the dependency behind the key
  // "shared", common.ab, although both calls return the same object.
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 2);
  EXPECT_EQ(Entry("Main", "common.ab")->RefCount(), 2);
  // Releasing by path finds no handler for these loads, so it only logs and the count stays at 2;
  // the release of all handler assets then takes it from 2 to 0.
  AssetMgr::Unload(kHero);
  EXPECT_TRUE(Logged("卸载没有找到这个资源的Handler: Assets/Game/Hero.txt"));
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 2) << "held until a package-wide release";
  AssetComponent::UnLoadAllHaveHandlerAssets();
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 0);
}

TEST_F(Facade, UnloadWithAnEmptyPackageUsesTheDefaultPackage) {
  // Loaded through AssetComponent instead of the facade, because a facade load would stay counted
  // after a release by path and the final 0 could not be reached.
  ASSERT_NE(AssetComponent::Load(kHero), nullptr);
  AssetMgr::Unload(kHero, "");
  EXPECT_FALSE(Logged("没有找到这个分包"));
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 0);
}

TEST_F(Facade, AnAsynchronousSceneLoadHoldsActivationReportsProgressAndUnloadsWaitingBundles) {
  LeaveAWaitingBundle();
  struct Report {
    float progress;
    double at;
  };
  std::vector<Report> reports;
  double finishedAt = -1;
  std::string activeAtOne;
  AssetMgr::LoadSceneAsync(
      kScene, false, std::nullopt,
      [&](float p) {
        reports.push_back({p, clock->Now()});
        // The exact comparison works because the last report is exactly 1; the scene that is
        // active at that moment shows whether activation was still held.
        if (p == 1.0f) activeAtOne = ActiveScene();
      },
      [&](Engine::SceneLoadOperation& op) {
        finishedAt = clock->Now();
        EXPECT_TRUE(op.IsDone());
        EXPECT_TRUE(AssetComponent::PreUnLoadPool().Empty()) << "unloaded before the callback";
      });
  // Frames of 1 ms let the polling interval and the 30 ms delay be measured on the manual clock;
  // the limit of 200 frames ends a stuck load instead of hanging.
  for (int i = 0; i < 200 && finishedAt < 0; ++i) Frame(0.001f);
  ASSERT_GE(finishedAt, 0) << "the scene load did not finish";
  ASSERT_GE(reports.size(), 2u);
  // Every report except the last must stay below 0.9, so the progress jumps from under 0.9
  // straight to 1 with nothing in between.
  for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_LT(reports[i].progress, 0.9f) << i;
  EXPECT_EQ(reports.back().progress, 1.0f) << "then exactly 1";
  for (size_t i = 1; i < reports.size(); ++i)
    EXPECT_NEAR(reports[i].at - reports[i - 1].at, 0.001, 1e-6) << "polled every millisecond";
  EXPECT_NE(activeAtOne, "Game") << "activation is held";
  // The small slack absorbs rounding in the clock's sums. With steps of 1 ms the two bounds accept
  // a finish 30, 31 or 32 frames after the last report, but not 33.
  EXPECT_GE(finishedAt - reports.back().at, 0.030 - 1e-9) << "activation follows 30 ms after the 1";
  EXPECT_LT(finishedAt - reports.back().at, 0.033);
  EXPECT_EQ(ActiveScene(), "Game");
  // Bundles are found by the name encoded in them, which is the package folder's name, a slash and
  // the relative path with forward slashes.
  EXPECT_EQ(Engine::Bundle::Find("Main/game.ab"), nullptr) << "the waiting bundle went";
  EXPECT_NE(Engine::Bundle::Find("Main/scenes/game.ab"), nullptr) << "the scene's bundle is held by its handle";
}

TEST_F(Facade, ASynchronousSceneLoadLoadsTheSceneFromItsBundleAndUnloadsWaitingBundles) {
  LeaveAWaitingBundle();
  // No frame is run in this test, so both the scene change and the unloading must be complete when
  // the call returns.
  AssetMgr::LoadScene(kScene);
  EXPECT_EQ(ActiveScene(), "Game");
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().Empty());
  EXPECT_EQ(Engine::Bundle::Find("Main/game.ab"), nullptr);
}

TEST_F(Facade, InDevelopModeScenesAreLoadedByPathWithoutBundles) {
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
  WriteFile(folder.Path() / "app/Assets/Scene/Dev.scene.json", R"({"name": "Dev", "objects": []})");
  // Scene paths are resolved under this folder, which is why the file above is written to
  // app/Assets/Scene while the load names only Assets/Scene/Dev.scene.json.
  Engine::SceneManager::Get().SetSceneFolder(folder.Path() / "app");
  bool finished = false;
  AssetMgr::LoadSceneAsync("Assets/Scene/Dev.scene.json", false, std::nullopt, nullptr,
                           [&](Engine::SceneLoadOperation&) { finished = true; });
  for (int i = 0; i < 200 && !finished; ++i) Frame(0.001f);
  ASSERT_TRUE(finished);
  EXPECT_EQ(ActiveScene(), "Dev");
  // Main was initialised before the mode changed, so the null comes from the mode and not from an
  // unknown package.
  EXPECT_EQ(AssetMgr::Load(kHero), nullptr) << "no bundle loads in Develop";
  EXPECT_EQ(Reads("Main", "scenes/game.ab"), 0);
}

TEST_F(Facade, ASceneNoSourceHasEndsTheLoadWithTheEnginesErrorLine) {
  bool finished = false;
  AssetMgr::LoadSceneAsync("Assets/Scene/Nope.scene.json", false, std::nullopt, nullptr,
                           [&](Engine::SceneLoadOperation&) { finished = true; });
  for (int i = 0; i < 10; ++i) Frame(0.001f);
  // A load that finds no scene never calls the completion callback, so a caller that waits for it
  // alone would wait for ever.
  EXPECT_FALSE(finished);
  EXPECT_TRUE(Logged("没有找到资源: Assets/Scene/Nope.scene.json"));
  // The line checked above already holds the path once, so a count above 1 needs a second line
  // that names it.
  EXPECT_GT(CountLogged("Assets/Scene/Nope.scene.json"), 1u) << "and the scene manager's";
}

}  // namespace
}  // namespace content_test
