// The component adaptor of managed script components: frame-exact life-cycle through the dispatcher, the
// enable rules, destruction, re-binding and text forms.

#include <gtest/gtest.h>

#include "adaptors/adaptor_fixture.h"
#include "bridge/domain_registration.h"
#include "bridge/hot_component_adapter.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "runtime/managed_exception.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Adaptor = Core::HotComponentAdapter::Adaptor;
using HotComponentTest = AdaptorTest;

TEST_F(HotComponentTest, ABoundComponentRunsItsLifeCycleFrameByFrame) {
  Engine::SceneObject& object = Engine::SceneObject::Create("A");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  // Awake at once, seeing its host as its engine component; the rest in the engine's order.
  EXPECT_EQ(Take(), Lines{"A.awake enabled=true"});
  // The two flags mark different stages: awaked says that Awake has finished, isAwaking that a
  // wake-up is under way or waiting. Once the first is set, the second is cleared again.
  EXPECT_TRUE(adaptor.awaked());
  EXPECT_FALSE(adaptor.isAwaking());
  // The wake-up is spread out: the first frame brings only the enable, the second the start and
  // the late update, and the fixed and normal updates begin in the third.
  EXPECT_EQ(Frame(), Lines{"A.enable"});
  EXPECT_EQ(Frame(), (Lines{"A.start", "A.late"}));
  EXPECT_EQ(Frame(), (Lines{"A.fixed", "A.update", "A.late"}));
  EXPECT_EQ(Frame(), (Lines{"A.fixed", "A.update", "A.late"}));

  // The own scene object gates the repeating calls.
  object.SetActive(false);
  // Disable and enable follow the object's state at once, without waiting for a frame. After
  // reactivation the repeating calls resume directly, with no second start.
  EXPECT_EQ(Take(), Lines{"A.disable"});
  EXPECT_EQ(Frame(), Lines{});
  object.SetActive(true);
  EXPECT_EQ(Take(), Lines{"A.enable"});
  EXPECT_EQ(Frame(), (Lines{"A.fixed", "A.update", "A.late"}));
}

TEST_F(HotComponentTest, EnableRulesOfTheTwoBindingRoads) {
  // Class binding: added disabled, woken while disabled, enabled afterwards: OnEnable once, from the engine.
  Engine::SceneObject& bound = Engine::SceneObject::Create("Bound");
  Adaptor& viaBinding = bound.AddComponent<Adaptor>();
  // There is no managed object yet, so this disable leaves no trace; the first line seen below is
  // the awake.
  viaBinding.SetEnabled(false);
  viaBinding.BindHot(domain.get(), New("HotUpdateScripts.Traced"));
  viaBinding.WakeUp();
  EXPECT_EQ(Take(), Lines{"Bound.awake enabled=false"});
  viaBinding.SetEnabled(true);
  EXPECT_EQ(Take(), Lines{"Bound.enable"});
  // The engine's enable has already run the managed OnEnable, so this frame must not run it again.
  // It stays empty, and the start follows one frame later as on the other road.
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(Frame(), (Lines{"Bound.start", "Bound.late"}));

  // Adding a component: the engine's first enable comes before binding and does nothing; the enable entry
  // of the wake-up runs it once; each later disable and enable runs it again.
  Engine::SceneObject& added = Engine::SceneObject::Create("Added");
  Adaptor& viaAdd = Host<Adaptor>(added, "HotUpdateScripts.Traced");
  EXPECT_EQ(Take(), Lines{"Added.awake enabled=true"});
  // Two components at different stages share the frame. The order of the lines shows the phases:
  // fixed and normal updates first, then the new component's enable, then the late updates.
  EXPECT_EQ(Frame(), (Lines{"Bound.fixed", "Bound.update", "Added.enable", "Bound.late"}));
  EXPECT_EQ(Frame(), (Lines{"Bound.fixed", "Bound.update", "Added.start", "Bound.late", "Added.late"}));
  viaAdd.SetEnabled(false);
  viaAdd.SetEnabled(true);
  EXPECT_EQ(Take(), (Lines{"Added.disable", "Added.enable"}));

  // Before the wake-up action, the engine's enable does nothing.
  Engine::SceneObject& early = Engine::SceneObject::Create("Early");
  // The last argument leaves out the wake-up, so the component is bound but has not been woken.
  Adaptor& notWoken = Host<Adaptor>(early, "HotUpdateScripts.Traced", false);
  notWoken.SetEnabled(false);
  notWoken.SetEnabled(true);
  // The disable does reach the managed object even though Awake has not run, while the enable that
  // follows is held back.
  EXPECT_EQ(Take(), Lines{"Early.disable"});
}

