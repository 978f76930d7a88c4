// GC handles: strong and weak, equality and hashing that survive the moving collector.

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/gc_handle.h"
#include "runtime/host.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// Objects made on another thread leave no stale pointer on this thread's stack, which the conservative
// stack scan would otherwise treat as a reference (and pin).
template <typename F>
void OnWorker(F&& f) {
  // Joining at once makes the call synchronous. The callable may therefore capture the caller's
  // locals by reference, and what it stored in them is visible when this returns. The worker's
  // stack is gone by then too.
  std::thread worker(std::forward<F>(f));
  worker.join();
}

// Five rounds of managed garbage, each followed by a collection. Callers rely on it for two
// things: unreferenced objects are cleared, and surviving ones get a chance to move.
void Churn(const FixtureDomain& f) {
  Method* churn = f.Type("HotUpdateScripts.Garbage").FindMethod("Churn", 1);
  for (int i = 0; i < 5; ++i) {
    churn->Invoke(nullptr, {200000});
    Host::Get().CollectGarbage();
  }
}

TEST(GcHandle, StrongKeepsItsTargetAliveAndWeakDoesNot) {
  FixtureDomain f = LoadFixture();
  Class& animal = f.Type("HotUpdateScripts.Animal");
  // The handles live outside the worker and the object references inside it, so after the join
  // only the strong handle keeps an object alive.
  GcHandle strong, weak, weakOfStrong;
  OnWorker([&] {
    weak = GcHandle::Weak(animal.Instantiate());
    ObjectRef kept = animal.Instantiate();
    strong = GcHandle::Strong(kept);
    weakOfStrong = GcHandle::Weak(kept);
  });
  Churn(f);
  // A weak handle stays held after its object dies: IsHeld speaks of the handle, Target of the
  // object. Code that wants to know whether the object still exists has to look at Target.
  EXPECT_TRUE(weak.IsHeld());
  EXPECT_TRUE(weak.Target().IsNull()) << "nothing else referenced it";
  EXPECT_FALSE(strong.Target().IsNull());
  EXPECT_EQ(weakOfStrong.Target(), strong.Target());
  EXPECT_TRUE(weakOfStrong == strong);
  EXPECT_FALSE(weak == strong);
}

TEST(GcHandle, EqualityAndHashSurviveTheCollectorMovingObjects) {
  FixtureDomain f = LoadFixture();
  Class& animal = f.Type("HotUpdateScripts.Animal");
  constexpr int kCount = 200;
  std::vector<GcHandle> handles;
  std::vector<int32_t> hashes;
  std::vector<MonoObject*> addresses;  // only compared, never followed
  OnWorker([&] {
    for (int i = 0; i < kCount; ++i) {
      handles.push_back(GcHandle::Strong(animal.Instantiate()));
      hashes.push_back(handles.back().Hash());
      addresses.push_back(handles.back().Target().Raw());
    }
  });
  std::unordered_set<GcHandle, GcHandleHash> set;
  // The set gets handles of its own through Clone, so `handles` keeps the originals for the
  // lookups after the collections.
  for (const GcHandle& h : handles) set.insert(h.Clone());

  Churn(f);

  int moved = 0;
  for (int i = 0; i < kCount; ++i) {
    ObjectRef target = handles[i].Target();
    // The comparison adds 1 for an object whose address changed and 0 otherwise. Unless at least
    // one moved, the hash and lookup checks would pass even for hashes taken from addresses.
    moved += target.Raw() != addresses[i];
    EXPECT_EQ(handles[i].Hash(), hashes[i]);
    EXPECT_EQ(target.IdentityHash(), hashes[i]);
    EXPECT_TRUE(set.count(handles[i])) << "handle " << i << " not found after the collections";
  }
  EXPECT_GT(moved, 0) << "the collector moved nothing, so this test proved nothing";
  EXPECT_EQ(set.size(), static_cast<std::size_t>(kCount));
}

TEST(GcHandle, MovesAndResetsAsAnOwningValue) {
  FixtureDomain f = LoadFixture();
  ObjectRef dog = f.Type("HotUpdateScripts.Dog").Instantiate();
  GcHandle a = GcHandle::Strong(dog);
  EXPECT_EQ(f.domain->LiveHandleCount(), 1u);
  // A move passes the handle on without making another, so the live count stays at 1 and the
  // source is left empty. Clone is what makes a second handle to the same object.
  GcHandle b = std::move(a);
  EXPECT_FALSE(a.IsHeld());
  EXPECT_EQ(b.Target(), dog);
  GcHandle c = b.Clone();
  EXPECT_EQ(f.domain->LiveHandleCount(), 2u);
  EXPECT_TRUE(b == c);
  // Assigning an empty handle releases the one held before, which takes the count from 2 to 1; the
  // Reset below takes it to 0.
  c = GcHandle();
  EXPECT_EQ(f.domain->LiveHandleCount(), 1u);
  b.Reset();
  EXPECT_EQ(f.domain->LiveHandleCount(), 0u);
  EXPECT_TRUE(a == c);  // two empty handles
  // Null gives an empty handle, not a held handle with a null target.
  EXPECT_FALSE(GcHandle::Strong(nullptr).IsHeld());
}

}  // namespace
}  // namespace Runtime::Testing
