// The dispatcher, the routine manager and the frame statistics driven from managed code, as game code and
// adaptors use them, with managed methods, delegates and enumerators.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/coroutine_mgr.h"
#include "core/frame_stats.h"
#include "core/life_cycle.h"
#include "core/log.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "managed/glue/managed_life_cycle.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/gc_handle.h"
#include "runtime/host.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

using Kavra::Core::LifeCycleMgr;
using Trace = std::vector<std::string>;

// Gives each test a new fixture domain, an initialised dispatcher and a clock set by hand. Tests
// make managed bodies, place them on scene objects, register them through managed calls and
// compare what a single frame records. The link between a body and its scene object lives in
// `placed_`, which the dispatcher reaches through the resolver installed in SetUp.
class ManagedLifeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engine state is process-wide, so it is cleared before the new clock is set and the
    // dispatcher is created.
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>(100.0));
    // Managed objects sit on the scene objects the test places them on.
    Kavra::Facade::SetSceneObjectResolver([this](ObjectRef object) -> Engine::SceneObject* {
      // Targets are read from the handles at the time of the question, so a body is still found
      // after the collector has moved it. A body that was not placed gives null.
      for (const auto& [handle, sceneObject] : placed_)
        if (handle.Target() == object) return sceneObject.Get();
      return nullptr;
    });
    Call("Initialize");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the
    // dispatcher without checking it again.
    ASSERT_NE(LifeCycleMgr::Instance(), nullptr);
    ProbeLog::Take();
  }
  void TearDown() override {
    // The order matters. The listener may refer to locals of the finished test, so it goes first.
    // The engine state is reset while the resolver and the handles still exist. The resolver holds
    // `this`, and the strong handles belong to the domain, so both go before the members are
    // destroyed.
    ProbeLog::SetListener(nullptr);
    Engine::EngineState::Reset();
    Kavra::Facade::SetSceneObjectResolver(nullptr);
    placed_.clear();
  }

  ObjectRef Call(const char* name, std::initializer_list<Arg> args = {}) {
    // The number of arguments picks the overload: three values for "AddUpdate" find the method
    // with three parameters. The methods are static, hence the null instance.
    return calls.FindMethod(name, static_cast<int>(args.size()))->Invoke(nullptr, args);
  }
  // A managed body of `klass` tagged `tag`, placed on a new scene object of that name.
  ObjectRef Body(const std::string& tag, const char* klass = "HotUpdateScripts.TracedBody") {
    // The tag serves twice, as the constructor argument that prefixes the body's records ("B"
    // gives "B.update") and as the scene object's name.
    return Placed(f.Type(klass).Instantiate({tag}), tag);
  }
  // `body` (of any domain) placed on a new scene object named `tag`.
  ObjectRef Placed(ObjectRef body, const std::string& tag) {
    // The strong handle keeps the body alive for the whole test and follows it when it moves, so
    // later lookups can compare by identity.
    placed_.emplace_back(GcHandle::Strong(body), &Engine::SceneObject::Create(tag));
    return body;
  }
  // The reverse of placing. It throws for an unknown body, so callers can use the result without a
  // null check.
  Engine::SceneObject& Place(ObjectRef body) {
    for (auto& [handle, sceneObject] : placed_)
      if (handle.Target() == body) return *sceneObject.Get();
    throw std::runtime_error("not placed");
  }
  // Conditions made by Call("Ready") follow this static field, so a test can hand one out first
  // and open or close it later.
  void SetReady(bool ready) { calls.FindField("ready")->Set(nullptr, ready); }
  // Drops what was recorded before the step, such as work done during registration, so the result
  // holds the records of this one frame in the order they ran.
  Trace Frame() {
    ProbeLog::Take();
    Engine::FrameLoop::Get().Step(0.02f);
    return ProbeLog::Take();
  }
  LifeCycleMgr::Counts Counts() const { return LifeCycleMgr::Instance()->GetCounts(); }

  // Members are initialised in declaration order: the domain has to exist before `calls` can refer
  // to a class in it.
  FixtureDomain f = LoadFixture();
  Class& calls = f.Type("HotUpdateScripts.LifeCycleCalls");
  Engine::ScopedLogCapture log;

 private:
  // Declared after the domain, so on destruction the handles are released before the domain goes.
  std::vector<std::pair<GcHandle, Engine::ObjectRef<Engine::SceneObject>>> placed_;
};

