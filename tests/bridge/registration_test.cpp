// The registration steps on a new domain: every IRegisterHelper runs in declaration order (the framework's
// first), a throwing step stops the rest, and what the steps teach is kept per domain.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "bridge/adaptor_factories.h"
#include "bridge/boot_support.h"
#include "bridge/domain_registration.h"
#include "bridge/load_interpreter.h"
#include "core/log.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"

namespace KavraTest {
namespace {

using Kavra::Core::DomainRegistration;
using Kavra::Core::LoadInterpreter;
using Kavra::Core::Registrations;

class Registration : public ::testing::Test {
 protected:
  // A domain with the fixture loaded, registered by the steps.
  std::unique_ptr<Runtime::Domain> Registered(bool failingStep = false) {
    auto domain = Runtime::Domain::Create("registration");
    domain->LoadAssembly(std::as_bytes(std::span(FixtureDll(failingStep))));
    // With the failing step the registration is left to the test, which can then catch the
    // exception and still hold the domain to look at its table.
    if (!failingStep) LoadInterpreter::InitializeInterpreter(*domain);
    return domain;
  }
  // The switches are static and one test changes them. Restoring them here also covers a test that
  // ends early on a failed assertion.
  void TearDown() override {
    Kavra::Core::Log::OpenLog = true;
    Kavra::Core::Log::OpenLogError = true;
  }
  // The table lives outside the domain and is found through it. Declare the guard after the
  // domain: locals are destroyed in reverse order, so Forget then runs while the reference is
  // still valid, on early returns too.
  struct Forget {
    Runtime::Domain& domain;
    ~Forget() { Registrations::Forget(domain); }
  };
};

// The order is part of what is tested. The Helper steps come before the Core ones, and this
// decides which of two registrations for the same delegate stands.
const std::vector<std::string> kFrameworkSteps = {"Kavra.Helper.DelegateConvertorRegister",
                                                  "Kavra.Helper.FunctionDelegateRegister",
                                                  "Kavra.Helper.MethodDelegateRegister",
                                                  "Kavra.Helper.ValueTypeBinderRegister",
                                                  "Kavra.Core.RegisterAdaptors",
                                                  "Kavra.Core.RegisterDelegateConvertor",
                                                  "Kavra.Core.RegisterFunctionDelegate",
                                                  "Kavra.Core.RegisterLibraries",
                                                  "Kavra.Core.RegisterJson",
                                                  "Kavra.Core.RegisterMethodDelegate",
                                                  "Kavra.Core.RegisterMethodRedirection",
                                                  "Kavra.Core.RegisterValueTypeBinder"};

// Keeps the order of the entries, so comparing the result also checks the order of registration.
std::vector<std::string> Names(const std::vector<Kavra::Core::RegistrationEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST_F(Registration, StepsRunInDeclarationOrderTheFrameworksFirstThenTheGamesOwn) {
  auto domain = Registered();
  Forget forget{*domain};
  const DomainRegistration* table = Registrations::Of(*domain);
  ASSERT_NE(table, nullptr);
  std::vector<std::string> expected = kFrameworkSteps;
  expected.push_back("HotUpdateScripts.OwnRegistration");
  // The whole list is compared, so a missing, additional or moved step fails the test.
  EXPECT_EQ(table->steps, expected);
  EXPECT_EQ(Names(table->libraries), std::vector<std::string>{"HotUpdateScripts.Own"});
}

TEST_F(Registration, AThrowingStepStopsTheRestAndKeepsWhatRanBeforeIt) {
  auto domain = Registered(true);
  Forget forget{*domain};
  try {
    // The managed exception passes through InitializeInterpreter unchanged, with its type and
    // message.
    LoadInterpreter::InitializeInterpreter(*domain);
    FAIL() << "the failing step did not fail the registration";
  } catch (const Runtime::ManagedException& e) {
    EXPECT_EQ(e.Type(), "System.InvalidOperationException");
    EXPECT_EQ(e.Message(), "registration step failed on purpose");
  }
  const DomainRegistration* table = Registrations::Of(*domain);
  ASSERT_NE(table, nullptr);
  // The failing step is itself listed, so a name in steps means that the step was started, not
  // that it finished.
  EXPECT_EQ(table->steps.back(), "HotUpdateScripts.ThrowingRegistration");
  // Nothing is rolled back: libraries added before the throw stay in the table.
  EXPECT_EQ(Names(table->libraries),
            (std::vector<std::string>{"HotUpdateScripts.Own", "HotUpdateScripts.BeforeFailure"}));
  EXPECT_EQ(table->convertors.empty(), false) << "the framework's steps ran before the game's";
}

TEST_F(Registration, ALaterConvertorReplacesTheEarlierOneAndOnlyRegisteredDelegatesAreAccepted) {
  auto domain = Registered();
  Forget forget{*domain};
  const DomainRegistration& table = *Registrations::Of(*domain);
  // Registered by the project's step, then by the framework's: the framework's stands, listed once.
  const auto* pair =
      table.Convertor("System.Predicate`1[System.Collections.Generic.KeyValuePair`2[System.String,System.Object]]");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->step, "Kavra.Core.RegisterDelegateConvertor");
  // This one still names a Helper step, so the later Core steps did not replace it.
  EXPECT_EQ(table.Convertor("System.Comparison`1[System.Object]")->step, "Kavra.Helper.DelegateConvertorRegister");
  EXPECT_EQ(std::count_if(table.convertors.begin(), table.convertors.end(),
                          [](const auto& e) { return e.name == "Engine.Events.EngineAction"; }),
            1);

  Runtime::Class& program = *domain->FindClass("HotUpdateScripts.Program");
  // Both methods are invoked to get real delegate objects, because acceptance is decided on an
  // instance. Adder returns a delegate that no step has registered, so it is refused.
  EXPECT_TRUE(table.AcceptsDelegate(program.FindMethod("TextPredicate", 0)->Invoke(nullptr)));
  EXPECT_FALSE(table.AcceptsDelegate(program.FindMethod("Adder", 0)->Invoke(nullptr)));
  EXPECT_EQ(Names(table.binders), (std::vector<std::string>{"Engine.Vector2", "Engine.Vector3", "Engine.Quaternion"}));
}

TEST_F(Registration, TheFirstAdaptorOfABaseStaysAndMakesTheAdaptorComponent) {
  auto domain = Registered();
  Forget forget{*domain};
  const DomainRegistration& table = *Registrations::Of(*domain);
  const auto* hero = table.AdaptorFor(*domain->FindClass("HotUpdateScripts.Hero"));
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->adaptorName, "HotComponentAdapter");
  // Adaptors settle duplicates the other way round from convertors: here the first registration
  // stands, there the last.
  EXPECT_EQ(hero->step, "Kavra.Core.RegisterAdaptors");
  // A class that no registered adaptor covers gives null, not an error.
  EXPECT_EQ(table.AdaptorFor(*domain->FindClass("HotUpdateScripts.Enemy")), nullptr);

