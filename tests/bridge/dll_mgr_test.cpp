/*
 * Exercises DllMgr from building paths to loading assemblies and symbols, both from the editor's
 * files on disk and through an installed asset loader. The boolean passed to GetDllBytes and
 * GetPdbBytes selects the road: true reads below the application folder, false asks the loader.
 * The application folder and the loader are process-wide state, so the fixture points the folder
 * at a temporary one before each test and puts both back afterwards. Expected cipher text comes
 * from the separate reference encryption, not from DllMgr itself.
 */
#include "bridge/dll_mgr.h"

#include <gtest/gtest.h>

#include <fstream>

#include "bridge/aes_reference.h"
#include "bridge/test_support.h"
#include "engine/application.h"

namespace fs = std::filesystem;

namespace {

using Kavra::Core::DllMgr;
using KavraTest::CountContaining;
using KavraTest::RandomBytes;
using KavraTest::ReferenceEncrypt;
using KavraTest::TempFolder;
using KavraTest::Thrown;

// Parent folders are created first because an ofstream does not create them. The stream is a
// temporary that closes at the end of its statement, so the file is complete before a caller reads
// it or sets its write time.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class DllMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = Engine::Application::ApplicationFolder();
    Engine::Application::SetApplicationFolder(app_.Path().string());
  }
  void TearDown() override {
    Engine::Application::SetApplicationFolder(previousFolder_);
    // The loader installed by the package test captures that test's locals by reference, so it
    // must not stay installed after the test body ends.
    DllMgr::SetAssetLoader(nullptr);
  }
  fs::path EditorFile(const std::string& relative) const { return app_.Path() / relative; }

  TempFolder app_;
  std::string previousFolder_;
};

