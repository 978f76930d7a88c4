/*
 * Pins down the order in which the dispatcher runs registered work and what happens when that work
 * changes the lists, resets them or throws. A frame runs the physics list, then once-tasks and the
 * per-frame list, then a late update that does creation and enabling, starts, and the late list.
 * Objects with pending creation or start entries are held back, and their repeating entries are
 * skipped meanwhile. The tests register work that writes tags to a shared trace or bumps counters,
 * then compare the result frame by frame; the order of tags is part of the expectation.
 */
#include "core/life_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "core/life_cycle_fixture.h"
#include "engine/frame_loop.h"
#include "engine/game_time.h"
#include "engine/scene_manager.h"

namespace Kavra::Core::Testing {
namespace {

using LifeCycleOrderTest = LifeCycleTest;
using LifeCycleTaskTest = LifeCycleTest;
using LifeCycleChangeTest = LifeCycleTest;
using LifeCycleFailureTest = LifeCycleTest;
using LifeCycleInstanceTest = LifeCycleTest;

// --- Order ---------------------------------------------------------------------------------------------------

TEST_F(LifeCycleOrderTest, ObjectWokenInAFrameCreatesEnablesAndStartsInEngineOrder) {
  Body& b = Make("B");
  RegisterAll(b, "B");
  Frame();  // B: awake, enable
  Frame();  // B: start, late
  ASSERT_EQ(Frame(), (Trace{"B.fixed", "B.update", "B.late"}));

  // A wakes from a once-task that turns true in frame N's per-frame pass, as adaptors do.
  Body& a = Make("A");
  // The condition is false at the call, so the task is queued; setting the flag afterwards moves
  // A's registration into the next per-frame pass.
  bool awake = false;
  mgr->AddOnceTaskItem(
      a, [&] { RegisterAll(a, "A"); }, [&] { return awake; });
  awake = true;

  EXPECT_EQ(Frame(), (Trace{"B.fixed", "B.update", "A.awake", "A.enable", "B.late"})) << "frame N";
  // A is still held back in the physics and per-frame passes, yet its start runs ahead of the late
  // list, so its late entry already runs in this frame.
  EXPECT_EQ(Frame(), (Trace{"B.fixed", "B.update", "A.start", "B.late", "A.late"})) << "frame N+1";
  EXPECT_EQ(Frame(), (Trace{"B.fixed", "A.fixed", "B.update", "A.update", "B.late", "A.late"})) << "frame N+2";
}

TEST_F(LifeCycleOrderTest, ObjectsCreatedByLateWorkStartAFrameLater) {
  // C is registered by A's creation call, inside the creation pass: its creation waits for the next late
  // update, its start one more.
  Body& a = Make("A");
  Body& c = Make("C");
  mgr->AddAwakeItem(a, [&] {
    trace.push_back("A.awake");
    mgr->AddAwakeItem(c, Note("C.awake"));
    mgr->AddStartItem(c, Note("C.start"));
    mgr->AddLateUpdateItem(c, Note("C.late"), &c.Owner());
  });
  mgr->AddStartItem(a, Note("A.start"));

  EXPECT_EQ(Frame(), (Trace{"A.awake"}));
  // Creation work goes ahead of start work in a late update. C's start is still pending here
  // because C was only created in this pass.
  EXPECT_EQ(Frame(), (Trace{"C.awake", "A.start"}));
  EXPECT_EQ(Frame(), (Trace{"C.start", "C.late"}));
  EXPECT_EQ(Frame(), (Trace{"C.late"}));
}

TEST_F(LifeCycleOrderTest, CreationEntryWithoutWorkStillHoldsBackTheStart) {
  Body& a = Make("A");
  mgr->AddAwakeItem(a);
  mgr->AddStartItem(a, Note("A.start"));
  mgr->AddUpdateItem(a, Note("A.update"), &a.Owner());
  // Frame 1 handles the empty creation entry and frame 2 the start, whose late update comes after
  // the per-frame pass, so the update entry has to wait for frame 3.
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(Frame(), (Trace{"A.start"}));
  EXPECT_EQ(Frame(), (Trace{"A.update"}));
  EXPECT_EQ(mgr->GetCounts().awake, 0u);
}

TEST_F(LifeCycleOrderTest, StartOnlyObjectGetsItsRepeatingEntriesAfterItsStart) {
  Body& a = Make("A");
  mgr->AddStartItem(a, Note("A.start"));
  mgr->AddUpdateItem(a, Note("A.update"), &a.Owner());
  mgr->AddLateUpdateItem(a, Note("A.late"), &a.Owner());
  EXPECT_TRUE(mgr->IsHeldBack(a));
  // With no creation entry the start runs in the first late update, before the late list but after
  // the per-frame pass: A.late joins in this frame, A.update in the next.
  EXPECT_EQ(Frame(), (Trace{"A.start", "A.late"}));
  EXPECT_FALSE(mgr->IsHeldBack(a));
  EXPECT_EQ(Frame(), (Trace{"A.update", "A.late"}));

  // Two start entries: held back until the last one ran.
  Body& b = Make("B");
  Body& c = Make("C");
  mgr->AddAwakeItem(c);  // keeps _instances busy in the next late update, so B's start runs beside it
  bool heldBetween = false;
  // Reads the held-back state while B.start1 runs and B.start2 is still waiting; releasing B after
  // the first entry would make this false.
  mgr->AddStartItem(b, [&] {
    trace.push_back("B.start1");
    heldBetween = mgr->IsHeldBack(b);
  });
  mgr->AddStartItem(b, Note("B.start2"));
  mgr->AddUpdateItem(b, Note("B.update"), &b.Owner());
  EXPECT_EQ(Frame(), (Trace{"A.update", "B.start1", "B.start2", "A.late"}));
  EXPECT_TRUE(heldBetween) << "held back while a second start entry was pending";
  EXPECT_FALSE(mgr->IsHeldBack(b));
  EXPECT_EQ(Frame(), (Trace{"A.update", "B.update", "A.late"}));
}

TEST_F(LifeCycleOrderTest, EntriesOfAnInactiveHierarchyAreSkippedKeptAndRunAgain) {
  Body& a = Make("A");
  Body& parentHolder = Make("P");
  // Makes A a child of P, so deactivating P also makes A inactive in the hierarchy although A's
  // own flag is untouched.
  a.Owner().GetTransform().SetParent(&parentHolder.Owner().GetTransform());
  mgr->AddUpdateItem(a, Note("own"));                                // its own scene object
  mgr->AddLateUpdateItem(a, Note("parent"), &parentHolder.Owner());  // another scene object
  EXPECT_EQ(Frame(), (Trace{"own", "parent"}));

  parentHolder.Owner().SetActive(false);
  EXPECT_EQ(Frame(), Trace{});
  // Skipping isn't removal: both entries stay registered, which lets them resume once P is active
  // again.
  EXPECT_EQ(mgr->GetCounts().update, 1u);
  EXPECT_EQ(mgr->GetCounts().lateUpdate, 1u);

  parentHolder.Owner().SetActive(true);
  EXPECT_EQ(Frame(), (Trace{"own", "parent"}));
}

// --- Tasks --------------------------------------------------------------------------------------------------

TEST_F(LifeCycleTaskTest, OnceTaskRunsAtOnceOrInTheFirstFrameItsConditionHolds) {
  Body& a = Make("A");
  int runs = 0;
  mgr->AddOnceTaskItem(
      a, [&] { ++runs; }, [] { return true; });
  EXPECT_EQ(runs, 1) << "a true condition runs the action before the call returns";
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u);

