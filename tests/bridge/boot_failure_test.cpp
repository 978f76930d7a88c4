// The start-up sequence's outcomes: for each way the game's assembly can fail to load, the exact error lines,
// whether the managers and entry points (steps 4 to 8) ran, Success, and how many domains were made.

#include <gtest/gtest.h>
#include <algorithm>

#include <optional>
#include <string>
#include <vector>

#include "bridge/aes_reference.h"
#include "bridge/boot_support.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/dll_mgr.h"
#include "bridge/hot_domains.h"
#include "bridge/hot_update_loaded_helper.h"
#include "bridge/init_kavra.h"
#include "core/life_cycle.h"
#include "engine/exception.h"

namespace KavraTest {
namespace {

using Kavra::Core::InitKavra;
using Vessa::AssetLoadMode;

// Has the 16 characters the start-up demands; the cases with 15 and 17 characters are refused
// before any load is tried.
constexpr const char* kKey = "KavraTestKey0001";
// The markup in front of each error line, needed because the lines are compared whole.
constexpr const char* kErrorPrefix = "<color=#db4259>[Error]</color> ";
// Stands for the runtime's load error line, whose text after the prefix is the runtime's.
const std::string kLoadError = std::string(kErrorPrefix) + std::string(InitKavra::LoadErrorPrefix);

std::string E(std::string_view text) { return kErrorPrefix + std::string(text); }

// Plain is the fixture assembly as built, and Missing has no file at all. The other two load steps
// get bytes of the right length with wrong contents.
enum class Dll { Plain, Missing, Damaged, OneMetadataByte };
// Good, Stale and Fresh are the same matching symbols and differ only in age, 0, 40 and 20;
// Foreign belongs to another assembly. The accepted age therefore ends somewhere between 20 and 40
// seconds.
enum class Symbols { None, Good, Stale, Fresh, Foreign };

// One start-up: the fields down to packageKey set it up, the rest say what must come of it.
struct BootCase {
  const char* name;
  AssetLoadMode mode;
  bool editor;
  bool usePdb;
  // The key the start-up itself is given. WrongKey works by making it differ from packageKey.
  std::string key;
  Dll dll;
  Symbols symbols;
  bool failingStep;
  std::string packageKey;  // outside Develop: the key the package's copy was encrypted with
  // Expected.
  std::vector<std::string> errors;
  std::string escapes;  // start of the error that leaves the start-up; empty when none does
  // Independent of success. After a wrong key the steps run though nothing loaded (true, false); a
  // failing registration step throws after the load but before the steps (false, true).
  bool stepsRan;
  bool success;
  // 2 only where a failed load with symbols is tried again without them, since the retry makes a
  // new domain.
  int domains;
};

// Makes the test framework print a case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const BootCase& c) { return out << c.name; }

// Clears the start of the file, where a DLL has its headers, and keeps the length. Input shorter
// than 512 bytes becomes all zero.
std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes) {
  for (size_t i = 0; i < 512 && i < bytes.size(); ++i) bytes[i] = 0;
  return bytes;
}

// One byte of the metadata changed: the name of the referenced type System.Object, which the runtime
// would stop the process on when it resolves the type.
std::vector<uint8_t> OneMetadataByte(std::vector<uint8_t> bytes) {
  // The length is explicit because the text starts with a zero byte and would otherwise count as
  // empty: 1 + 6 + 1 = 8. The zeros on both sides keep longer names that merely contain "Object"
  // from matching.
  const std::string_view name("\0Object\0", 8);
  const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end(),
                                 [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); });
  // found[0] is the leading zero, so index 1 is the O and the name becomes "Pbject". The size and
  // all offsets stay the same. Without a match the bytes are returned unchanged.
  if (found != bytes.end()) found[1] = 'P';
  return bytes;
}

// Well-formed symbols of a different assembly, so they are found and read but do not fit. The
// static keeps them alive for the pointers SymbolBytes returns.
const std::vector<uint8_t>& ForeignSymbols() {
  static const std::vector<uint8_t> bytes = ReadAll(std::string(KAVRA_MANAGED_DIR) + "/Kavra.Framework.dll.mdb");
  return bytes;
}

// Null means that no symbols are provided. Stale and Fresh fall to the default, as their age is
// set only when the editor copy is placed.
const std::vector<uint8_t>* SymbolBytes(Symbols symbols) {
  switch (symbols) {
    case Symbols::None: return nullptr;
    case Symbols::Foreign: return &ForeignSymbols();
    default: return &FixtureSymbols();
  }
}

