// The scene through the engine facade: managed wrappers of scene objects, components and transforms, one per
// engine object and domain, reading as null once their object is gone.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/quaternion.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/vector3.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/gc_handle.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Runtime::Testing {
namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Vector3;

class SceneFacade : public ::testing::Test {
 protected:
  void SetUp() override { Engine::EngineState::Reset(); }
  void TearDown() override {
    // The domain goes before the engine state is reset. Some tests have already unloaded it
    // themselves, so Unload has to accept a second call.
    if (f.domain) f.domain->Unload();
    Engine::EngineState::Reset();
  }

  // The name and the argument count must fit a static method of SceneCalls, as the lookup result
  // is used without a check.
  ObjectRef Call(const char* method, std::initializer_list<Arg> args) {
    return calls.FindMethod(method, static_cast<int>(args.size()))->Invoke(nullptr, args);
  }
  std::string Text(const char* method, std::initializer_list<Arg> args) { return Call(method, args).Utf8(); }
  // The managed exception type a call ends with; empty when it returns.
  std::string Failure(const char* method, std::initializer_list<Arg> args) {
    // Only managed exceptions are turned into text; any other error leaves this helper and fails
    // the test.
    try {
      Call(method, args);
    } catch (const ManagedException& e) {
      return e.Type();
    }
    return "";
  }

  FixtureDomain f = LoadFixture("scene");
  // Refers to a class inside the domain of f, so it must stay declared after f: members are
  // initialised in the order of declaration.
  Class& calls = f.Type("HotUpdateScripts.SceneCalls");
};

// The tolerance covers float rounding in positions that were converted through a rotated parent.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneFacade, ObjectsMadeInManagedCodeAreTheEnginesOwn) {
  ObjectRef hero = Call("Make", {"Hero", 5});
  SceneObject* native = SceneObject::Find("Hero");
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->Layer(), 5);
  EXPECT_TRUE(native->ActiveInHierarchy());
  // EngineObjectOf gives the very object a wrapper stands for. SceneObjectOf goes on from a
  // component to its owner, which is why the transform's wrapper also leads to the hero below.
  EXPECT_EQ(EngineObjectOf(hero), native);
  EXPECT_EQ(SceneObjectOf(hero), native);
  EXPECT_EQ(SceneObjectOf(Call("TransformOf", {hero})), native);

  Call("Rename", {Call("TransformOf", {hero}), "Knight"});  // a component names its object
  EXPECT_EQ(native->Name(), "Knight");
  EXPECT_EQ(Text("NameOf", {hero}), "Knight");
  EXPECT_EQ(Text("Describe", {hero}), "Knight");
  EXPECT_EQ(Text("Describe", {Call("TransformOf", {hero})}), "Knight (Transform)");

  // Keeping an object moves it into the scene manager's kept scene, and that is visible on the
  // native side.
  Call("Keep", {hero});
  EXPECT_EQ(native->GetScene(), Engine::SceneManager::Get().KeptScene());

  // A null reference and a managed object that wraps nothing both give null, so callers can pass
  // any reference.
  EXPECT_EQ(SceneObjectOf(nullptr), nullptr);
  EXPECT_EQ(SceneObjectOf(f.domain->NewString("not a wrapper")), nullptr);
}