  struct Made : Engine::Component {};
  Kavra::Core::AdaptorFactories::Add("HotComponentAdapter", [] { return std::make_unique<Made>(); });
  // The result of the first Add is not checked, since the name is taken afterwards whether or not
  // that call won. The refused null factory must not overwrite the stored one, or Make below would
  // have nothing to call.
  EXPECT_FALSE(Kavra::Core::AdaptorFactories::Add("HotComponentAdapter", nullptr)) << "a name keeps its first factory";
  // Make goes from the class to its adaptor in the domain's table, and from the adaptor's name to
  // the factory. Enemy stops at the first step and gives null.
  EXPECT_NE(Kavra::Core::AdaptorFactories::Make(*domain, *domain->FindClass("HotUpdateScripts.Hero")), nullptr);
  EXPECT_EQ(Kavra::Core::AdaptorFactories::Make(*domain, *domain->FindClass("HotUpdateScripts.Enemy")), nullptr);
}

TEST_F(Registration, LogRedirectionsFollowTheSwitchesAtRegistration) {
  struct Row {
    bool openLog, openLogError;
    bool print, error;
  };
  // Each switch governs only its own method: with openLog false and openLogError true, Print has
  // no redirection while Error keeps one.
  for (Row row : {Row{true, true, true, true}, Row{false, true, false, true}, Row{true, false, true, false}}) {
    Kavra::Core::Log::OpenLog = row.openLog;
    Kavra::Core::Log::OpenLogError = row.openLogError;
    // The switches are read during registration, so they must be set before this call, and each
    // row needs a domain of its own. Changing them later would not alter a table already made.
    auto domain = Registered();
    Forget forget{*domain};
    const DomainRegistration& table = *Registrations::Of(*domain);
    EXPECT_EQ(table.RedirectionOf("Kavra.Core.Log::Print").has_value(), row.print);
    EXPECT_EQ(table.RedirectionOf("Kavra.Core.Log::Error").has_value(), row.error);
  }
}

TEST_F(Registration, ATableIsForgottenWithItsDomain) {
  auto domain = Registered();
  // The domain is still alive here, so the null below comes from Forget and not from the end of
  // the domain. No guard is needed because the test forgets the table itself.
  Registrations::Forget(*domain);
  EXPECT_EQ(Registrations::Of(*domain), nullptr);
}

}  // namespace
}  // namespace KavraTest