class BootFailureTable : public ::testing::TestWithParam<BootCase> {};

TEST_P(BootFailureTable, ErrorsStepsSuccessAndDomains) {
  const BootCase& c = GetParam();
  BootWorld world(c.mode, c.editor);
  // failingStep picks the fixture build whose registration step throws; the damage is then done to
  // a copy of the chosen build.
  std::vector<uint8_t> dll = c.dll == Dll::Damaged           ? Damaged(FixtureDll(c.failingStep))
                             : c.dll == Dll::OneMetadataByte ? OneMetadataByte(FixtureDll(c.failingStep))
                                                             : FixtureDll(c.failingStep);
  if (c.mode == AssetLoadMode::Develop) {
    if (c.dll != Dll::Missing)
      world.PlaceEditorCopy(dll, SymbolBytes(c.symbols),
                            c.symbols == Symbols::Stale   ? 40
                            : c.symbols == Symbols::Fresh ? 20
                                                          : 0);
  } else {
    // The package's copies, handed in as the asset loader finds them: the assembly encrypted, symbols plain.
    std::optional<std::vector<uint8_t>> encrypted;
    // Uses the package's key, not the one the start-up gets. An empty optional is how the loader
    // below reports a missing file.
    if (c.dll != Dll::Missing) encrypted = ReferenceEncrypt(dll, c.packageKey);
    const std::vector<uint8_t>* symbols = SymbolBytes(c.symbols);
    std::optional<std::vector<uint8_t>> pdb = symbols ? std::optional(*symbols) : std::nullopt;
    // Captures by value, so the loader owns its bytes and does not depend on this block's locals,
    // which are gone when the start-up calls it.
    Kavra::Core::DllMgr::SetAssetLoader([=](std::string_view path) -> std::optional<std::vector<uint8_t>> {
      if (path == "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes") return encrypted;
      if (path == "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes") return pdb;
      return std::nullopt;
    });
  }
  InitKavra& boot = world.AddBoot(c.key, c.usePdb);

  std::string escaped;
  try {
    boot.LoadHotUpdateCallback();
  } catch (const Engine::Exception& e) {
    // The message is kept for the check below, so that the log, the managers and the domains can
    // still be examined after a start-up that threw.
    escaped = e.Message();
  }

  // The empty case needs its own branch: comparing a prefix of length 0 would accept whatever
  // escaped.
  if (c.escapes.empty())
    EXPECT_EQ(escaped, "");
  else
    EXPECT_EQ(escaped.substr(0, c.escapes.size()), c.escapes) << escaped;
  std::vector<std::string> errors = world.Errors();
  // An assertion rather than an expectation, since the loop indexes c.errors by the position in
  // errors and both must be equally long.
  ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
  for (size_t i = 0; i < errors.size(); ++i) {
    // Only the start is compared, as the runtime's own text follows it; the other error lines must
    // match in full.
    if (c.errors[i] == kLoadError)
      EXPECT_EQ(errors[i].substr(0, kLoadError.size()), kLoadError) << errors[i];
    else
      EXPECT_EQ(errors[i], c.errors[i]);
  }
  // The life cycle manager is made in the steps, so its presence tells whether they were reached.
  // The class binder and the helper's log line must agree with it.
  const bool stepsRan = Kavra::Core::LifeCycleMgr::Instance() != nullptr;
  EXPECT_EQ(stepsRan, c.stepsRan);
  EXPECT_EQ(Kavra::Core::ClassBindMgr::Instance() != nullptr, c.stepsRan);
  EXPECT_EQ(world.Count("[HotUpdateLoadedHelper.Init]"), c.stepsRan ? 1 : 0);
  EXPECT_EQ(InitKavra::Success(), c.success);
  EXPECT_EQ(Kavra::Core::HotDomains::Created(), c.domains);
  // The entry points ran exactly when the game loaded and the sequence went on.
  const int entered = c.stepsRan && c.success ? 1 : 0;
  // Both conditions are needed: WrongKey has the steps without success, FailingRegistrationStep
  // has success without the steps, and both expect 0.
  EXPECT_EQ(world.Count("SetupGame ran"), entered);
  EXPECT_EQ(world.Count("RunGame ran"), entered);
  // Only the latest domain is alive; the ones it replaced have unloaded.
  EXPECT_EQ(Kavra::Core::HotDomains::Collect(), 0u);
}

