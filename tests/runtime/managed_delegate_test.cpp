// Managed delegates held by native code, called with marshalled arguments, from the main thread and from
// worker threads the runtime has never seen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/vector3.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/host.h"
#include "runtime/managed_delegate.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/thread_attach.h"

namespace Runtime::Testing {
namespace {

// Invokes a static factory without arguments and returns whatever object it makes. The result need
// not be a delegate: the check against the C++ signature happens when a ManagedDelegate is
// constructed from it.
ObjectRef Make(const FixtureDomain& f, const char* factory) {
  return f.Type("HotUpdateScripts.Callbacks").FindMethod(factory, 0)->Invoke(nullptr);
}

// Runs `work` on a new thread and waits for it with a bound, failing (not hanging) when it does not finish.
void RunOnNewThread(const std::function<void()>& work) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    try {
      work();
      done.set_value();
    } catch (...) {
      // An exception leaving a thread's function would terminate the process. Stored in the
      // promise, it is rethrown on the calling thread by finished.get().
      done.set_exception(std::current_exception());
    }
  });
  if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    worker.detach();
    FAIL() << "the worker thread did not finish within 30 s";
  }
  // Joining comes before get(), because get() may rethrow, and destroying a thread that is still
  // joinable terminates the process.
  worker.join();
  finished.get();
}

TEST(ManagedDelegate, CallsWithMarshalledArgumentsAndResults) {
  FixtureDomain f = LoadFixture();
  ManagedDelegate<int(int, int)> add(Make(f, "Adder"));
  EXPECT_EQ(add(2, 3), 5);
  ManagedDelegate<std::string(std::string)> upper(Make(f, "Upper"));
  EXPECT_EQ(upper("shout"), "SHOUT");
  // The same factory is bound with const char* here because a std::string has no null value to
  // pass.
  ManagedDelegate<std::string(const char*)> upperOfNull(Make(f, "Upper"));
  EXPECT_EQ(upperOfNull(nullptr), "null");
  ManagedDelegate<float(Engine::Vector3)> length(Make(f, "Length"));
  // The length is sqrt(9 + 16 + 0) = 5, which a float holds exactly, so plain equality is enough.
  EXPECT_EQ(length(Engine::Vector3(3, 4, 0)), 5.0f);
  ManagedDelegate<bool(bool)> negate(Make(f, "Not"));
  EXPECT_FALSE(negate(true));
  // Drains what was logged before, so the second Take can be compared with exactly one entry.
  ProbeLog::Take();
  ManagedDelegate<void(std::string)> record(Make(f, "Recorder"));
  record("recorded");
  EXPECT_EQ(ProbeLog::Take(), std::vector<std::string>{"recorded"});
}

TEST(ManagedDelegate, RefusesWhatDoesNotFitAndReportsManagedFailures) {
  FixtureDomain f = LoadFixture();
  // Adder takes two ints, so a signature with one is refused by the constructor, before any call
  // is made.
  EXPECT_THROW((ManagedDelegate<int(int)>(Make(f, "Adder"))), Engine::Exception);
  EXPECT_THROW((ManagedDelegate<void()>(Make(f, "NotADelegate"))), Engine::Exception);
  // Null is accepted, unlike a misfit, and gives an empty delegate.
  EXPECT_TRUE(ManagedDelegate<void()>(nullptr).IsEmpty());
  ManagedDelegate<void()> thrower(Make(f, "Thrower"));
  try {
    thrower();
    FAIL() << "no exception";
  } catch (const ManagedException& e) {
    EXPECT_EQ(e.Type(), "System.InvalidOperationException");
    EXPECT_EQ(e.Message(), "delegate failed");
  }
}

TEST(ManagedDelegate, ComparesAsTheRuntimeDoes) {
  FixtureDomain f = LoadFixture();
  // Each conversion of a method group makes a new delegate object; they are still equal.
  ManagedDelegate<void(std::string)> a(Make(f, "MethodGroup")), b(Make(f, "MethodGroup")),
      other(Make(f, "OtherMethodGroup"));
  // The handles name two distinct objects, so comparing handles cannot tell whether two delegates
  // are equal; Equals has to be used.
  EXPECT_FALSE(a.Handle() == b.Handle());
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(other));
}