TEST_F(ManagedLifeCycle, AdaptorRegistrationsRunInEngineOrder) {
  ObjectRef b = Body("B");
  Call("RegisterAll", {b, nullptr});  // two-argument forms: B's own scene object
  // The first two frames carry B through its start; the third then shows only the steady sequence
  // of fixed, update and late.
  Frame();
  Frame();
  ASSERT_EQ(Frame(), (Trace{"B.fixed", "B.update", "B.late"}));

  // A wakes through a once-task, as an adaptor does, with its adaptor's scene object as the parent.
  ObjectRef a = Body("A");
  ObjectRef holder = Body("A-holder");
  // A condition that is already true runs its once-task inside the registering call. Closing it
  // first moves A's waking into the frame measured next.
  SetReady(false);
  Call("Wake", {a, holder, Call("Ready")});
  SetReady(true);
  // The waking task runs after the fixed pass and before the updates, so A's awake and enable
  // follow B's update in the same frame. Start and the first late update come a frame later, and
  // fixed and ordinary updates a frame after that.
  EXPECT_EQ(Frame(), (Trace{"B.fixed", "A.woken", "B.update", "A.awake", "A.enable", "B.late"})) << "frame N";
  EXPECT_EQ(Frame(), (Trace{"B.fixed", "B.update", "A.start", "B.late", "A.late"})) << "frame N+1";
  EXPECT_EQ(Frame(), (Trace{"B.fixed", "A.fixed", "B.update", "A.update", "B.late", "A.late"})) << "frame N+2";

  // The holder was given as A's parent, so deactivating it silences A although A's own scene
  // object is still active.
  Place(holder).SetActive(false);
  EXPECT_EQ(Frame(), (Trace{"B.fixed", "B.update", "B.late"})) << "A's parent is inactive";
}

TEST_F(ManagedLifeCycle, MethodsAreCalledAsReflectionWouldCallThem) {
  ObjectRef derived = Body("d", "HotUpdateScripts.DerivedBody");
  ObjectRef plain = Body("p");
  // The base class's MethodInfo reaches the override; a method with a result runs too; none runs nothing.
  Call("AddBaseUpdate", {derived, derived});
  Call("AddUpdate", {plain, "Counted", plain});
  // A null method name is accepted and makes an entry that does nothing. That is why the count
  // below is 3 while the frame shows two records.
  Call("AddUpdate", {plain, nullptr, plain});
  EXPECT_EQ(Frame(), (Trace{"d.derived-update", "p.counted"}));
  EXPECT_EQ(Counts().update, 3u);
  // A method that takes parameters cannot serve as an update. The refusal happens at registration,
  // where managed code can catch it.
  EXPECT_EQ(Call("CatchParameterMethod", {plain}).Utf8(), "refused");
}

TEST_F(ManagedLifeCycle, OnceTasksAndGuidTasks) {
  Call("OnceNow", {"now"});
  EXPECT_EQ(ProbeLog::Take(), (Trace{"now", "returned"})) << "a true condition runs before the call returns";
  SetReady(false);
  Call("Once", {"later", Call("Ready")});
  EXPECT_EQ(Frame(), Trace{});
  SetReady(true);
  EXPECT_EQ(Frame(), (Trace{"later"}));
  EXPECT_EQ(Frame(), Trace{});

  // Unlike a once-task, this one runs each frame until it is removed by the identifier returned
  // here; the gated kind also needs its condition to be true in that frame.
  ObjectRef one = Call("Task", {"t1"});
  ObjectRef two = Call("GatedTask", {"t2", Call("Ready")});
  EXPECT_NE(one.ToString(), two.ToString());
  EXPECT_EQ(Frame(), (Trace{"t1", "t2"}));
  Call("RemoveTask", {one});
  EXPECT_EQ(Frame(), (Trace{"t2"}));
  // A closed condition skips the task without removing it, in contrast to the removal by
  // identifier above.
  SetReady(false);
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(Call("CatchNullCondition").Utf8(), "condition");
}

