// The load operations: shared path-table loads, handle-returning loads, releases during loads, missing
// paths, typed loads, scenes and shaders, Develop mode, and the release-table matrix.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/asset_component.h"
#include "content/asset_mgr.h"
#include "content/bundle_manager_fixture.h"
#include "content/load_handler.h"
#include "engine/bundle_asset.h"

namespace content_test {
namespace {

using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;
using Vessa::LoadHandlerFactory;
using Vessa::LoadState;

// Hero needs game.ab, common.ab and ui.ab, and Villain shares game.ab with it. The reference
// counts expected below follow from that sharing.
constexpr const char* kHero = "Assets/Game/Hero.txt";
constexpr const char* kVillain = "Assets/Game/Villain.txt";
constexpr const char* kPanel = "Assets/UI/Panel.prefab.json";
constexpr const char* kScene = "Assets/Scene/Game.scene.json";

// Starts each test with the Main package written and initialised. A failed ASSERT in SetUp keeps
// the test body from running, so the tests can rely on the package being there.
class LoadOperations : public BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    WritePackage(Shipped("Main"), MainPackage());
    ASSERT_TRUE(Initialize("Main"));
  }
  // Finds the handle the package keeps for loads made by path alone. The pointer does not own the
  // handle, and the result is null once a release has taken the path out of the table.
  Vessa::LoadHandler* PathHandle(const std::string& path) {
    auto& table = Package("Main").AllAssetLoadHandler;
    auto found = table.find(path);
    return found == table.end() ? nullptr : found->second.get();
  }
  // Hero's three bundles must each have been fetched exactly once, so a second fetch fails just as
  // a missing one does.
  void ExpectEachBundleReadOnce() {
    for (const char* file : {"game.ab", "common.ab", "ui.ab"}) EXPECT_EQ(Reads("Main", file), 1) << file;
  }
};

TEST_F(LoadOperations, TwoAwaitedLoadsOfOnePathShareOneLoadAndCompleteInCallOrder) {
  std::vector<std::string> order;
  auto first = AssetComponent::LoadAsync(kHero);
  auto second = AssetComponent::LoadAsync(kHero);
  Engine::Object* fromInside = nullptr;
  first.OnCompleted([&](const auto& t) {
    order.push_back("first");
    // A waiter that asks again from inside the completion is served at once.
    auto again = AssetComponent::LoadAsync(kHero);
    // The asset must already be stored on the handle when the waiters are called; otherwise this
    // nested load would start waiting in the middle of the completion.
    EXPECT_TRUE(again.IsCompleted());
    fromInside = again.Result().Get();
    EXPECT_EQ(fromInside, t.Result().Get());
  });
  second.OnCompleted([&](const auto&) { order.push_back("second"); });
  // Only the second task is waited for, so the first must have completed by then for the order to
  // match.
  RunUntil(second);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  ASSERT_NE(first.Result().Get(), nullptr);
  EXPECT_EQ(first.Result().Get(), second.Result().Get());
  EXPECT_EQ(dynamic_cast<Engine::TextFile*>(first.Result().Get())->Text(), "hero");
  ExpectEachBundleReadOnce();
  // Both calls found the same handle in the path table. The bundle is counted once per handle, not
  // once per call.
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 1) << "one shared handle, one reference";
}

TEST_F(LoadOperations, TwoAwaitedFacadeLoadsInOneFrameReadEachBundleOnceAndCompleteInCallOrder) {
  std::vector<std::string> order;
  auto first = Kavra::Core::AssetMgr::LoadAsync(kHero);
  auto second = Kavra::Core::AssetMgr::LoadAsync(kHero);
  first.OnCompleted([&](const auto&) { order.push_back("first"); });
  second.OnCompleted([&](const auto&) { order.push_back("second"); });
  RunUntil(second);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(first.Result().Get(), second.Result().Get());
  ExpectEachBundleReadOnce();
  // The facade creates a handle for each call, so the counts reach 2, yet the handles share the
  // bundle entries and the files are still read once. Each handle then needs a release of its own.
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 2) << "two handles, two references";
  EXPECT_EQ(Entry("Main", "common.ab")->RefCount(), 2);
}

