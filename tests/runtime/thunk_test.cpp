// Typed thunks: the fast road for per-frame calls, checked when bound.

#include <gtest/gtest.h>

#include <thread>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace Runtime::Testing {
namespace {

// Binds thunks to methods of the fixture's Ticker class, calls them from native code and checks
// the effect on its `count` field. The field is read through FindField, not through a thunk, so
// the check does not rely on what is being tested. Signatures are compared when a thunk is built,
// while failures of the managed method itself appear at the call. M dereferences the lookup, so
// the named method must exist.
class Thunks : public ::testing::Test {
 protected:
  FixtureDomain f = LoadFixture();
  Class& ticker = f.Type("HotUpdateScripts.Ticker");
  Method& M(const char* name, int count) { return *ticker.FindMethod(name, count); }
  int32_t Count(ObjectRef t) { return ticker.FindField("count")->GetValue<int32_t>(t); }
};

TEST_F(Thunks, CallParameterlessInstanceMethodsDirectly) {
  ObjectRef t = ticker.Instantiate();
  Thunk<void()> update(M("Update", 0));
  for (int i = 0; i < 1000; ++i) update(t);
  EXPECT_EQ(Count(t), 1000);
  // The count stands at 1000 after the loop, hence even.
  EXPECT_TRUE(Thunk<bool()>(M("IsEven", 0))(t));
  EXPECT_EQ(Thunk<ObjectRef()>(M("Name", 0))(t).Utf8(), "ticker");
}

TEST_F(Thunks, PassArgumentsAndCallStatics) {
  ObjectRef t = ticker.Instantiate();
  // 5 + 2.5 is 7.5, which comes back as the integer 7, while the count grows by the 5 alone.
  EXPECT_EQ((Thunk<int32_t(int32_t, float)>(M("Add", 2))(t, 5, 2.5f)), 7);
  EXPECT_EQ(Count(t), 5);
  // A static method has no receiver, so null is passed in its place.
  EXPECT_EQ((Thunk<int32_t(int32_t)>(M("Twice", 1))(nullptr, 21)), 42);
}

TEST_F(Thunks, DispatchVirtualMethodsAsACSharpCallWould) {
  ObjectRef plain = ticker.Instantiate();
  ObjectRef fast = f.Type("HotUpdateScripts.FastTicker").Instantiate();
  Thunk<void()> late(M("LateUpdate", 0));  // bound on the base class
  late(plain);
  EXPECT_EQ(Count(plain), 2);
  // The same thunk gives 2 for the base object and 3 for the derived one, so the target is chosen
  // per receiver at each call, not fixed at binding.
  late(fast);
  EXPECT_EQ(Count(fast), 3) << "the override ran";
}

TEST_F(Thunks, RefuseASignatureThatDoesNotMatchWhenBound) {
  struct Case {
    const char* name;
    // Binding is wrapped in a function so that the exception arises inside the loop's try block,
    // not while the table is built.
    std::function<void()> bind;
  };
  const Case cases[] = {
      {"result where there is none", [&] { Thunk<int32_t()>{M("Update", 0)}; }},
      {"a parameter too many", [&] { Thunk<void(int32_t)>{M("Update", 0)}; }},
      {"a float for an int", [&] { Thunk<int32_t(float, float)>{M("Add", 2)}; }},
      {"bool for a string", [&] { Thunk<bool()>{M("Name", 0)}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.bind();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "bound";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.ArgumentException");
      EXPECT_NE(e.Message().find("HotUpdateScripts.Ticker."), std::string::npos) << e.Message();
    }
  }
}

TEST_F(Thunks, ReportManagedFailuresAndNullReceivers) {
  ObjectRef t = ticker.Instantiate();
  Thunk<void()> fail(M("Fail", 0));
  try {
    fail(t);
    FAIL() << "no exception";
  } catch (const ManagedException& e) {
    EXPECT_EQ(e.Message(), "tick failed");
    EXPECT_NE(e.ManagedStackTrace().find("HotUpdateScripts.Ticker.Fail"), std::string::npos);
  }
  std::optional<ManagedException> error;
  // Call hands the managed exception back through `error`, where the plain call above throws it.
  fail.Call(t, error);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Type(), "System.InvalidOperationException");

  Thunk<void()> update(M("Update", 0));
  EXPECT_THROW(update(nullptr), Engine::Exception);
}

TEST_F(Thunks, WorkFromAThreadTheRuntimeDidNotKnow) {
  // The handle keeps the object alive and lets the worker fetch the reference itself.
  GcHandle t = GcHandle::Strong(ticker.Instantiate());
  Thunk<void()> update(M("Update", 0));
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) update(t.Target());
  });
  // Joining first makes the worker's last increment visible to the read below.
  worker.join();
  EXPECT_EQ(Count(t.Target()), 100);
}

}  // namespace
}  // namespace Runtime::Testing
