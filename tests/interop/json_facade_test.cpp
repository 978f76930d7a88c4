// Game data through the framework's JSON mapper with the registered float and observable-value entries,
// checked in C#: in the invariant culture, and with both the managed culture and the C locale using a
// decimal comma, where stored data must not change.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace KavraTest