TEST_F(LoadOperations, ASynchronousLoadDuringAnAwaitedOneReturnsAtOnceAndTheWaiterStillCompletes) {
  auto waiting = AssetComponent::LoadAsync(kHero);
  Engine::Object* now = AssetComponent::Load(kHero);
  ASSERT_NE(now, nullptr);
  // The synchronous call finishes the load without a frame passing, but the waiter is completed
  // only as frames run.
  EXPECT_FALSE(waiting.IsCompleted());
  RunUntil(waiting);
  EXPECT_EQ(waiting.Result().Get(), now);
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 1);
}

TEST_F(LoadOperations, AReleaseDuringAnAwaitedLoadGivesBackAtOnceAndPoolsTheHandleOnlyAfterTheWaiters) {
  auto waiting = AssetComponent::LoadAsync(kHero);
  // Fetched before the release, since the path table drops the handle there and it could not be
  // looked up afterwards.
  Vessa::LoadHandler* handle = PathHandle(kHero);
  AssetComponent::UnLoadByPath(kHero);
  // One line for each of Hero's three bundles, all of which are still loading at this moment.
  EXPECT_EQ(CountLogged("资源加载中，等加载完成后再进入卸载逻辑"), 3u) << "each loading entry says so";
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 0);
  EXPECT_EQ(PathHandle(kHero), nullptr);
  EXPECT_EQ(LoadHandlerFactory::PoolCount(), 0u) << "not reusable while its load runs";

  // Another path asked meanwhile gets a handle of its own.
  auto other = AssetComponent::LoadAsync(kVillain);
  // Handing out the released handle now would let Hero's unfinished load write into Villain's
  // handle.
  EXPECT_NE(PathHandle(kVillain), handle);

  RunUntil(waiting);
  ASSERT_NE(waiting.Result().Get(), nullptr) << "the waiter still gets the asset";
  EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u);
  // The handle can still be inspected because the pool holds it. The waiter kept the asset in its
  // task result, while the handle itself was cleared for its next use.
  EXPECT_EQ(handle->Asset(), nullptr) << "left as a release leaves it";
  RunUntil(other);
  EXPECT_NE(other.Result().Get(), nullptr);
  // This gives back the last references, after which both shared bundles wait in the pre-unload
  // pool.
  AssetComponent::UnLoadByPath(kVillain);
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().ContainsBundle("common.ab"));
}

TEST_F(LoadOperations, ACallersReleaseDuringItsAwaitedLoadNeitherCrashesNorHangs) {
  Vessa::LoadHandlerRef mine;
  auto task = AssetComponent::LoadAsync(mine, kHero, true, std::nullopt);
  int callbacks = 0;
  mine.Get()->AddCompleted([&](Vessa::LoadHandler&) { ++callbacks; });
  Vessa::LoadHandler* handle = mine.Get();
  // Releases every handle held by callers, including this one, whose load has not finished.
  AssetComponent::UnLoadAllHaveHandlerAssets();
  EXPECT_TRUE(mine.Get()->UnloadFinish());
  Vessa::LoadHandlerRef next;
  AssetComponent::LoadAsync(next, kVillain, true, std::nullopt);
  EXPECT_NE(next.Get(), handle) << "the released handle is still loading";
  // A reference turns stale when its handle is given out again under a new id. That has not
  // happened here, so the owner can still see the released state.
  EXPECT_FALSE(mine.IsStale());
  RunUntil(task);
  EXPECT_NE(task.Result().Get(), nullptr);
  // The awaited task and the callbacks part ways here: the task still delivers the asset, while
  // the release discards the callbacks.
  EXPECT_EQ(callbacks, 0) << "its callbacks went with the release";
  mine.UnLoad();
  EXPECT_TRUE(Logged("Assets/Game/Hero.txt已经卸载完了"));
}