TEST_F(SceneFacade, EachEngineObjectHasOneWrapper) {
  SceneObject& lamp = SceneObject::Create("Lamp");
  SceneObject& bulb = SceneObject::Create("Bulb");
  // The bulb hangs below the lamp before any wrapper exists, so the parent and child lookups meet
  // objects that managed code did not make.
  bulb.GetTransform().SetParent(&lamp.GetTransform());

  ObjectRef found = Call("Find", {"Lamp"});
  ASSERT_TRUE(found);
  // Finding the object again must give the first wrapper back. The lines after it reach the same
  // objects by other routes: from the component to its owner, by type, down to the child and up
  // again, and by path.
  EXPECT_EQ(Call("Find", {"Lamp"}), found);
  ObjectRef transform = Call("TransformOf", {found});
  EXPECT_EQ(Call("TransformOf", {found}), transform);
  EXPECT_EQ(Call("OwnerOf", {transform}), found);
  EXPECT_EQ(Call("ByType", {found}), transform);
  EXPECT_EQ(Call("ParentOf", {Call("ChildOf", {transform, 0})}), transform);
  EXPECT_EQ(Call("ChildOf", {transform, 0}), Call("FindBelow", {transform, "Bulb"}));
  EXPECT_EQ(Call("TransformOf", {Call("Find", {"Lamp/Bulb"})}), Call("ChildOf", {transform, 0}));
  EXPECT_EQ(SceneObjectOf(Call("ChildOf", {transform, 0})), &bulb);

  EXPECT_EQ(Call("ChildCount", {transform}).Unbox<int32_t>(), 1);
  // Nothing found is a plain null: no parent, no such name, no such child, no such component. Only
  // a wrong type or index throws.
  EXPECT_FALSE(Call("ParentOf", {transform}));
  EXPECT_FALSE(Call("Find", {"Nobody"}));
  EXPECT_FALSE(Call("FindBelow", {transform, "Missing"}));
  EXPECT_FALSE(Call("ByScriptType", {found}));
  EXPECT_EQ(Failure("ByWrongType", {found}), "System.ArgumentException");
  // The lamp has a single child, so 0 is the only valid index and 1 is just past the end.
  EXPECT_EQ(Failure("ChildOf", {transform, 1}), "System.ArgumentOutOfRangeException");
}

TEST_F(SceneFacade, DestroyedObjectsReadAsNull) {
  struct Case {
    const char* name;
    bool fromManaged;
  };
  // The object is destroyed once from native and once from managed code; both ways must leave the
  // wrappers in the same state.
  for (Case c : {Case{"native", false}, Case{"managed", true}}) {
    SCOPED_TRACE(c.name);
    SceneObject& box = SceneObject::Create("Box");
    // Strong handles keep the wrappers alive after their engine objects are gone. Each use asks
    // for the target again instead of holding a bare reference across the calls.
    GcHandle wrapper = GcHandle::Strong(Call("Find", {"Box"}));
    GcHandle transform = GcHandle::Strong(Call("TransformOf", {wrapper.Target()}));
    EXPECT_EQ(Text("NullForms", {wrapper.Target()}), "no|no|no|no");

    if (c.fromManaged)
      Call("DestroyNow", {wrapper.Target()});
    else
      Engine::Object::DestroyNow(&box);
    EXPECT_EQ(SceneObject::Find("Box"), nullptr);
    EXPECT_EQ(Text("NullForms", {wrapper.Target()}), "yes|yes|yes|yes");
    EXPECT_EQ(Text("Describe", {wrapper.Target()}), "null");
    // The transform's wrapper is cut off together with the object's, although only the object was
    // destroyed.
    EXPECT_EQ(SceneObjectOf(wrapper.Target()), nullptr);
    EXPECT_EQ(SceneObjectOf(transform.Target()), nullptr);
    // Members of a destroyed object are a catchable error, not a read of freed memory.
    EXPECT_EQ(Failure("NameOf", {wrapper.Target()}), "System.NullReferenceException");
    EXPECT_EQ(Failure("Position", {transform.Target()}), "System.NullReferenceException");
    EXPECT_EQ(Failure("DestroyNow", {wrapper.Target()}), "");  // destroying again is ignored
  }
}

TEST_F(SceneFacade, DestroyTakesEffectAtTheEndOfTheFrameOrAfterTheDelay) {
  GcHandle crate = GcHandle::Strong(Call("Make", {"Crate", 0}));
  GcHandle barrel = GcHandle::Strong(Call("Make", {"Barrel", 0}));
  Call("Destroy", {crate.Target(), 0.0f});
  Call("Destroy", {barrel.Target(), 0.5f});
  // Even a delay of zero waits for the end of the frame, so the crate is still there until the
  // loop steps.
  EXPECT_FALSE(Call("IsNull", {crate.Target()}).Unbox<bool>());

  // One step ends the frame for the crate. The barrel has used up 0.1 of its 0.5 seconds and
  // stays.
  Engine::FrameLoop::Get().Step(0.1f);
  EXPECT_TRUE(Call("IsNull", {crate.Target()}).Unbox<bool>());
  EXPECT_FALSE(Call("IsNull", {barrel.Target()}).Unbox<bool>());
  // Five more steps bring the total to 0.6 seconds; the step beyond 0.5 leaves room for float
  // rounding.
  Engine::FrameLoop::Get().Run(5, 0.1f);
  EXPECT_TRUE(Call("IsNull", {barrel.Target()}).Unbox<bool>());
  EXPECT_EQ(SceneObject::Find("Barrel"), nullptr);
}