TEST_F(ManagedLifeCycle, ManagedWorkMayRemoveAndResetDuringAPass) {
  ObjectRef a = Body("a"), b = Body("b"), c = Body("c");
  for (ObjectRef body : {a, b, c}) Call("AddUpdate", {body, "Update", body});
  // b is registered after a, so it is removed while a runs and before the pass reaches it; it must
  // be missing already from the first frame.
  Call("RemoveOnUpdate", {a, b});
  EXPECT_EQ(Frame(), (Trace{"a.update", "c.update"}));
  EXPECT_EQ(Frame(), (Trace{"a.update", "c.update"}));

  // The reset comes from inside a's update. The pass must stop there, so c does not run even in
  // that same frame, and the next frame finds no entries.
  Call("ResetOnUpdate", {a});
  EXPECT_EQ(Frame(), (Trace{"a.update"}));
  EXPECT_EQ(Frame(), Trace{});
  EXPECT_EQ(Counts().update, 0u);
}

TEST_F(ManagedLifeCycle, ManagedFailuresAreLoggedAndThePassGoesOn) {
  auto logger = Kavra::Core::Logger::Install();  // merges managed traces into the report, as at start-up
  ObjectRef a = Body("a"), b = Body("b");
  Call("AddUpdate", {a, "Fail", a});
  // Here it is the condition that throws. The task's own record, "never", must not appear, and the
  // failure must not stop b behind it.
  Call("GatedTask", {"never", Call("ThrowingCondition")});
  Call("AddUpdate", {b, "Update", b});
  EXPECT_EQ(Frame(), (Trace{"b.update"}));
  EXPECT_EQ(Frame(), (Trace{"b.update"}));
  bool failure = false, condition = false;
  // Both frames log the failures, so the flags gather over all entries. The first also wants the
  // managed class in the stack trace, not only the message in the text.
  for (const auto& e : log->Entries()) {
    if (e.type != Engine::LogType::Exception) continue;
    failure |= e.text.find("a failed") != std::string::npos && e.stackTrace.find("TracedBody") != std::string::npos;
    condition |= e.text.find("condition failed") != std::string::npos;
  }
  EXPECT_TRUE(failure) << "the managed failure is logged with its managed stack trace";
  EXPECT_TRUE(condition);
  // Failing does not unregister anything: the failing body, the gated task and b are all still
  // counted.
  EXPECT_EQ(Counts().update, 3u);
}

// Consecutive managed entries run in one managed loop; whatever their work changes (an entry added, one
// removed, a scene object deactivated or destroyed) is seen by the entries after it in the same pass.
TEST_F(ManagedLifeCycle, ChangesMadeByManagedWorkReachTheRestOfThePass) {
  ObjectRef a = Body("a"), b = Body("b"), c = Body("c"), d = Body("d"), e = Body("e"), g = Body("g");
  for (ObjectRef body : {a, b, c, d, e, g}) Call("AddUpdate", {body, "Update", body});
  ObjectRef late = Body("late");
  Engine::SceneObject* eObject = &Place(e);
  GcHandle lateHandle = GcHandle::Strong(late);
  // The listener runs inside a body's update, while the dispatcher is in the middle of its pass.
  // That lets native code change the list at a known point: on a's record it deactivates b and
  // adds `late`, on c's record it destroys e's scene object.
  ProbeLog::SetListener([&](const std::string& what) {
    if (what == "a.update") {
      Place(b).SetActive(false);
      Call("AddUpdate", {lateHandle.Target(), "Update", lateHandle.Target()});
    }
    if (what == "c.update") Engine::Object::DestroyNow(eObject);
  });
  EXPECT_EQ(Frame(), (Trace{"a.update", "c.update", "d.update", "g.update"}))
      << "b deactivated, e destroyed, late added: none of them runs in this pass";
  EXPECT_TRUE(log->Contains("is none or destroyed")) << "the destroyed scene object's entry is dropped, as before";
  // Left in place, the listener would deactivate b again as soon as a runs in the next frame.
  ProbeLog::SetListener(nullptr);
  Place(b).SetActive(true);
  // b comes back in its old place because deactivation only skipped it. The entry added during the
  // last pass runs at the end, and e is gone for good, which leaves six.
  EXPECT_EQ(Frame(), (Trace{"a.update", "b.update", "c.update", "d.update", "g.update", "late.update"}));
  EXPECT_EQ(Counts().update, 6u);

  // Removal and disabling by managed work inside the run.
  Call("RemoveOnUpdate", {a, c});
  ProbeLog::SetListener([&](const std::string& what) {
    if (what == "b.update") Place(d).SetActive(false);
  });
  // c was removed while a ran and d was deactivated by b's record, so both drop out of this same
  // pass.
  EXPECT_EQ(Frame(), (Trace{"a.update", "b.update", "g.update", "late.update"}));
}

