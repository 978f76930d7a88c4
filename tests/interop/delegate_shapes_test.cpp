// Native code calling game callbacks of every shape the registration steps accept: arguments marshalled in,
// results returned unchanged, each call made exactly once, from the main thread and from workers; a failing
// callback reaching the native caller with its managed trace; a native list sorted by a managed comparison.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "bridge/domain_registration.h"
#include "bridge/load_interpreter.h"
#include "engine/engine_state.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "interop/interop_support.h"
#include "runtime/class.h"
#include "runtime/managed_delegate.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/thread_attach.h"

namespace KavraTest {
namespace {

using Runtime::Arg;
using Runtime::ManagedDelegate;
using Runtime::ObjectRef;

// Each test has its own domain, loaded when the fixture object is built, and the registration
// steps run on it in SetUp. Tests obtain delegates from static factories of the managed class
// Shapes, call them through ManagedDelegate, and read what the callbacks noted with Take.
class DelegateShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Kavra::Core::LoadInterpreter::InitializeInterpreter(*f.domain);
  }
  // The registrations are forgotten while the domain they are looked up by still exists; only then
  // is it unloaded, and the engine state is reset last, for the next test.
  void TearDown() override {
    Kavra::Core::Registrations::Forget(*f.domain);
    f.domain->Unload();
    Engine::EngineState::Reset();
  }

  ObjectRef Make(const char* factory) { return f.Call("HotUpdateScripts.Shapes", factory); }
  // Finds the factory by name and argument count, so a row that passes the wrong number of
  // arguments fails with the exception below instead of calling through a null method.
  ObjectRef New(const char* factory, std::initializer_list<Arg> args = {}) {
    Runtime::Method* m = f.Type("HotUpdateScripts.Shapes").FindMethod(factory, static_cast<int>(args.size()));
    if (!m) throw std::runtime_error(std::string("Shapes has no ") + factory);
    return m->Invoke(nullptr, args);
  }
  // Notes are kept on the managed side, joined by "|" when there are several, and reading them
  // also empties them; the row loop relies on this to tell one callback's notes from the next.
  std::string Take() { return f.Call("HotUpdateScripts.Notes", "Take").Utf8(); }
  // Needs the table that SetUp made; after Forget there is nothing to look up.
  bool Accepted(ObjectRef delegate) { return Kavra::Core::Registrations::Of(*f.domain)->AcceptsDelegate(delegate); }

  InteropDomain f = LoadInteropFixture("shapes");
};

