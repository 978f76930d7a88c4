// Package initialisation and teardown: the logs read into the record, refusals, failures, the shader bundle.

#include <gtest/gtest.h>

#include <string>

#include "content/asset_component.h"
#include "content/bundle_manager_fixture.h"
#include "content/bundle_runtime_info.h"
#include "engine/bundle.h"

namespace content_test {
namespace {

using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;

using PackageInit = BundleManagerTest;

// MainPackage brings three file entries, so the two lines appended here make five. The group log
// is replaced by keys in an unsorted order (UI, FX, A), which lets the key list show that log
// order is kept and not an alphabetical one.
TEST_F(PackageInit, ReadsTheThreeLogsIntoTheRecordAndLoadsTheShaderBundle) {
  PackageFiles files = MainPackage();
  files.fileLogs += "<Assets/Two.txt|two.ab>\n<Assets/Empty.txt|empty.ab|>\n";
  files.groupLogs = "<Assets/UI/|ui.ab>\n<Assets/FX/|fx.ab>\n<Assets/A/|a.ab>\n";
  WritePackage(Shipped("Main"), files);
  ASSERT_TRUE(Initialize("Main"));

  Vessa::BundleRuntimeInfo& info = Package("Main");
  EXPECT_EQ(info.LoadFileDic.size(), 5u);
  EXPECT_EQ(info.LoadFileDic.at("Assets/Game/Hero.txt")->DependFileName,
            (std::vector<std::string>{"shared", "Assets/UI/"}));
  EXPECT_TRUE(info.LoadFileDic.at("Assets/Two.txt")->DependFileName.empty()) << "two fields: no dependencies";
  EXPECT_EQ(info.LoadFileDic.at("Assets/Empty.txt")->DependFileName, std::vector<std::string>{""})
      << "a trailing \"|\" is one empty dependency key";
  EXPECT_EQ(info.LoadFileDic.at("Assets/Scene/Game.scene.json")->BundleName, "scenes\\game.ab");
  EXPECT_EQ(info.LoadDependDic.at("shared")->Type, Vessa::LoadType::Depend);
  // The keys are held in a list beside the group table, and their order is part of the result.
  EXPECT_EQ(info.LoadGroupDicKey, (std::vector<std::string>{"Assets/UI/", "Assets/FX/", "Assets/A/"}));
  EXPECT_FALSE(info.Encrypt);
  EXPECT_TRUE(info.SecretKey.empty());
  ASSERT_NE(info.Shader.Get(), nullptr) << "shader_main is the package's shader bundle";
  EXPECT_NE(AssetComponent::LoadShader("TextEffect/Text2DOutline", "Main"), nullptr);
  EXPECT_EQ(AssetComponent::PackageNames(), std::vector<std::string>{"Main"});
}

// Encryption follows from the key alone: a non-empty key sets the flag and an empty one leaves the
// package without a cipher. Both packages are registered at the same time, so the key has to
// belong to the record and not to the process.
TEST_F(PackageInit, AKeyMeansEncryptedAndAnEmptyKeyMeansNot) {
  WritePackage(Shipped("Main"), MainPackage("k\xC4\x80y"));  // U+0100 counts by its low byte, 0x00
  PackageFiles plain = MainPackage();
  // The shader bundle is found by a name built from the lower-cased package name, so the package
  // Plain needs "shader_plain". It is the last bundle in the list, hence back().
  plain.bundles.back().name = "shader_plain";
  WritePackage(Shipped("Plain"), plain);
  ASSERT_TRUE(Initialize("Main", "k\xC4\x80y"));
  ASSERT_TRUE(Initialize("Plain", ""));
  EXPECT_TRUE(Package("Main").Encrypt);
  // The key comes in as UTF-8 and is stored as UTF-16: the four bytes of "k\xC4\x80y" become three
  // code units.
  EXPECT_EQ(Package("Main").SecretKey, u"k\u0100y");
  EXPECT_NE(Package("Main").Shader.Get(), nullptr) << "the shader bundle is decrypted too";
  EXPECT_FALSE(Package("Plain").Encrypt);
  EXPECT_TRUE(Package("Plain").SecretKey.empty());
  EXPECT_EQ(Package("Plain").Cipher(), nullptr);
  EXPECT_NE(Package("Plain").Shader.Get(), nullptr);
}

TEST_F(PackageInit, ASecondInitialisationIsRefusedAndChangesNothing) {
  WritePackage(Shipped("Main"), MainPackage());
  ASSERT_TRUE(Initialize("Main"));
  const size_t files = Package("Main").LoadFileDic.size();
  // Called directly, without running frames, because the refusal must come back as a task that is
  // already completed with false.
  auto again = AssetComponent::Initialize("Main");
  ASSERT_TRUE(again.IsCompleted());
  EXPECT_FALSE(again.Result());
  EXPECT_TRUE(Logged("Main 重复初始化"));
  EXPECT_EQ(Package("Main").LoadFileDic.size(), files);
  // The one read belongs to the first initialisation; the refused call fetched nothing.
  EXPECT_EQ(Reads("Main", "FileLogs.txt"), 1);
}

// The logs are read in the order file, depend, group. With the second one missing, the three file
// entries are already in the record and the group log is never asked for. The task ends with
// false, not with an exception.
TEST_F(PackageInit, AMissingLogFailsStopsTheReadsAndKeepsTheNameUntilTornDown) {
  PackageFiles files = MainPackage();
  files.dependLogs.clear();  // not written
  WritePackage(Shipped("Main"), files);
  EXPECT_FALSE(Initialize("Main"));
  EXPECT_TRUE(Logged("初始化分包未找到DependLogs 分包名: Main"));
  EXPECT_EQ(Reads("Main", "GroupLogs.txt"), 0) << "the logs after a missing one are not read";
  EXPECT_EQ(Package("Main").LoadFileDic.size(), 3u) << "registered with what was read";

  // A failed initialisation still occupies the name, so a plain retry is refused as a repeat,
  // whatever has been put on disk meanwhile.
  EXPECT_FALSE(Initialize("Main"));
  EXPECT_TRUE(Logged("Main 重复初始化"));

  // Teardown removes the half-filled record and frees the name. After that, adding the one missing
  // log is enough for a full initialisation.
  AssetComponent::UnInitialize("Main");
  EXPECT_EQ(AssetComponent::FindPackage("Main"), nullptr);
  WriteFile(Shipped("Main") / "DependLogs.txt", "<shared|common.ab>");
  EXPECT_TRUE(Initialize("Main"));
}

// The choice between the writable and the shipped folder is made for each log, not for the package
// as a whole. A partly downloaded package therefore mixes both sources.
TEST_F(PackageInit, ALogMissingFromTheWritableFolderIsReadFromTheShippedOne) {
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
  WritePackage(Shipped("Main"), MainPackage());
  PackageFiles downloaded = MainPackage();
  // One entry here against three in the shipped log, so the size of the table tells which file was
  // read.
  downloaded.fileLogs = "<Assets/Game/Hero.txt|game.ab|shared>\n";
  downloaded.dependLogs.clear();
  downloaded.bundles.clear();
  WritePackage(Writable("Main"), downloaded);
  ASSERT_TRUE(Initialize("Main"));
  EXPECT_EQ(Package("Main").LoadFileDic.size(), 1u) << "the writable FileLogs wins";
  EXPECT_EQ(Package("Main").LoadDependDic.size(), 1u) << "the shipped DependLogs fills in";
  EXPECT_EQ(web->GetCount("file://" + (Writable("Main") / "FileLogs.txt").string()), 1);
  EXPECT_EQ(Reads("Main", "DependLogs.txt"), 1);
}

TEST_F(PackageInit, ARepeatedKeyFailsTheTaskAndLeavesTheRecordRegistered) {
  PackageFiles files = MainPackage();
  files.fileLogs = "<Assets/A.txt|a.ab>\n<Assets/A.txt|b.ab>\n";
  WritePackage(Shipped("Main"), files);
  // The task itself is kept, since a repeated key ends it with a stored exception and not with a
  // false result. Result() throws that exception again, so a caller has to expect both kinds of
  // failure.
  auto task = AssetComponent::Initialize("Main");
  RunUntil(task);
  ASSERT_TRUE(task.IsFaulted());
  EXPECT_THROW(task.Result(), Engine::Exception);
  // The first line made it into the table before the second one, with the same key, stopped the
  // read.
  EXPECT_EQ(Package("Main").LoadFileDic.size(), 1u) << "the entries before the repeat stay";
}

TEST_F(PackageInit, APackageWithoutShaderBundleIsReadyWithNoShaders) {
  PackageFiles files = MainPackage();
  // Relies on MainPackage listing its shader bundle last.
  files.bundles.pop_back();  // no shader_main
  WritePackage(Shipped("Main"), files);
  ASSERT_TRUE(Initialize("Main"));
  EXPECT_EQ(Package("Main").Shader.Get(), nullptr);
  EXPECT_EQ(AssetComponent::LoadShader("TextEffect/Text2DOutline", "Main"), nullptr);
  // Two outcomes to tell apart: a registered package without shaders gives a completed task
  // holding null, while an unknown package gives an invalid task. Check IsValid() before asking
  // for the result.
  auto async = AssetComponent::LoadShaderAsync("TextEffect/Text2DOutline", "Main");
  ASSERT_TRUE(async.IsCompleted());
  EXPECT_EQ(async.Result().Get(), nullptr);
  EXPECT_FALSE(AssetComponent::LoadShaderAsync("x", "Other").IsValid()) << "no task for a package not initialised";
  EXPECT_TRUE(Logged("加载Shader没有此分包: Other"));
}

TEST_F(PackageInit, AnUnsafePackageNameIsRefusedWithAnErrorLine) {
  EXPECT_FALSE(Initialize("../Main"));
  EXPECT_TRUE(Logged("refused package name \"../Main\""));
  // The refusal surfaces as a missing first log, so the caller sees the ordinary false and the log
  // carries both lines.
  EXPECT_TRUE(Logged("初始化分包未找到FileLogs 分包名: ../Main"));
  EXPECT_EQ(web->TotalGetCount(), 0) << "nothing outside the package folders is read";
}

TEST_F(PackageInit, DevelopModeRefusesPackagesWithItsLines) {
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
  WritePackage(Shipped("Main"), MainPackage());
  // Develop mode answers at once, even though a complete package lies on disk.
  auto task = AssetComponent::Initialize("Main");
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.Result());
  EXPECT_TRUE(Logged("AssetLoadMode = Develop 不需要初始化Bundle配置文件"));
  AssetComponent::UnInitialize("Main");
  AssetComponent::UnInitializeAll();
  // One line from UnInitialize and one from UnInitializeAll.
  EXPECT_EQ(CountLogged("AssetLoadMode = Develop 无法取消初始化分包"), 2u);
  EXPECT_FALSE(Logged("找不到要取消初始化的分包")) << "nothing but the line";
}

// Covers both states a bundle can be in at teardown. Main's game.ab is still held, so its handle
// has to be released first; Other's copy has been released already and only waits. The forced
// unload that follows clears the shared pools, which is why Other loses its bundle although it
// stays registered.
TEST_F(PackageInit, TeardownReleasesHandlesUnloadsTheShaderAndEveryWaitingBundle) {
  WritePackage(Shipped("Main"), MainPackage());
  PackageFiles other = MainPackage();
  other.bundles.pop_back();
  WritePackage(Shipped("Other"), other);
  ASSERT_TRUE(Initialize("Main"));
  ASSERT_TRUE(Initialize("Other"));
  ASSERT_NE(AssetComponent::Load("Assets/Game/Hero.txt", "Main"), nullptr);
  ASSERT_NE(AssetComponent::Load("Assets/Game/Hero.txt", "Other"), nullptr);
  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt", "Other");
  ASSERT_TRUE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
  // Fetched now because the record is gone after the teardown. From then on the pointer serves
  // only as a value for IsAlive and must not be dereferenced.
  Engine::Bundle* shader = Package("Main").Shader.Get();
  ASSERT_NE(shader, nullptr);

  AssetComponent::UnInitialize("Main");
  EXPECT_EQ(AssetComponent::FindPackage("Main"), nullptr);
  EXPECT_FALSE(Engine::Object::IsAlive(shader));
  EXPECT_EQ(Engine::Bundle::Find("Main/game.ab"), nullptr) << "released, then unloaded by the forced unload";
  EXPECT_EQ(Engine::Bundle::Find("Other/game.ab"), nullptr) << "the waiting bundles of other packages go too";
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().Empty());

  // A second teardown finds no record and just writes a line.
  AssetComponent::UnInitializePackage("Main");
  EXPECT_TRUE(Logged("找不到要取消初始化的分包: Main"));
}

// Goes through UnInitializePackage, the call for a single package, which must also unload what
// that package left waiting.
TEST_F(PackageInit, TearingOnePackageDownUnloadsItsWaitingBundlesSoItCanBeInitialisedAgain) {
  WritePackage(Shipped("Main"), MainPackage());
  ASSERT_TRUE(Initialize("Main"));
  ASSERT_NE(AssetComponent::Load("Assets/Game/Hero.txt", "Main"), nullptr);
  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt", "Main");
  AssetComponent::UnInitializePackage("Main");
  EXPECT_EQ(Engine::Bundle::Find("Main/game.ab"), nullptr);

  ASSERT_TRUE(Initialize("Main"));
  // The text is compared as well, to show that the bundle was really created anew and can be read.
  auto* text = AssetComponent::Load<Engine::TextFile>("Assets/Game/Hero.txt", "Main");
  ASSERT_NE(text, nullptr) << "a bundle of the same name left loaded would refuse the new creation";
  EXPECT_EQ(text->Text(), "hero");
}

}  // namespace
}  // namespace content_test