TEST_F(HotComponentTest, AComponentOnAnInactiveObjectWakesInTheFirstFrameItIsActive) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Late");
  object.SetActive(false);
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  // With its object inactive the wake-up cannot run at once; the flag shows that it is queued, and
  // the empty frames below that it goes on waiting.
  EXPECT_TRUE(adaptor.isAwaking());
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(Frame(), Lines{});
  object.SetActive(true);
  EXPECT_EQ(Take(), Lines{}) << "not awake yet: the engine's enable does nothing";
  // When the wake-up comes from the queue, awake and enable fall into the same frame. For an
  // active object the awake came earlier, during hosting.
  EXPECT_EQ(Frame(), (Lines{"Late.awake enabled=true", "Late.enable"}));
  EXPECT_TRUE(adaptor.awaked());
  EXPECT_EQ(Frame(), (Lines{"Late.start", "Late.late"}));
}

TEST_F(HotComponentTest, DestructionRemovesTheEntriesBeforeTheManagedOnDestroy) {
  Engine::SceneObject& object = Engine::SceneObject::Create("D");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  Frame();
  Frame();
  // This base count shows that the entries existed, so the zeros after the destruction really mean
  // removal.
  EXPECT_EQ(mgr->GetCounts().update, 1u);
  Engine::Object::DestroyNow(&adaptor);
  EXPECT_EQ(Take(), (Lines{"D.disable", "D.destroy"}));
  EXPECT_EQ(mgr->GetCounts().update, 0u);
  EXPECT_EQ(mgr->GetCounts().fixedUpdate, 0u);
  EXPECT_EQ(mgr->GetCounts().lateUpdate, 0u);
  EXPECT_EQ(adaptor.HotInstance(), Runtime::ObjectRef());
  EXPECT_EQ(Frame(), Lines{});

  // The managed OnDestroy runs once its own entries are gone (another object's stay).
  Host<Adaptor>(Engine::SceneObject::Create("Other"), "HotUpdateScripts.Traced");
  // This class reports, from inside its OnDestroy, how many repeating entries the dispatcher holds
  // at that moment, which makes the order of removal and callback visible.
  Adaptor& witness = Host<Adaptor>(Engine::SceneObject::Create("Witness"), "HotUpdateScripts.DestroyWitness");
  Frame();
  ASSERT_EQ(mgr->GetCounts().update, 2u);
  Take();
  Engine::Object::DestroyNow(&witness);
  // The 3 are the other component's fixed, normal and late update entries. If the witness were
  // still registered while its OnDestroy ran, the number would be higher.
  EXPECT_EQ(Take(), Lines{"destroy with 3 repeating entries"});
}

TEST_F(HotComponentTest, AComponentDestroyedBeforeItsLateUpdateNeverStartsOrEnables) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Gone");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  Take();
  // Awake has already run, but no frame has passed, so the enable and start are still pending. The
  // destruction must cancel both, yet disable and destroy still reach the managed object.
  Engine::Object::DestroyNow(&adaptor);
  EXPECT_EQ(Take(), (Lines{"Gone.disable", "Gone.destroy"}));
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(mgr->GetCounts().start, 0u);
}

TEST_F(HotComponentTest, AComponentWhoseObjectDiesBeforeItWokeNeverWakes) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Never");
  object.SetActive(false);
  Host<Adaptor>(object, "HotUpdateScripts.Traced");
  // The waiting wake-up is held as one entry of the once-task list, which gives a base for the
  // check that it disappears.
  EXPECT_EQ(mgr->GetCounts().onceTask, 1u);
  Engine::Object::DestroyNow(&object);
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u) << "the wake-up leaves the dispatcher";
}