TEST_F(SceneFacade, TransformValuesRoundTrip) {
  SceneObject& root = SceneObject::Create("Root");
  SceneObject& arm = SceneObject::Create("Arm");
  // The parent is both moved and turned, so local and world values of the arm differ and cannot be
  // confused.
  root.GetTransform().SetLocalPosition({10, 0, 0});
  root.GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  ObjectRef rootT = Call("TransformOf", {Call("Find", {"Root"})});
  ObjectRef armT = Call("TransformOf", {Call("Find", {"Arm"})});
  // With false the world values are not kept; the local values are overwritten right after in any
  // case.
  Call("Reparent", {armT, rootT, false});
  ASSERT_EQ(arm.GetTransform().Parent(), &root.GetTransform());

  const Vector3 position{1, 2, 3};
  const Quaternion rotation = Quaternion::Euler(10, 20, 30);
  const Vector3 scale{2, 3, 4};
  Call("SetLocal", {armT, position, rotation, scale});
  // Local values are stored as given, so they are compared exactly. World values further down are
  // converted through the parent and need a tolerance.
  EXPECT_EQ(arm.GetTransform().LocalPosition(), position);
  EXPECT_EQ(arm.GetTransform().LocalRotation(), rotation);
  EXPECT_EQ(arm.GetTransform().LocalScale(), scale);
  EXPECT_EQ(Call("LocalPosition", {armT}).Unbox<Vector3>(), position);
  EXPECT_EQ(Call("LocalRotation", {armT}).Unbox<Quaternion>(), rotation);
  EXPECT_EQ(Call("LocalScale", {armT}).Unbox<Vector3>(), scale);
  // World values are the engine's, worked out through the parent.
  EXPECT_EQ(Call("Position", {armT}).Unbox<Vector3>(), arm.GetTransform().Position());
  EXPECT_EQ(Call("Rotation", {armT}).Unbox<Quaternion>(), arm.GetTransform().Rotation());

  const Vector3 world{-4, 5, 6};
  const Quaternion worldRotation = Quaternion::Euler(0, 45, 0);
  Call("SetWorld", {armT, world, worldRotation});
  ExpectNear(arm.GetTransform().Position(), world);
  EXPECT_NEAR(Quaternion::Angle(arm.GetTransform().Rotation(), worldRotation), 0.0f, 0.01f);

  Call("Reparent", {armT, nullptr, true});  // to the root, keeping the world values
  EXPECT_EQ(arm.GetTransform().Parent(), nullptr);
  // Without a parent the local position is the world position, so the value set earlier must show
  // up here.
  ExpectNear(arm.GetTransform().LocalPosition(), world);
}

TEST_F(SceneFacade, ActiveFlagsAndEnabledAreTheEngines) {
  SceneObject& parent = SceneObject::Create("Parent");
  SceneObject& child = SceneObject::Create("Child");
  child.GetTransform().SetParent(&parent.GetTransform());
  ObjectRef parentW = Call("Find", {"Parent"});
  GcHandle childW = GcHandle::Strong(Call("Find", {"Parent/Child"}));

  Call("SetActive", {parentW, false});
  EXPECT_FALSE(parent.ActiveSelf());
  // Switching the parent off makes the child inactive in the hierarchy but leaves the child's own
  // flag set. The text below lists the own flag first, hence "True|False".
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_EQ(Text("ActiveFlags", {childW.Target()}), "True|False");
  // The child comes back with its parent, without being touched itself, because its own flag never
  // changed.
  Call("SetActive", {parentW, true});
  EXPECT_TRUE(child.ActiveInHierarchy());
  EXPECT_EQ(Text("ActiveFlags", {childW.Target()}), "True|True");

  Call("SetEnabled", {Call("TransformOf", {parentW}), false});
  EXPECT_FALSE(parent.GetTransform().Enabled());
}

