// Hook descriptors: which classes override a virtual hook of a facade base.

#include <gtest/gtest.h>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/hook.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

TEST(HookDescriptor, TellsWhichClassesOverrideAFacadeHook) {
  FixtureDomain f = LoadFixture();
  Class* base = f.domain->FindClass("MyDarg");
  ASSERT_NE(base, nullptr);
  // The hook is declared in another image than the classes that override it, so the descriptor has
  // to recognise overrides across assemblies.
  EXPECT_TRUE(base->Image() != f.hot->Image());
  HookDescriptor drag(*base, "KOnDrag", 1), beginDrag(*base, "KOnBeginDrag", 1);

  struct Case {
    const char* type;
    bool overridesDrag, overridesBeginDrag;
  };
  // The two hooks are expected independently, so a class that overrides one of them must not count
  // as overriding the other.
  const Case cases[] = {
      {"HotUpdateScripts.DragOverride", true, false},
      {"HotUpdateScripts.DragInherited", true, false},  // through its base
      {"HotUpdateScripts.DragPlain", false, false},
      {"HotUpdateScripts.DragHiding", false, false},  // `new`, not `override`
      {"HotUpdateScripts.DragBeginOnly", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ObjectRef instance = f.Type(c.type).Instantiate();
    EXPECT_EQ(drag.IsOverriddenBy(instance), c.overridesDrag);
    EXPECT_EQ(beginDrag.IsOverriddenBy(instance), c.overridesBeginDrag);
    // The first question has already been answered for this class, so the repeat checks that
    // asking about the other hook in between has not disturbed the answer.
    EXPECT_EQ(drag.IsOverriddenBy(instance), c.overridesDrag) << "the remembered answer";
  }
  EXPECT_FALSE(drag.IsOverriddenBy(base->Instantiate())) << "the facade's own implementation is no override";
}

TEST(HookDescriptor, GivesTheOverrideToCallAndTheBaseStaysReachable) {
  FixtureDomain f = LoadFixture();
  HookDescriptor drag(*f.domain->FindClass("MyDarg"), "KOnDrag", 1);
  ObjectRef inherited = f.Type("HotUpdateScripts.DragInherited").Instantiate();
  // The instance's own class does not declare the hook, so the lookup has to yield the method
  // inherited from DragOverride, and the owner checked below is that class.
  const Method* found = drag.OverrideFor(inherited);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Owner().FullName(), "HotUpdateScripts.DragOverride");

  // This counter shows which calls reach the override: 1 after the direct call, still 1 after the
  // non-virtual call to the base, 2 after the virtual call through the same base method.
  Field* drags = f.Type("HotUpdateScripts.DragOverride").FindField("drags");
  found->Invoke(inherited, {nullptr});  // the override calls base.KOnDrag, which ends in the facade
  EXPECT_EQ(drags->GetValue<int32_t>(inherited), 1);
  drag.Base().InvokeNonVirtual(inherited, std::vector<Arg>{nullptr});  // the native base's hook: does nothing
  EXPECT_EQ(drags->GetValue<int32_t>(inherited), 1);
  drag.Base().Invoke(inherited, {nullptr});  // a virtual call reaches the override
  EXPECT_EQ(drags->GetValue<int32_t>(inherited), 2);
}

TEST(HookDescriptor, RefusesMissingAndNonVirtualHooks) {
  auto domain = Domain::Create("hooks");
  Class& base = *domain->FindClass("MyDarg");
  // Construction itself refuses an unknown name, a known name with the wrong number of parameters,
  // and a method that is not virtual, so the mistake shows up before an object is asked about.
  EXPECT_THROW(HookDescriptor(base, "KOnFly", 1), Engine::Exception);
  EXPECT_THROW(HookDescriptor(base, "KOnDrag", 2), Engine::Exception);
  EXPECT_THROW(HookDescriptor(*domain->FindClass("Engine.Vector3"), "Cross", 2), Engine::Exception);
}

}  // namespace
}  // namespace Runtime::Testing
