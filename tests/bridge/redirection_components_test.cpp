// Game code adds, gets and finds components of its own classes as if they were native.

#include <gtest/gtest.h>

#include "bridge/adaptor_factories.h"
#include "bridge/component_redirections.h"
#include "bridge/domain_registration.h"
#include "bridge/hot_component_adapter.h"
#include "bridge/redirection_support.h"
#include "runtime/wrapped_object.h"

namespace KavraTest {
namespace {

using Kavra::Core::HotComponentAdapter;
constexpr const char* kCounter = "HotUpdateScripts.Redirections.Counter";
// Derives from Counter, so lookups for Counter have to find it as well.
constexpr const char* kSpecial = "HotUpdateScripts.Redirections.SpecialCounter";

class ComponentRedirections : public RedirectionWorld {};

TEST_F(ComponentRedirections, AddingAGameClassConstructsItBeforeItWakesAtOnce) {
  Engine::SceneObject& hero = Engine::SceneObject::Create("Hero");
  Runtime::ObjectRef counter = Call("AddCounter", {Face(hero)});
  ASSERT_TRUE(counter);
  // The constructor already sees its scene object, so the instance is tied to its adaptor before
  // the constructor runs. Awake follows within the same call; no frame is stepped here.
  EXPECT_EQ(Traced(), "Counter.ctor on Hero|Counter.Awake value=1") << "constructed with its scene object, then woken";
  auto* adaptor = hero.GetComponent<HotComponentAdapter::Adaptor>();
  ASSERT_NE(adaptor, nullptr);
  EXPECT_TRUE(adaptor->Enabled());
  EXPECT_EQ(adaptor->HotInstance(), counter);
  // Both directions are checked: the adaptor knows its instance, and the instance leads back to
  // the adaptor.
  EXPECT_EQ(Runtime::EngineObjectOf(counter), adaptor) << "the instance is the adaptor's managed face";

  Runtime::ObjectRef byType = Call("Add", {Face(hero), TypeObject(kSpecial)});
  EXPECT_EQ(domain->ClassOf(byType).FullName(), kSpecial);
  // The same call with a native type must skip the adaptor and create the component itself.
  Runtime::ObjectRef native = Call("Add", {Face(hero), TypeObject("Kavra.Core.ClassBind")});
  EXPECT_NE(hero.GetComponent<Kavra::Core::ClassBind>(), nullptr) << "a native class goes to the engine";
  EXPECT_EQ(Runtime::EngineObjectOf(native), hero.GetComponent<Kavra::Core::ClassBind>());
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

TEST_F(ComponentRedirections, GetAndGetAllFindTheClassAndDerivedOnesOrNothing) {
  Engine::SceneObject& empty = Engine::SceneObject::Create("Empty");
  EXPECT_FALSE(Call("GetCounter", {Face(empty)}));
  Runtime::ObjectRef none = Call("GetCounters", {Face(empty)});
  // No match gives an empty array of the requested class and not null, so game code can loop over
  // it directly. The single lookup above gives null instead.
  ASSERT_TRUE(none);
  EXPECT_EQ(none.ClassName(), "HotUpdateScripts.Redirections.Counter[]");
  EXPECT_EQ(Length(none), 0);

  Engine::SceneObject& hero = Engine::SceneObject::Create("Hero");
  // Added before the plain counter on purpose of order: the single lookup returns the first match,
  // which is then the derived one.
  Runtime::ObjectRef special = Call("Add", {Face(hero), TypeObject(kSpecial)});
  Runtime::ObjectRef plain = Call("AddCounter", {Face(hero)});
  EXPECT_EQ(Call("GetCounter", {Face(hero)}), special) << "the first one, of a derived class";
  EXPECT_EQ(Call("GetCounterOf", {Face(hero.GetTransform())}), special) << "asked of a component";
  Runtime::ObjectRef all = Call("GetCounters", {Face(hero)});
  // Counts the derived and the plain instance.
  EXPECT_EQ(Length(all), 2);
  EXPECT_EQ(Call("GetTransforms", {Face(hero)}).ClassName(), "Engine.Transform[]");
  (void)plain;
}

TEST_F(ComponentRedirections, ByNameTheEngineFirstThenFullAndShortGameNames) {
  Engine::SceneObject& hero = Engine::SceneObject::Create("Hero");
  Runtime::ObjectRef special = Call("Add", {Face(hero), TypeObject(kSpecial)});
  Runtime::ObjectRef nested = Call("Add", {Face(hero), TypeObject("HotUpdateScripts.Redirections.Outer+Nested")});
  struct Row {
    const char* name;
    Runtime::ObjectRef expected;
  };
  // The base class names find the derived instance too. A short name must match a whole part after
  // a dot or plus: "Nested" finds Outer+Nested, but "ialCounter", a mere ending of SpecialCounter,
  // finds nothing.
  for (const Row& row :
       {Row{kSpecial, special}, Row{"SpecialCounter", special}, Row{kCounter, special}, Row{"Counter", special},
        Row{"Outer+Nested", nested}, Row{"Nested", nested}, Row{"ialCounter", nullptr}, Row{"Missing", nullptr}})
    EXPECT_EQ(Call("ByName", {Face(hero), row.name}), row.expected) << row.name;
  // A name the engine knows gives the native component, here the very transform of the object.
  EXPECT_EQ(Runtime::EngineObjectOf(Call("ByName", {Face(hero), "Transform"})), &hero.GetTransform());
}

TEST_F(ComponentRedirections, FindAllGivesEveryHostedInstanceAndFindOneTheFirst) {
  // With no instance hosted anywhere the search gives null.
  EXPECT_FALSE(Call("FindCounter"));
  Engine::SceneObject& a = Engine::SceneObject::Create("A");
  Engine::SceneObject& b = Engine::SceneObject::Create("B");
  Runtime::ObjectRef first = Call("AddCounter", {Face(a)});
  Runtime::ObjectRef second = Call("Add", {Face(b), TypeObject(kSpecial)});
  Runtime::ObjectRef all = Call("FindCounters");
  EXPECT_EQ(all.ClassName(), "HotUpdateScripts.Redirections.Counter[]");
  // One instance sits on each of two objects, the second of a derived class, so the search covers
  // the scene and follows inheritance.
  EXPECT_EQ(Length(all), 2);
  // The counter on A was added first and is the one returned, by generic call and by type alike.
  EXPECT_EQ(Call("FindCounter"), first);
  EXPECT_EQ(Call("FindCounterByType"), first);
  (void)second;
}

TEST_F(ComponentRedirections, AMissingAdaptorIsLoggedAndAnAdaptorThatCannotHostIsRefusedBeforeAdding) {
  // Adaptors registered for two bases: one without a native adaptor, one whose component cannot host.
  struct Plain final : Engine::Component {};
  // Plain is a bare component with nowhere to keep a game instance, so the factory succeeds but
  // its product cannot host.
  Kavra::Core::AdaptorFactories::Add("Tests.PlainAdaptor", [] { return std::make_unique<Plain>(); });
  // Puts the domain's own registration back when the test scope ends, also when an ASSERT or an
  // exception leaves it early.
  struct Patch {
    Runtime::Domain& domain;
    Kavra::Core::DomainRegistration original;
    ~Patch() { Kavra::Core::Registrations::Store(domain, std::move(original)); }
  } patch{*domain, *Kavra::Core::Registrations::Of(*domain)};
  // Works on a copy, so the original kept in patch is unchanged for the restore.
  Kavra::Core::DomainRegistration patched = patch.original;
  // Inserted at the front, ahead of the adaptors already registered. The first entry names an
  // adaptor that has no factory here, the second names the one added above.
  patched.adaptors.insert(patched.adaptors.begin(), {{&Type("MyDarg"), "Tests.NotGenerated", "test"},
                                                     {&Type("MyISelect"), "Tests.PlainAdaptor", "test"}});
  Kavra::Core::Registrations::Store(*domain, std::move(patched));

  Engine::SceneObject& hero = Engine::SceneObject::Create("Hero");
  size_t before = hero.ComponentCount();
  // A missing adaptor is no exception for game code: the call returns null, logs one error and
  // leaves the object as it was.
  EXPECT_FALSE(Call("Add", {Face(hero), TypeObject("HotUpdateScripts.Redirections.Dragged")}));
  EXPECT_EQ(
      world.Count("<color=#db4259>[Error]</color> HotUpdateScripts.Redirections.Dragged, need to generate adapter"), 1);
  EXPECT_EQ(hero.ComponentCount(), before);
  try {
    Call("Add", {Face(hero), TypeObject("HotUpdateScripts.Redirections.Selected")});
    ADD_FAILURE() << "the adaptor that cannot host was accepted";
  } catch (const Runtime::ManagedException& e) {
    // Unlike the missing adaptor, one that cannot host is reported to the caller as a managed
    // exception.
    EXPECT_EQ(e.Type(), "System.MissingFieldException");
  }
  // The count is still the one taken before both attempts, so the component was checked before it
  // was attached.
  EXPECT_EQ(hero.ComponentCount(), before) << "nothing half-bound was left behind";
}

// Needs nothing of the host: the runtime reads a nullable's value or default itself.
TEST_F(ComponentRedirections, NullablesWithoutAValueGiveTheirDefaultsAndStayWithout) {
  // The fixture joins its six results into one string, so a single wrong default shows up by its
  // position.
  EXPECT_EQ(Type("HotUpdateScripts.Redirections.Nullables").FindMethod("Defaults", 0)->Invoke(nullptr, {}).Utf8(),
            "0 0 False False False False");
}

}  // namespace
}  // namespace KavraTest