TEST_F(SceneFacade, UnloadReleasesTheWrappers) {
  // Taken before any object is made, as the loaded domain may already hold handles of its own.
  const std::size_t base = f.domain->LiveHandleCount();
  Call("MakeMany", {"Tree", 10});
  ObjectRef first = Call("Find", {"Tree0"});
  ASSERT_TRUE(first);
  // A lower bound, since wrappers other than the ten trees may be in the table.
  EXPECT_GE(f.domain->Wrappers().Count(), 10u);
  EXPECT_GE(f.domain->LiveHandleCount(), base + 10);

  f.domain->Unload();
  EXPECT_EQ(f.domain->Wrappers().Count(), 0u);
  // Zero and not the earlier base: the unload also releases handles that existed before the trees.
  // The domain object itself can still be queried afterwards.
  EXPECT_EQ(f.domain->LiveHandleCount(), 0u);
  // The engine objects stay; only the managed side went.
  EXPECT_NE(SceneObject::Find("Tree0"), nullptr);
}

TEST_F(SceneFacade, EachDomainHasItsOwnWrappers) {
  SceneObject& shared = SceneObject::Create("Shared");
  FixtureDomain other = LoadFixture("scene-other");
  Class& otherCalls = other.Type("HotUpdateScripts.SceneCalls");
  GcHandle there = GcHandle::Strong(otherCalls.FindMethod("Find", 1)->Invoke(nullptr, {"Shared"}));
  GcHandle here = GcHandle::Strong(Call("Find", {"Shared"}));
  // Both wrappers stand for the same engine object, but no managed object is shared between
  // domains.
  EXPECT_NE(there.Target(), here.Target());
  EXPECT_EQ(SceneObjectOf(there.Target()), &shared);

  other.domain->Unload();
  // Unloading the other domain may remove only its own wrapper; this domain must still find the
  // one it had.
  EXPECT_EQ(Call("Find", {"Shared"}), here.Target());
  EXPECT_EQ(SceneObjectOf(here.Target()), &shared);
}

TEST_F(SceneFacade, EntriesOfDestroyedObjectsAreSwept) {
  for (int round = 0; round < 5; ++round) {
    Call("MakeMany", {"Leaf", 100});
    // Destroying at once frees the names, so in the next round Find meets the new leaves and not
    // the old ones.
    for (int i = 0; i < 100; ++i) Engine::Object::DestroyNow(SceneObject::Find("Leaf" + std::to_string(i)));
  }
  // Five rounds make 500 wrappers. Staying below 300 proves that dead entries are removed, while
  // leaving the sweep free to lag behind.
  EXPECT_LT(f.domain->Wrappers().Count(), 300u);
}

// An empty native component, needed only as something a managed script can be bound to.
struct ScriptHost : Engine::Component {};

TEST_F(SceneFacade, ScriptComponentsBoundToTheirHostAreWrappers) {
  SceneObject& owner = SceneObject::Create("Owner");
  ScriptHost& host = owner.AddComponent<ScriptHost>();
  // Creating the script in managed code does not connect it to anything yet; BindWrapper does that
  // as a separate step.
  GcHandle script = GcHandle::Strong(Call("MakeScript", {}));
  EXPECT_FALSE(Call("IsNull", {script.Target()}).Unbox<bool>());  // unbound: a plain reference
  EXPECT_EQ(SceneObjectOf(script.Target()), nullptr);

  BindWrapper(script.Target(), host);
  EXPECT_EQ(SceneObjectOf(script.Target()), &owner);
  // Once bound, the script leads to its owner, and that owner is the same wrapper a lookup by name
  // gives.
  EXPECT_EQ(Call("OwnerOf", {script.Target()}), Call("Find", {"Owner"}));
  EXPECT_EQ(Text("NameOf", {script.Target()}), "Owner");
  // The host already has its wrapper, so a second script is refused. The string after it is
  // refused because it is no component at all.
  EXPECT_THROW(BindWrapper(Call("MakeScript", {}), host), Engine::Exception);
  EXPECT_THROW(BindWrapper(f.domain->NewString("text"), host), Engine::Exception);

  // Only the host component is destroyed, not its owner; that alone must make the script read as
  // null.
  Engine::Object::DestroyNow(&host);
  EXPECT_TRUE(Call("IsNull", {script.Target()}).Unbox<bool>());
}

}  // namespace
}  // namespace Runtime::Testing
