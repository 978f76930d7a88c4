// What the six delegate registration steps record on a new domain: each step's registrations as made,
// repeats included, and one accepted converter per callback type, the later step's where two register it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bridge/domain_registration.h"
#include "bridge/load_interpreter.h"
#include "interop/interop_support.h"

namespace KavraTest {
namespace {

using Kavra::Core::DomainRegistration;
using Kavra::Core::Registrations;

// The registration steps run on the fixture's domain; the table is forgotten with it.
struct RegisteredDomain {
  // Runs all the steps at once, so the table is complete before a test reads it. The domain is
  // kept by reference and has to outlive this object; the tests declare it first, so it is
  // destroyed last.
  explicit RegisteredDomain(Runtime::Domain& d) : domain(d) { Kavra::Core::LoadInterpreter::InitializeInterpreter(d); }
  ~RegisteredDomain() { Registrations::Forget(domain); }
  // Dereferences the lookup without a check, so it holds only between the constructor's steps and
  // the destructor's Forget.
  const DomainRegistration& Table() const { return *Registrations::Of(domain); }
  Runtime::Domain& domain;
};

TEST(DelegateRegistration, EachStepRegistersItsShapesAndALaterConverterReplacesTheEarlier) {
  InteropDomain f = LoadInteropFixture("registration");
  RegisteredDomain registered(*f.domain);
  const DomainRegistration& table = registered.Table();

  struct Row {
    const char* step;
    int registrations;
  };
  // These are counts of calls, not of distinct types: the two converter steps make 24 + 26 = 50
  // registrations, yet the table below ends with 43 converters.
  for (Row row : {Row{"Kavra.Core.RegisterDelegateConvertor", 24}, Row{"Kavra.Helper.DelegateConvertorRegister", 26},
                  Row{"Kavra.Core.RegisterFunctionDelegate", 26}, Row{"Kavra.Helper.FunctionDelegateRegister", 27},
                  Row{"Kavra.Core.RegisterMethodDelegate", 39}, Row{"Kavra.Helper.MethodDelegateRegister", 22}})
    EXPECT_EQ(table.DelegateRegistrationsOf(row.step), row.registrations) << row.step;

  // Distinct callback types: 23 of the framework's, 23 of the project's, three of them shared.
  EXPECT_EQ(table.convertors.size(), 43u);
  struct Owner {
    const char* type;
    const char* step;
  };
  // Each type is paired with the step whose converter must be the one in force after all the steps
  // have run.
  for (Owner owner : {
           Owner{"System.Predicate`1[Engine.SceneObject]", "Kavra.Core.RegisterDelegateConvertor"},
           Owner{"System.EventHandler`1[System.Threading.Tasks.UnobservedTaskExceptionEventArgs]",
                 "Kavra.Core.RegisterDelegateConvertor"},
           Owner{"Engine.Events.EngineAction", "Kavra.Core.RegisterDelegateConvertor"},
           Owner{"Engine.Tweening.TweenCallback", "Kavra.Helper.DelegateConvertorRegister"},
           Owner{"System.Comparison`1[System.Int32]", "Kavra.Helper.DelegateConvertorRegister"},
       }) {
    const auto* entry = table.Convertor(owner.type);
    // An assertion, because the next check dereferences the entry.
    ASSERT_NE(entry, nullptr) << owner.type;
    EXPECT_EQ(entry->step, owner.step) << owner.type;
    // The lookup returns a single entry and would hide a duplicate, so the whole list is counted
    // by name.
    EXPECT_EQ(std::count_if(table.convertors.begin(), table.convertors.end(),
                            [&](const auto& e) { return e.name == owner.type; }),
              1)
        << owner.type << " is accepted once";
  }
}

TEST(DelegateRegistration, RecordsTheParameterCountOfInvokeAndRefusesOtherTypes) {
  InteropDomain f = LoadInteropFixture("registry-shapes");
  // Runs before the registration steps, so the managed checks see this domain without their
  // entries. An empty string means that every check passed.
  EXPECT_EQ(f.RunChecks("HotUpdateScripts.RegistryChecks"), "");

  RegisteredDomain registered(*f.domain);
  const DomainRegistration& table = registered.Table();
  struct Arity {
    const char* type;
    const char* count;
  };
  // The count is recorded as text: a comparison takes two parameters and gives "2", while an
  // action without parameters gives "0", which differs from having no entry.
  for (Arity arity : {Arity{"System.Comparison`1[System.Object]", "2"}, Arity{"Engine.Events.EngineAction", "0"},
                      Arity{"System.Threading.ParameterizedThreadStart", "1"}}) {
    const auto* entry = table.Convertor(arity.type);
    ASSERT_NE(entry, nullptr) << arity.type;
    EXPECT_EQ(entry->value, arity.count) << arity.type;
  }
}

}  // namespace
}  // namespace KavraTest