std::string Text(bool b) { return b ? "true" : "false"; }
// std::to_string writes six decimals, so a component of 0.1 appears in the expected results as
// "0.100000".
std::string Text(const Engine::Vector3& v) {
  return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

// One shape of callback: the factory that makes it, a native call with the matching C++ signature,
// and the two texts expected from it, so that both the arguments going in and the result coming
// out are checked.
struct Row {
  const char* factory;
  // Calls the delegate as native code would; returns its result as text ("" for none).
  std::function<std::string(ObjectRef)> call;
  const char* calls;  // what the callback noted
  const char* result;
};

TEST_F(DelegateShapes, EveryRegisteredShapeIsCalledOnceWithItsArgumentsAndItsResultUnchanged) {
  // Lambdas that build arguments with New capture the fixture, so the rows must not outlive the
  // test. The 64-bit rows use values whose low 32 bits are zero: 1 << 40 cut to 32 bits would be
  // noted as 0 and compare below 5, giving -1 instead of 1.
  const std::vector<Row> rows = {
      // The framework's callback types.
      {"TextPredicate", [](ObjectRef d) { return Text(ManagedDelegate<bool(std::string)>{d}("kavra")); }, "text kavra",
       "true"},
      {"ThreadEntryWithState",
       [](ObjectRef d) {
         // A native string is passed where the thread entry takes its state, and the callback must
         // see it as that text.
         ManagedDelegate<void(std::string)>{d}("state");
         return "";
       },
       "thread state", ""},
      {"MessageHandler",
       [&](ObjectRef d) {
         // The event-handler shape: the sender goes in as a string, the event arguments as a
         // managed object made by a factory.
         ManagedDelegate<void(std::string, ObjectRef)>{d}("socket", New("NewMessage", {"hi"}));
         return "";
       },
       "message socket hi", ""},
      {"TextCallback",
       [](ObjectRef d) {
         ManagedDelegate<void(std::string)>{d}("你好");
         return "";
       },
       "text 你好", ""},
      {"BoolCallback",
       [](ObjectRef d) {
         ManagedDelegate<void(bool)>{d}(true);
         return "";
       },
       "bool True", ""},
      {"WorkItem",
       [](ObjectRef d) {
         ManagedDelegate<void(int32_t)>{d}(9);
         return "";
       },
       "work 9", ""},
      {"PlainCallback",
       [](ObjectRef d) {
         ManagedDelegate<void()>{d}();
         return "";
       },
       "plain", ""},
      {"FloatCallback",
       [](ObjectRef d) {
         // The note must read "0.1": a float widened to double on the way would show more digits.
         ManagedDelegate<void(float)>{d}(0.1f);
         return "";
       },
       "float 0.1", ""},
      {"UnhandledHandler",
       [&](ObjectRef d) {
         ManagedDelegate<void(std::string, ObjectRef)>{d}("domain", New("NewUnhandled", {"lost"}));
         return "";
       },
       "unhandled domain lost", ""},
      {"EngineObjectPredicate",
       [&](ObjectRef d) { return Text(ManagedDelegate<bool(ObjectRef)>{d}(New("NewSceneObject", {"Hero"}))); },
       "engine object Hero", "true"},
      {"ObjectPredicate", [&](ObjectRef d) { return Text(ManagedDelegate<bool(ObjectRef)>{d}(New("NewPlainObject"))); },
       "object 1.2", "true"},
      {"IntCallback",
       [](ObjectRef d) {
         ManagedDelegate<void(int32_t)>{d}(-7);
         return "";
       },
       "int -7", ""},
      {"JsonCallback",
       [&](ObjectRef d) {
         // The object is built from JSON text and noted as JSON again, so the note has to equal
         // the input, with the mix of integer, fraction and string intact.
         ManagedDelegate<void(ObjectRef)>{d}(New("NewJson", {R"({"a":[1,2.5,"x"]})"}));
         return "";
       },
       R"(json {"a":[1,2.5,"x"]})", ""},
      {"ThreadEntry",
       [](ObjectRef d) {
         ManagedDelegate<void()>{d}();
         return "";
       },
       "thread", ""},
      {"CoroutinePredicate",
       [&](ObjectRef d) { return Text(ManagedDelegate<bool(ObjectRef)>{d}(New("NewCoroutineAdaptor"))); },
       "routine 3.4", "true"},
      {"ComponentPredicate", [](ObjectRef d) { return Text(ManagedDelegate<bool(ObjectRef)>{d}(nullptr)); },
       "component none", "true"},
      {"ElapsedHandler",
       [&](ObjectRef d) {
         ManagedDelegate<void(std::string, ObjectRef)>{d}("timer", New("NewElapsed"));
         return "";
       },
       "elapsed timer 2026-01-02T03:04:05", ""},
      {"PairPredicate",
       [&](ObjectRef d) {
         return Text(ManagedDelegate<bool(ObjectRef)>{d}(New("NewPair", {"k", 3})));
       },
       "pair k=3", "true"},
      {"UnobservedHandler",
       [&](ObjectRef d) {
         ManagedDelegate<void(std::string, ObjectRef)>{d}("task", New("NewUnobserved", {"faulted"}));
         return "";
       },
       "unobserved task faulted", ""},
      {"SceneObjectPredicate",
       [&](ObjectRef d) { return Text(ManagedDelegate<bool(ObjectRef)>{d}(New("NewSceneObject", {"Villain"}))); },
       "scene object Villain", "false"},
      {"SkeletonEventCallback",
       [&](ObjectRef d) {
         // Two managed objects in one call. "run" and "step" come from these arguments; the 7 in
         // the note is not passed here and comes from the managed side.
         ManagedDelegate<void(ObjectRef, ObjectRef)>{d}(New("NewTrackEntry", {"run"}),
                                                        New("NewSkeletonEvent", {"step"}));
         return "";
       },
       "skeleton run step 7", ""},
      {"LongComparison",
       [](ObjectRef d) { return std::to_string(ManagedDelegate<int32_t(int64_t, int64_t)>{d}(int64_t{1} << 40, 5)); },
       "compare 1099511627776 5", "1"},
      {"LogCallback",
       [](ObjectRef d) {
         // The third argument is passed as a plain int32_t and arrives as an enum value: 2 is
         // noted as "Warning".
         ManagedDelegate<void(std::string, std::string, int32_t)>{d}("msg", "trace", 2);
         return "";
       },
       "log msg trace Warning", ""},
      // The project's callback types.
      {"ObjectComparison",
       [&](ObjectRef d) { return std::to_string(ManagedDelegate<int32_t(std::string, std::string)>{d}("a", "b")); },
       "compare a b", "-1"},
      {"TweenDone",
       [](ObjectRef d) {
         ManagedDelegate<void()>{d}();
         return "";
       },
       "tween", ""},
      {"AsyncDone",
       [&](ObjectRef d) {
         ManagedDelegate<void(ObjectRef)>{d}(New("NewAsyncResult"));
         return "";
       },
       "async True", ""},
      {"Vector2Callback",
       [](ObjectRef d) {
         // The vector is passed by value as a struct; different components with different signs
         // would show a swapped or misread field.
         ManagedDelegate<void(Engine::Vector2)>{d}(Engine::Vector2(1.5f, -2));
         return "";
       },
       "vector2 1.5,-2", ""},
      {"TimerComplete",
       [](ObjectRef d) {
         ManagedDelegate<void()>{d}();
         return "";
       },
       "timer done", ""},
      {"IntComparison", [](ObjectRef d) { return std::to_string(ManagedDelegate<int32_t(int32_t, int32_t)>{d}(4, 4)); },
       "compare 4 4", "0"},
      {"FloatSetter",
       [](ObjectRef d) {
         ManagedDelegate<void(float)>{d}(-0.25f);
         return "";
       },
       "set -0.25", ""},
      {"TimerUpdate",
       [](ObjectRef d) {
         ManagedDelegate<void(float)>{d}(0.5f);
         return "";
       },
       "timer 0.5", ""},
      {"LongPredicate", [](ObjectRef d) { return Text(ManagedDelegate<bool(int64_t)>{d}(int64_t{3} << 32)); },
       "long 12884901888", "true"},
      {"Vector3Getter", [](ObjectRef d) { return Text(ManagedDelegate<Engine::Vector3()>{d}()); }, "get vector3",
       "1.500000 -2.000000 0.100000"},
      {"Vector3Setter",
       [](ObjectRef d) {
         ManagedDelegate<void(Engine::Vector3)>{d}(Engine::Vector3(1, 2, 3));
         return "";
       },
       "set 1,2,3", ""},
      {"QuaternionGetter",
       [](ObjectRef d) {
         // Returns a struct by value. x and w are its first and last fields, so a shifted or
         // truncated copy would show in one of them.
         Engine::Quaternion q = ManagedDelegate<Engine::Quaternion()>{d}();
         return std::to_string(q.x) + " " + std::to_string(q.w);
       },
       "get quaternion", "0.500000 0.500000"},
      {"QuaternionSetter",
       [](ObjectRef d) {
         ManagedDelegate<void(Engine::Quaternion)>{d}(Engine::Quaternion(0, 0, 0, 1));
         return "";
       },
       "set 0,0,0,1", ""},
      {"ObjectIntPairComparison",
       [&](ObjectRef d) {
         // The result 1 follows the values, 2 against 1; ordering by the keys "a" and "b" would
         // give -1, so the row shows that both halves of a pair arrive.
         return std::to_string(ManagedDelegate<int32_t(ObjectRef, ObjectRef)>{d}(New("NewObjectIntPair", {"a", 2}),
                                                                                 New("NewObjectIntPair", {"b", 1})));
       },
       "compare [a, 2] [b, 1]", "1"},
      {"LongObjectPairComparison",
       [&](ObjectRef d) {
         return std::to_string(ManagedDelegate<int32_t(ObjectRef, ObjectRef)>{d}(
             New("NewLongObjectPair", {int64_t{1}, "x"}), New("NewLongObjectPair", {int64_t{2}, "y"})));
       },
       "compare [1, x] [2, y]", "-1"},
      {"IntIntPairComparison",
       [&](ObjectRef d) {
         // Keys and values both differ, yet the result is 0: the sums 1 + 5 and 3 + 3 are equal,
         // so all four numbers have to arrive intact.
         return std::to_string(ManagedDelegate<int32_t(ObjectRef, ObjectRef)>{d}(New("NewIntIntPair", {1, 5}),
                                                                                 New("NewIntIntPair", {3, 3})));
       },
       "compare [1, 5] [3, 3]", "0"},
      {"IntFloatPairComparison",
       [&](ObjectRef d) {
         // 0.5 against 0.25 gives 1, although the keys 1 and 2 are in the opposite order.
         return std::to_string(ManagedDelegate<int32_t(ObjectRef, ObjectRef)>{d}(New("NewIntFloatPair", {1, 0.5f}),
                                                                                 New("NewIntFloatPair", {2, 0.25f})));
       },
       "compare 1=0.5 2=0.25", "1"},
      {"Evaluator",
       [&](ObjectRef d) { return ManagedDelegate<std::string(ObjectRef)>{d}(New("NewMatch", {"level 42"})); },
       "match 42", "<42>"},
      {"TrackCallback",
       [&](ObjectRef d) {
         ManagedDelegate<void(ObjectRef)>{d}(New("NewTrackEntry", {"idle"}));
         return "";
       },
       "track 1 idle", ""},
      {"VideoCallback",
       [&](ObjectRef d) {
         ManagedDelegate<void(ObjectRef)>{d}(New("NewVideoPlayer"));
         return "";
       },
       "video True", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.factory);
    // A fresh delegate for each row, so no row depends on a callback that an earlier one has used.
    ObjectRef delegate = Make(row.factory);
    EXPECT_TRUE(Accepted(delegate)) << "no registration step accepts " << delegate.ToString();
    // Drops anything noted so far, so the comparison after the call sees this row's notes only.
    Take();
    EXPECT_EQ(row.call(delegate), row.result);
    // Also proves the single call: a callback run twice would leave its note twice, and one never
    // run would leave none.
    EXPECT_EQ(Take(), row.calls);
  }
}

TEST_F(DelegateShapes, AManagedComparisonSortsANativeList) {
  // The comparison puts even numbers first, ascending, and odd numbers after them, descending, an
  // order that no native default would produce by accident.
  ManagedDelegate<int32_t(int32_t, int32_t)> evensFirst(Make("EvensFirst"));
  std::vector<int32_t> list = {7, 4, 1, 8, 3, 2, 9, 6};
  // std::sort needs a strict "comes before", so the three-way result is reduced to "below zero";
  // equal elements give 0 and therefore false, as the algorithm requires.
  std::sort(list.begin(), list.end(), [&](int32_t a, int32_t b) { return evensFirst(a, b) < 0; });
  EXPECT_EQ(list, (std::vector<int32_t>{2, 4, 6, 8, 9, 7, 3, 1}));
}

TEST_F(DelegateShapes, AThrowingCallbackReachesTheNativeCallerWithItsManagedTrace) {
  ManagedDelegate<int32_t(int32_t, int32_t)> failing(Make("ThrowingComparison"));
  try {
    // The result does not matter; the line after it is reached only if the exception was lost on
    // the way.
    failing(1, 2);
    FAIL() << "the callback's exception did not reach native code";
  } catch (const Runtime::ManagedException& e) {
    EXPECT_EQ(e.Type(), "System.InvalidOperationException");
    EXPECT_EQ(e.Message(), "cannot compare 1 and 2");
    // The exception's data entries have to cross as well; the fallback text turns a missing entry
    // into a readable mismatch.
    EXPECT_EQ(e.DataValue("pair").value_or("<none>"), "1,2");
    // Stops the test here when there is no inner exception, since the next lines dereference it.
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->Type(), "System.ArgumentException");
    EXPECT_EQ(e.InnerException()->Message(), "inner cause");
    const std::string trace = e.ManagedStackTrace();
    EXPECT_NE(trace.find("HotUpdateScripts.Shapes.Fail"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Shapes.cs:"), std::string::npos) << "the trace names the file and line: " << trace;
  }
}

TEST_F(DelegateShapes, AWorkerThreadIsAttachedByItsFirstCallAndStaysOneManagedThread) {
  ManagedDelegate<void(Engine::Vector3)> setter(Make("Vector3Setter"));
  ManagedDelegate<bool(std::string)> predicate(Make("TextPredicate"));
  ManagedDelegate<int32_t()> threadId(Make("ThreadId"));
  // Read on the main thread before the worker exists, as the id to compare the worker's with.
  const int32_t mainId = threadId();
  struct Seen {
    // The flags start at the opposite of what is expected, so a worker that never filled them in
    // cannot pass the checks.
    bool attachedBefore = true, attachedAfter = false, result = false;
    int32_t first = 0, second = 0;
  } seen;
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    try {
      // Has to come before the first delegate call, because that call is what attaches the thread.
      seen.attachedBefore = Runtime::IsThreadAttached();
      setter(Engine::Vector3(0, 0.5f, 0));
      seen.attachedAfter = Runtime::IsThreadAttached();
      seen.first = threadId();
      seen.result = predicate("knight");
      seen.second = threadId();
      // Signalled after the last write to seen, so a ready future means that all the calls are
      // over.
      done.set_value();
    } catch (...) {
      // An exception leaving a thread function would end the program, so it is carried to the main
      // thread instead.
      done.set_exception(std::current_exception());
    }
  });
  if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    worker.detach();
    FAIL() << "the worker's calls did not finish within 30 s";
  }
  // Joined before get(), which rethrows a failure of the worker: unwinding past a thread that is
  // still joinable would terminate the program.
  worker.join();
  finished.get();
  EXPECT_FALSE(seen.attachedBefore);
  EXPECT_TRUE(seen.attachedAfter);
  EXPECT_TRUE(seen.result);
  EXPECT_NE(seen.first, mainId);
  // The worker made another managed call between the two readings, so equal ids show that it did
  // not become a new managed thread with each call.
  EXPECT_EQ(seen.first, seen.second) << "a second call reuses the thread's attachment";
  // Both notes were made on the worker and are read here on the main thread, in call order; asking
  // for the thread id leaves no note.
  EXPECT_EQ(Take(), "set 0,0.5,0|text knight");
}

}  // namespace
}  // namespace KavraTest
