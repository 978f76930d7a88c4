// The binding passes over real scenes: create, set, activate for the active scene and for scenes loaded
// later, entries left inactive, the component removing itself, failures isolated per entry, instances that
// need each other, the manager's single life, and binding from interpreted code.

#include <gtest/gtest.h>

#include "bridge/adaptor_factories.h"
#include "bridge/class_bind_plain_adapter.h"
#include "bridge/class_bind_support.h"
#include "bridge/hot_adaptor_shape.h"
#include "bridge/hot_component_adapter.h"
#include "core/hot_adaptor.h"
#include "runtime/wrapped_object.h"

namespace KavraTest {
namespace {

using Kavra::Core::ClassBind;
using Kavra::Core::ClassBindMgr;
using Kavra::Core::HotComponentAdapter;
using Json = nlohmann::json;
using Plain = Kavra::Core::DO_NOT_USE::ClassBindPlainAdapter::Adaptor;

// The value travels as text and is converted when the fields are set: "2.5" ends up as the float
// 2.5 in Mover's speed.
Json Number(const char* name, const char* value) {
  return {{"fieldName", name}, {"fieldType", "Number"}, {"value", value}};
}

class ClassBindPasses : public ClassBindWorld {
 protected:
  // Reads the field from the script instance behind the adaptor, not from the binding entry, so it
  // shows what the set pass really wrote. The object must already have its adaptor.
  float Speed(const Engine::SceneObject& object) const {
    auto* adaptor = object.GetComponent<HotComponentAdapter::Adaptor>();
    return Type("HotUpdateScripts.Binding.Mover").FindField("speed")->GetValue<float>(adaptor->HotInstance());
  }
};

TEST_F(ClassBindPasses, TheActiveSceneAndALaterSceneAreCreatedFilledAndActivated) {
  LoadScene("Main",
            Json::array({Bound("Runner", Json::array({Entry("Mover", Json::array({Number("speed", "2.5")}))})),
                         Bound("Idle", Json::array({Entry("Mover", Json::array({Number("speed", "4")}), false)}))}));
  // The scene is loaded before binding starts, so this covers the run over the scene that is
  // already active; the Extra scene below covers the run on a scene load.
  StartBinding();

  Engine::SceneObject& runner = Object("Runner");
  Engine::SceneObject& idle = Object("Idle");
  auto* running = runner.GetComponent<HotComponentAdapter::Adaptor>();
  auto* resting = idle.GetComponent<HotComponentAdapter::Adaptor>();
  ASSERT_NE(running, nullptr);
  ASSERT_NE(resting, nullptr);
  EXPECT_EQ(Speed(runner), 2.5f);
  EXPECT_EQ(Speed(idle), 4.0f) << "an entry left inactive still gets its values";
  // Creation, values and activation are all done by the time StartBinding returns; no frame has
  // been stepped yet.
  EXPECT_TRUE(running->Enabled());
  EXPECT_FALSE(resting->Enabled());

  world.Step();
  world.Step();
  // Awake already sees 2.5, so the values were set between construction and activation. Nothing
  // appears for Idle, whose script never woke.
  EXPECT_EQ(Events(), "Runner.Awake speed=2.5 ctor=1|Runner.Start") << "the constructor ran once, before the values";
  EXPECT_EQ(runner.GetComponent<ClassBind>(), nullptr) << "the activation pass removes the component";
  EXPECT_EQ(idle.GetComponent<ClassBind>(), nullptr) << "also when its entry stays inactive";
  EXPECT_FALSE(resting->awaked());
  EXPECT_EQ(ClassBindMgr::BoundCount(), 0u) << "the manager forgets components that destroyed themselves";

  // A scene loaded later: only its own components are bound, inactive objects included; the earlier objects
  // keep their one adaptor.
  Json hidden = Bound("Hidden", Json::array({Entry("Mover", Json::array({Number("speed", "9")}))}));
  // Marks the root object inactive in the stored scene, which is separate from an entry that is
  // left inactive on an active object.
  hidden["active"] = false;
  LoadScene("Extra",
            Json::array({Bound("Late", Json::array({Entry("Mover", Json::array({Number("speed", "7")}))})), hidden}),
            true);
  world.Step();
  world.Step();
  EXPECT_EQ(Speed(Object("Late")), 7.0f);
  // Still one adaptor after the second run, which must not bind the objects of the first scene
  // again.
  EXPECT_EQ(Adaptors(runner), 1);
  EXPECT_EQ(Events(), "Runner.Awake speed=2.5 ctor=1|Runner.Start|Late.Awake speed=7 ctor=1|Late.Start");
  Engine::SceneObject& late = Object("Late");
  Engine::SceneObject* inactive = nullptr;
  // The root list of Late's scene includes inactive objects, so Hidden can be found there before
  // it is switched on.
  for (Engine::SceneObject* root : late.GetScene().GetRootObjects())
    if (root->Name() == "Hidden") inactive = root;
  ASSERT_NE(inactive, nullptr);
  EXPECT_EQ(Speed(*inactive), 9.0f) << "bound while inactive";
  // The script was created and filled while its object was inactive, so Awake waits until now and
  // still reports 9.
  inactive->SetActive(true);
  world.Step();
  world.Step();
  EXPECT_TRUE(Events().ends_with("Hidden.Awake speed=9 ctor=1|Hidden.Start")) << Events();
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

TEST_F(ClassBindPasses, OtherComponentsPollingForTheBindingSeeItGone) {
  LoadScene("Main", Json::array({Bound("Polled", Json::array({Entry("Poller")}))}));
  StartBinding();
  for (int frame = 0; frame < 4; ++frame) world.Step();
  const std::string events = Events();
  // Only the last two polls are compared, because earlier ones may run while the ClassBind is
  // still there.
  EXPECT_TRUE(events.ends_with("poll gone|poll gone")) << events;
  EXPECT_EQ(Object("Polled").GetComponent<ClassBind>(), nullptr);
}

TEST_F(ClassBindPasses, AMissingClassIsLoggedOnceAndTheOthersBind) {
  // The missing class and the empty slot both come before the valid Mover, so the test fails if
  // either one ends the run early.
  LoadScene("Main", Json::array({Bound("Mixed", Json::array({Entry("Nope"), nullptr,
                                                             Entry("Mover", Json::array({Number("speed", "1")}))}))}));
  StartBinding();
  world.Step();
  world.Step();
  EXPECT_EQ(world.Count("自动绑定Mixed出错：HotUpdateScripts.Binding.Nope不存在，已跳过"), 1);
  EXPECT_EQ(Adaptors(Object("Mixed")), 1);
  EXPECT_EQ(Events(), "Mixed.Awake speed=1 ctor=1|Mixed.Start");
}

TEST_F(ClassBindPasses, TwoComponentsThatReferenceEachOtherHoldTheirValuesBeforeEitherWakes) {
  // Kind 4 is EngineComponent. Here the reference is the bare id of the other object, a shorter
  // form than an object with id and component.
  Json a = Json::array(
      {Entry("PairA",
             Json::array({Number("value", "1"), {{"fieldName", "partner"}, {"fieldType", 4}, {"sceneObject", "B"}}}))});
  Json b = Json::array(
      {Entry("PairB",
             Json::array({Number("value", "2"), {{"fieldName", "partner"}, {"fieldType", 4}, {"sceneObject", "A"}}}))});
  LoadScene("Main", Json::array({Bound("A", a), Bound("B", b)}));
  StartBinding();
  world.Step();
  // A wakes first and already reads 2 from B, and B then reads 1 from A. This needs the values of
  // all components to be set before any is activated; taking A through every pass first would wake
  // it while B was still unfilled.
  EXPECT_EQ(Events(), "A.Awake partner=2|B.Awake partner=1");
}

TEST_F(ClassBindPasses, APlainKBehaviourIsHostedWithItsSceneObject) {
  LoadScene("Main",
            Json::array({Bound("Counting", Json::array({Entry("Counter", Json::array({Number("start", "3")}))}))}));
  StartBinding();
  world.Step();
  world.Step();
  Engine::SceneObject& counting = Object("Counting");
  // Counter gets the plain adaptor instead of HotComponentAdapter, so the lookup has to use that
  // type.
  auto* plain = counting.GetComponent<Plain>();
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->isKBehaviour);
  Runtime::ObjectRef seen =
      Type("HotUpdateScripts.Binding.Counter").FindProperty("SceneObjectSeen")->Get(plain->HotInstance());
  // The script's property returns a managed wrapper, which is unwrapped to compare it with the
  // native scene object.
  EXPECT_EQ(Runtime::SceneObjectOf(seen), &counting);
  EXPECT_EQ(Events(), "Counter.Awake start=3");
}

// The adaptor of a native base, as the adaptor layer provides one.
class DragAdaptor final : public Kavra::Core::HotAdaptorComponent<Engine::Component> {
 public:
  DragAdaptor() : HotAdaptorComponent(Kavra::Core::EntryGate::HostSceneObject) {}
};

TEST_F(ClassBindPasses, AClassOfANativeAdaptorBaseGetsThatAdaptorOnceAndOneWithoutAdaptorIsSkipped) {
  // The factory table is reached through static functions and is not tied to this fixture, so the
  // factory is added only when the name is still free.
  if (Kavra::Core::AdaptorFactories::Find("ProjectAdapter.MyDargAdapter") == nullptr)
    Kavra::Core::AdaptorFactories::Add("ProjectAdapter.MyDargAdapter", [] { return std::make_unique<DragAdaptor>(); });
  LoadScene("Main", Json::array({Bound("Dragging", Json::array({Entry("Dragger", Json::array(), false)})),
                                 Bound("Sticking", Json::array({Entry("Stick"), Entry("Mover")}))}));
  StartBinding();
  Engine::SceneObject& dragging = Object("Dragging");
  // No frame has been stepped since binding, so the ClassBind can still be fetched here and passed
  // to a second run.
  ClassBind* cb = dragging.GetComponent<ClassBind>();
  ASSERT_NE(cb, nullptr);
  ClassBind* list[] = {cb};
  ClassBindMgr::DoBind(list);  // a second run over the same component
  // The Added flag set by the first run makes the second one pass over the entry, so no second
  // adaptor appears.
  ASSERT_EQ(Adaptors(dragging), 1);
  EXPECT_EQ(dragging.GetComponent<HotComponentAdapter::Adaptor>(), nullptr);
  EXPECT_TRUE(cb->scriptsToBind[0]->Added);

  EXPECT_EQ(world.Count("HotUpdateScripts.Binding.Stick, need to generate adapter"), 1);
  // Stick has a native base without a registered adaptor and is skipped with one log line; the
  // Mover after it in the same list still binds.
  EXPECT_EQ(Adaptors(Object("Sticking")), 1) << "only the Mover";
  EXPECT_NE(Object("Sticking").GetComponent<HotComponentAdapter::Adaptor>(), nullptr);
}

TEST_F(ClassBindPasses, ASecondManagerDestroysItselfAndTheFirstKeepsHandlingSceneLoads) {
  LoadScene("Main", Json::array());
  StartBinding();
  ClassBindMgr* first = ClassBindMgr::Instance();
  Engine::SceneObject::Create("Stray").AddComponent<ClassBindMgr>();
  EXPECT_EQ(ClassBindMgr::Instance(), first);
  // The second manager removes only its own component; its object Stray stays in the scene.
  EXPECT_EQ(Engine::SceneObject::Find("Stray")->GetComponent<ClassBindMgr>(), nullptr);

  LoadScene("Extra", Json::array({Bound("Late", Json::array({Entry("Mover", Json::array({Number("speed", "3")}))}))}),
            true);
  EXPECT_EQ(Adaptors(Object("Late")), 1) << "one binding run per scene load";

  // Once the manager is gone, nothing is bound any more.
  Engine::Object::DestroyNow(&first->Owner());
  // DestroyNow takes effect at once, so the instance is already cleared without a frame in
  // between.
  EXPECT_EQ(ClassBindMgr::Instance(), nullptr);
  LoadScene("More", Json::array({Bound("Later", Json::array({Entry("Mover")}))}), true);
  EXPECT_EQ(Adaptors(Object("Later")), 0);
  EXPECT_NE(Object("Later").GetComponent<ClassBind>(), nullptr);
}

TEST_F(ClassBindPasses, BindSelfBindsOnDemandUnlessARunCoveredIt) {
  StartBinding();
  // Created from code after StartBinding and not by a scene load, so no run has covered this
  // component and WasBound is false.
  auto& object = Engine::SceneObject::Create("OnDemand");
  auto& cb = object.AddComponent<ClassBind>();
  Kavra::Core::ClassData entry;
  entry.classNamespace = "HotUpdateScripts.Binding";
  entry.className = "Mover";
  cb.scriptsToBind.emplace_back(entry);
  EXPECT_FALSE(ClassBindMgr::WasBound(cb));
  cb.BindSelf();
  EXPECT_EQ(Adaptors(object), 1);
  // BindSelf goes through activation too, not only creation, and does so without a frame being
  // stepped.
  EXPECT_TRUE(cb.scriptsToBind[0]->Activated);
  cb.BindSelf();
  EXPECT_EQ(Adaptors(object), 1) << "its entries are flagged";
}

TEST_F(ClassBindPasses, InterpretedCodeBindsThroughTheManagedFace) {
  LoadScene("Main", Json::array({Bound("Host", Json::array())}));
  StartBinding();
  Engine::SceneObject& host = Object("Host");
  ASSERT_NE(host.GetComponent<ClassBind>(), nullptr) << "a component without entries is never removed by the passes";

  Runtime::Method& bind = *Type("HotUpdateScripts.Binding.FromCode").FindMethod("Bind", 3);
  // The native object is wrapped for the script side first; the other arguments are the class name
  // and whether to activate it.
  Runtime::ObjectRef made =
      bind.Invoke(nullptr, {Kavra::Core::ClassBindEngineObjects::Wrap(*domain, &host), "Mover", true});
  auto* adaptor = host.GetComponent<HotComponentAdapter::Adaptor>();
  ASSERT_NE(adaptor, nullptr);
  EXPECT_TRUE(adaptor->HotInstance() == made);
  EXPECT_TRUE(adaptor->Enabled());
  // The Awake line stands between the two lines written by the script, so waking happens inside
  // the activation call. Speed is 0 because no field values were given.
  EXPECT_EQ(Events(), "added=True type=Mover adaptor=True|Host.Awake speed=0 ctor=1|activated=True")
      << "the wake-up runs at once on an active object";
  world.Step();
  EXPECT_EQ(host.GetComponent<ClassBind>(), nullptr) << "Active removed it";

  EXPECT_EQ(Type("HotUpdateScripts.Binding.FromCode").FindMethod("Defaults", 0)->Invoke(nullptr, {}).Utf8(),
            "HotUpdateScripts.,True,0");
}

TEST_F(ClassBindPasses, TheManagedFaceOfARemovedComponentFailsCatchably) {
  LoadScene("Main", Json::array({Bound("Host", Json::array())}));
  StartBinding();
  Runtime::Class& fromCode = Type("HotUpdateScripts.Binding.FromCode");
  Engine::SceneObject& host = Object("Host");
  // The script keeps its managed reference to the ClassBind beyond this call, so it still holds
  // one after the native component is gone.
  fromCode.FindMethod("Keep", 1)->Invoke(nullptr, {Kavra::Core::ClassBindEngineObjects::Wrap(*domain, &host)});
  host.GetComponent<ClassBind>()->Remove();
  world.Step();
  // The script catches the exception and returns its type and message as text. Using the stale
  // reference thus ends in an ordinary managed exception, and the last check shows that nothing
  // was bound.
  EXPECT_EQ(fromCode.FindMethod("UseKept", 0)->Invoke(nullptr, {}).Utf8(),
            "NullReferenceException: The ClassBind has been destroyed.");
  EXPECT_EQ(Adaptors(host), 0);
}

}  // namespace
}  // namespace KavraTest
