// Load handles: resolution against the package's tables, the completion event, releases, the pool with its
// ids, stale references, and the progress of scene handles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/asset_component.h"
#include "content/bundle_manager_fixture.h"
#include "content/load_handler.h"
#include "content/load_scene_handler.h"

namespace content_test {
namespace {

using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;
using Vessa::LoadHandlerFactory;

using LoadHandles = BundleManagerTest;

// Reduces entries to their bundle names in the order given, so the comparisons below check order
// as well as content.
std::vector<std::string> Names(const auto& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e->BundleName);
  return names;
}

// Groups "Assets/UI/" and "Assets/UI/Icons/" (in that order) and "FX"; a dependency key "both" in the
// dependency and the file table; dependency keys that only the file or the group table has.
PackageFiles ResolutionPackage() {
  // A record holds a key, its bundle, then any dependency keys. Hero therefore lives in hero.ab
  // and names four dependencies, one for each way a lookup can end: dependency table, file table,
  // group table, or nowhere.
  PackageFiles p;
  p.fileLogs =
      "<Assets/Hero.txt|hero.ab|both|Assets/Shared.txt|FX|nowhere>\n"
      "<Assets/UI/Icons/Star.png|star_file.ab>\n"
      "<both|both_file.ab>\n"
      "<Assets/Shared.txt|shared.ab>\n";
  p.dependLogs = "<both|both_depend.ab>\n";
  p.groupLogs = "<Assets/UI/|ui.ab|both>\n<Assets/UI/Icons/|icons.ab>\n<FX|fx.ab>\n";
  return p;
}

TEST_F(LoadHandles, ResolutionTakesGroupsFirstAndDependenciesFromTheTablesInOrder) {
  WritePackage(Shipped("Main"), ResolutionPackage());
  ASSERT_TRUE(Initialize("Main"));
  struct Case {
    std::string path;
    std::string main;  // "" for none
    std::vector<std::string> depends, files, groups;
    std::string error;  // a line it writes, or ""
  };
  // For Hero, "both" is in the dependency and the file table and resolves to both_depend.ab, so
  // the dependency table is asked first. Assets/Shared.txt is found only among the files and FX
  // only among the groups.
  const Case cases[] = {
      {"Assets/Hero.txt",
       "hero.ab",
       {"both_depend.ab"},
       {"shared.ab"},
       {"fx.ab"},
       "依赖的资源没有找到对应的类: nowhere"},
      // Holds both group keys: the first in log order; and a group beats the file log that lists it too.
      {"Assets/UI/Icons/Star.png", "ui.ab", {"both_depend.ab"}, {}, {}, ""},
      {"Assets/Missing.txt", "", {}, {}, {}, "没有找到资源: Assets/Missing.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without clearing, an error line from an earlier case could satisfy the check of a later one.
    log->Clear();
    auto handler = LoadHandlerFactory::GetLoadHandler(c.path, "Main", false, false);
    EXPECT_EQ(handler->MainEntry() ? handler->MainEntry()->BundleName : "", c.main);
    EXPECT_EQ(Names(handler->LoadDepends()), c.depends);
    EXPECT_EQ(Names(handler->LoadDependFiles()), c.files);
    EXPECT_EQ(Names(handler->LoadDependGroups()), c.groups);
    if (!c.error.empty()) {
      EXPECT_TRUE(Logged(c.error));
    }
    // Counts what was resolved and nothing else: Hero gives 1 + 1 + 1 + 1 = 4, as "nowhere" adds
    // no entry, and the missing path gives 0.
    EXPECT_EQ(handler->EntriesInLoadOrder().size(),
              (c.main.empty() ? 0 : 1) + c.depends.size() + c.files.size() + c.groups.size());
  }
  // A scene handle reports an unresolved dependency with wording of its own, so the two kinds can
  // be told apart in the log.
  Vessa::LoadSceneHandler scene("Assets/Hero.txt", "Main");
  EXPECT_TRUE(Logged("场景依赖的资源没有找到对应的类: nowhere"));
}

TEST_F(LoadHandles, ACompletionCallbackAddedOnceTheAssetIsThereRunsAtOnceAndOnlyOnce) {
  WritePackage(Shipped("Main"), MainPackage());
  ASSERT_TRUE(Initialize("Main"));
  Vessa::LoadHandlerRef ref;
  auto task = AssetComponent::LoadAsync(ref, "Assets/Game/Hero.txt");
  int early = 0, late = 0;
  ref.Get()->AddCompleted([&](Vessa::LoadHandler&) { ++early; });
  // AddCompleted returns an id while the load is pending, and that id is what RemoveCompleted
  // takes. This callback fails the test if it still runs.
  const int removed = ref.Get()->AddCompleted([&](Vessa::LoadHandler&) { ADD_FAILURE() << "removed"; });
  ref.Get()->RemoveCompleted(removed);
  RunUntil(task);
  EXPECT_EQ(early, 1);
  // With the asset present the callback runs inside the call. The result 0 means nothing was
  // stored, so there is nothing to remove later.
  EXPECT_EQ(ref.Get()->AddCompleted([&](Vessa::LoadHandler&) { ++late; }), 0) << "not kept";
  EXPECT_EQ(late, 1);
  // Further frames would expose a callback that stayed registered after it had run.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
}

TEST_F(LoadHandles, AReleaseGivesTheReferencesBackOnceAndASecondIsAnErrorLine) {
  WritePackage(Shipped("Main"), MainPackage());
  ASSERT_TRUE(Initialize("Main"));
  Vessa::LoadHandlerRef ref;
  ASSERT_NE(AssetComponent::Load(ref, "Assets/Game/Hero.txt"), nullptr);
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  EXPECT_EQ(game->RefCount(), 1);
  EXPECT_EQ(Entry("Main", "common.ab")->RefCount(), 1);
  // The package keeps handles given to callers in a table keyed by their unique id, and a release
  // takes the handle out again.
  EXPECT_EQ(Package("Main").UnLoadHandler.count(ref.UniqueId()), 1u);
  ref.UnLoad();
  EXPECT_EQ(game->RefCount(), 0);
  EXPECT_EQ(Package("Main").UnLoadHandler.count(ref.UniqueId()), 0u);
  // The second release has to stop before it touches the bundle entries: it logs that the asset is
  // already unloaded, the count stays 0, and the entry's own complaint about a surplus decrease
  // does not appear.
  ref.UnLoad();
  EXPECT_TRUE(Logged("Assets/Game/Hero.txt已经卸载完了"));
  EXPECT_EQ(game->RefCount(), 0) << "never below 0";
  EXPECT_FALSE(Logged("资源未被加载，引用不可能减少"));
}

TEST_F(LoadHandles, APooledHandleComesBackWithANewIdAndAStaleReferenceCannotReleaseIt) {
  WritePackage(Shipped("Main"), MainPackage());
  ASSERT_TRUE(Initialize("Main"));
  Vessa::LoadHandlerRef first;
  // The argument true asks for a pooled handle, which goes back to the pool on release instead of
  // being dropped.
  ASSERT_NE(AssetComponent::Load(first, "Assets/Game/Hero.txt", true, std::nullopt), nullptr);
  Vessa::LoadHandler* handle = first.Get();
  first.UnLoad();
  EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u);

  Vessa::LoadHandlerRef second;
  ASSERT_NE(AssetComponent::Load(second, "Assets/Game/Villain.txt", true, std::nullopt), nullptr);
  ASSERT_EQ(second.Get(), handle) << "the pooled handle is reused";
  // Both references concern the same object, so the address cannot tell the owners apart. The new
  // id does, and it makes the first reference stale.
  EXPECT_GT(second.UniqueId(), first.UniqueId());
  EXPECT_TRUE(first.IsStale());
  EXPECT_EQ(first.Get(), nullptr);

  log->Clear();
  // If a stale reference still reached the handle, this call would release Villain's bundles under
  // their new owner. The path in the log line is still Hero's, although the handle now serves
  // Villain.
  first.UnLoad();  // the old owner releases again
  EXPECT_TRUE(Logged("Assets/Game/Hero.txt已经卸载完了"));
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 1) << "the new owner keeps its references";
  EXPECT_FALSE(second.Get()->UnloadFinish());
  AssetComponent::UnLoad(second);
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 0);
}