  bool ready = false;
  int tests = 0;
  mgr->AddOnceTaskItem(
      a, [&] { ++runs; },
      [&] {
        ++tests;
        return ready;
      });
  EXPECT_EQ(mgr->GetCounts().onceTask, 1u);
  Frame();
  Frame();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(tests, 3) << "tested at the call and in each per-frame pass";
  ready = true;
  Frame();
  Frame();
  EXPECT_EQ(runs, 2) << "exactly once";
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u);

  EXPECT_THROW(mgr->AddOnceTaskItem(
                   a, [] {}, nullptr),
               Engine::Exception);
}

// While AddOnceTaskItem is still on the stack, an exception goes to its caller and the task isn't
// queued. Exceptions thrown later, in a pass, are logged instead.
TEST_F(LifeCycleTaskTest, OnceTaskConditionAndActionFailuresAtTheCallReachTheCaller) {
  Body& a = Make("A");
  EXPECT_THROW(mgr->AddOnceTaskItem(
                   a, [] {}, []() -> bool { throw std::runtime_error("test"); }),
               std::runtime_error);
  EXPECT_THROW(mgr->AddOnceTaskItem(
                   a, [] { throw std::runtime_error("work"); }, [] { return true; }),
               std::runtime_error);
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u);
}

TEST_F(LifeCycleTaskTest, UpdateTasksHaveTheirOwnGuidAndAreRemovedByIt) {
  int first = 0, second = 0;
  bool gate = true;
  const Guid one = mgr->AddUpdateTask([&] { ++first; });
  const Guid two = mgr->AddUpdateTask([&] { ++second; }, [&] { return gate; });
  EXPECT_NE(one, two);
  EXPECT_FALSE(one.IsEmpty());
  Frame();
  gate = false;
  Frame();
  // The first task ran in both frames, the gated one only in the frame before the gate closed: 2
  // and 1. A false condition skips a run but keeps the task, so it runs again once the gate opens.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1) << "a task runs only while its condition holds";

  mgr->RemoveUpdateItem(one);
  gate = true;
  Frame();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(mgr->GetCounts().update, 1u);

  // A GUID with the same 128 bits is the same task; removing it from another list does nothing.
  Guid copy;
  copy.bytes = two.bytes;
  mgr->RemoveLateUpdateItem(copy);
  EXPECT_EQ(mgr->GetCounts().update, 1u);
  mgr->RemoveUpdateItem(copy);
  EXPECT_EQ(mgr->GetCounts().update, 0u);

  EXPECT_THROW(mgr->AddUpdateTask([] {}, nullptr), Engine::Exception);
}

