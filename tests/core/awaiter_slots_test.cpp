/*
 * Checks a fixed table of slots through which awaiting code is resumed. Take hands out a use, made
 * of a slot index and a generation, OnCompleted attaches continuations to it, and Complete frees
 * the slot, runs them and can store an exception that GetResult rethrows. The generation separates
 * an ended use from a later one in the same slot, which is what most of the single-threaded tests
 * probe. The contention tests then let threads take, complete and await at the same time.
 */
#include "core/awaiter_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/thread_task_awaiter.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace Kavra::Core {
namespace {

using Use = AwaiterSlots::Use;

TEST(AwaiterSlots, TakesTheLowestFreeSlotAndRefusesTheOneAfterTheLast) {
  AwaiterSlots slots;
  EXPECT_EQ(slots.Take().index, 0);
  const Use second = slots.Take();
  EXPECT_EQ(second.index, 1);
  slots.Complete(0);
  EXPECT_EQ(slots.Take().index, 0) << "a freed slot is the lowest free one again";
  EXPECT_EQ(slots.Take().index, 2);

  // Slots 0, 1 and 2 are already taken, so the loop fills the table from 3 up to the last index,
  // 9999.
  for (int32_t i = 3; i < AwaiterSlots::Size; ++i) ASSERT_EQ(slots.Take().index, i);
  EXPECT_EQ(slots.TakenCount(), AwaiterSlots::Size);
  try {
    (void)slots.Take();
    FAIL() << "the 10,001st slot was handed out";
  } catch (const Engine::Exception& e) {
    EXPECT_STREQ(e.what(), "ThreadMgr: ThreadTaskAwaiter is full!");
    EXPECT_EQ(e.Type(), "System.Exception");
  }
  slots.Complete(9999);
  EXPECT_EQ(slots.Take().index, 9999) << "the last slot is usable";
}

TEST(AwaiterSlots, CompletingOutsideTheTableOrAFreeSlotDoesNothing) {
  AwaiterSlots slots;
  const Use use = slots.Take();
  int runs = 0;
  slots.OnCompleted(use, OwnedAction([&] { ++runs; }));
  // -1 and 10000 lie just outside the table, while 1 and 5000 are inside it but free. Both forms
  // of Complete must ignore them and leave the use in slot 0 alone.
  for (int32_t index : {-1, 10000, 1, 5000}) {
    SCOPED_TRACE(index);
    slots.Complete(index);
    EXPECT_FALSE(slots.Complete(Use{index, 0}));
  }
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(slots.IsTaken(0));
  // Completing by index ends whichever use holds the slot at that moment. Completing by use also
  // compares the generation, so it can refuse a stale one.
  slots.Complete(0);
  EXPECT_EQ(runs, 1);
  slots.Complete(0);  // free now
  EXPECT_EQ(runs, 1);
}

TEST(AwaiterSlots, AnEndedUseStaysEndedWhenItsSlotIsReused) {
  AwaiterSlots slots;
  const Use first = slots.Take();
  ThreadTaskAwaiter firstAwaiter(slots, first);
  EXPECT_FALSE(firstAwaiter.IsCompleted());
  ASSERT_TRUE(slots.Complete(first));
  EXPECT_TRUE(firstAwaiter.IsCompleted());

  const Use second = slots.Take();
  ASSERT_EQ(second.index, first.index);
  // The index alone cannot tell the two uses apart. The generation is what lets the old awaiter
  // stay completed while the new one is pending.
  EXPECT_NE(second.generation, first.generation);
  ThreadTaskAwaiter secondAwaiter(slots, second);
  EXPECT_TRUE(firstAwaiter.IsCompleted()) << "the reuse must not bring the ended use back";
  EXPECT_FALSE(secondAwaiter.IsCompleted());

  std::vector<std::string> order;
  firstAwaiter.OnCompleted(OwnedAction([&] { order.push_back("late await of the first use"); }));
  EXPECT_EQ(order, std::vector<std::string>{"late await of the first use"}) << "awaiting an ended use resumes at once";
  EXPECT_FALSE(slots.Complete(first)) << "a stale completion must not end the reuse";
  EXPECT_FALSE(secondAwaiter.IsCompleted());

  secondAwaiter.OnCompleted(OwnedAction([&] { order.push_back("second"); }));
  slots.Complete(second.index);
  EXPECT_EQ(order, (std::vector<std::string>{"late await of the first use", "second"}))
      << "the reused slot carries no continuation from its previous use";
}

TEST(AwaiterSlots, TheFailureOfAUseIsRethrownToItsAwaiterOnly) {
  AwaiterSlots slots;
  const Use failing = slots.Take();
  bool sawFailure = false;
  slots.OnCompleted(failing, OwnedAction([&] {
                      // Still readable inside the continuation: the slot is not reused before it returns.
                      try {
                        slots.GetResult(failing);
                      } catch (const std::runtime_error& e) {
                        sawFailure = std::string(e.what()) == "boom";
                      }
                    }));
  // The continuations run before Complete returns, which is why the flag can be checked on the
  // next line.
  slots.Complete(failing, std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_TRUE(sawFailure);
  EXPECT_THROW(slots.GetResult(failing), std::runtime_error) << "and afterwards, for a stored awaiter";

  // The failure belongs to the use and not to the slot, so the new use of the same index must not
  // see it.
  const Use reuse = slots.Take();
  ASSERT_EQ(reuse.index, failing.index);
  EXPECT_NO_THROW(slots.GetResult(reuse));
  slots.Complete(reuse);
  EXPECT_NO_THROW(slots.GetResult(reuse)) << "a successful use of the same slot reports success";
  EXPECT_THROW(slots.GetResult(failing), std::runtime_error) << "a success does not wipe an earlier failure";
}

TEST(AwaiterSlots, ContinuationsRunInOrderAndAThrowingOneIsLogged) {
  Engine::ScopedLogCapture log;
  AwaiterSlots slots;
  const Use use = slots.Take();
  std::vector<int> order;
  slots.OnCompleted(use, OwnedAction([&] { order.push_back(1); }));
  slots.OnCompleted(use, OwnedAction([&] {
                      order.push_back(2);
                      // The exception must stay inside Complete: it is logged, the third
                      // continuation still runs, and the slot is freed.
                      throw std::runtime_error("continuation failed");
                    }));
  slots.OnCompleted(use, OwnedAction([&] { order.push_back(3); }));
  slots.Complete(use.index);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(log->Contains("continuation failed"));
  EXPECT_FALSE(slots.IsTaken(use.index));
}

TEST(AwaiterSlots, PurgeDropsOnlyTheContinuationsAndFailuresOfOneOwner) {
  AwaiterSlots slots;
  int unloading = 0;
  int staying = 0;
  const Use a = slots.Take();
  const Use b = slots.Take();
  // The second argument marks the owner. The address of the counter serves purely as an identity
  // here; the continuation without an owner on the same slot has to survive the purge.
  slots.OnCompleted(a, OwnedAction([&] { ++unloading; }, &unloading));
  slots.OnCompleted(a, OwnedAction([&] { ++staying; }));
  slots.OnCompleted(b, OwnedAction([&] { ++unloading; }, &unloading));
  // One continuation on each of the two slots carries this owner, hence 2.
  EXPECT_EQ(slots.PurgeContinuations(&unloading), 2u);
  // The failure is tagged with the owner as well. The earlier purge of continuations does not
  // affect it, so GetResult throws until PurgeFailures removes it.
  slots.Complete(a, std::make_exception_ptr(std::runtime_error("from the domain")), &unloading);
  slots.Complete(b);
  EXPECT_EQ(unloading, 0);
  EXPECT_EQ(staying, 1);
  EXPECT_THROW(slots.GetResult(a), std::runtime_error);
  slots.PurgeFailures(&unloading);
  EXPECT_NO_THROW(slots.GetResult(a));
}

// Several threads take and complete slots at once: no slot is handed out twice while taken, and with nothing
// freed the slots taken are exactly the lowest ones.
TEST(AwaiterSlotsContention, ThreadsGetDistinctSlotsLowestFirst) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 600;
  AwaiterSlots slots;
  std::vector<std::vector<Use>> taken(kThreads);
  // All threads wait here so that they really compete. The barrier can be used again, and the
  // churn phase below does so with the same number of threads.
  std::barrier start(kThreads);
  {
    // A jthread joins when it is destroyed, so the end of this block waits for every thread before
    // `taken` is read. Inside, each thread touches just its own vector, which therefore needs no
    // lock.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int i = 0; i < kPerThread; ++i) taken[t].push_back(slots.Take());
      });
  }
  std::vector<int32_t> all;
  for (const auto& uses : taken)
    for (const Use& use : uses) all.push_back(use.index);
  std::sort(all.begin(), all.end());
  // 8 * 600 = 4800 slots are taken, well below the size of the table, so no Take fails. Sorted,
  // the indices must be 0 to 4799.
  ASSERT_EQ(all.size(), size_t{kThreads * kPerThread});
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<int32_t>(i)) << "duplicate or gap";

  // Now churn: each thread completes its uses and takes new ones while the others do the same.
  std::atomic<int> completedTwice{0};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int round = 0; round < 20; ++round) {
          for (Use& use : taken[t]) {
            // Each thread gives a slot back before it takes another, so the total never rises
            // above 4800. A false result means that the use had already been ended by someone
            // else.
            if (!slots.Complete(use)) completedTwice.fetch_add(1);
            use = slots.Take();
          }
        }
      });
  }
  EXPECT_EQ(completedTwice.load(), 0) << "another thread was handed a slot that was still taken";
  all.clear();
  for (const auto& uses : taken)
    for (const Use& use : uses) all.push_back(use.index);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a slot is held twice";
  EXPECT_EQ(slots.TakenCount(), kThreads * kPerThread);
  for (const auto& uses : taken)
    for (const Use& use : uses) slots.Complete(use);
  EXPECT_EQ(slots.TakenCount(), 0);
  EXPECT_EQ(slots.Take().index, 0);
}