TEST_F(LoadHandles, AHandleAskedForWithoutPoolingNeverUsesThePool) {
  WritePackage(Shipped("Main"), MainPackage());
  ASSERT_TRUE(Initialize("Main"));
  Vessa::LoadHandlerRef pooled, plain;
  AssetComponent::Load(pooled, "Assets/Game/Hero.txt", true, std::nullopt);
  pooled.UnLoad();
  ASSERT_EQ(LoadHandlerFactory::PoolCount(), 1u);
  // The short overload asks for no pooling, so it must leave the waiting handle alone even though
  // it would fit.
  AssetComponent::Load(plain, "Assets/Game/Hero.txt");
  EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u) << "not taken from the pool";
  EXPECT_FALSE(plain.Get()->isPool);
  plain.UnLoad();
  EXPECT_EQ(LoadHandlerFactory::PoolCount(), 1u) << "not put into it";
}

TEST_F(LoadHandles, SceneProgressFillsReadingThenCreatingAndIsZeroOnceReleased) {
  PackageFiles files = MainPackage();
  WritePackage(Shipped("Main"), files);
  ASSERT_TRUE(Initialize("Main"));
  // The scene bundle's read reports half its bytes for two frames, then finishes; its dependency reads
  // at once. Bundles are checked 16 bytes per frame, so creation takes frames too.
  const std::string sceneFile = (Shipped("Main") / "scenes/game.ab").string();
  Engine::TestWebResponse slow = Engine::TestWebResponse::Body(ReadFile(sceneFile), 3);
  // Two equal steps hold the read at one half, so the samples include frames in which this bundle
  // makes no reading progress.
  slow.progressSteps = {0.5f, 0.5f};
  web->Set(sceneFile, slow);
  Engine::Bundle::SetBytesPerFrame(16);

  Vessa::LoadSceneHandlerRef scene;
  auto task = AssetComponent::LoadSceneAsync(scene, "Assets/Scene/Game.scene.json");
  ASSERT_TRUE(scene);
  EXPECT_FLOAT_EQ(scene.Get()->GetProgress(), 0.0f);
  std::vector<float> progress;
  // The cap of 200 frames turns a load that never ends into a failed assertion below instead of a
  // hang.
  for (int i = 0; i < 200 && !task.IsCompleted(); ++i) {
    Frame();
    progress.push_back(scene.Get()->GetProgress());
  }
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "never goes back";
  // Frame 1: the dependency is read and being created, the scene bundle half read: (0.5 x 0.5 + >=0.5) / 2.
  EXPECT_GT(progress.front(), 0.25f);
  // Reading counts for half of a bundle and creating for the other half. The half-read scene
  // bundle gives 0.25 and the dependency between 0.5 and 1, so the mean lies between 0.375 and
  // 0.625, well inside these bounds.
  EXPECT_LT(progress.front(), 0.75f);
  EXPECT_NE(scene.Get()->FileBundle(), nullptr);
  scene.UnLoad();
  // The reference still reaches the handle after the release, but its progress drops from 1 to 0,
  // so a caller must not take 0 to mean that loading has just begun.
  EXPECT_FLOAT_EQ(scene.Get()->GetProgress(), 0.0f);
}

