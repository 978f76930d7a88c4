// The battle output's debug hooks against the game's domain: a singleton's method called by name, its
// method listing, a field's text, the record hook, the failures, and the debug switch.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/boot_support.h"
#include "bridge/init_kavra.h"
#include "engine/exception.h"
#include "engine/scene_manager.h"
#include "game/debug/battle_out_put.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/member.h"

namespace KavraTest {
namespace {

using APIs::BattleOutPut;
using Kavra::Core::InitKavra;

// The full managed class name through which the hooks find the class in the domain.
constexpr const char* Target = "HotUpdateScripts.DebugTarget";

class HotDoHooks : public ::testing::Test {
 protected:
  // The assembly, its symbols and the scenes must be in place before scene 0 is loaded, because
  // that starts the boot that uses them. A fatal gtest assertion cannot be used in a constructor,
  // so the outcome is kept in a member that each test asserts first.
  HotDoHooks() {
    world.PlaceEditorCopy(FixtureDll(), &FixtureSymbols());
    world.PlaceStartScenes();
    Engine::SceneManager::Get().LoadScene(0);
    started = world.StepUntilLogged("RunGame ran");
    BattleOutPut::DebugHooksEnabled = true;
  }
  // The switch is static and outlives the fixture, so it is turned off again for later tests.
  ~HotDoHooks() override { BattleOutPut::DebugHooksEnabled = false; }

  // Reads the singleton's call record straight through the runtime, not through the hooks, so it
  // also works while the debug switch is off. The domain scope must be entered before the property
  // getter runs. "Instance" is static and is read with a null target, while "Calls" is read from
  // the object it returns.
  static std::string Calls() {
    Runtime::Domain& domain = *InitKavra::Appdomain();
    Runtime::DomainScope scope(domain);
    Runtime::ObjectRef target = domain.FindClass(Target)->FindProperty("Instance")->Get(nullptr);
    return domain.ClassOf(target).FindField("Calls")->Get(target).Utf8();
  }
  // The managed or native exception type a hook ends with; empty when it returns.
  template <typename F>
  static std::string Failure(F hook) {
    // Exceptions of other types are not caught, so they fail the test instead of passing as an
    // empty result.
    try {
      hook();
    } catch (const Runtime::ManagedException& e) {
      return e.Type();
    } catch (const Engine::Exception& e) {
      return e.Type();
    }
    return "";
  }

  BootWorld world;
  bool started = false;
};

TEST_F(HotDoHooks, CallListAndReadASingletonByClassName) {
  ASSERT_TRUE(started);
  BattleOutPut::TestHotDoFun(Target, "Alpha");
  BattleOutPut::TestHotDoFunWithParam(Target, "Beta");
  // Each call adds one entry led by "|", so the text fixes the order too. The caller passed no
  // arguments: the values after "Beta" are supplied further down.
  EXPECT_EQ(Calls(), "|Alpha|Beta:7788:zifuchuan");
  // Declared public methods in order; accessors and any name with "set_" (reset_x too) are left out.
  EXPECT_EQ(BattleOutPut::TestHotDoFun_GetFun(Target), "Alpha  Beta  Gamma  Delta  Epsilon  Zeta  \n\nEta  Fail  ");
  // A numeric field comes back as text, just like the string field below.
  EXPECT_EQ(BattleOutPut::TestHotDoField(Target, "score"), "42");
  EXPECT_EQ(BattleOutPut::TestHotDoField(Target, "label"), "shared");
  BattleOutPut::HotDoSaveBattleRecord();
  EXPECT_EQ(world.Count("HotDoSaveRecord ran"), 1);
}

TEST_F(HotDoHooks, FailuresReachTheCaller) {
  ASSERT_TRUE(started);
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoFun("HotUpdateScripts.Nobody", "Alpha"); }),
            "System.Collections.Generic.KeyNotFoundException");
  // The class is found here but offers no instance, so the failure differs from that of an unknown
  // class above.
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoFun("HotUpdateScripts.NoInstance", "Alpha"); }),
            "System.NullReferenceException");
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoFun(Target, "Missing"); }), "System.NullReferenceException");
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoField(Target, "Missing"); }), "System.NullReferenceException");
  // The method exists and the switch is on, so this exception comes out of the call itself and
  // reaches the caller with its managed type.
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoFun(Target, "Fail"); }), "System.InvalidOperationException");
}

TEST_F(HotDoHooks, TheHooksWorkOnlyWithTheDebugSwitchOn) {
  ASSERT_TRUE(started);
  // Turned off after the boot has finished, so the domain is ready and the switch alone can cause
  // the failures.
  BattleOutPut::DebugHooksEnabled = false;
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoFun(Target, "Alpha"); }), "System.InvalidOperationException");
  EXPECT_EQ(Failure([] { BattleOutPut::TestHotDoFun_GetFun(Target); }), "System.InvalidOperationException");
  // The refusal comes before the call: "Alpha" left no entry.
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace KavraTest
