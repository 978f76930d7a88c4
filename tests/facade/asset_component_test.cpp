// Game code loads assets and scenes through the bundle manager's face: path-table and handle-returning,
// synchronous and awaitable, typed for every asset kind; the bundles' reference counts are read natively.

#include <gtest/gtest.h>

#include <string>

#include "content/asset_component.h"
#include "content/bundle_manager_fixture.h"
#include "content/load_base.h"
#include "facade/facade_game.h"

namespace KavraTest {
namespace {

using content_test::BundleFile;
using content_test::PackageFiles;
using content_test::SceneEntry;
using content_test::ShaderEntry;
using content_test::TemplateEntry;
using content_test::TextEntry;

// Ships a package "Main" with four bundles and starts a game on it. Tests call methods of the
// game's "Assets" class by name and compare the text they return, then check the bundle counts on
// the native side.
class AssetFacade : public content_test::BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    PackageFiles p;
    // Each record names an asset path, its bundle and a dependency key. "shared" is resolved by
    // dependLogs to common.ab, so loading from game.ab or the arena bundle also holds common.ab.
    // Panel has no record; groupLogs maps its folder prefix to ui.ab.
    p.fileLogs =
        "<Assets/Game/Hero.txt|game.ab|shared>\n"
        "<Assets/Game/Glow.shader|game.ab|shared>\n"
        "<Assets/Scene/Arena.scene.json|scenes\\arena.ab|shared>\n";
    p.dependLogs = "<shared|common.ab>\n";
    p.groupLogs = "<Assets/UI/|ui.ab>\n";
    p.bundles = {
        {"game.ab", {TextEntry("Assets/Game/Hero.txt", "hero"), ShaderEntry("Assets/Game/Glow.shader")}},
        {"scenes\\arena.ab", {SceneEntry("Assets/Scene/Arena.scene.json", "Arena")}},
        {"common.ab", {TextEntry("Common", "common")}},
        {"ui.ab", {TemplateEntry("Assets/UI/Panel.prefab.json")}},
    };
    WritePackage(Shipped("Main"), p);
    // The package must be on disk before this call, and the game is created after it, so game code
    // finds the bundle manager ready.
    ASSERT_TRUE(Initialize("Main"));
    game = std::make_unique<FacadeGame>("assets");
  }
  void TearDown() override {
    // The game goes first, while the bundle manager it uses is still up.
    game.reset();
    BundleManagerTest::TearDown();
  }

  // The bundle must be one that Main knows, because the entry is dereferenced without a check.
  int Refs(const std::string& bundle) { return Entry("Main", bundle)->RefCount(); }
  std::string Text(const std::string& method, std::initializer_list<Runtime::Arg> args = {}) {
    return game->Text("Assets", method, args);
  }
  // The text grows as callbacks and awaits finish, each adding an entry that ends in a semicolon,
  // so it shows their order as well.
  std::string Events() { return game->StaticText("Assets", "Events"); }

  std::unique_ptr<FacadeGame> game;
};

TEST_F(AssetFacade, PathTableLoadsShareOneHandlePerPathAndAreTypedForEveryKind) {
  struct Case {
    const char* method;
    const char* path;
    const char* expected;
  };
  // Hero is loaded several times with different types, and a wrong type gives an exception name
  // while a missing path gives "null". None of these repeats or failures adds to the counts
  // checked below.
  for (const Case& c : {
           Case{"Text", "Assets/Game/Hero.txt", "TextFile:Hero=hero"},
           Case{"Untyped", "Assets/Game/Hero.txt", "TextFile:Hero=hero"},
           Case{"Shader", "Assets/Game/Glow.shader", "ShaderRecord:Assets/Game/Glow.shader="},
           Case{"Template", "Assets/UI/Panel.prefab.json", "SceneObject:Panel"},
           Case{"WrongType", "Assets/Game/Hero.txt", "InvalidCastException"},
           Case{"Text", "Assets/Game/Missing.txt", "null"},
       }) {
    EXPECT_EQ(Text(c.method, {c.path}), c.expected) << c.method << " " << c.path;
  }
  // One handle per path: Hero and Glow each hold game.ab and its dependency once.
  EXPECT_EQ(Refs("game.ab"), 2);
  // common.ab is counted once for each handle that depends on it, Hero and Glow, so it matches
  // game.ab. Panel depends on nothing else.
  EXPECT_EQ(Refs("common.ab"), 2);
  EXPECT_EQ(Refs("ui.ab"), 1);
  EXPECT_EQ(Text("PackageLoad", {"Assets/Game/Hero.txt"}), "TextFile:Hero=hero");
  EXPECT_EQ(Refs("game.ab"), 2) << "the package record's load is the same path-table load";

  EXPECT_EQ(Text("Package", {"Main"}), "Main");
  EXPECT_EQ(Text("Package", {"Nope"}), "null");
  EXPECT_TRUE(Logged("初始化的分包里没有这个分包: Nope"));

  // One call gives back the path's single reference, however often Hero was loaded: 2 becomes 1,
  // and releasing Glow makes it 0.
  game->Call("Assets", "UnLoadByPath", {"Assets/Game/Hero.txt"});
  EXPECT_EQ(Refs("game.ab"), 1);
  game->Call("Assets", "UnLoadByPath", {"Assets/Game/Glow.shader"});
  EXPECT_EQ(Refs("game.ab"), 0);
  // A count of 0 does not unload a bundle at once; it is parked in the pool. ui.ab is still held
  // by Panel and is not in it.
  EXPECT_EQ(Vessa::AssetComponent::PreUnLoadPool().Count(), 2u) << "game.ab and common.ab wait for unloading";
  game->Call("Assets", "ForceUnLoadAll");
  EXPECT_EQ(Vessa::AssetComponent::PreUnLoadPool().Count(), 0u);
  EXPECT_EQ(Entry("Main", "game.ab")->State(), Vessa::LoadState::NoLoad);
  EXPECT_TRUE(Logged("调用卸载等待卸载资源 数量 = 2"));
}