TEST_F(LifeCycleTaskTest, ResetLeavesOnceTasksQueued) {
  Body& a = Make("A");
  bool ready = false;
  int runs = 0;
  mgr->AddOnceTaskItem(
      a, [&] { ++runs; }, [&] { return ready; });
  RegisterAll(a, "A");
  mgr->AddUpdateTask(Note("task"));
  mgr->Reset();
  const LifeCycleMgr::Counts counts = mgr->GetCounts();
  EXPECT_EQ(counts.onceTask, 1u);
  EXPECT_EQ(counts.awake + counts.enable + counts.start + counts.fixedUpdate + counts.update + counts.lateUpdate, 0u);
  EXPECT_FALSE(mgr->IsHeldBack(a));
  ready = true;
  // The queued once-task does run in this frame; it bumps a counter instead of writing a tag, so
  // an empty trace shows only that the reset dropped A's entries and the other task.
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(runs, 1);
}

// --- Changes during a pass -------------------------------------------------------------------------------------

TEST_F(LifeCycleChangeTest, EntriesAddedByAPassWaitForTheNextPassOfTheirList) {
  struct Case {
    const char* name;
    // Registers one entry that, when it runs, adds a second one (tagged "added") to the same list.
    std::function<void(LifeCycleTest&, Body&)> arrange;
    Trace firstFrame;
    Trace secondFrame;
  };
  const Case cases[] = {
      {"update",
       [](LifeCycleTest& t, Body& a) {
         t.mgr->AddUpdateItem(
             a,
             [&t, &a] {
               t.trace.push_back("update");
               t.mgr->AddUpdateItem(a, t.Note("added"), &a.Owner());
             },
             &a.Owner());
       },
       {"update"},
       {"update", "added"}},
      {"physics step",
       [](LifeCycleTest& t, Body& a) {
         t.mgr->AddFixedUpdateItem(
             a,
             [&t, &a] {
               t.trace.push_back("fixed");
               t.mgr->AddFixedUpdateItem(a, t.Note("added"), &a.Owner());
             },
             &a.Owner());
       },
       {"fixed"},
       {"fixed", "added"}},
      {"late",
       [](LifeCycleTest& t, Body& a) {
         t.mgr->AddLateUpdateItem(
             a,
             [&t, &a] {
               t.trace.push_back("late");
               t.mgr->AddLateUpdateItem(a, t.Note("added"), &a.Owner());
             },
             &a.Owner());
       },
       {"late"},
       {"late", "added"}},
      {"once-task",
       [](LifeCycleTest& t, Body& a) {
         auto ready = std::make_shared<bool>(false);
         // The outer condition is false here because arrange runs between frames; it turns true in
         // the next per-frame pass.
         t.mgr->AddOnceTaskItem(
             a,
             [&t, &a, ready] {
               t.trace.push_back("once");
               // The shared flag is still false at this call. Were it true, the added task would
               // run at once, inside the first frame, instead of waiting in the queue.
               t.mgr->AddOnceTaskItem(a, t.Note("added"), [ready] { return *ready; });
               *ready = true;
             },
             [] { return Engine::FrameLoop::Get().InFrame(); });
       },
       {"once"},
       {"added"}},
      {"update task",
       [](LifeCycleTest& t, Body&) {
         t.mgr->AddUpdateTask([&t] {
           t.trace.push_back("task");
           // Adds only while it is the sole update entry; in the second frame the count is 2, so
           // the task doesn't add again.
           if (t.mgr->GetCounts().update == 1) t.mgr->AddUpdateTask(t.Note("added"));
         });
       },
       {"task"},
       {"task", "added"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeating entries of the previous case would otherwise show up in this trace and upset the
    // update task's count.
    mgr->Reset();
    Body& a = Make(c.name);
    c.arrange(*this, a);
    EXPECT_EQ(Frame(), c.firstFrame);
    EXPECT_EQ(Frame(), c.secondFrame);
  }
}

TEST_F(LifeCycleChangeTest, RemovedEntriesNeverRunAgainAndOthersAreNotSkipped) {
  Body& a = Make("A");
  Body& b = Make("B");
  Body& c = Make("C");
  // A removes B (after it) and itself; C (after B) still runs, and the pass reads nothing past the end.
  mgr->AddUpdateItem(
      a,
      [&] {
        trace.push_back("A");
        // Removal by object takes both of B's entries, B and B2, though neither has been reached
        // yet in this pass.
        mgr->RemoveUpdateItem(b);
        mgr->RemoveUpdateItem(a);
      },
      &a.Owner());
  mgr->AddUpdateItem(b, Note("B"), &b.Owner());
  mgr->AddUpdateItem(b, Note("B2"), &b.Owner());
  mgr->AddUpdateItem(c, Note("C"), &c.Owner());
  // In the late list, the last entry removes an earlier one: nothing shifts into its slot.
  mgr->AddLateUpdateItem(a, Note("lateA"), &a.Owner());
  mgr->AddLateUpdateItem(b, Note("lateB"), &b.Owner());
  mgr->AddLateUpdateItem(
      c,
      [&] {
        trace.push_back("lateC");
        mgr->RemoveLateUpdateItem(a);
      },
      &c.Owner());

  // lateA still shows here because it ran before lateC removed it; the next frame no longer has
  // it.
  EXPECT_EQ(Frame(), (Trace{"A", "C", "lateA", "lateB", "lateC"}));
  EXPECT_EQ(Frame(), (Trace{"C", "lateB", "lateC"}));
  EXPECT_EQ(mgr->GetCounts().update, 1u);
  EXPECT_EQ(mgr->GetCounts().lateUpdate, 2u);
}

TEST_F(LifeCycleChangeTest, ResetDuringAPassStopsEverythingItEmptied) {
  Body& a = Make("A");
  Body& b = Make("B");
  bool ready = false;
  mgr->AddOnceTaskItem(b, Note("once"), [&] { return ready; });
  mgr->AddUpdateItem(
      a,
      [&] {
        trace.push_back("reset");
        // Empties the lists while the per-frame pass is walking them. B's per-frame entry, later
        // in the same list, must not run, nor may its start and late entries in the late update
        // that follows.
        mgr->Reset();
        mgr->AddUpdateItem(a, Note("after"), &a.Owner());  // waits for the next pass
      },
      &a.Owner());
  mgr->AddUpdateItem(b, Note("B"), &b.Owner());
  mgr->AddLateUpdateItem(b, Note("lateB"), &b.Owner());
  mgr->AddStartItem(b, Note("startB"));
  mgr->AddFixedUpdateItem(b, Note("fixedB"), &b.Owner());

  // B's start holds back its physics step in this frame; the reset then drops everything but the once-task.
  EXPECT_EQ(Frame(), (Trace{"reset"}));
  ready = true;
  // The once-task outlived the reset, and its note comes first because once-tasks are handled
  // before the per-frame list.
  EXPECT_EQ(Frame(), (Trace{"once", "after"}));
  EXPECT_EQ(mgr->GetCounts().update, 1u);

  // Reset from inside the creation pass: later creation entries and the rest of the late update see nothing.
  Body& c = Make("C");
  mgr->AddAwakeItem(a, [&] {
    trace.push_back("awakeA");
    mgr->Reset();
  });
  mgr->AddAwakeItem(c, Note("awakeC"));
  mgr->AddStartItem(c, Note("startC"));
  mgr->AddLateUpdateItem(c, Note("lateC"), &c.Owner());
  EXPECT_EQ(Frame(), (Trace{"awakeA"})) << "A's creation entry holds back its per-frame entry";
  // The entry tagged "after" fell to the second reset as well, so even A's release leaves nothing
  // to run.
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_FALSE(mgr->IsHeldBack(c));
}

TEST_F(LifeCycleChangeTest, ManyEntriesAppendedMidPassKeepTheRunningOneIntact) {
  // Appending enough entries to move the list's storage while an entry's work is still running.
  Body& a = Make("A");
  int ran = 0;
  mgr->AddUpdateItem(
      a,
      [&] {
        std::string tag = "keep";  // the work's own state must survive the growth
        for (int i = 0; i < 1000; ++i)
          mgr->AddUpdateItem(
              a, [&ran] { ++ran; }, &a.Owner());
        trace.push_back(tag);
      },
      &a.Owner());
  EXPECT_EQ(Frame(), (Trace{"keep"}));
  // None of the added entries runs in the pass that added them, even though they sit behind the
  // running entry in the same list.
  EXPECT_EQ(ran, 0);
  // One removal by object clears all 1001 entries of A: the original and the 1000 it added.
  mgr->RemoveUpdateItem(a);
  EXPECT_EQ(mgr->GetCounts().update, 0u);
}

// --- Guarded failures --------------------------------------------------------------------------------------

TEST_F(LifeCycleFailureTest, ThrowingActionsAreLoggedAndThePassGoesOn) {
  Body& a = Make("A");
  Body& b = Make("B");
  int awakeRuns = 0;
  mgr->AddAwakeItem(a, [&] {
    ++awakeRuns;
    throw std::runtime_error("creation failed");
  });
  mgr->AddAwakeItem(b, Note("B.awake"));
  mgr->AddUpdateItem(
      a, [] { throw Engine::Exception("System.InvalidOperationException", "update failed"); }, &a.Owner());
  mgr->AddUpdateItem(b, Note("B.update"), &b.Owner());

  EXPECT_EQ(Frame(), (Trace{"B.awake"}));
  EXPECT_TRUE(Logged("creation failed"));
  // Creation ran in frame 1, but both objects stay held back through the per-frame pass of frame
  // 2, so the failing update entry is first reached in frame 3.
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(Frame(), (Trace{"B.update"}));
  EXPECT_TRUE(Logged("update failed"));
  EXPECT_EQ(awakeRuns, 1) << "a throwing creation entry still leaves its list";
  EXPECT_EQ(mgr->GetCounts().update, 2u) << "a throwing repeating entry stays";
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 2u);
}

TEST_F(LifeCycleFailureTest, ThrowingConditionIsLoggedAndNeitherStarvesOthersNorTheBookkeeping) {
  Body& bad = Make("Bad");
  Body& a = Make("A");
  Body& b = Make("B");
  int tests = 0;
  // A user condition that throws sits before the others in the per-frame list, every frame.
  mgr->AddUpdateTask(Note("never"), [&]() -> bool {
    ++tests;
    throw std::runtime_error("condition failed");
  });
  mgr->AddOnceTaskItem(bad, Note("never"), []() -> bool {
    // AddOnceTaskItem tests the condition during the call, where an exception would reach the test
    // itself. Returning false before the first frame gets the task queued, so that the throw
    // happens inside a pass.
    if (Engine::Time::FrameCount() == 0) return false;
    throw std::runtime_error("once condition failed");
  });
  mgr->AddUpdateItem(b, Note("B.update"), &b.Owner());
  RegisterAll(a, "A");

  EXPECT_EQ(Frame(), (Trace{"B.update", "A.awake", "A.enable"}));
  // The held-back set emptied at the end of the per-frame pass, so A starts on time.
  EXPECT_EQ(Frame(), (Trace{"B.update", "A.start", "A.late"}));
  EXPECT_EQ(Frame(), (Trace{"A.fixed", "B.update", "A.update", "A.late"}));
  // One test in each of the three frames: a throwing condition counts as false for that frame and
  // the task stays registered.
  EXPECT_EQ(tests, 3);
  EXPECT_EQ(mgr->GetCounts().onceTask, 1u) << "a throwing once-task is retried";
  EXPECT_TRUE(Logged("condition failed"));
  EXPECT_TRUE(Logged("once condition failed"));
}

TEST_F(LifeCycleFailureTest, EntriesWhoseObjectIsGoneAreLoggedOnceAndRemoved) {
  Body& a = Make("A");
  Body& b = Make("B");
  Body& gone = Make("Gone");
  int plain = 0;
  // No scene object at all (an object outside the engine) in the two-argument form.
  mgr->AddUpdateItem(ObjectKey::Native(&plain), Note("never"));
  // A destroyed parent, and a destroyed object of a two-argument entry.
  Engine::SceneObject& parent = Engine::SceneObject::Create("Parent");
  mgr->AddLateUpdateItem(a, Note("never"), &parent);
  mgr->AddFixedUpdateItem(gone, Note("never"));
  mgr->AddFixedUpdateItem(a, Note("never"), nullptr);
  // A method of a destroyed object under a live parent.
  mgr->AddUpdateItem(gone, LifeCycleMgr::Method(gone, &Body::Touch), &b.Owner());
  mgr->AddUpdateItem(b, Note("B.update"), &b.Owner());
  Engine::Object::DestroyNow(&parent);
  Engine::Object::DestroyNow(&gone.Owner());

  EXPECT_EQ(Frame(), (Trace{"B.update"}));
  EXPECT_EQ(Frame(), (Trace{"B.update"}));
  // Two from the update list, one from the late list and two from the physics list. The second
  // frame adds none, because each failing entry was removed after its first report.
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 5u) << "each one reported once";
  EXPECT_TRUE(Logged("has no scene object"));
  const LifeCycleMgr::Counts counts = mgr->GetCounts();
  EXPECT_EQ(counts.update, 1u);
  EXPECT_EQ(counts.lateUpdate, 0u);
  EXPECT_EQ(counts.fixedUpdate, 0u);
}

