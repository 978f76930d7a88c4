/*
 * Tests the packing command from its arguments to the files it writes, and then its stages one by
 * one. The end-to-end tests lay out a source tree in a temporary folder, call RunCommand in this
 * process, and read the result back with the content parsers and the engine's bundle loader. The
 * plan and config tests work from JSON text, and the last test checks the assembly encryption
 * against a known block. Exit code 1 stands for a failed build and 2 for wrong usage.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assembly_cipher.h"
#include "bridge/crypto_mgr.h"
#include "command_line.h"
#include "content/crc32.h"
#include "content/package_log.h"
#include "content/version_log.h"
#include "content/xor_cipher.h"
#include "engine/bundle.h"
#include "engine/engine_state.h"
#include "pack_config.h"
#include "package_plan.h"

namespace {

namespace fs = std::filesystem;
using namespace Kavra::Pack;

constexpr const char* kPackageKey = "Key#1\xE4\xB8\xAD";  // a non-ASCII unit counts by its low byte
// Sixteen characters, the shortest of the accepted key lengths of 16, 24 and 32.
constexpr const char* kDllKey = "0123456789abcdef";

// A folder named after the process and the running test, so parallel test processes stay apart.
// Make one per test: a second would get the same path and wipe the first.
class Folder {
 public:
  Folder() {
    // This is null outside a running test, so a Folder cannot be a global or static object.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("kavra_tools_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() {
    // Errors go into ec and are dropped, since throwing from a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& operator*() const { return path_; }
  fs::path operator/(const std::string& part) const { return path_ / part; }

 private:
  fs::path path_;
};

// Creates missing parent folders and replaces an existing file. The stream is a temporary, closed
// at the end of the statement, so the next step finds the content on disk.
void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison later on.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = Read(path);
  return {text.begin(), text.end()};
}

// One bundle of each role: none, depend and group. The dependencies form a chain from
// scenes/game.ab through common to ui.ab, and the logo has a name that differs from its path. The
// tests below rely on this order and on version 3.
const char* kPackJson = R"({
  "version": 3,
  "bundles": [
    { "name": "scenes/game.ab",
      "assets": ["Assets/HotUpdateResources/Scene/Game.scene.json", "Assets/HotUpdateResources/TextAsset/Intro.txt"],
      "depends": ["common"] },
    { "name": "common", "role": "depend", "key": "shared",
      "assets": [{"path": "Assets/HotUpdateResources/Art/logo.png", "name": "Logo"}], "depends": ["ui.ab"] },
    { "name": "ui.ab", "role": "group", "key": "Assets/HotUpdateResources/UI/",
      "assets": ["Assets/HotUpdateResources/UI/Panel.prefab.json"] }
  ],
  "shaders": [{"path": "Shaders/Outline.shader", "name": "TextEffect/Text2DOutline"}]
})";

const char* kScene = R"({"name": "Game", "objects": [{"name": "Root"}]})";

// A source folder with every kind of asset, and a plain assembly with its symbols beside it.
void MakeFixture(const Folder& folder) {
  Write(folder / "src/pack.json", kPackJson);
  Write(folder / "src/Assets/HotUpdateResources/Scene/Game.scene.json", kScene);
  Write(folder / "src/Assets/HotUpdateResources/TextAsset/Intro.txt", "héllo");
  // The length is given because the content holds a zero byte; without it the string would stop
  // after four bytes.
  Write(folder / "src/Assets/HotUpdateResources/Art/logo.png", std::string("\x89PNG\0\1\2", 7));
  Write(folder / "src/Assets/HotUpdateResources/UI/Panel.prefab.json", R"({"name": "Panel"})");
  Write(folder / "src/Shaders/Outline.shader", "Shader \"TextEffect/Text2DOutline\" {}");
  // 4 header bytes and 20 of text make 24, which is not a multiple of 16; the padding check below
  // counts on that.
  Write(folder / "HotUpdateScripts.dll", std::string("MZ\x90\0plain assembly bytes", 24));
  Write(folder / "HotUpdateScripts.dll.mdb", "symbols");
}

// Runs the command in this process and returns its exit code. Normal output is dropped, and error
// text is handed over if asked for, replacing what an earlier call left there.
int Pack(const std::vector<std::string>& args, std::string* errors = nullptr) {
  std::ostringstream out, err;
  const int code = RunCommand(args, out, err);
  if (errors) *errors = err.str();
  return code;
}

// A full set of options. Positions matter: a test below replaces element 13, the value of
// --dll-key, by index.
std::vector<std::string> PackArgs(const Folder& folder, const std::string& key) {
  return {(folder / "src").string(),
          (folder / "out").string(),
          "--package",
          "Main",
          "--key",
          key,
          "--version",
          "7",
          "--build-time",
          "2024-06-01 10:00:00",
          "--dll",
          (folder / "HotUpdateScripts.dll").string(),
          "--dll-key",
          kDllKey,
          "--pdb",
          (folder / "HotUpdateScripts.dll.mdb").string()};
}

// Resets the engine state before and after each test, since the bundles opened here belong to the
// engine and not to the test.
class KavraPack : public ::testing::Test {
 protected:
  void SetUp() override { Engine::EngineState::Reset(); }
  void TearDown() override { Engine::EngineState::Reset(); }

  // The stored bundle as the device reads it: decrypted with the package key, then created.
  Engine::Bundle& Open(const fs::path& file, const std::string& key) {
    std::vector<uint8_t> bytes = ReadBytes(file);
    // An empty key means the package was stored plain, so the bytes go to the loader as they are.
    if (!key.empty()) Vessa::XorCipher::FromText(key).Apply(bytes);
    std::string error;
    Engine::Bundle* bundle = Engine::Bundle::LoadFromMemory(std::move(bytes), &error);
    EXPECT_NE(bundle, nullptr) << file << ": " << error;
    return *bundle;
  }
};

TEST_F(KavraPack, WritesAPackageFolderThatTheContentParsersReadBack) {
  Folder folder;
  MakeFixture(folder);
  std::string errors;
  ASSERT_EQ(Pack(PackArgs(folder, kPackageKey), &errors), 0) << errors;
  const fs::path package = folder / "out/Main";

  Vessa::PackageLogTable files, depends, groups;
  std::vector<std::string> groupKeys;
  Vessa::ReadFileLogs(Read(package / "FileLogs.txt"), files);
  Vessa::ReadDependLogs(Read(package / "DependLogs.txt"), depends);
  Vessa::ReadGroupLogs(Read(package / "GroupLogs.txt"), groups, groupKeys);

  // Two assets of scenes/game.ab, the assembly and its symbols. Those in common and ui.ab are
  // missing on purpose: they are reached through the depend key and the group key.
  ASSERT_EQ(files.size(), 4u);
  const auto& scene = files.at("Assets/HotUpdateResources/Scene/Game.scene.json");
  // The logs write the bundle name with a backslash where pack.json has a slash.
  EXPECT_EQ(scene.BundleName, "scenes\\game.ab");
  // The game bundle needs "common" and, through it, the UI group.
  EXPECT_EQ(scene.DependFileName, (std::vector<std::string>{"shared", "Assets/HotUpdateResources/UI/"}));
  EXPECT_EQ(files.at("Assets/HotUpdateResources/TextAsset/Intro.txt").BundleName, "scenes\\game.ab");
  // This bundle is not in pack.json; it comes from the --dll and --pdb options.
  EXPECT_EQ(files.at(std::string(kAssemblyAssetPath)).BundleName, "hotupdatescripts");
  EXPECT_EQ(files.at(std::string(kSymbolsAssetPath)).BundleName, "hotupdatescripts");
  ASSERT_EQ(depends.size(), 1u);
  EXPECT_EQ(depends.at("shared").BundleName, "common");
  EXPECT_EQ(groupKeys, std::vector<std::string>{"Assets/HotUpdateResources/UI/"});
  EXPECT_EQ(groups.at("Assets/HotUpdateResources/UI/").BundleName, "ui.ab");
  EXPECT_TRUE(groups.at("Assets/HotUpdateResources/UI/").DependFileName.empty());

  // The version log lists every stored bundle with its size and CRC-32, the shader bundle included.
  const Vessa::VersionLog version = Vessa::ParseVersionLog(Read(package / "VersionLogs.txt"));
  EXPECT_EQ(version.Header.BuildTime, "2024-06-01 10:00:00");
  // --version 7 wins over the 3 in pack.json.
  EXPECT_EQ(version.Header.Version, 7);
  // The type follows from the --key option; the test without a key expects Normal.
  EXPECT_EQ(version.Header.Type, Vessa::PackageType::Encrypt);
  std::vector<std::string> names;
  for (const Vessa::VersionLogFile& f : version.Files) {
    names.push_back(f.Name);
    std::string relative = f.Name;
    // Turns the logged name back into a path: scenes\game.ab is stored at scenes/game.ab.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Size and checksum are taken over the stored, still encrypted bytes, so nothing is decrypted
    // here.
    const std::vector<uint8_t> stored = ReadBytes(package / relative);
    EXPECT_EQ(f.Size, static_cast<int64_t>(stored.size())) << f.Name;
    EXPECT_EQ(f.Crc, Vessa::Crc32Mpeg2::Compute(stored)) << f.Name;
  }
  // The order is part of the check: bundles as in pack.json, then the assembly, then the shaders.
  EXPECT_EQ(names, (std::vector<std::string>{"scenes\\game.ab", "common", "ui.ab", "hotupdatescripts", "shader_main"}));

  // Decrypted, each bundle holds its assets under their paths.
  Engine::Bundle& game = Open(package / "scenes/game.ab", kPackageKey);
  // Inside the bundle the name carries the package in front and keeps its forward slash.
  EXPECT_EQ(game.Name(), "Main/scenes/game.ab");
  EXPECT_EQ(game.SceneText("Assets/HotUpdateResources/Scene/Game.scene.json"), kScene);
  EXPECT_EQ(game.LoadAsset<Engine::TextFile>("Assets/HotUpdateResources/TextAsset/Intro.txt")->Text(), "héllo");
  Engine::Bundle& common = Open(package / "common", kPackageKey);
  // Loaded by its "name" from pack.json instead of its path. The explicit length keeps the
  // comparison going past the zero byte.
  EXPECT_EQ(common.LoadAsset<Engine::TextFile>("Logo")->Text(), std::string_view("\x89PNG\0\1\2", 7));
  Engine::Bundle& ui = Open(package / "ui.ab", kPackageKey);
  EXPECT_EQ(ui.LoadAsset<Engine::SceneObject>("Assets/HotUpdateResources/UI/Panel.prefab.json")->Name(), "Panel");
  Engine::Bundle& shaders = Open(package / "shader_main", kPackageKey);
  EXPECT_NE(shaders.LoadShader("TextEffect/Text2DOutline"), nullptr);

  // The assembly: AES-ECB with PKCS7 under the assembly key, as the runtime decrypts it; symbols as they are.
  Engine::Bundle& dll = Open(package / "hotupdatescripts", kPackageKey);
  const Engine::TextFile* cipher = dll.LoadAsset<Engine::TextFile>(kAssemblyAssetPath);
  ASSERT_NE(cipher, nullptr);
  EXPECT_EQ(cipher->Bytes().size(), 32u) << "24 plain bytes pad to two blocks";
  // Two layers come off in turn: Open removed the package cipher, and this removes the assembly's
  // own.
  const std::vector<uint8_t> plain = Kavra::Core::CryptoMgr::AesDecrypt(
      cipher->Bytes(), std::string_view(kDllKey), Kavra::Core::CipherMode::ECB, Kavra::Core::PaddingMode::PKCS7);
  EXPECT_EQ(plain, ReadBytes(folder / "HotUpdateScripts.dll"));
  EXPECT_EQ(dll.LoadAsset<Engine::TextFile>(kSymbolsAssetPath)->Text(), "symbols");
}

TEST_F(KavraPack, WithoutAKeyTheBundlesAreStoredPlainAndAStaleFolderIsReplaced) {
  Folder folder;
  MakeFixture(folder);
  // Put there before packing, to show that old content of the package folder does not survive.
  Write(folder / "out/Main/stale.ab", "old");
  ASSERT_EQ(Pack({(folder / "src").string(), (folder / "out").string(), "--package", "Main"}), 0);
  const fs::path package = folder / "out/Main";
  EXPECT_FALSE(fs::exists(package / "stale.ab"));
  EXPECT_FALSE(fs::exists(package / "hotupdatescripts")) << "no assembly was given";

  const Vessa::VersionLog version = Vessa::ParseVersionLog(Read(package / "VersionLogs.txt"));
  EXPECT_EQ(version.Header.Version, 3) << "pack.json's version";
  EXPECT_EQ(version.Header.Type, Vessa::PackageType::Normal);
  // No --build-time was given, so the value is filled in by the packer and can only be checked for
  // being there.
  EXPECT_FALSE(version.Header.BuildTime.empty());
  Engine::Bundle& game = Open(package / "scenes/game.ab", "");
  EXPECT_TRUE(game.Contains("Assets/HotUpdateResources/Scene/Game.scene.json"));
}

TEST_F(KavraPack, AFailedBuildReportsAndLeavesThePreviousPackage) {
  Folder folder;
  MakeFixture(folder);
  ASSERT_EQ(Pack(PackArgs(folder, kPackageKey)), 0);
  // Kept from a good build, to compare after the failed one.
  const std::string before = Read(folder / "out/Main/VersionLogs.txt");
  // pack.json still lists this asset, so the next build must fail and name it.
  fs::remove(folder / "src/Assets/HotUpdateResources/TextAsset/Intro.txt");
  std::string errors;
  EXPECT_EQ(Pack(PackArgs(folder, kPackageKey), &errors), 1);
  EXPECT_NE(errors.find("Intro.txt"), std::string::npos) << errors;
  EXPECT_EQ(Read(folder / "out/Main/VersionLogs.txt"), before);

  // An assembly without its key. The command line is well formed, so this counts as a failed
  // build, code 1, and not as wrong usage.
  std::vector<std::string> halfAssembly = {(folder / "src").string(),
                                           (folder / "out").string(),
                                           "--package",
                                           "Main",
                                           "--dll",
                                           (folder / "HotUpdateScripts.dll").string()};
  EXPECT_EQ(Pack(halfAssembly, &errors), 1);
  EXPECT_NE(errors.find("--dll-key"), std::string::npos) << errors;
  std::vector<std::string> shortKey = PackArgs(folder, "");
  // Element 13 is the value after --dll-key; five characters is not an AES key length.
  shortKey[13] = "short";
  // Puts the removed asset back, so that the key is the one thing wrong in this run.
  Write(folder / "src/Assets/HotUpdateResources/TextAsset/Intro.txt", "x");
  EXPECT_EQ(Pack(shortKey, &errors), 1);
  EXPECT_NE(errors.find("16, 24 or 32"), std::string::npos) << errors;
}

TEST(KavraPackCommandLine, WrongUsageIsExitCodeTwo) {
  // In order: no arguments, no package, one folder, three folders, an option without its value, an
  // unknown option, a number with a letter behind it, and an empty package name.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"src", "out"},
      {"src", "--package", "Main"},
      {"src", "out", "extra", "--package", "Main"},
      {"src", "out", "--package"},
      {"src", "out", "--package", "Main", "--colour", "red"},
      {"src", "out", "--package", "Main", "--version", "7x"},
      {"src", "out", "--package", ""},
  };
  for (const auto& args : wrong) EXPECT_EQ(Pack(args), 2) << ::testing::PrintToString(args);
  std::ostringstream out, err;
  // Help is a success: code 0, with the text on the normal output and not on the error stream.
  EXPECT_EQ(RunCommand({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("usage"), std::string::npos);
}

// --- The plan: keys, dependencies and everything the logs could not carry ---------------------------------

PackagePlan Plan(const std::string& json, std::string package = "Main") {
  // "/src" is just the root that asset paths are joined to: A/x.txt becomes /src/A/x.txt.
  return PlanPackage(ParsePackConfig(json), "/src", package);
}

// The bundles hold a cycle, a to b and back to a, and a shared dependency, d, reached through both
// b and c. The walk has to end, and d may appear just once.
TEST(KavraPackPlan, DependencyKeysFollowDependsTransitivelyInFirstReachedOrder) {
  const PackagePlan plan = Plan(R"({"bundles": [
    {"name": "a", "assets": ["A/x.txt"], "depends": ["b", "c"]},
    {"name": "b", "role": "depend", "key": "kb", "depends": ["d", "a"]},
    {"name": "c", "role": "group", "key": "C/", "assets": ["C/y.txt"], "depends": ["d"]},
    {"name": "d", "assets": ["D/z.txt", "D/w.txt"]}]})");
  // From a the walk reaches b (kb), then d through b, then c (C/). The way back to a is left out,
  // and so is the second visit to d. Having no key, d is named by its first asset, D/z.txt.
  EXPECT_EQ(plan.fileLogs, "<A/x.txt|a|kb|D/z.txt|C/>\n<D/z.txt|d>\n<D/w.txt|d>\n");
  // The depend line carries no dependencies, although b lists d and a; the file line of a already
  // names what b needs.
  EXPECT_EQ(plan.dependLogs, "<kb|b>\n");
  // A group line does carry them: c depends on d, so D/z.txt follows the bundle name.
  EXPECT_EQ(plan.groupLogs, "<C/|c|D/z.txt>\n");
  ASSERT_EQ(plan.bundles.size(), 4u);
  EXPECT_EQ(plan.bundles[0].entries[0].source, fs::path("/src/A/x.txt"));
}

TEST(KavraPackPlan, RefusesWhatWouldNotReadBackOrResolve) {
  // "why" labels a case in failure messages, and "error" is a piece of the text that the exception
  // has to contain.
  struct Case {
    const char* why;
    std::string json;
    const char* error;
  };
  // Each config breaks one rule. "a" and "A" count as the same bundle, so names are compared
  // without regard to case, and fileLogs.txt is refused in that spelling too. In "earlier group",
  // UI/ comes first and already covers UI/Big/.
  const std::vector<Case> cases = {
      {"unknown dependency", R"({"bundles": [{"name": "a", "assets": ["x"], "depends": ["b"]}]})", "does not list"},
      {"twice", R"({"bundles": [{"name": "a", "assets": ["x"]}, {"name": "A", "assets": ["y"]}]})", "listed twice"},
      {"same asset", R"({"bundles": [{"name": "a", "assets": ["x"]}, {"name": "b", "assets": ["x"]}]})", "is used by"},
      {"key clash", R"({"bundles": [{"name": "a", "assets": ["x"]}, {"name": "b", "role": "depend", "key": "x"}]})",
       "is used by"},
      {"outside group", R"({"bundles": [{"name": "g", "role": "group", "key": "UI/", "assets": ["Art/x"]}]})",
       "does not contain its key"},
      {"file in group",
       R"({"bundles": [{"name": "g", "role": "group", "key": "UI/"}, {"name": "a", "assets": ["UI/x"]}]})",
       "looked for there"},
      {"earlier group", R"({"bundles": [{"name": "g", "role": "group", "key": "UI/"},
                                        {"name": "h", "role": "group", "key": "UI/Big/", "assets": ["UI/Big/x"]}]})",
       "earlier group"},
      {"log syntax", R"({"bundles": [{"name": "a", "assets": ["x|y"]}]})", "cannot carry"},
      {"log syntax in key", R"({"bundles": [{"name": "a", "role": "depend", "key": "k>"}]})", "cannot carry"},
      {"escaping name", R"({"bundles": [{"name": "../a", "assets": ["x"]}]})", "refused file name"},
      {"escaping asset", R"({"bundles": [{"name": "a", "assets": ["../x"]}]})", "refused file name"},
      {"log name", R"({"bundles": [{"name": "fileLogs.txt", "assets": ["x"]}]})", "cannot be named"},
      {"hash list name", R"({"bundles": [{"name": "FileHashes.txt", "assets": ["x"]}]})", "cannot be named"},
      {"temporary name", R"({"bundles": [{"name": "a.kavra-part", "assets": ["x"]}]})", "cannot be named"},
      {"shader name", R"({"bundles": [{"name": "shader_main", "assets": ["x"]}]})", "shader bundle"},
      {"empty dependency", R"({"bundles": [{"name": "a", "assets": ["x"], "depends": ["e"]}, {"name": "e"}]})",
       "holds no asset"},
      {"same asset twice", R"({"bundles": [{"name": "a", "assets": ["x", {"path": "y", "name": "x"}]}]})", "twice"},
  };
  for (const Case& c : cases) {
    try {
      Plan(c.json);
      // Not fatal, so the remaining cases still run. An exception of another type is not caught
      // here and fails the test.
      ADD_FAILURE() << c.why << ": accepted";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.why << ": " << e.what();
    }
  }
  // The config is harmless here; the slash in the package name is what must be refused.
  EXPECT_THROW(Plan(R"({"bundles": []})", "a/b"), PackError) << "a package name is one folder";
}

TEST(KavraPackConfig, RefusesMistakesAndTellsKindsByPath) {
  // Misspelt or unknown fields ("bundle", "asset", "kind") are errors and not skipped. 4294967296
  // is 2 to the power 32, one more than 32 bits can hold. A group needs a key, and a bundle
  // without a role may not have one.
  const std::vector<std::string> bad = {
      "[]",
      "{",
      R"({"bundle": []})",
      R"({"version": "3"})",
      R"({"version": 4294967296})",
      R"({"bundles": [{"assets": []}]})",
      R"({"bundles": [{"name": "a", "role": "files"}]})",
      R"({"bundles": [{"name": "g", "role": "group"}]})",
      R"({"bundles": [{"name": "a", "key": "k"}]})",
      R"({"bundles": [{"name": "a", "asset": []}]})",
      R"({"bundles": [{"name": "a", "assets": [{"path": "x", "kind": "image"}]}]})",
      R"({"bundles": [{"name": "a", "assets": [3]}]})",
      R"({"bundles": [{"name": "a", "depends": "b"}]})",
  };
  for (const std::string& json : bad) EXPECT_THROW(ParsePackConfig(json), PackError) << json;

  const PackConfig config = ParsePackConfig(R"({"bundles": [{"name": "d", "role": "depend"}]})");
  EXPECT_EQ(config.bundles[0].key, "d") << "a depend bundle's key defaults to its name";

  using Engine::AssetKind;
  // Double endings decide before the plain one: Game.scene.json is a Scene while data.json is
  // Text. Case does not matter, as x.TEMPLATE.JSON shows, and an unlisted or missing ending gives
  // Bytes.
  const std::vector<std::pair<std::string, AssetKind>> kinds = {
      {"A/Game.scene.json", AssetKind::Scene},
      {"A/Enemy.prefab.json", AssetKind::Template},
      {"A/x.TEMPLATE.JSON", AssetKind::Template},
      {"A/o.shader", AssetKind::Shader},
      {"A/Code.bytes", AssetKind::Bytes},
      {"A/t.csv", AssetKind::Text},
      {"A/data.json", AssetKind::Text},
      {"A/logo.png", AssetKind::Bytes},
      {"A/noext", AssetKind::Bytes},
  };
  for (const auto& [path, kind] : kinds) EXPECT_EQ(KindFromPath(path), kind) << path;
}

TEST(KavraPackAssembly, EncryptsWithAesEcbAndPkcs7Padding) {
  // The first block is the published AES-128 example; a whole block of padding follows 16 plain bytes.
  const std::string key("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  const std::vector<uint8_t> plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                      0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const std::vector<uint8_t> cipher = EncryptAssembly(plain, key);
  ASSERT_EQ(cipher.size(), 32u);
  // ECB encrypts each block by itself, so the first 16 bytes depend on the plain block and the key
  // alone and can be compared without the padding block.
  const std::vector<uint8_t> first(cipher.begin(), cipher.begin() + 16);
  EXPECT_EQ(first, (std::vector<uint8_t>{0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70,
                                         0xb4, 0xc5, 0x5a}));
  for (size_t plainSize : {0u, 1u, 15u, 17u}) {
    std::vector<uint8_t> data(plainSize, 0x5a);
    // PKCS7 adds at least one byte, so the size goes up to the next multiple of 16: 0, 1 and 15
    // bytes give 16, and 17 gives 32. The 32-character key covers the longest key length.
    EXPECT_EQ(EncryptAssembly(data, "0123456789abcdef0123456789abcdef").size(), (plainSize / 16 + 1) * 16);
  }
  // Fifteen characters, one short of the smallest key, must be refused and not filled up.
  EXPECT_THROW(EncryptAssembly(plain, "0123456789abcde"), PackError);
}

}  // namespace
