// Packages made by the content builder, plain and encrypted, read back through the bundle manager and the
// asset facade: assets, groups, shaders, the game scene, and the hot-update assembly by DllMgr's runtime road.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/asset_dll_loader.h"
#include "bridge/crypto_mgr.h"
#include "bridge/dll_mgr.h"
#include "content/asset_mgr.h"
#include "content/bundle_manager_fixture.h"
#include "engine/scene_manager.h"
#include "package_builder.h"

namespace content_test {
namespace {

using Kavra::Core::AssetMgr;
using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;

constexpr const char* kDllKey = "0123456789abcdef";
constexpr const char* kIntro = "Assets/HotUpdateResources/TextAsset/Intro.txt";
constexpr const char* kPanel = "Assets/HotUpdateResources/UI/Panel.prefab.json";
constexpr const char* kScene = "Assets/HotUpdateResources/Scene/Game.scene.json";

// Describes a chain of dependencies: the scene and the intro text both need "common", which in
// turn needs the group bundle ui.ab. Dependencies are named by bundle name, while "key" is a
// separate field that only the depend and group bundles carry. "common" has no .ab ending, so the
// ending is not required.
const char* kPackJson = R"({
  "bundles": [
    { "name": "scenes/game.ab", "assets": ["Assets/HotUpdateResources/Scene/Game.scene.json"], "depends": ["common"] },
    { "name": "text/intro.ab", "assets": ["Assets/HotUpdateResources/TextAsset/Intro.txt"], "depends": ["common"] },
    { "name": "common", "role": "depend", "key": "shared",
      "assets": [{"path": "Assets/HotUpdateResources/Art/logo.png", "name": "Logo"}], "depends": ["ui.ab"] },
    { "name": "ui.ab", "role": "group", "key": "Assets/HotUpdateResources/UI/",
      "assets": ["Assets/HotUpdateResources/UI/Panel.prefab.json"] }
  ],
  "shaders": [{"path": "Shaders/Outline.shader", "name": "TextEffect/Text2DOutline"}]
})";

// The length is given because the text holds a zero byte: without it the string would stop after 3
// bytes. It is 4 leading bytes plus 20 characters, 24 in all.
const std::string kAssembly = std::string("MZ\x90\0plain assembly bytes", 24);

// Builds the package Main anew for each case, with the test parameter as its bundle key; an empty
// parameter builds it plain. Initialising is left to the tests, because they differ in the key and
// load mode they use.
class BuiltPackage : public BundleManagerTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    // The base set-up must come first: it resets the engine and creates the shipped folder that it
    // also registers as the bundle path, and the builder writes its output there.
    BundleManagerTest::SetUp();
    const auto src = folder.Path() / "src";
    WriteFile(src / "pack.json", kPackJson);
    WriteFile(src / kScene, R"({"name": "Game", "objects": [{"name": "Root"}]})");
    WriteFile(src / kIntro, "h\xC3\xA9llo");
    WriteFile(src / "Assets/HotUpdateResources/Art/logo.png", std::string("\x89PNG\0\1\2", 7));
    WriteFile(src / kPanel, R"({"name": "Panel"})");
    WriteFile(src / "Shaders/Outline.shader", "Shader \"TextEffect/Text2DOutline\" {}");
    WriteFile(folder.Path() / "HotUpdateScripts.dll", kAssembly);
    Kavra::Pack::PackOptions options;
    options.source = src;
    options.output = folder.Path() / "shipped";
    options.package = "Main";
    options.key = Key();
    options.assembly = folder.Path() / "HotUpdateScripts.dll";
    options.assemblyKey = kDllKey;
    options.buildTime = "2024-06-01 10:00:00";
    Kavra::Pack::BuildPackage(options);
  }
  void TearDown() override {
    // The loader is held by DllMgr and not by the fixture, so one installed by a test would stay
    // in place for later tests if it were not removed here.
    Kavra::Core::DllMgr::SetAssetLoader(nullptr);
    BundleManagerTest::TearDown();
  }
  std::string Key() const { return GetParam(); }
  // Turns the empty parameter into no key at all, so that the plain package is initialised without
  // a key instead of with an empty one.
  std::optional<std::string> KeyOrNone() const { return Key().empty() ? std::nullopt : std::optional(Key()); }
};

TEST_P(BuiltPackage, AssetsGroupsAndShadersLoadFromIt) {
  ASSERT_TRUE(Initialize("Main", KeyOrNone()));
  EXPECT_EQ(Package("Main").Encrypt, !Key().empty());
  auto* intro = AssetMgr::Load<Engine::TextFile>(kIntro);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->Text(), "h\xC3\xA9llo");
  // The panel belongs to the group bundle and is loaded asynchronously, so frames must be run
  // until the task completes before its result is read.
  auto panel = AssetComponent::LoadAsync<Engine::SceneObject>(kPanel);
  RunUntil(panel);
  ASSERT_NE(panel.Result().Get(), nullptr);
  EXPECT_EQ(panel.Result()->Name(), "Panel");
  EXPECT_NE(AssetComponent::LoadShader("TextEffect/Text2DOutline", std::nullopt), nullptr);
  // This is the line the wrong-key test expects, so its absence here shows that the bundles were
  // decoded with the right key.
  EXPECT_FALSE(Logged("cannot be loaded"));
}