// --- The dispatcher object ----------------------------------------------------------------------------------

TEST_F(LifeCycleInstanceTest, OneLiveDispatcherSurvivingSceneLoads) {
  Engine::SceneObject* holder = Engine::SceneObject::Find("LifeCycleMgr");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetComponent<LifeCycleMgr>(), mgr);
  LifeCycleMgr::Initialize();
  EXPECT_EQ(LifeCycleMgr::Instance(), mgr);

  // A second one destroys itself at once; the live one keeps holding objects back.
  Body& a = Make("A");
  mgr->AddAwakeItem(a);
  mgr->AddUpdateItem(a, Note("A.update"), &a.Owner());
  Engine::SceneObject& other = Engine::SceneObject::Create("Other");
  // The duplicate is already destroyed when AddComponent returns, so the reference serves only for
  // the liveness check.
  LifeCycleMgr& second = other.AddComponent<LifeCycleMgr>();
  EXPECT_FALSE(Engine::Object::IsAlive(&second));
  EXPECT_EQ(LifeCycleMgr::Instance(), mgr);
  EXPECT_TRUE(mgr->IsHeldBack(a));
  // Creation in frame 1, release at the end of frame 2's per-frame pass, update in frame 3: the
  // short-lived second dispatcher disturbed nothing of this.
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(Frame(), (Trace{"A.update"}));

  EXPECT_EQ(holder->GetScene(), Engine::SceneManager::Get().KeptScene());

  // A destroyed dispatcher counts as none.
  Engine::Object::DestroyNow(holder);
  EXPECT_EQ(LifeCycleMgr::Instance(), nullptr);
  // Initialize creates a new dispatcher only when no live one exists, unlike the repeated call
  // above, which kept the first.
  LifeCycleMgr::Initialize();
  ASSERT_NE(LifeCycleMgr::Instance(), nullptr);
  EXPECT_NE(LifeCycleMgr::Instance(), mgr);
}

}  // namespace
}  // namespace Kavra::Core::Testing