// A failing entry in the middle of a managed run is logged before the next entry runs, and the rest still
// runs; native entries and entries of another domain keep their places among the managed ones.
TEST_F(ManagedLifeCycle, AFailureInAManagedRunIsLoggedInItsPlace) {
  auto logger = Kavra::Core::Logger::Install();
  FixtureDomain other = LoadFixture("other");
  LifeCycleMgr& dispatcher = *LifeCycleMgr::Instance();
  // Counts logged exceptions that contain the text. It reads the log at the moment of the call, so
  // it can also be asked from inside a running pass.
  auto failuresLogged = [this](const char* text = "f failed") {
    size_t n = 0;
    for (const auto& entry : log->Entries())
      n += entry.type == Engine::LogType::Exception && entry.text.find(text) != std::string::npos;
    return n;
  };
  ObjectRef a = Body("a"), failing = Body("f"), c = Body("c"), g = Body("g");
  ObjectRef o = Placed(other.Type("HotUpdateScripts.TracedBody").Instantiate({"o"}), "o");
  dispatcher.AddUpdateTask(Kavra::Core::LifeCycleAction([] { ProbeLog::Record("native-1"); }));
  Call("AddUpdate", {a, "Update", a});
  Call("AddUpdate", {failing, "Fail", failing});
  // Looks at the log while the pass is running and records one of two texts, which turns "the
  // failure was logged before me" into something the trace can show.
  dispatcher.AddUpdateTask(Kavra::Core::LifeCycleAction(
      [&] { ProbeLog::Record(failuresLogged() > 0 ? "native-2 after the failure's log" : "native-2 before it"); }));
  Call("AddUpdate", {c, "Update", c});
  // The call goes through the other domain's own class, which puts an entry of a second domain
  // between two managed entries of the first.
  other.Type("HotUpdateScripts.LifeCycleCalls").FindMethod("AddUpdate", 3)->Invoke(nullptr, {o, "Update", o});
  Call("AddUpdate", {g, "Update", g});
  // An adaptor's kind of entry: the method looked up by name on the object's class.
  ObjectRef h = Body("h");
  const Kavra::Core::ObjectKey hKey = Kavra::Facade::ManagedKey(h);
  dispatcher.AddUpdateItem(hKey, Kavra::Facade::ManagedMethodAction(hKey, "Fail"), &Place(h));
  // g is registered a second time behind the failing h. Its second record shows that the pass goes
  // on after a failure in this kind of entry too.
  Call("AddUpdate", {g, "Update", g});

  // Neither failing body leaves a record of its own, so f and h show only through what runs after
  // them and through the log.
  const Trace expected{"native-1", "a.update", "native-2 after the failure's log", "c.update", "o.update",
                       "g.update", "g.update"};
  EXPECT_EQ(Frame(), expected);
  EXPECT_EQ(failuresLogged(), 1u);
  EXPECT_EQ(Frame(), expected) << "the failing entry stays, as before";
  EXPECT_EQ(failuresLogged(), 2u);
  EXPECT_EQ(failuresLogged("h failed"), 2u);
  for (const auto& entry : log->Entries()) {
    if (entry.type == Engine::LogType::Exception && entry.text.find("h failed") != std::string::npos) {
      EXPECT_NE(entry.stackTrace.find("  at HotUpdateScripts.TracedBody.Fail () "), std::string::npos)
          << entry.stackTrace;
      // The two kinds of entry leave different frames below the failing method: one bound by name
      // shows a wrapper of the method itself, one added as a delegate shows a wrapper of
      // System.Action.Invoke.
      EXPECT_NE(
          entry.stackTrace.find("  at (wrapper native-to-managed) "
                                "HotUpdateScripts.TracedBody.Fail(HotUpdateScripts.TracedBody,System.Exception&)"),
          std::string::npos)
          << entry.stackTrace;
      EXPECT_EQ(entry.stackTrace.find("dynamic-method"), std::string::npos) << entry.stackTrace;
    }
    if (entry.type == Engine::LogType::Exception && entry.text.find("f failed") != std::string::npos) {
      // The trace reads as when each entry was called from native code on its own.
      EXPECT_NE(entry.stackTrace.find("  at HotUpdateScripts.TracedBody.Fail () "), std::string::npos)
          << entry.stackTrace;
      EXPECT_NE(entry.stackTrace.find(
                    "  at (wrapper native-to-managed) System.Action.Invoke(System.Action,System.Exception&)"),
                std::string::npos)
          << entry.stackTrace;
      // Running neighbouring entries in one managed loop must not show in the trace, so the name
      // of the loop's class may not appear.
      EXPECT_EQ(entry.stackTrace.find("LifeCycleBatch"), std::string::npos) << entry.stackTrace;
    }
  }
  // TearDown would be too late for this, because `other` is a local and is destroyed when the test
  // body ends.
  Engine::EngineState::Reset();  // before the other domain unloads
}