TEST_F(AssetFacade, AwaitableLoadsOfOnePathShareOneReadAndCompleteInOrder) {
  game->Call("Assets", "Awaited", {"first", "Assets/Game/Hero.txt"});
  // Asked for before the first load has finished, so it has to join that load and not start a read
  // of its own.
  game->Call("Assets", "Awaited", {"second", "Assets/Game/Hero.txt"});
  EXPECT_EQ(Events(), "") << "an awaitable load completes in a later frame";
  // Stops as soon as the second load reports, or after 50 frames, so a load that never completes
  // fails the comparison below and does not hang.
  for (int frame = 0; frame < 50 && Events().find("second") == std::string::npos; ++frame) Frame();
  EXPECT_EQ(Events(), "first:TextFile:Hero=hero;second:TextFile:Hero=hero;");
  EXPECT_EQ(Reads("Main", "game.ab"), 1);
  EXPECT_EQ(Refs("game.ab"), 1);
}

TEST_F(AssetFacade, AHandleOfTheCallersOwnHoldsItsBundlesUntilUnLoad) {
  // The text lists the asset, its path, the package and the load state; "Finish" shows that the
  // synchronous load is complete on return.
  EXPECT_EQ(Text("LoadHeld", {"Assets/Game/Hero.txt", false}), "TextFile:Hero=hero Assets/Game/Hero.txt Main Finish");
  EXPECT_EQ(Events(), "completed at once:TextFile:Hero=hero;") << "the asset is there: at once";
  EXPECT_EQ(Refs("game.ab"), 1);
  EXPECT_EQ(Refs("common.ab"), 1);

  game->Call("Assets", "UnLoadHeld");
  EXPECT_EQ(Refs("game.ab"), 0);
  EXPECT_EQ(Refs("common.ab"), 0);
  // After the release the asset is gone, the state is back to NoLoad and the last word, the
  // released flag, is True.
  EXPECT_EQ(Text("HeldState"), "null NoLoad True");
  // Releasing again only logs a message. If it gave back a reference as well, bundles held by
  // another handle could be lost.
  game->Call("Assets", "UnLoadHeld");
  EXPECT_TRUE(Logged("Assets/Game/Hero.txt已经卸载完了"));
  EXPECT_EQ(Refs("game.ab"), 0) << "a second release gives nothing back";

  // A pooled handle comes back under a new id: the old face is stale and refused.
  EXPECT_EQ(Text("LoadHeld", {"Assets/Game/Hero.txt", true}), "TextFile:Hero=hero Assets/Game/Hero.txt Main Finish");
  game->Call("Assets", "UnLoadHeld");
  EXPECT_EQ(Refs("game.ab"), 0);
}

TEST_F(AssetFacade, AnAwaitedHandleCompletesItsCallbacksTaskAndAwaitersOnce) {
  game->Call("Assets", "LoadHeldAsync", {"Assets/Game/Hero.txt"});
  EXPECT_EQ(Events(), "asked:Loading;");
  for (int frame = 0; frame < 50 && Events().find("awaited") == std::string::npos; ++frame) Frame();
  // The order is part of the check: the completion callback first, then the task, then the
  // awaiting code, each exactly once.
  EXPECT_EQ(Events(),
            "asked:Loading;completed:TextFile:Hero=hero;loaded:TextFile:Hero=hero;"
            "awaited:TextFile:Hero=hero;");
  // Three ways of waiting on one handle still hold the bundle once.
  EXPECT_EQ(Refs("game.ab"), 1);
  game->Call("Assets", "UnLoadHeld");
  EXPECT_EQ(Refs("game.ab"), 0);
}