TEST_F(DllMgrTest, PathsAppendOnlyMissingExtensions) {
  struct Case {
    std::string name, dllEditor, dllRuntime, pdbEditor, pdbRuntime;
  };
  const std::string hidden = "Assets/HotUpdateResources/Dll/Hidden~/";
  const std::string bytes = "Assets/HotUpdateResources/Dll/";
  // Each suffix is tested on the end of the name alone. For the runtime symbols path, ".pdb" is
  // added if missing and then ".bytes" if missing: "A.pdb" needs just ".bytes", while
  // "A.pdb.bytes" does not end in ".pdb" and so becomes "A.pdb.bytes.pdb.bytes".
  const std::vector<Case> cases = {
      {"HotUpdateScripts", hidden + "HotUpdateScripts.dll", bytes + "HotUpdateScripts.bytes",
       hidden + "HotUpdateScripts.pdb", bytes + "HotUpdateScripts.pdb.bytes"},
      {"A.dll", hidden + "A.dll", bytes + "A.dll.bytes", hidden + "A.dll.pdb", bytes + "A.dll.pdb.bytes"},
      {"A.bytes", hidden + "A.bytes.dll", bytes + "A.bytes", hidden + "A.bytes.pdb", bytes + "A.bytes.pdb.bytes"},
      {"A.pdb", hidden + "A.pdb.dll", bytes + "A.pdb.bytes", hidden + "A.pdb", bytes + "A.pdb.bytes"},
      {"A.pdb.bytes", hidden + "A.pdb.bytes.dll", bytes + "A.pdb.bytes", hidden + "A.pdb.bytes.pdb",
       bytes + "A.pdb.bytes.pdb.bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DllMgr::GetDllInEditorPath(c.name), c.dllEditor);
    EXPECT_EQ(DllMgr::GetDllInRuntimePath(c.name), c.dllRuntime);
    EXPECT_EQ(DllMgr::GetPdbInEditorPath(c.name), c.pdbEditor);
    EXPECT_EQ(DllMgr::GetPdbInRuntimePath(c.name), c.pdbRuntime);
  }
}

TEST_F(DllMgrTest, SimulateEncryptionNeedsSixteenCharacters) {
  // 100 bytes are not a whole number of 16-byte blocks, so the successful case below also covers
  // padding.
  const auto plain = RandomBytes(100, 17);
  // 15 and 17 characters, one on each side of the accepted length.
  for (const std::string key : {"0123456789abcde", "0123456789abcdef0"}) {
    auto bytes = plain;
    const Engine::Exception e = Thrown([&] { DllMgr::SimulateEncryption(bytes, key); });
    EXPECT_EQ(e.Type(), "System.InvalidOperationException");
    EXPECT_EQ(e.Message(), "key to encrypt has to be length of 16");
    // The length check comes before the buffer is touched, so a refused key leaves the plain bytes
    // as they were.
    EXPECT_EQ(bytes, plain);
  }
  auto bytes = plain;
  DllMgr::SimulateEncryption(bytes, "0123456789abcdef");
  EXPECT_EQ(bytes, ReferenceEncrypt(plain, "0123456789abcdef"));

  // Sixteen characters, but 48 key bytes: the cipher refuses it, which is logged, and nothing is left.
  Engine::ScopedLogCapture log;
  // Encryption works in place, so the buffer must be filled with plain bytes again before the next
  // key.
  bytes = plain;
  DllMgr::SimulateEncryption(bytes, "密钥密钥密钥密钥密钥密钥密钥密钥");
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(CountContaining(*log, "Specified key is not a valid size"), 1);
}

TEST_F(DllMgrTest, EditorAssemblyIsThePlainFile) {
  const std::string path = "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll";
  const Engine::Exception missing = Thrown([] { DllMgr::GetDllBytes("HotUpdateScripts", true); });
  EXPECT_EQ(missing.Type(), "System.IO.FileNotFoundException");
  // The message holds the path relative to the application folder, although the file is looked up
  // below that folder.
  EXPECT_EQ(missing.Message(), "DLL not found in: " + path);

  const auto plain = RandomBytes(5000, 2);
  WriteBytes(EditorFile(path), plain);
  EXPECT_EQ(DllMgr::GetDllBytes("HotUpdateScripts", true), plain);
  // Both spellings lead to the same file, because ".dll" is not appended twice.
  EXPECT_EQ(DllMgr::GetDllBytes("HotUpdateScripts.dll", true), plain);
}

// Symbols count only when written less than 30 s before the assembly (or after it).
TEST_F(DllMgrTest, EditorSymbolsMustBeFresh) {
  struct Case {
    const char* name;
    std::optional<int> pdbAgeSeconds;  // before the assembly; none: no symbol file
    bool valid;
  };
  // The limit itself is excluded: 29 s passes and 30 s fails. A negative age puts the symbols
  // after the assembly, so -100 means written 100 s later.
  const std::vector<Case> cases = {
      {"20 s older", 20, true},  {"29 s older", 29, true},         {"30 s older", 30, false},
      {"40 s older", 40, false}, {"missing", std::nullopt, false}, {"newer", -100, true},
  };
  const fs::path dll = EditorFile("Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll");
  const fs::path pdb = EditorFile("Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb");
  const auto symbols = RandomBytes(700, 9);
  WriteBytes(dll, RandomBytes(100, 1));
  // The assembly is dated an hour back so that even the symbols written 100 s after it carry a
  // time in the past. Both times are set explicitly, which keeps the result independent of how
  // fast the test runs.
  const auto dllTime = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(dll, dllTime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the symbols of the previous case; without this the "missing" case would find the file
    // left by the one before it.
    fs::remove(pdb);
    if (c.pdbAgeSeconds) {
      WriteBytes(pdb, symbols);
      fs::last_write_time(pdb, dllTime - std::chrono::seconds(*c.pdbAgeSeconds));
    }
    if (c.valid) {
      EXPECT_EQ(DllMgr::GetPdbBytes("HotUpdateScripts", true), symbols);
    } else {
      const Engine::Exception e = Thrown([] { DllMgr::GetPdbBytes("HotUpdateScripts", true); });
      EXPECT_EQ(e.Type(), "System.InvalidOperationException");
      EXPECT_EQ(e.Message(), "Pdb is invalid");
    }
  }
  // Symbols without their assembly have nothing to be fresh against.
  WriteBytes(pdb, symbols);
  fs::remove(dll);
  EXPECT_EQ(Thrown([] { DllMgr::GetPdbBytes("HotUpdateScripts", true); }).Message(), "Pdb is invalid");
}

TEST_F(DllMgrTest, BuildRoadLoadsTextAssetsOfTheDefaultPackage) {
  const auto cipher = RandomBytes(64, 4);
  const auto symbols = RandomBytes(32, 5);
  std::vector<std::string> asked;
  // Records each path asked for, then answers in one of three ways: bytes for a known asset, an
  // exception for an asset of the wrong kind, or nullopt for an asset that does not exist.
  DllMgr::SetAssetLoader([&](std::string_view path) -> std::optional<std::vector<uint8_t>> {
    asked.emplace_back(path);
    if (path == "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes") return cipher;
    if (path == "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes") return symbols;
    if (path == "Assets/HotUpdateResources/Dll/Texture.bytes")
      throw Engine::Exception("System.InvalidCastException", "Specified cast is not valid.");
    return std::nullopt;
  });

  Engine::ScopedLogCapture log;
  // The loader's bytes come back unchanged, so decryption is not part of this call.
  EXPECT_EQ(DllMgr::GetDllBytes("HotUpdateScripts", false), cipher);
  // The whole log is compared, so loading the assembly must write exactly this one line. The check
  // stands before the symbols are loaded and says nothing about their logging.
  EXPECT_EQ(log->Texts(), std::vector<std::string>{
                              "name = HotUpdateScripts   path = Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes"});
  EXPECT_EQ(DllMgr::GetPdbBytes("HotUpdateScripts", false), symbols);

  const Engine::Exception noDll = Thrown([] { DllMgr::GetDllBytes("Other", false); });
  EXPECT_EQ(noDll.Type(), "System.IO.FileNotFoundException");
  EXPECT_EQ(noDll.Message(), "DLL not found in: Assets/HotUpdateResources/Dll/Other.bytes");
  const Engine::Exception noPdb = Thrown([] { DllMgr::GetPdbBytes("Other", false); });
  EXPECT_EQ(noPdb.Type(), "System.IO.FileNotFoundException");
  EXPECT_EQ(noPdb.Message(), "Pdb not found in: Assets/HotUpdateResources/Dll/Other.pdb.bytes");
  // An exception thrown by the loader passes through with its own type instead of turning into a
  // not-found error.
  EXPECT_EQ(Thrown([] { DllMgr::GetDllBytes("Texture", false); }).Type(), "System.InvalidCastException");

  DllMgr::SetAssetLoader(nullptr);  // no package loader: no asset
  EXPECT_EQ(Thrown([] { DllMgr::GetDllBytes("HotUpdateScripts", false); }).Type(), "System.IO.FileNotFoundException");
  // Two hits, two misses for "Other" and the "Texture" failure make five. Each call asked the
  // loader once, and the call after the loader was removed did not reach it.
  EXPECT_EQ(asked.size(), 5u);
}

}  // namespace