TEST_F(ManagedLifeCycle, KeysHoldWhileTheCollectorMovesObjects) {
  constexpr int kCount = 100;
  std::vector<GcHandle> bodies;
  for (int i = 0; i < kCount; ++i) {
    ObjectRef body = Body("m" + std::to_string(i));
    Call("AddUpdate", {body, "Update", body});
    // The test needs handles of its own because the collections below may move the bodies, and
    // removal has to name the same objects afterwards.
    bodies.push_back(GcHandle::Strong(body));
  }
  Method* churn = f.Type("HotUpdateScripts.Garbage").FindMethod("Churn", 1);
  for (int i = 0; i < 3; ++i) {
    churn->Invoke(nullptr, {200000});
    Host::Get().CollectGarbage();
  }
  // Removes the even ones, 0 to 98, leaving 50. If keys depended on addresses, bodies that had
  // moved would not be found and the count would stay too high.
  for (int i = 0; i < kCount; i += 2) Call("RemoveUpdate", {bodies[i]});
  EXPECT_EQ(Counts().update, static_cast<size_t>(kCount / 2));
  const Trace ran = Frame();
  ASSERT_EQ(ran.size(), static_cast<size_t>(kCount / 2));
  // The survivors keep their order of registration, from m1 to m99.
  EXPECT_EQ(ran.front(), "m1.update");
  EXPECT_EQ(ran.back(), "m" + std::to_string(kCount - 1) + ".update");
}

TEST_F(ManagedLifeCycle, WorkOfAnUnloadedDomainIsDroppedWithoutCallingIt) {
  FixtureDomain other = LoadFixture("other");
  Class& otherCalls = other.Type("HotUpdateScripts.LifeCycleCalls");
  ObjectRef body = other.Type("HotUpdateScripts.TracedBody").Instantiate({"gone"});
  // The other domain leaves one entry of each kind behind: a body's update, a task with an
  // identifier and two once-tasks that are still waiting.
  otherCalls.FindMethod("AddUpdate2", 2)->Invoke(nullptr, {body, "Update"});
  otherCalls.FindMethod("Task", 1)->Invoke(nullptr, {"gone-task"});
  otherCalls.FindMethod("Once", 2)->Invoke(nullptr, {"gone-once", otherCalls.FindMethod("Ready", 0)->Invoke(nullptr)});
  otherCalls.FindMethod("Once", 2)->Invoke(nullptr, {"gone-once2", otherCalls.FindMethod("Ready", 0)->Invoke(nullptr)});
  ObjectRef here = Body("here");
  Call("AddUpdate", {here, "Update", here});
  EXPECT_EQ(Counts().onceTask, 2u);

  // Hot reload drops the once-tasks of the domain before it unloads; the rest goes with the unload.
  EXPECT_EQ(Kavra::Facade::PurgeLifeCycleWork(*other.domain), 2u);
  other.domain->Unload();
  // Taken after the unload, so whatever the unload logged is left out and only the next frame is
  // measured.
  const size_t errorsBefore = log->Entries().size();
  EXPECT_EQ(Frame(), (Trace{"here.update"}));
  // That frame drops both the body's update and the identified task of the unloaded domain, so
  // only "here" remains of the three.
  EXPECT_EQ(Counts().update, 1u) << "the unloaded domain's entries are gone";
  EXPECT_EQ(log->Entries().size(), errorsBefore) << "dropped quietly";
}