TEST_F(AssetFacade, BothSceneLoadsHoldTheScenesBundles) {
  EXPECT_EQ(Text("LoadScene", {"Assets/Scene/Arena.scene.json"}), "Assets/Scene/Arena.scene.json 0")
      << "no asynchronous progress for a synchronous load";
  EXPECT_EQ(Refs("scenes\\arena.ab"), 1);
  EXPECT_EQ(Refs("common.ab"), 1);
  game->Call("Assets", "UnLoadScene");
  EXPECT_EQ(Refs("scenes\\arena.ab"), 0);

  game->Call("Assets", "LoadSceneAsync", {"Assets/Scene/Arena.scene.json"});
  // A second, separate hold on the same bundle: with the scene's own reference the count reaches
  // 2, and UnLoadScene later gives back just the scene's.
  game->Call("Assets", "LoadSceneBundles", {"Assets/Scene/Arena.scene.json"});
  for (int frame = 0; frame < 50 && Events().find("bundles") == std::string::npos; ++frame) Frame();
  EXPECT_EQ(Events(), "scene:Assets/Scene/Arena.scene.json 1;bundles:1;");
  EXPECT_EQ(Refs("scenes\\arena.ab"), 2);
  game->Call("Assets", "UnLoadScene");
  EXPECT_EQ(Refs("scenes\\arena.ab"), 1);
}

TEST_F(AssetFacade, PackageWideReleasesGiveBackTheirKindOfHandleOfTheirPackages) {
  struct Case {
    const char* kind;
    const char* package;
    int refsAfter;
    bool heldReleased;
  };
  // Every case starts at 2 references. "NoHandler" releases the path-table one, "HaveHandler" the
  // caller's own, and "Assets" both. A package that is not initialised releases nothing, so 2
  // remain.
  for (const Case& c : {
           Case{"Assets", "", 0, true},
           Case{"NoHandler", "", 1, false},
           Case{"HaveHandler", "", 1, true},
           Case{"Assets", "Main", 0, true},
           Case{"NoHandler", "Main", 1, false},
           Case{"HaveHandler", "Main", 1, true},
           Case{"Assets", "Nope", 2, false},
       }) {
    SCOPED_TRACE(std::string(c.kind) + " of '" + c.package + "'");
    Text("Text", {"Assets/Game/Hero.txt"});
    Text("LoadHeld", {"Assets/Game/Hero.txt", false});
    ASSERT_EQ(Refs("game.ab"), 2) << "one path-table handle and one of the caller's own";
    game->Call("Assets", "Release", {c.kind, c.package});
    EXPECT_EQ(Refs("game.ab"), c.refsAfter);
    const std::string held = Text("HeldState");
    // The released flag is the last word of the state, so "null NoLoad True" is cut after its last
    // space to "True".
    EXPECT_EQ(held.substr(held.rfind(' ') + 1), c.heldReleased ? "True" : "False") << held;
    // Clears whatever the case left held, so that the next one starts from 0 and its count of 2 is
    // exact.
    Vessa::AssetComponent::UnLoadAllAssets();
    ASSERT_EQ(Refs("game.ab"), 0);
  }
  EXPECT_TRUE(Logged("没有找到这个初始化的分包: Nope"));
}

TEST_F(AssetFacade, EitherHandleIsReleasedOnceThroughTheirCommonBase) {
  struct Case {
    bool scene;
    const char* load;
    const char* path;
    const char* bundle;
    const char* released;
  };
  for (const Case& c : {
           Case{false, "LoadHeld", "Assets/Game/Hero.txt", "game.ab", "Assets/Game/Hero.txt Main False -> True"},
           Case{true, "LoadScene", "Assets/Scene/Arena.scene.json", "scenes\\arena.ab",
                "Assets/Scene/Arena.scene.json Main False -> True"},
       }) {
    SCOPED_TRACE(c.path);
    // LoadHeld takes a second argument that LoadScene does not have, so the two calls cannot share
    // one argument list.
    if (c.scene) {
      Text(c.load, {c.path});
    } else {
      Text(c.load, {c.path, false});
    }
    EXPECT_EQ(Refs(c.bundle), 1);
    // The flag is read before and after the release through the base type, which gives "False ->
    // True" for both kinds of handle.
    EXPECT_EQ(Text("ReleaseThroughBase", {c.scene}), c.released);
    EXPECT_EQ(Refs(c.bundle), 0);
    // The dependency is given back along with the bundle itself.
    EXPECT_EQ(Refs("common.ab"), 0);
  }
}

}  // namespace
}  // namespace KavraTest