TEST(ManagedDelegate, IsCalledFromWorkerThreadsTheRuntimeDidNotKnow) {
  FixtureDomain f = LoadFixture();
  ManagedDelegate<int()> counter(Make(f, "Counter"));
  ManagedDelegate<int()> threadId(Make(f, "ManagedThreadId"));
  // Taken on the test's own thread, to show later that each worker ran under a different managed
  // thread id.
  const int mainId = threadId();
  constexpr int kThreads = 4, kCalls = 100;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<int> ids(kThreads);
  std::vector<char> attachedBefore(kThreads, 1);  // not vector<bool>: each thread writes its own element
  std::vector<std::thread> workers;
  std::vector<std::promise<void>> done(kThreads);
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      // Must be read before the first delegate call, because that call attaches the thread.
      attachedBefore[t] = IsThreadAttached();
      // Each worker touches only its own element of vectors sized beforehand, so these writes need
      // no lock. The counter itself is shared by all four.
      for (int i = 0; i < kCalls; ++i) seen[t].push_back(counter());
      ids[t] = threadId();
      // Set last, so a ready future means this worker's results are complete.
      done[t].set_value();
    });
  for (int t = 0; t < kThreads; ++t)
    if (done[t].get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      for (auto& w : workers) w.detach();
      FAIL() << "worker " << t << " did not finish within 30 s";
    }
  for (auto& w : workers) w.join();

  // The set folds duplicates together. Four workers with 100 calls each must leave 400 distinct
  // values; two calls that got the same count would leave fewer.
  std::set<int> values;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_FALSE(attachedBefore[t]);
    EXPECT_NE(ids[t], mainId);
    values.insert(seen[t].begin(), seen[t].end());
  }
  EXPECT_EQ(values.size(), static_cast<std::size_t>(kThreads * kCalls)) << "every call counted once";
}

// A pool-like worker, attached by its first call (or by an attach scope it holds for its life), then idle in
// native code while the domain is collected and unloaded.
void IdleWorkerDuringUnload(bool holdsAttachScope) {
  FixtureDomain f = LoadFixture();
  ManagedDelegate<int(int, int)> add(Make(f, "Adder"));
  ManagedDelegate<int()> threadId(Make(f, "ManagedThreadId"));  // gives the thread a managed Thread object
  std::mutex mutex;
  std::condition_variable wake;
  bool called = false, release = false;
  std::thread worker([&] {
    // The optional makes the scope conditional, yet keeps it alive until the lambda ends, which is
    // after the wait below.
    std::optional<ThreadAttachScope> scope;
    if (holdsAttachScope) scope.emplace();
    // Multiplying by zero makes the threadId call without changing the sum: 1 + 2 + 0 = 3.
    int sum = add(1, 2) + threadId() * 0;
    std::unique_lock lock(mutex);
    called = sum == 3;
    wake.notify_all();
    // Waiting gives up the mutex and parks the worker in native code. The predicate covers
    // spurious wakeups and a release that was set before the wait began.
    wake.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wake.wait_for(lock, std::chrono::seconds(30), [&] { return called; }))
        << "the worker's call did not finish";
  }
  // The unloader captures its own copy of this pointer, so the promise outlives this function if
  // that thread has to be detached.
  auto unloaded = std::make_shared<std::promise<void>>();
  std::future<void> done = unloaded->get_future();
  std::thread unloader([&, unloaded] {
    Host::Get().CollectGarbage();
    f.domain->Unload();
    unloaded->set_value();
  });
  // The outcome is only noted here. The worker is released and joined first in either case, and
  // the verdict follows once it can no longer hold anything up.
  bool finished = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  wake.notify_all();
  worker.join();
  if (!finished) {
    unloader.detach();
    FAIL() << "a collection or the unload waited for the idle worker for 30 s";
  }
  unloader.join();
  EXPECT_FALSE(f.domain->IsLoaded());
}

// A failed assertion in the helper returns from the helper alone, so the second case still runs
// after the first has failed.
TEST(ManagedDelegate, AnIdleAttachedThreadHoldsUpNeitherCollectionsNorUnloads) {
  {
    SCOPED_TRACE("attached by its first call");
    IdleWorkerDuringUnload(false);
  }
  {
    SCOPED_TRACE("attached by a scope it holds");
    IdleWorkerDuringUnload(true);
  }
}

TEST(ManagedDelegate, AnAttachScopeAttachesOnlyForItsLifetime) {
  FixtureDomain f = LoadFixture();
  ManagedDelegate<int(int, int)> add(Make(f, "Adder"));
  // A new thread is needed because the check must start from one that is not attached yet.
  RunOnNewThread([&] {
    EXPECT_FALSE(IsThreadAttached());
    {
      ThreadAttachScope attach;
      EXPECT_TRUE(IsThreadAttached());
      EXPECT_EQ(add(20, 22), 42);
    }
    // The call to add inside the scope must not leave an attachment of its own behind.
    EXPECT_FALSE(IsThreadAttached());
  });
}

TEST(ManagedDelegate, FailsCleanlyOnceItsDomainHasUnloaded) {
  FixtureDomain f = LoadFixture();
  ManagedDelegate<int(int, int)> add(Make(f, "Adder"));
  f.domain->Unload();
  // The delegate object survives the unload but no longer refers to anything, so it reports itself
  // empty.
  EXPECT_TRUE(add.IsEmpty());
  try {
    add(1, 2);
    FAIL() << "called into an unloaded domain";
  } catch (const Engine::Exception& e) {
    // Calling it raises the same exception type that managed code gets from invoking a null
    // delegate.
    EXPECT_EQ(e.Type(), "System.NullReferenceException");
  }
}

}  // namespace
}  // namespace Runtime::Testing