// Logged with KeyHint once loading has finally failed. RetryFailsToo shows the full order: load
// error and PdbHint for the first try, then load error, Hint and KeyHint for the second, five
// lines and 2 domains.
const std::string Hint = E(InitKavra::LoadFailedHint);
const std::string KeyHint = E(InitKavra::KeyHint);
// Announces the retry without symbols, which happens only in the editor. The same foreign symbols
// in a build give the load error alone, and the count of domains stays 1.
const std::string PdbHint = E(InitKavra::PdbHint);
constexpr auto Develop = AssetLoadMode::Develop;
constexpr auto Local = AssetLoadMode::Local;

INSTANTIATE_TEST_SUITE_P(
    StartUp, BootFailureTable,
    ::testing::Values(
        // clang-format off
        BootCase{"LoadsWithSymbols", Develop, true, true, kKey, Dll::Plain, Symbols::Good, false, "", {}, "",
                 true, true, 1},
        BootCase{"SymbolsWritten20sBeforeAreFresh", Develop, true, true, kKey, Dll::Plain, Symbols::Fresh, false, "",
                 {}, "", true, true, 1},
        BootCase{"LoadsFromThePackage", Local, false, false, kKey, Dll::Plain, Symbols::None, false, kKey, {}, "",
                 true, true, 1},
        BootCase{"MissingAssembly", Develop, true, false, kKey, Dll::Missing, Symbols::None, false, "", {},
                 "DLL not found in: ", false, false, 1},
        BootCase{"MissingPackageAssembly", Local, false, false, kKey, Dll::Missing, Symbols::None, false, kKey, {},
                 "DLL not found in: ", false, false, 1},
        BootCase{"StaleSymbols", Develop, true, true, kKey, Dll::Plain, Symbols::Stale, false, "", {}, "Pdb is invalid",
                 false, false, 1},
        BootCase{"MissingSymbols", Develop, true, true, kKey, Dll::Plain, Symbols::None, false, "", {}, "Pdb is invalid",
                 false, false, 1},
        BootCase{"MissingPackageSymbols", Local, false, true, kKey, Dll::Plain, Symbols::None, false, kKey, {},
                 "Pdb not found in: ", false, false, 1},
        BootCase{"EditorKeyOf15", Develop, true, false, "KavraTestKey001", Dll::Plain, Symbols::None, false, "", {},
                 "key to encrypt has to be length of 16", false, false, 1},
        BootCase{"EditorKeyOf17", Develop, true, false, "KavraTestKey00001", Dll::Plain, Symbols::None, false, "", {},
                 "key to encrypt has to be length of 16", false, false, 1},
        BootCase{"WrongKey", Local, false, false, kKey, Dll::Plain, Symbols::None, false, "AnotherKey123456",
                 {kLoadError, Hint, KeyHint}, "", true, false, 1},
        BootCase{"DamagedBytes", Develop, true, false, kKey, Dll::Damaged, Symbols::None, false, "",
                 {kLoadError, Hint, KeyHint}, "", true, false, 1},
        BootCase{"OneMetadataByte", Develop, true, false, kKey, Dll::OneMetadataByte, Symbols::None, false, "",
                 {kLoadError, Hint, KeyHint}, "", true, false, 1},
        BootCase{"UnusableSymbolsRetryWithoutInTheEditor", Develop, true, true, kKey, Dll::Plain, Symbols::Foreign, false, "",
                 {kLoadError, PdbHint}, "", true, true, 2},
        BootCase{"UnusableSymbolsAreNotRetriedInABuild", Local, false, true, kKey, Dll::Plain, Symbols::Foreign, false, kKey,
                 {kLoadError}, "", true, false, 1},
        BootCase{"RetryFailsToo", Develop, true, true, kKey, Dll::Damaged, Symbols::Good, false, "",
                 {kLoadError, PdbHint, kLoadError, Hint, KeyHint}, "", true, false, 2},
        BootCase{"FailingRegistrationStep", Develop, true, false, kKey, Dll::Plain, Symbols::None, true, "", {},
                 "registration step failed on purpose", false, true, 1}),
    // clang-format on
    [](const ::testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace KavraTest