TEST_F(LoadHandles, InDevelopModeHandlesStayUnresolvedAndSceneProgressIsAHundred) {
  // No package is written or initialised in this test; the Develop branch has to answer before it
  // needs one.
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
  Vessa::LoadHandlerRef ref;
  EXPECT_EQ(AssetComponent::Load(ref, "Assets/Game/Hero.txt"), nullptr);
  ASSERT_TRUE(ref) << "a handle is still returned";
  EXPECT_EQ(ref.Get()->MainEntry(), nullptr);
  EXPECT_TRUE(Logged("加载资源: Assets/Game/Hero.txt 失败(资源加载Develop模式只能在编辑器下运行)"));
  ref.UnLoad();
  // The release is ignored rather than carried out, so code that waits for UnloadFinish would not
  // see it become true in this mode.
  EXPECT_FALSE(ref.Get()->UnloadFinish()) << "releases do nothing in Develop";
  Vessa::LoadSceneHandlerRef scene = AssetComponent::LoadScene("Assets/Scene/Game.scene.json");
  ASSERT_TRUE(scene);
  // This is 100, not 1.0 as in the bundle modes, so a caller that shows progress as a fraction
  // must allow for both scales.
  EXPECT_FLOAT_EQ(scene.Get()->GetProgress(), 100.0f);
}

}  // namespace
}  // namespace content_test
