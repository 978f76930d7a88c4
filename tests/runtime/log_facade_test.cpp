// The two log fronts of the facades, called as game code calls them.

#include <gtest/gtest.h>

#include "core/log.h"
#include "engine/log.h"
#include "game/debug/battle_out_put.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

using Engine::LogType;

// Builds the domain and the log capture anew for each test, since gtest constructs a fresh fixture
// object every time. A test calls Run to enter managed code by name, then reads what reached the
// capture. OpenLog and OpenLogError are statics that outlive the fixture object.
class LogFacade : public ::testing::Test {
 protected:
  FixtureDomain f = LoadFixture();
  Engine::ScopedLogCapture capture;
  // Both tests end with OpenLog false, so without this reset a later test would find its gated
  // calls silent.
  void TearDown() override {
    Kavra::Core::Log::OpenLog = true;
    Kavra::Core::Log::OpenLogError = true;
  }
  void Run(const char* which, Arg message) {
    f.Type("HotUpdateScripts.LogCalls").FindMethod("Run", 2)->Invoke(nullptr, {which, message});
  }
};

TEST_F(LogFacade, EachCallWritesItsTextAtItsLevel) {
  struct Case {
    const char* which;
    Arg message;
    LogType level;
    const char* text;
    bool gated;  // silent while OpenLog is off
  };
  // A null message depends on the route: Print(object) leaves nothing after its prefix, while
  // Debug.LogError writes the word Null.
  const Case cases[] = {
      {"Print(object)", 42, LogType::Log, "[Kavra] 42", true},
      {"Print(object)", nullptr, LogType::Log, "[Kavra] ", true},
      {"Print(string)", "text", LogType::Log, "[>>] text", true},
      {"PrintWarning", "careful", LogType::Warning, "<color=#ffa673>[Warnning]</color> careful", true},
      {"Warning", "w", LogType::Warning, "<color=yellow>[主] w</color>", true},
      {"Highlight", "h", LogType::Log, "<color=green>[>>] h</color>", true},
      {"PrintError", "bad", LogType::Error, "<color=#db4259>[Error]</color> bad", false},
      {"Error", "e", LogType::Error, "<color=red>[主] e</color>", false},
      {"Exception(e)", "boom", LogType::Error, "<color=red>[Exception] boom</color>", false},
      {"Exception(string)", "bang", LogType::Error, "<color=red>[Exception] bang</color>", false},
      {"Debug.Log", 0.5f, LogType::Log, "0.5", false},
      {"Debug.LogWarning", "warn", LogType::Warning, "warn", false},
      {"Debug.LogError", nullptr, LogType::Error, "Null", false},
  };
  for (bool open : {true, false}) {
    f.Type("HotUpdateScripts.LogCalls").FindProperty("OpenLog")->Set(nullptr, open);  // set from managed code
    EXPECT_EQ(Kavra::Core::Log::OpenLog.load(), open);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.which) + (open ? " (open)" : " (closed)"));
      // Leaves only the entry of the call that follows, so the count below can be exactly one.
      capture->Clear();
      Run(c.which, c.message);
      auto entries = capture->Entries();
      if (!open && c.gated) {
        EXPECT_TRUE(entries.empty());
        // Only gated rows stop here. The others go on and must still write their entry with
        // OpenLog off.
        continue;
      }
      // Stops the test before entries[0] would index an empty list.
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].type, c.level);
      EXPECT_EQ(entries[0].text, c.text);
    }
  }
}

TEST_F(LogFacade, ErrorAndRecordOnlyRecordsAndSwitchesAreShared) {
  // The record is static, so text left by earlier code would break the exact comparison with
  // "kept\n".
  APIs::BattleOutPut::ResetErrorLog();
  Run("ErrorAndRecord", "kept");
  EXPECT_TRUE(capture->Entries().empty());
  EXPECT_EQ(APIs::BattleOutPut::GetErrorLog(), "kept\n");

  Kavra::Core::Log::OpenLog = false;  // set natively, read by managed code
  EXPECT_FALSE(f.Type("HotUpdateScripts.LogCalls").FindProperty("OpenLog")->Get(nullptr).Unbox<bool>());
  EXPECT_EQ(f.Type("HotUpdateScripts.LogCalls").FindMethod("NullException", 0)->Invoke(nullptr).Utf8(),
            "NullReferenceException");
}

}  // namespace
}  // namespace Runtime::Testing
