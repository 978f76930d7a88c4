// The plain-class adaptor: the scene object's wake-up for managed classes that are no components.

#include <gtest/gtest.h>

#include "adaptors/adaptor_fixture.h"
#include "bridge/class_bind_plain_adapter.h"
#include "engine/object_ref.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Adaptor = Core::DO_NOT_USE::ClassBindPlainAdapter::Adaptor;
using PlainAdapterTest = AdaptorTest;

// As the binder adds it: disabled, bound, woken, then enabled.
Adaptor& Bind(Runtime::Domain& domain, Engine::SceneObject& object, Runtime::ObjectRef instance, bool kBehaviour) {
  // AddComponent is followed at once by SetEnabled(false), so the adaptor is still disabled while
  // it has no managed object.
  Adaptor& adaptor = object.AddComponent<Adaptor>();
  adaptor.SetEnabled(false);
  adaptor.BindHot(&domain, instance);
  // Whether the managed class derives from the base behaviour is told by the caller and set before
  // WakeUp: on an active object the awake and check calls have already run by the time Bind
  // returns.
  adaptor.isKBehaviour = kBehaviour;
  adaptor.WakeUp();
  adaptor.SetEnabled(true);
  return adaptor;
}

TEST_F(PlainAdapterTest, ABaseBehaviourGetsCheckEnableAndStartFromTheDispatcher) {
  Engine::SceneObject& object = Engine::SceneObject::Create("P");
  Adaptor& adaptor = Bind(*domain, object, New("HotUpdateScripts.PlainBehaviour"), true);
  // No frame has passed yet: awake and check run during Bind, and only enable and start wait for
  // the dispatcher, one frame each.
  EXPECT_EQ(Take(), (Lines{"PlainBehaviour.awake", "PlainBehaviour.check"}));
  EXPECT_TRUE(adaptor.awaked);
  EXPECT_EQ(Frame(), Lines{"PlainBehaviour.enable"});
  EXPECT_EQ(Frame(), Lines{"PlainBehaviour.start"});
  EXPECT_EQ(Frame(), Lines{}) << "no per-frame calls for plain classes";

  // Without Awake it is still marked awake, and still enabled and started.
  Adaptor& quiet = Bind(*domain, Engine::SceneObject::Create("Q"), New("HotUpdateScripts.PlainQuiet"), true);
  EXPECT_TRUE(quiet.awaked);
  EXPECT_EQ(Take(), Lines{"PlainQuiet.check"});
  // This frame's lines are dropped, because only the later start is compared; it must not come
  // before the second frame.
  Frame();
  EXPECT_EQ(Frame(), Lines{"PlainQuiet.start"});

  // A class not derived from the base behaviour gets only its Awake.
  Bind(*domain, Engine::SceneObject::Create("O"), New("HotUpdateScripts.PlainOther"), false);
  EXPECT_EQ(Take(), Lines{"PlainOther.awake"});
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(Frame(), Lines{});
}

TEST_F(PlainAdapterTest, OnAnInactiveObjectItWakesInTheFirstFrameTheObjectIsActive) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Sleeping");
  object.SetActive(false);
  Adaptor& adaptor = Bind(*domain, object, New("HotUpdateScripts.PlainBehaviour"), true);
  // isAwaking marks a wake-up that is queued but not done. Bind's own WakeUp could not finish on
  // the inactive object.
  EXPECT_TRUE(adaptor.isAwaking);
  EXPECT_EQ(Frame(), Lines{});
  adaptor.WakeUp();
  EXPECT_EQ(mgr->GetCounts().onceTask, 1u) << "a second wake-up queues nothing more";
  // Activating the object runs nothing by itself. The queued task finds it active in the next
  // frame.
  object.SetActive(true);
  EXPECT_EQ(Take(), Lines{});
  // Here awake and check share the frame with enable, while on an object active from the start
  // they come before the first frame. Start still takes a frame of its own.
  EXPECT_EQ(Frame(), (Lines{"PlainBehaviour.awake", "PlainBehaviour.check", "PlainBehaviour.enable"}));
  EXPECT_EQ(Frame(), Lines{"PlainBehaviour.start"});
  adaptor.WakeUp();
  EXPECT_EQ(Frame(), Lines{}) << "woken once only";
}

TEST_F(PlainAdapterTest, DestroyedBeforeItWokeOrStartedNothingMoreRuns) {
  Engine::SceneObject& sleeping = Engine::SceneObject::Create("Sleeping");
  sleeping.SetActive(false);
  Bind(*domain, sleeping, New("HotUpdateScripts.PlainBehaviour"), true);
  // The wake-up is still queued here. The next frame must drop it without calling managed code,
  // which is why onceTask is 0 afterwards.
  Engine::Object::DestroyNow(&sleeping);
  sleeping.SetActive(true);  // ignored on a destroyed object
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u);

  Engine::SceneObject& awake = Engine::SceneObject::Create("Awake");
  Adaptor& adaptor = Bind(*domain, awake, New("HotUpdateScripts.PlainBehaviour"), true);
  // Discards the awake and check lines, so the frames below show only what the queued enable and
  // start entries do.
  Take();
  // Taken while the adaptor is alive, so that its end can be asked for later without touching the
  // destroyed object; Get gives null from then on.
  Engine::ObjectRef<Adaptor> ref(adaptor);
  Engine::Object::Destroy(&adaptor);  // at the end of this frame, after its late update ran the enable entry
  EXPECT_EQ(Frame(), Lines{"PlainBehaviour.enable"});
  EXPECT_EQ(Frame(), Lines{}) << "its start entry never runs";
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(PlainAdapterTest, WithoutADispatcherTheWakeUpWaitsForOne) {
  // Destroying the dispatcher's scene object leaves the binding below with nothing to queue its
  // wake-up on.
  Engine::Object::DestroyNow(&mgr->Owner());
  Adaptor& adaptor = Bind(*domain, Engine::SceneObject::Create("Early"), New("HotUpdateScripts.PlainBehaviour"), true);
  EXPECT_FALSE(adaptor.isAwaking);
  EXPECT_EQ(Frame(), Lines{});
  // One warning for the whole wait: the count is still 1 after the dispatcher exists and two more
  // frames have run.
  EXPECT_EQ(CountLogged(Engine::LogType::Warning), 1u);
  Core::LifeCycleMgr::Initialize();
  EXPECT_EQ(Frame(), (Lines{"PlainBehaviour.awake", "PlainBehaviour.check", "PlainBehaviour.enable"}));
  EXPECT_EQ(Frame(), Lines{"PlainBehaviour.start"});
  EXPECT_EQ(CountLogged(Engine::LogType::Warning), 1u);
}

TEST_F(PlainAdapterTest, TextFormRunsTheManagedToStringAndGivesTheClassName) {
  Adaptor& adaptor = Bind(*domain, Engine::SceneObject::Create("Text"), New("HotUpdateScripts.PlainOther"), false);
  // Drops the awake line, so the next Take shows only the managed call that ToString makes.
  Take();
  EXPECT_EQ(adaptor.ToString(), "HotUpdateScripts.PlainOther");
  EXPECT_EQ(Take(), Lines{"PlainOther.toString"});
  Engine::Object::DestroyNow(&adaptor);
  // With the managed object gone, the text is the scene object's name followed by the adapter's
  // type in brackets, with no managed call.
  EXPECT_EQ(adaptor.ToString(), "Text (Kavra.Core.DO_NOT_USE.ClassBindPlainAdapter)") << "the object dropped";
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