TEST_F(LoadOperations, APathMissingFromTheLogsGivesNoneAtOnce) {
  auto awaited = AssetComponent::LoadAsync("Assets/Nope.txt");
  // No frame has run, so the task has to come back already completed. With no bundle to load,
  // nothing would complete it later.
  ASSERT_TRUE(awaited.IsCompleted()) << "nothing to wait for: no hang";
  EXPECT_EQ(awaited.Result().Get(), nullptr);
  EXPECT_TRUE(Logged("没有找到资源: Assets/Nope.txt"));
  log->Clear();
  EXPECT_EQ(AssetComponent::Load("Assets/Nope2.txt"), nullptr);
  EXPECT_TRUE(Logged("没有找到资源: Assets/Nope2.txt"));

  Vessa::LoadHandlerRef handle;
  auto fresh = AssetComponent::LoadAsync(handle, "Assets/Nope3.txt");
  EXPECT_TRUE(fresh.IsCompleted());
  handle.UnLoad();
  // The handle resolved to no entries, so its release has no count to lower and must not log the
  // complaint about assets that were never loaded.
  EXPECT_FALSE(Logged("资源未被加载")) << "it gave nothing back";

  Vessa::LoadSceneHandlerRef scene;
  auto bundles = AssetComponent::LoadSceneAsync(scene, "Assets/Scene/Nope.scene.json");
  EXPECT_TRUE(bundles.IsCompleted());
  EXPECT_TRUE(AssetComponent::LoadSceneAsync("Assets/Scene/Nope.scene.json").IsCompleted());
}

TEST_F(LoadOperations, AWaiterArrivingBetweenTheBundlesAndTheAssetReadGetsTheAsset) {
  auto first = AssetComponent::LoadAsync(kHero);
  // The condition below looks for the gap in which the bundles are ready but the asset is not.
  // Twenty frames bound the search, and the assertions after it tell whether the gap was found.
  int frames = 0;
  while (!(PathHandle(kHero)->GetLoadState() == LoadState::Finish && !first.IsCompleted()) && frames++ < 20) Frame();
  // Finish describes the bundles alone. Code that takes it to mean the asset is present would hand
  // out null in this gap.
  ASSERT_EQ(PathHandle(kHero)->GetLoadState(), LoadState::Finish) << "the bundles are there";
  ASSERT_FALSE(first.IsCompleted()) << "the asset read is under way";
  // The late caller has to join the running asset read: the handle is already in Finish, but there
  // is no asset to return yet.
  auto late = AssetComponent::LoadAsync(kHero);
  EXPECT_FALSE(late.IsCompleted());
  RunUntil(late);
  EXPECT_NE(late.Result().Get(), nullptr);
  EXPECT_EQ(late.Result().Get(), first.Result().Get());
}

TEST_F(LoadOperations, ASynchronousLoadBetweenTheBundlesAndTheAssetReadGetsTheAsset) {
  auto first = AssetComponent::LoadAsync(kHero);
  for (int i = 0; i < 20 && !(PathHandle(kHero)->GetLoadState() == LoadState::Finish); ++i) Frame();
  ASSERT_FALSE(first.IsCompleted());
  // Unlike the awaited case, this call cannot wait for frames, so it must come back with the asset
  // itself. The pending task then ends with the same object.
  Engine::Object* now = AssetComponent::Load(kHero);
  EXPECT_NE(now, nullptr);
  RunUntil(first);
  EXPECT_EQ(first.Result().Get(), now);
}

TEST_F(LoadOperations, TypedLoadsReadAsTheirTypeAndRefuseAnAssetOfAnother) {
  // This leaves the panel on the shared path handle as a SceneObject, and the next two loads meet
  // that stored object.
  EXPECT_NE(AssetComponent::Load<Engine::SceneObject>(kPanel), nullptr);
  EXPECT_THROW(AssetComponent::Load<Engine::TextFile>(kPanel), Engine::Exception) << "a template is no text";
  auto typed = AssetComponent::LoadAsync<Engine::TextFile>(kPanel);
  // The awaited form puts the type mismatch into the task instead of throwing from the call, so
  // the error shows up when the result is examined.
  ASSERT_TRUE(typed.IsCompleted());
  EXPECT_TRUE(typed.IsFaulted());

  Vessa::LoadHandlerRef handle;
  // A new handle has no stored object to clash with. The read itself looks for a text and finds
  // none, which gives null and no exception.
  EXPECT_EQ(AssetComponent::Load<Engine::TextFile>(handle, kPanel), nullptr) << "read as a text: none";
  auto text = AssetComponent::Load<Engine::TextFile>(handle, kHero);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "hero");
  auto async = AssetComponent::LoadAsync<Engine::TextFile>(handle, kVillain);
  RunUntil(async);
  ASSERT_NE(async.Result().Get(), nullptr);
  EXPECT_EQ(async.Result()->Text(), "villain");
}

