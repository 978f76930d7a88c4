// C++ errors reaching managed code: the right managed type, thrown on the managed side after the native
// frames unwound, catchable there.

#include <gtest/gtest.h>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// Picks the overload by the number of arguments and passes no instance, so it fits static methods
// that return a string. A missing method throws with its name here, instead of failing later on a
// null pointer.
std::string Call(const FixtureDomain& f, const char* method, std::initializer_list<Arg> args = {}) {
  Method* m = f.Type("HotUpdateScripts.Failures").FindMethod(method, static_cast<int>(args.size()));
  if (!m) throw std::runtime_error(std::string("no Failures.") + method);
  return m->Invoke(nullptr, args).Utf8();
}

TEST(NativeError, BecomesTheManagedTypeItNames) {
  FixtureDomain f = LoadFixture();
  struct Case {
    const char* type;
    const char* expected;
  };
  // The last two rows are the fallback: a name that resolves to something other than an exception
  // type, or to nothing, still arrives as System.Exception. The message has to survive in every
  // row.
  const Case cases[] = {
      {"System.ArgumentException", "System.ArgumentException"},
      {"System.ArgumentNullException", "System.ArgumentNullException"},
      {"System.InvalidOperationException", "System.InvalidOperationException"},
      {"System.NullReferenceException", "System.NullReferenceException"},
      {"System.FormatException", "System.FormatException"},
      {"System.IndexOutOfRangeException", "System.IndexOutOfRangeException"},
      {"System.Collections.Generic.KeyNotFoundException", "System.Collections.Generic.KeyNotFoundException"},
      {"System.NotSupportedException", "System.NotSupportedException"},
      {"HotUpdateScripts.GameException", "HotUpdateScripts.GameException"},  // a type of the game's own
      {"HotUpdateScripts.Program", "System.Exception"},                      // not an exception type
      {"No.Such.Exception", "System.Exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The managed side answers with type and message joined by a bar, so the last row expects
    // "System.Exception|native message".
    EXPECT_EQ(Call(f, "CatchNative", {c.type, "native message"}), std::string(c.expected) + "|native message");
  }
}

TEST(NativeError, NativeFramesUnwindBeforeTheManagedHandlerRuns) {
  FixtureDomain f = LoadFixture();
  // The probe log is shared by the whole process, so entries left by earlier tests are dropped
  // before the exact comparison below.
  ProbeLog::Take();
  Call(f, "CatchNative", {"System.FormatException", "x"});
  // Comparing whole vectors checks order and count together: the witness in Fail must log first,
  // and a missing or repeated entry fails too.
  EXPECT_EQ(ProbeLog::Take(), (std::vector<std::string>{"native frame unwound", "managed catch"}));
  // Nothing after the failing call ran; the handler did.
  EXPECT_EQ(f.Type("HotUpdateScripts.Failures").FindMethod("StopsAtFailure", 0)->Invoke(nullptr).Unbox<int32_t>(), 10);
}

TEST(NativeError, IsCaughtByItsOwnTypeWithInnerErrorAndData) {
  FixtureDomain f = LoadFixture();
  EXPECT_EQ(Call(f, "CatchNativeKeyNotFound"), "caught: no such key");
  // The parts are the outer type, the outer message, the inner error as type:message, and the data
  // value, matching what FailWithInnerAndData throws.
  EXPECT_EQ(Call(f, "CatchNativeInnerAndData"),
            "System.InvalidOperationException|parse failed|System.FormatException:bad digits|value");
}

TEST(NativeError, StandardExceptionsMapToTheirManagedCounterparts) {
  FixtureDomain f = LoadFixture();
  // Indexed by the kind passed to FailStandard, so the order must follow its switch. Kind 5
  // reaches the default branch, which throws a plain int; that has no message to carry over, hence
  // the fixed text.
  const char* expected[] = {
      "System.ArgumentException|bad argument",      "System.ArgumentOutOfRangeException|index 7",
      "System.OutOfMemoryException|std::bad_alloc", "System.InvalidOperationException|wrong state",
      "System.Exception|runtime trouble",           "System.Exception|unknown native error",
  };
  // The bound equals the length of the table above; a new kind needs a row there as well.
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Call(f, "CatchStandard", {kind}), expected[kind]);
  }
}

TEST(NativeError, AFacadeInternalCallFailingNativelyIsCatchable) {
  FixtureDomain f = LoadFixture();
  std::string caught = Call(f, "CatchFacadeFailure");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // message after the bar is left open and printed on failure.
  EXPECT_EQ(caught.rfind("NullReferenceException|", 0), 0u) << caught;
}

TEST(NativeError, AManagedExceptionCrossingNativeCodeArrivesAsTheSameObject) {
  FixtureDomain f = LoadFixture();
  EXPECT_EQ(Call(f, "ThroughNative"), "same object|from the callback");
}

}  // namespace
}  // namespace Runtime::Testing
