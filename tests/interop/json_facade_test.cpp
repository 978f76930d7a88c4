// Game data through the framework's JSON mapper with the registered float and observable-value entries,
// checked in C#: in the invariant culture, and with both the managed culture and the C locale using a
// decimal comma, where stored data must not change.

#include <gtest/gtest.h>

#include "bridge/domain_registration.h"
#include "bridge/load_interpreter.h"
#include "interop/interop_support.h"
#include "runtime/class.h"
#include "runtime/method.h"
#include "support/comma_locale.h"

namespace KavraTest {
namespace {

std::string RunJsonChecks(const char* culture) {
  InteropDomain f = LoadInteropFixture("json");
  f.Type("HotUpdateScripts.JsonChecks").FindMethod("RunIn", 1)->Invoke(nullptr, {Runtime::Arg(culture)});
  std::string failures = f.RunChecks("HotUpdateScripts.JsonChecks");
  f.Type("HotUpdateScripts.JsonChecks").FindMethod("RunIn", 1)->Invoke(nullptr, {Runtime::Arg("")});
  return failures;
}

TEST(JsonFacade, RegisteredEntriesWriteAndReadGameData) { EXPECT_EQ(RunJsonChecks(""), ""); }

TEST(JsonFacade, StoredDataIsTheSameUnderACommaDecimalCulture) {
  Engine::ScopedCommaLocale comma;
  ASSERT_TRUE(comma.Active());
  EXPECT_EQ(RunJsonChecks("de-DE"), "");
}

// The mapper's entries are made on its first use after the registration steps; each first use, in a new domain,
// behaves as if they had been made by the steps themselves.
TEST(JsonFacade, TheFirstUseAfterTheRegistrationStepsSeesTheirEntries) {
  for (const char* first : {"a read that fails", "a read of bad text", "a write", "the entries",
                            "game code's own exporter", "game code's own importer", "removing every entry",
                            "a null argument", "another thread", "two threads at once", "a registration that throws"}) {
    InteropDomain f = LoadInteropFixture("json first use");
    Kavra::Core::LoadInterpreter::InitializeInterpreter(*f.domain);
    const std::string failure = f.Type("HotUpdateScripts.JsonFirstUseChecks")
                                    .FindMethod("Run", 1)
                                    ->Invoke(nullptr, {Runtime::Arg(first)})
                                    .Utf8();
    Kavra::Core::Registrations::Forget(*f.domain);
    EXPECT_EQ(failure, "") << first;
  }
}

}  // namespace
}  // namespace KavraTest