// An awaiter on one thread and the completion on another: the continuation runs exactly once, whoever wins.
TEST(AwaiterSlotsContention, AwaitAndCompletionRacingResumeExactlyOnce) {
  constexpr int kRounds = 2000;
  AwaiterSlots slots;
  std::vector<Use> uses(kRounds);
  for (Use& use : uses) {
    // The slot is taken, freed and taken again, so round i ends up holding slot i in a later
    // generation and all 2000 uses are open when the race begins.
    use = slots.Take();
    slots.Complete(use.index);  // cycle generations too
    use = slots.Take();
  }
  // The counters are atomic because a continuation may run on either thread: on the completing one
  // if it was attached in time, or on the awaiting one if the use had already ended.
  std::vector<std::atomic<int>> runs(kRounds);
  std::barrier start(2);
  {
    std::jthread awaiter([&] {
      start.arrive_and_wait();
      // The continuation captures i by value, as it may run after the loop has moved on.
      for (int i = 0; i < kRounds; ++i)
        ThreadTaskAwaiter(slots, uses[i]).OnCompleted(OwnedAction([&runs, i] { runs[i].fetch_add(1); }));
    });
    std::jthread completer([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i) slots.Complete(uses[i]);
    });
  }
  // Both threads have been joined by now. A count of 0 would be a lost wake-up and 2 a double one.
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(runs[i].load(), 1) << "round " << i;
  EXPECT_EQ(slots.TakenCount(), 0);
}

}  // namespace
}  // namespace Kavra::Core