TEST_F(ManagedLifeCycle, ManagedRoutinesStepNestAwaitAndLeaveTheMap) {
  Call("InitializeRoutines");
  Kavra::Core::CoroutineMgr& routines = *Kavra::Core::CoroutineMgr::Instance();
  // Two steps take the start and two frames: c0 inside the call, c1 in the first frame, and the
  // end in the second.
  Call("Start", {Call("Counting", {"c", 2})});
  EXPECT_EQ(ProbeLog::Take(), (Trace{"c0"})) << "the first step runs inside the start";
  EXPECT_EQ(Frame(), (Trace{"c1"}));
  EXPECT_EQ(routines.Count(), 1u);
  EXPECT_EQ(Frame(), (Trace{"c.done"}));
  EXPECT_EQ(routines.Count(), 0u) << "a finished routine leaves the map";

  ObjectRef outer = Call("Start", {Call("Outer")});
  // This routine waits for the first one through its handle, so it records nothing until that one
  // has ended.
  ObjectRef awaiting = Call("Start", {Call("Awaiting", {outer})});
  ASSERT_FALSE(awaiting.IsNull());
  EXPECT_EQ(ProbeLog::Take(), (Trace{"outer.begin", "inner0"}));
  EXPECT_EQ(Frame(), (Trace{"inner1"}));
  // The endings chain within one frame: the inner routine finishes, the outer one resumes and
  // ends, and the waiting one goes on.
  EXPECT_EQ(Frame(), (Trace{"inner.done", "outer.end", "awaited"}));
  EXPECT_EQ(routines.Count(), 0u);

  Call("Start", {Call("Failing")});
  Frame();
  EXPECT_TRUE(log->Contains("routine failed"));
  // A routine that throws leaves the map just as a finished one does.
  EXPECT_EQ(routines.Count(), 0u);

  // The same enumerator started twice: one map entry; stopping the enumerator stops both runs.
  ObjectRef twice = Call("Counting", {"t", 100});
  ObjectRef first = Call("Start", {twice});
  ObjectRef second = Call("Start", {twice});
  EXPECT_EQ(routines.Count(), 1u);
  // The handles returned to managed code are objects; their numeric identifiers are read out so
  // they can be compared with the engine's native handles.
  Field* id = f.domain->FindClass("Kavra.Core.RoutineHandle")->FindField("id");
  const Engine::RoutineHandle firstHandle{id->GetValue<uint64_t>(first)}, secondHandle{id->GetValue<uint64_t>(second)};
  // The map is keyed by the enumerator and keeps the handle of the latest start. Stopping by that
  // key must still end the earlier run, whose handle the map no longer holds.
  EXPECT_EQ(routines.HandleOf(Kavra::Facade::ManagedKey(twice)), secondHandle);
  Call("Stop", {twice});
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(firstHandle));
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(secondHandle));
  EXPECT_EQ(routines.Count(), 0u);

  Call("Start", {Call("Counting", {"x", 100})});
  Call("Start", {Call("Counting", {"y", 100})});
  Call("StopAll");
  EXPECT_EQ(routines.Count(), 0u);
  // Stopping has to end the runs themselves and not just empty the map, so the next frame must
  // record nothing.
  EXPECT_EQ(Frame(), Trace{});
}

TEST_F(ManagedLifeCycle, FrameStatisticsReadFromManagedCode) {
  // The counters are static and keep the frames of earlier tests; without the reset the totals
  // below would not come out at 51.
  Kavra::Core::GameStats::ResetCounters();
  Kavra::Core::FpsMonitor::ResetCounters();
  Call("StartStats", {true});
  for (int i = 0; i < 51; ++i) Frame();
  EXPECT_EQ(Call("Stats").Utf8(), "51/51 51/51 True");
  // Static as well, so it is switched off again for the tests that follow.
  Kavra::Core::GameStats::Debug = false;
}

}  // namespace
}  // namespace Runtime::Testing