TEST_F(HotComponentTest, WhileNotPlayingTheWakeUpStaysQueued) {
  Engine::Application::SetPlaying(false);
  Engine::SceneObject& object = Engine::SceneObject::Create("Edit");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_TRUE(adaptor.isAwaking());
  EXPECT_FALSE(adaptor.awaked());
  // Nothing has to be called again on the component: the queued wake-up picks up the change in the
  // next frame and runs awake and enable together.
  Engine::Application::SetPlaying(true);
  EXPECT_EQ(Frame(), (Lines{"Edit.awake enabled=true", "Edit.enable"}));
}

TEST_F(HotComponentTest, WithoutADispatcherTheWakeUpIsLoggedOnceAndRetried) {
  // The dispatcher is a component, so destroying its owner removes it. From here until it is
  // created again, the fixture's mgr must not be used.
  Engine::Object::DestroyNow(&mgr->Owner());
  ASSERT_EQ(Core::LifeCycleMgr::Instance(), nullptr);
  Engine::SceneObject& object = Engine::SceneObject::Create("Early");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  // Without a dispatcher the wake-up could not be queued, so the flag stays down. This leaves the
  // way open for later attempts.
  EXPECT_FALSE(adaptor.isAwaking());
  Frame();
  Frame();
  // The attempt during hosting and the retries in two frames share a single warning, so a long
  // wait does not flood the log.
  EXPECT_EQ(CountLogged(Engine::LogType::Warning), 1u);
  EXPECT_TRUE(Logged("waits for the life-cycle dispatcher"));

  Core::LifeCycleMgr::Initialize();
  // The new dispatcher is a different object, so the fixture's pointer has to be replaced as well.
  mgr = Core::LifeCycleMgr::Instance();
  EXPECT_EQ(Frame(), (Lines{"Early.awake enabled=true", "Early.enable"}));
  EXPECT_EQ(Frame(), (Lines{"Early.start", "Early.late"}));
  EXPECT_EQ(CountLogged(Engine::LogType::Warning), 1u);
}

TEST_F(HotComponentTest, AFailingAwakeIsACatchableErrorAndStopsTheWakeUp) {
  Engine::SceneObject& object = Engine::SceneObject::Create("F");
  Adaptor& adaptor = object.AddComponent<Adaptor>();
  adaptor.BindHot(domain.get(), New("HotUpdateScripts.FailingAwake"));
  // The steps are written out instead of using Host, so that only the wake-up itself stands inside
  // the throwing check.
  EXPECT_THROW(adaptor.WakeUp(), Runtime::ManagedException);
  EXPECT_FALSE(adaptor.awaked());
  EXPECT_TRUE(adaptor.isAwaking()) << "never repeated";
  // The flag left up by the failed attempt makes this second call return without running Awake
  // again; if it did run, the exception would escape here and fail the test.
  adaptor.WakeUp();
  EXPECT_EQ(Frame(), Lines{});
  EXPECT_EQ(Frame(), Lines{});
}

TEST_F(HotComponentTest, AFailingOnDestroyStillDropsTheObject) {
  Adaptor& adaptor = Host<Adaptor>(Engine::SceneObject::Create("FD"), "HotUpdateScripts.FailingDestroy");
  Engine::Object::DestroyNow(&adaptor);  // the engine logs what escapes the callback
  EXPECT_TRUE(Logged("destroy failed"));
  // The managed object is let go even though its OnDestroy threw, so a failing callback does not
  // leave the adaptor bound.
  EXPECT_EQ(adaptor.HotInstance(), Runtime::ObjectRef());
}

TEST_F(HotComponentTest, AfterTheDomainUnloadsTheAdaptorDoesNothing) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Old");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.AllMessages");
  // A second adaptor is left bound but not woken, so the unload is met in both states: one
  // component already running and one that has yet to start.
  Adaptor& waiting = Host<Adaptor>(Engine::SceneObject::Create("Waiting"), "HotUpdateScripts.Traced", false);
  // This message is delivered once before the unload and OnPreCull never. Checking both afterwards
  // covers a message that was already looked up as well as a new one.
  adaptor.ReceiveMessage("OnGUI", {});
  Frame();
  Frame();
  // The registrations are given up while the domain is still loaded; the unload follows, and only
  // then are the adaptors asked again.
  Core::Registrations::Forget(*domain);
  domain->Unload();
  EXPECT_EQ(adaptor.HotInstance(), Runtime::ObjectRef());
  EXPECT_EQ(adaptor.HotDomain(), nullptr);
  EXPECT_FALSE(adaptor.ReceiveMessage("OnGUI", {}));
  EXPECT_FALSE(adaptor.ReceiveMessage("OnPreCull", {}));
  // With the managed object gone the text falls back to the object's name with the adaptor's in
  // brackets, the same form as for an adaptor that was never bound.
  EXPECT_EQ(adaptor.ToString(), "Old (HotComponentAdapter)");
  waiting.WakeUp();
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u) << "nothing to wake";
  Step(0.02f);
  Step(0.02f);
  adaptor.SetEnabled(false);
  Engine::Object::DestroyNow(&object);
  EXPECT_EQ(mgr->GetCounts().update, 0u);
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);
}

