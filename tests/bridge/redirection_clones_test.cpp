// Clones of scene objects whose game components come out as independent copies, each woken once.

#include <gtest/gtest.h>

#include "bridge/hot_component_adapter.h"
#include "bridge/redirection_support.h"
#include "core/tools.h"
#include "runtime/wrapped_object.h"

namespace KavraTest {
namespace {

using Kavra::Core::ClassBind;
using Kavra::Core::HotComponentAdapter;
constexpr const char* kCopied = "HotUpdateScripts.Redirections.Copied";

// Adds the sources that the clone tests start from to the world, domain and call helpers of
// RedirectionWorld.
class CloneRedirections : public RedirectionWorld {
 protected:
  // "Src" with a woken Copied whose value is 3.
  Runtime::ObjectRef Source(Engine::SceneObject*& object) {
    // The native object goes out through the reference parameter, and the managed instance is the
    // return value.
    object = &Engine::SceneObject::Create("Src");
    Runtime::ObjectRef copied = Call("Add", {Face(*object), TypeObject(kCopied)});
    // Set after Add has already woken the instance. A 3 in a clone can therefore only come from
    // copying the field, not from construction or Awake.
    domain->ClassOf(copied).FindField("value")->Set(copied, 3);
    return copied;
  }
  // Only lists the class to bind, with namespace and name apart; it adds no adaptor itself.
  static ClassBind& BindCopied(Engine::SceneObject& object) {
    auto& bind = object.AddComponent<ClassBind>();
    Kavra::Core::ClassData entry;
    entry.classNamespace = "HotUpdateScripts.Redirections";
    entry.className = "Copied";
    bind.scriptsToBind.emplace_back(std::move(entry));
    return bind;
  }
  // Takes the face of a scene object or of a component on one, and gives the scene object for
  // both. The result is dereferenced, so the face must belong to a live engine object.
  static Engine::SceneObject& ObjectOf(Runtime::ObjectRef face) {
    return *Kavra::Core::Tools::GetSceneObject(Runtime::EngineObjectOf(face));
  }
};

TEST_F(CloneRedirections, EveryShapeCopiesTheInstanceAndWakesTheCopyOnce) {
  Engine::SceneObject* src = nullptr;
  Runtime::ObjectRef original = Source(src);
  Engine::SceneObject& parent = Engine::SceneObject::Create("Parent");
  for (const char* call : {"Clone", "CloneGeneric"})
    for (int shape = 1; shape <= 5; ++shape) {
      // Emptied on each of the ten passes, so the exact match below proves a single Awake per
      // clone.
      Trace("Clear");
      Runtime::ObjectRef made = Call(call, {Face(*src), shape, Face(parent.GetTransform())});
      ASSERT_EQ(made.ClassName(), "Engine.SceneObject") << call << " shape " << shape;
      Engine::SceneObject& copy = ObjectOf(made);
      EXPECT_NE(&copy, src);
      auto* adaptor = copy.GetComponent<HotComponentAdapter::Adaptor>();
      ASSERT_NE(adaptor, nullptr);
      Runtime::ObjectRef instance = adaptor->HotInstance();
      ASSERT_TRUE(instance);
      EXPECT_NE(instance, original) << "an independent copy";
      EXPECT_EQ(FieldInt(instance, "value"), 3);
      // The copied instance must point at the clone's adaptor; a plain field copy would still name
      // the source's.
      EXPECT_EQ(Runtime::EngineObjectOf(instance), adaptor);
      // The value is already 3 inside Awake, so the fields are copied before the copy is woken.
      EXPECT_EQ(Traced(), "Src(Clone).Copied.Awake value=3") << call << " shape " << shape << ": woken once";
      EXPECT_TRUE(adaptor->awaked());
    }
  EXPECT_EQ(src->GetComponent<HotComponentAdapter::Adaptor>()->HotInstance(), original) << "the source is unchanged";
  EXPECT_EQ(FieldInt(original, "awakes"), 1);
  // Two calls with five shapes each make ten clones.
  EXPECT_GE(world.Count("复制了热更脚本组件"), 10) << "one warning per copy";
}

TEST_F(CloneRedirections, CloningAnInstanceGivesTheCopiedInstanceAndOtherShapesAreRefused) {
  Engine::SceneObject* src = nullptr;
  Runtime::ObjectRef original = Source(src);
  // Given a component instance, the call returns its counterpart on the clone and not the new
  // scene object, though the whole object is copied.
  Runtime::ObjectRef copy = Call("CloneCopied", {original});
  ASSERT_TRUE(copy);
  EXPECT_EQ(domain->ClassOf(copy).FullName(), kCopied);
  EXPECT_NE(copy, original);
  EXPECT_EQ(ObjectOf(copy).Name(), "Src(Clone)");

  try {
    // Shape 0 stands outside the 1 to 5 used above and has to end in a managed exception.
    Call("Clone", {Face(*src), 0, nullptr});
    // ADD_FAILURE records the failure without leaving the test.
    ADD_FAILURE() << "an unsupported shape cloned";
  } catch (const Runtime::ManagedException& e) {
    EXPECT_EQ(e.Type(), "System.NotSupportedException");
    EXPECT_EQ(e.Message(), "Kavra不支持这种Instantiate");
  }
  // A native type argument with a component source: the engine's copy, untouched.
  Runtime::ObjectRef transform = Call("CloneTransform", {Face(src->GetTransform())});
  auto* copied = dynamic_cast<Engine::Transform*>(Runtime::EngineObjectOf(transform));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Owner().Name(), "Src(Clone)");
  // The engine copies the adaptor component along with the object, but on this path no game
  // instance is made for it, so the adaptor is empty.
  EXPECT_FALSE(copied->Owner().GetComponent<HotComponentAdapter::Adaptor>()->HotInstance());
}

TEST_F(CloneRedirections, ClassBindOnlyClonesAreBoundAndBothKindsLoseTheirClassBind) {
  // Carries only a ClassBind, with no game instance yet, so there is nothing to copy and the clone
  // has to be bound from the class list.
  Engine::SceneObject& template_ = Engine::SceneObject::CreateDetached("Template");
  BindCopied(template_);
  Runtime::ObjectRef made = Call("Clone", {Face(template_), 1, nullptr});
  Engine::SceneObject& bound = ObjectOf(made);
  world.Step();
  auto* adaptor = bound.GetComponent<HotComponentAdapter::Adaptor>();
  ASSERT_NE(adaptor, nullptr) << "the clone's ClassBind was bound";
  EXPECT_TRUE(adaptor->HotInstance());
  // A freshly bound instance has the default 0, unlike the 3 that is copied from a live source.
  EXPECT_EQ(Traced(), "Template(Clone).Copied.Awake value=0");
  EXPECT_EQ(template_.GetComponent<HotComponentAdapter::Adaptor>(), nullptr) << "the source was not bound";

  Trace("Clear");
  Engine::SceneObject& both = Engine::SceneObject::Create("Both");
  BindCopied(both);
  Call("Add", {Face(both), TypeObject(kCopied)});
  Engine::SceneObject& copy = ObjectOf(Call("Clone", {Face(both), 1, nullptr}));
  EXPECT_EQ(copy.GetComponent<ClassBind>(), nullptr) << "its classes arrived with the copied adaptor";
  // A ClassBind left on the clone would name Copied again and could add a second adaptor beside
  // the copied one.
  EXPECT_EQ(Adaptors(copy), 1);
  EXPECT_EQ(Traced(), "Both.Copied.Awake value=0|Both(Clone).Copied.Awake value=0");
}

TEST_F(CloneRedirections, ABoundPlainClassIsCopiedWokenOnceAndNamesItsOwnSceneObject) {
  Engine::SceneObject& keeper = Engine::SceneObject::Create("Keeper");
  auto& bind = keeper.AddComponent<ClassBind>();
  Kavra::Core::ClassData entry;
  entry.classNamespace = "HotUpdateScripts.Binding";
  entry.className = "Counter";
  bind.scriptsToBind.emplace_back(std::move(entry));
  Kavra::Core::ClassBindMgr::DoBind(bind);
  world.Step();
  // Fatal, because the comparison after cloning builds on exactly one entry from the source.
  ASSERT_EQ(Events(), "Counter.Awake start=0");

  Engine::SceneObject& copy = ObjectOf(Call("Clone", {Face(keeper), 1, nullptr}));
  world.Step();
  // The log is not cleared in between: the first entry is the source's and the second the copy's.
  EXPECT_EQ(Events(), "Counter.Awake start=0|Counter.Awake start=0") << "the copy woke once";
  const Kavra::Core::IHotAdaptor* copied = nullptr;
  // Looks for the adaptor through its interface, as a plain class need not be hosted by
  // HotComponentAdapter. The last match would win if there were several.
  for (size_t i = 0; i < copy.ComponentCount(); ++i)
    if (auto* adaptor = dynamic_cast<const Kavra::Core::IHotAdaptor*>(&copy.ComponentAt(i))) copied = adaptor;
  ASSERT_NE(copied, nullptr);
  Runtime::ObjectRef instance = copied->HotInstance();
  ASSERT_TRUE(instance);
  // The instance has to report the clone's face. A reference copied unchanged from the source
  // would still give Keeper.
  EXPECT_EQ(domain->ClassOf(instance).FindProperty("SceneObjectSeen")->Get(instance), Face(copy))
      << "not the source's scene object";
}

}  // namespace
}  // namespace KavraTest