TEST_P(BuiltPackage, TheGameSceneComesOutOfItsBundle) {
  ASSERT_TRUE(Initialize("Main", KeyOrNone()));
  bool finished = false;
  AssetMgr::LoadSceneAsync(kScene, false, std::nullopt, nullptr, [&](Engine::SceneLoadOperation&) { finished = true; });
  // Up to 200 frames of 5 ms give the load one second on the manual clock, well above the 30 ms
  // for which activation is held.
  for (int i = 0; i < 200 && !finished; ++i) Frame(0.005f);
  ASSERT_TRUE(finished);
  Engine::Scene active = Engine::SceneManager::Get().ActiveScene();
  EXPECT_EQ(active.Name(), "Game");
  EXPECT_EQ(active.RootCount(), 1u);
  EXPECT_EQ(active.GetRootObjects().front()->Name(), "Root");
}

TEST_P(BuiltPackage, TheHotUpdateAssemblyIsReadThroughTheFacade) {
  ASSERT_TRUE(Initialize("Main", KeyOrNone()));
  Kavra::Core::InstallAssetDllLoader();
  // The bytes come back still encrypted with the assembly key, which is separate from the bundle
  // key, so both parameters must give the same result. The key's 16 characters select AES-128, and
  // PKCS7 fills the 24 bytes up to 32, so decryption has to drop 8 again.
  const std::vector<uint8_t> stored = Kavra::Core::DllMgr::GetDllBytes("HotUpdateScripts", false);
  const std::vector<uint8_t> plain = Kavra::Core::CryptoMgr::AesDecrypt(
      stored, std::string_view(kDllKey), Kavra::Core::CipherMode::ECB, Kavra::Core::PaddingMode::PKCS7);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), kAssembly);
  EXPECT_THROW(Kavra::Core::DllMgr::GetPdbBytes("HotUpdateScripts", false), Engine::Exception) << "no symbols packed";
}

// The names are spelled out because gtest accepts only letters, digits and underscores in them,
// and the key contains other characters.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, BuiltPackage,
                         ::testing::Values(std::string(), std::string("Key#1\xE4\xB8\xAD")),
                         [](const auto& info) { return std::string(info.param.empty() ? "Plain" : "Encrypted"); });

// A suite of its own, so that its tests run only with the encrypted package; a wrong key would
// mean nothing for a plain one.
class BuiltPackageOnce : public BuiltPackage {};

TEST_P(BuiltPackageOnce, AWrongKeyReadsNothingAndNeverCrashes) {
  // Initialising succeeds even with the wrong key. The mistake shows only where bundles are read:
  // the shader bundle stays null and the load returns null.
  ASSERT_TRUE(Initialize("Main", std::string("wrong")));
  EXPECT_EQ(Package("Main").Shader.Get(), nullptr);
  EXPECT_EQ(AssetMgr::Load(kIntro), nullptr);
  EXPECT_TRUE(Logged("cannot be loaded")) << "the engine reports the damaged bundle";
}

TEST_P(BuiltPackageOnce, ADownloadedBundleInASubFolderIsReadFromThere) {
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
  // A download writes "text\intro.ab" under the sub-folder "text" of the writable package folder.
  std::filesystem::create_directories(Writable("Main") / "text");
  std::filesystem::copy_file(Shipped("Main") / "text/intro.ab", Writable("Main") / "text/intro.ab");
  ASSERT_TRUE(Initialize("Main", KeyOrNone()));
  // The bundle name keeps its backslash while the file lies in a real sub-folder, so the read must
  // turn "text\intro.ab" into text/intro.ab.
  ASSERT_EQ(Package("Main").LoadFileDic.at(kIntro)->BundleName, "text\\intro.ab");
  ASSERT_NE(AssetMgr::Load(kIntro), nullptr);
  // The two copies are identical, so the loaded text could not tell them apart; only the request
  // counts show which one was read.
  EXPECT_EQ(web->GetCount("file://" + (Writable("Main") / "text/intro.ab").string()), 1);
  EXPECT_EQ(Reads("Main", "text/intro.ab"), 0) << "not the shipped copy";
}

INSTANTIATE_TEST_SUITE_P(Encrypted, BuiltPackageOnce, ::testing::Values(std::string("Key#1\xE4\xB8\xAD")));

}  // namespace
}  // namespace content_test