TEST_F(HotComponentTest, ResetLetsACloneWakeAgainWithANewObject) {
  Engine::SceneObject& source = Engine::SceneObject::Create("Source");
  Adaptor& adaptor = Host<Adaptor>(source, "HotUpdateScripts.Traced");
  Frame();
  Frame();
  Engine::SceneObject& copy = Engine::SceneObject::Clone(source);
  auto* cloned = copy.GetComponent<Adaptor>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_TRUE(cloned->awaked()) << "the stored flags are copied";
  // The flags travel with the copy but the managed object does not. The clone thus claims to be
  // awake while it has nothing bound, and this mismatch is what Reset clears.
  EXPECT_EQ(cloned->HotInstance(), Runtime::ObjectRef());
  cloned->WakeUp();
  EXPECT_EQ(mgr->GetCounts().onceTask, 0u) << "unbound: nothing to wake";

  // Reset has to come before the new wake-up, since the copied awaked flag would otherwise say
  // that the work is already done.
  cloned->Reset();
  EXPECT_FALSE(cloned->awaked());
  cloned->BindHot(domain.get(), New("HotUpdateScripts.Traced"));
  cloned->WakeUp();
  EXPECT_EQ(Take(), Lines{"Source(Clone).awake enabled=true"});
  // The source is in its third frame and runs its updates, while the clone is only in its first
  // and gets its enable. Neither disturbs the other.
  EXPECT_EQ(Frame(), (Lines{"Source.fixed", "Source.update", "Source(Clone).enable", "Source.late"}));
  EXPECT_TRUE(adaptor.awaked());
}

TEST_F(HotComponentTest, AHostKeepsTheManagedWrapperItWasFirstBoundTo) {
  Engine::SceneObject& object = Engine::SceneObject::Create("W");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.Traced");
  Runtime::ObjectRef first = adaptor.HotInstance();
  // The class is the same, but New creates a different object, and it is the object's identity
  // that the binding compares.
  EXPECT_THROW(adaptor.BindHot(domain.get(), New("HotUpdateScripts.Traced")), Engine::Exception);
  EXPECT_EQ(adaptor.HotInstance(), first) << "the refused binding changes nothing";
  adaptor.BindHot(domain.get(), first);
  EXPECT_EQ(adaptor.HotInstance(), first) << "binding the same object again is fine";
}

TEST_F(HotComponentTest, TextForms) {
  struct Case {
    const char* klass;
    const char* text;
  };
  const Case cases[] = {
      {"HotUpdateScripts.Named", "named T0"},
      {"HotUpdateScripts.Unnamed", "HotUpdateScripts.Unnamed"},
      // Its ToString asks for the host's text, which re-enters and gives the class's name.
      {"HotUpdateScripts.SelfNaming", "self<HotUpdateScripts.SelfNaming>"},
  };
  // The counter gives the hosts the names T0, T1 and T2. The first case expects "named T0" in its
  // text, so that row has to stay first.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.klass);
    Adaptor& adaptor = Host<Adaptor>(Engine::SceneObject::Create("T" + std::to_string(i++)), c.klass);
    EXPECT_EQ(adaptor.ToString(), c.text);
    EXPECT_EQ(adaptor.ToString(), c.text) << "again, from the cached lookup";
  }
  Adaptor& unbound = Engine::SceneObject::Create("U").AddComponent<Adaptor>();
  EXPECT_EQ(unbound.ToString(), "U (HotComponentAdapter)");
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