TEST_F(LoadOperations, HandleReturningLoadsAreRegisteredEvenWhenTheCallerDropsThem) {
  {
    // The reference goes out of scope without a release. Destroying it gives nothing back, so the
    // load stays registered with the package.
    Vessa::LoadHandlerRef dropped;
    ASSERT_NE(AssetComponent::Load(dropped, kHero), nullptr);
  }
  EXPECT_TRUE(Logged("assetPath = Assets/Game/Hero.txt   bundlePackageName = Main"));
  EXPECT_EQ(Package("Main").UnLoadHandler.size(), 1u);
  EXPECT_TRUE(Package("Main").AllAssetLoadHandler.empty());
  // A release by path searches only the path table. This handle was made for a caller, so it is
  // not found and stays loaded until the call for caller-held handles below.
  AssetComponent::UnLoadByPath(kHero);
  EXPECT_TRUE(Logged("卸载没有找到这个资源的Handler: Assets/Game/Hero.txt"));
  AssetComponent::UnLoadAllHaveHandlerAssets();
  EXPECT_TRUE(Package("Main").UnLoadHandler.empty());
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 0);
}

TEST_F(LoadOperations, ScenesNeedAnInitialisedPackage) {
  EXPECT_FALSE(AssetComponent::LoadScene(kScene, "Other"));
  EXPECT_TRUE(Logged("Other分包没有初始化"));
  Vessa::LoadSceneHandlerRef handle;
  // The form with a handle argument returns an invalid task here, so a caller must check IsValid
  // before waiting on it.
  EXPECT_FALSE(AssetComponent::LoadSceneAsync(handle, kScene, "Other").IsValid()) << "no task";
  EXPECT_FALSE(handle);
  // The form without a handle argument reports the same failure differently: a valid, completed
  // task whose result is an empty reference.
  auto none = AssetComponent::LoadSceneAsync(kScene, "Other");
  ASSERT_TRUE(none.IsCompleted());
  EXPECT_FALSE(none.Result());

  Vessa::LoadSceneHandlerRef scene = AssetComponent::LoadScene(kScene);
  ASSERT_TRUE(scene);
  EXPECT_NE(scene.Get()->FileBundle(), nullptr);
  EXPECT_EQ(Entry("Main", "common.ab")->RefCount(), 1);
  EXPECT_EQ(Package("Main").UnLoadHandler.count(scene.UniqueId()), 1u);
}

TEST_F(LoadOperations, ShadersComeFromThePackagesShaderBundle) {
  Engine::ShaderRecord* shader = AssetComponent::LoadShader("TextEffect/Text2DOutline", std::nullopt);
  ASSERT_NE(shader, nullptr);
  auto async = AssetComponent::LoadShaderAsync("TextEffect/Text2DOutline");
  RunUntil(async);
  // Both forms give the same shader object, so the awaited call does not create a second copy.
  EXPECT_EQ(async.Result().Get(), shader);
  auto missing = AssetComponent::LoadShaderAsync("Nope");
  RunUntil(missing);
  EXPECT_EQ(missing.Result().Get(), nullptr);
}

TEST_F(LoadOperations, DevelopModeRefusesBundleLoadsButStillHandsOutHandles) {
  // The switch comes after SetUp has initialised Main, so the refusals below come from the mode
  // and not from a missing package.
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
  EXPECT_EQ(AssetComponent::Load(kHero), nullptr);
  EXPECT_TRUE(Logged("加载资源: Assets/Game/Hero.txt 失败(资源加载Develop模式只能在编辑器下运行)"));
  auto awaited = AssetComponent::LoadAsync(kHero);
  ASSERT_TRUE(awaited.IsCompleted());
  EXPECT_EQ(awaited.Result().Get(), nullptr);
  Vessa::LoadHandlerRef handle;
  auto fresh = AssetComponent::LoadAsync(handle, kHero);
  ASSERT_TRUE(handle);
  EXPECT_TRUE(fresh.IsCompleted());
  // The caller does get a handle, but the package does not know of it, so releases for the whole
  // package would not find it.
  EXPECT_EQ(Package("Main").UnLoadHandler.size(), 0u) << "not registered";
  auto shader = AssetComponent::LoadShaderAsync("TextEffect/Text2DOutline");
  ASSERT_TRUE(shader.IsCompleted());
  EXPECT_EQ(shader.Result().Get(), nullptr);
  EXPECT_TRUE(Logged("资源加载Develop模式只能在编辑器下运行"));
  AssetComponent::GetBundleRuntimeInfo("Main");
  EXPECT_EQ(Reads("Main", "game.ab"), 0);
  AssetComponent::UnLoadByPath(kHero);
  AssetComponent::UnLoadAllAssets();
  // One line for the release by path and one for the release of everything; both return without
  // unloading.
  EXPECT_EQ(CountLogged("AssetLoadMode = Develop 不需要卸载"), 2u);
}

// --- The release table -----------------------------------------------------------------------------------------

TEST_F(LoadOperations, EachPackageWideReleaseReleasesItsKindOfHandle) {
  struct Case {
    const char* name;
    void (*release)();
    // The expected outcome for three kinds of handle: loaded by path alone, given to a caller, and
    // made for a scene. A scene handle sits in the same table as caller handles, yet the
    // "HaveHandler" releases leave it alone.
    bool pathTable, caller, scene;  // released
  };
  const Case cases[] = {
      {"UnLoadAllAssets", [] { AssetComponent::UnLoadAllAssets(); }, true, true, true},
      {"UnLoadPackageAssets", [] { AssetComponent::UnLoadPackageAssets("Main"); }, true, true, true},
      {"UnLoadAllNoHandlerAssets", [] { AssetComponent::UnLoadAllNoHandlerAssets(); }, true, false, false},
      {"UnLoadPackageNoHandlerAssets", [] { AssetComponent::UnLoadPackageNoHandlerAssets("Main"); }, true, false,
       false},
      {"UnLoadAllHaveHandlerAssets", [] { AssetComponent::UnLoadAllHaveHandlerAssets(); }, false, true, false},
      {"UnLoadPackageHaveHandlerAssets", [] { AssetComponent::UnLoadPackageHaveHandlerAssets("Main"); }, false, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left loaded. After UnLoadAllNoHandlerAssets, for example, the
    // caller and scene handles are still held and would spoil the counts checked below.
    AssetComponent::UnLoadAllAssets();
    ASSERT_NE(AssetComponent::Load(kHero), nullptr);
    // A copy of the shared pointer keeps the handle alive after the release erases it from the
    // table, so its state can still be read.
    std::shared_ptr<Vessa::LoadHandler> pathTable = Package("Main").AllAssetLoadHandler.at(kHero);
    Vessa::LoadHandlerRef caller;
    ASSERT_NE(AssetComponent::Load(caller, kPanel), nullptr);
    Vessa::LoadSceneHandlerRef scene = AssetComponent::LoadScene(kScene);
    ASSERT_TRUE(scene);

    c.release();
    EXPECT_EQ(pathTable->UnloadFinish(), c.pathTable);
    EXPECT_EQ(caller.Get()->UnloadFinish(), c.caller);
    EXPECT_EQ(scene.Get()->UnloadFinish(), c.scene);
    EXPECT_EQ(Package("Main").AllAssetLoadHandler.count(kHero), c.pathTable ? 0u : 1u);
    EXPECT_EQ(Package("Main").UnLoadHandler.count(scene.UniqueId()), c.scene ? 0u : 1u);
    // The scene's bundle is held by the scene handle alone.
    EXPECT_EQ(Entry("Main", "scenes\\game.ab")->RefCount(), c.scene ? 0 : 1);
  }
  log->Clear();
  AssetComponent::UnLoadPackageAssets("Nope");
  EXPECT_TRUE(Logged("没有找到这个初始化的分包: Nope"));
}

}  // namespace
}  // namespace content_test
