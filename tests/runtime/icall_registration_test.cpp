// Every internal call of the facades has a native implementation of the same types, and every native entry
// has its managed declaration, so the two sides cannot drift apart.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/vector3.h"
#include "runtime/assembly.h"
#include "runtime/fixture_support.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "runtime/icall_check.h"
#include "startup/host_start.h"

namespace Runtime::Testing {
namespace {

// Stands in wherever only an entry's name matters.
void Nothing() {}

// Puts each item on an indented line of its own for failure messages; an empty list gives an empty
// string.
std::string Lines(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += "\n  " + item;
  return text;
}

// What every host registers: the engine facade's tables (Host::Start's own) and the shared start-up's.
void RegisterEveryLayer(IcallRegistry& registry) {
  RegisterEngineIcalls(registry);
  Kavra::Startup::RegisterInternalCalls(registry);
}

TEST(InternalCalls, FacadesAndNativeEntriesMatchBothWaysAndByType) {
  // A separate registry is filled here because the process-wide one also holds names that other
  // tests add, such as Kavra.Tests.Twice::Once, and those would be reported as having no managed
  // method.
  IcallRegistry everyLayer;
  RegisterEveryLayer(everyLayer);
  auto domain = Domain::Create("facades");
  std::vector<const Assembly*> facades;
  for (Assembly* assembly : domain->Assemblies())
    if (assembly->IsFacade()) facades.push_back(assembly);
  // The number of facades is checked first: with none to compare, the list of unbound managed
  // calls would be empty and prove nothing.
  ASSERT_EQ(facades.size(), 2u);
  std::vector<IcallEntry> entries = everyLayer.Entries();
  // One comparison covers both directions. Managed calls without an entry land in `unbound`,
  // entries without a method in `orphaned`, and pairs whose names match but whose types differ in
  // `mismatched`.
  IcallDrift drift = CompareInternalCalls(entries, facades);
  EXPECT_TRUE(drift.unbound.empty()) << "managed internal calls without a native entry:" << Lines(drift.unbound);
  EXPECT_TRUE(drift.mismatched.empty()) << "native entries of other types than their managed methods:"
                                        << Lines(drift.mismatched);
  EXPECT_TRUE(drift.orphaned.empty()) << "native entries without a managed method:" << Lines(drift.orphaned);
}

TEST(InternalCalls, TheCheckReportsAnUnimplementedOne) {
  FixtureDomain f = LoadFixture();
  // The whole list is compared, so the fixture's other internal calls must be bound in the running
  // host. Names are reported with their parameter types, which keeps overloads apart.
  EXPECT_EQ(Host::Get().UnboundInternalCalls(*f.hot),
            std::vector<std::string>{"HotUpdateScripts.Unbound::Missing(int)"});
}

// Native faces of some of the fixture's Probe methods, right and wrong.
void Record(std::string) {}
void FailStandard(int32_t) {}
// Has the wrong parameter type for the managed FailStandard(int), to be registered under its name.
// The bodies of these functions play no part here; the tests compare only their types.
void FailStandardAsFloat(float) {}
Engine::Vector3 EchoVector3(Engine::Vector3 v, float) { return v; }
int32_t NegateAsNumber(bool) { return 0; }
bool Negate(bool value) { return !value; }
void CallBack(ObjectRef) {}
void CallBackWithText(std::string) {}

// One table of native entries with the report it should give. Entry names are written without
// their class, while the expected names are complete and carry parameter types where the report
// does.
struct DriftCase {
  const char* what;
  std::vector<IcallEntry> probe;  // the entries of HotUpdateScripts.Probe
  std::vector<std::string> mismatched;
  std::vector<std::string> orphaned;
};

TEST(InternalCalls, TheCheckReportsEntriesOfOtherTypesAndEntriesWithoutAMethod) {
  const std::string probe = "HotUpdateScripts.Probe::";
  // An entry may name a method alone or with its parameter types. The second form looks for
  // exactly that overload: "Record(int)" is orphaned although Record(string) exists, and
  // "FailStandard(int)" finds its method but still fails on the native float.
  const std::vector<DriftCase> cases = {
      {"as declared",
       {Icall<&Record>("Record"), Icall<&FailStandard>("FailStandard"), Icall<&EchoVector3>("EchoVector3"),
        Icall<&Negate>("Negate"), Icall<&CallBack>("CallBack")},
       {},
       {}},
      {"one parameter type changed",
       {Icall<&Record>("Record"), Icall<&FailStandardAsFloat>("FailStandard"), Icall<&Negate>("Negate")},
       {probe + "FailStandard(int)"},
       {}},
      {"the result type changed", {Icall<&NegateAsNumber>("Negate")}, {probe + "Negate(bool)"}, {}},
      {"a string where a delegate is taken",
       {Icall<&CallBackWithText>("CallBack")},
       {probe + "CallBack(System.Action)"},
       {}},
      {"an entry with no managed method",
       {Icall<&Record>("Record"), Icall<&Nothing>("Gone"), Icall<&Nothing>("Record(int)")},
       {},
       {probe + "Gone", probe + "Record(int)"}},
      {"a signature form binds its overload only",
       {Icall<&Record>("Record(string)"), Icall<&FailStandardAsFloat>("FailStandard(int)")},
       {probe + "FailStandard(int)"},
       {}},
  };
  FixtureDomain f = LoadFixture();
  const std::vector<const Assembly*> fixture{f.hot};
  for (const DriftCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IcallEntry> entries;
    // Entries are taken by value because the class prefix is added to the name, so "Record"
    // becomes "HotUpdateScripts.Probe::Record" while the table stays as written.
    for (IcallEntry entry : c.probe) {
      entry.method = probe + entry.method;
      entries.push_back(std::move(entry));
    }
    IcallDrift drift = CompareInternalCalls(entries, fixture);
    std::vector<std::string> mismatched;
    // Cuts a report line down to the method's name. The search for the colon starts after the 24
    // characters of the prefix, past its own "::", so "HotUpdateScripts.Probe::FailStandard(int):
    // managed ..." leaves "HotUpdateScripts.Probe::FailStandard(int)".
    for (const auto& line : drift.mismatched) mismatched.push_back(line.substr(0, line.find(':', probe.size())));
    EXPECT_EQ(mismatched, c.mismatched) << Lines(drift.mismatched);
    EXPECT_EQ(drift.orphaned, c.orphaned);
    for (const auto& entry : entries)
      EXPECT_EQ(std::count(drift.unbound.begin(), drift.unbound.end(), entry.method), 0) << entry.method;
  }
}

TEST(InternalCalls, AMismatchNamesBothSignatures) {
  FixtureDomain f = LoadFixture();
  const std::vector<const Assembly*> fixture{f.hot};
  std::vector<IcallEntry> entries{Icall<&FailStandardAsFloat>("FailStandard")};
  // The comparison takes complete names, so the class is written in here; for registered tables,
  // Add joins the class and the entry name.
  entries[0].method = "HotUpdateScripts.Probe::FailStandard";
  IcallDrift drift = CompareInternalCalls(entries, fixture);
  ASSERT_EQ(drift.mismatched.size(), 1u);
  // The exact text is fixed because it is what a maintainer sees when the sides differ: the C++
  // float appears under its managed name, System.Single, beside the declared System.Int32.
  EXPECT_EQ(drift.mismatched[0],
            "HotUpdateScripts.Probe::FailStandard(int): managed System.Void(System.Int32), "
            "native System.Void(System.Single)");
}

TEST(InternalCalls, ANameCannotBeRegisteredTwice) {
  Icalls().Add("Kavra.Tests.Twice", {Icall<&Nothing>("Once")});
  EXPECT_THROW(Icalls().Add("Kavra.Tests.Twice", {Icall<&Nothing>("Once")}), Engine::Exception);
  // This name is already taken by the engine's own table, so the refusal also covers entries
  // registered when the host started.
  EXPECT_THROW(Icalls().Add("Engine.Debug", {Icall<&Nothing>("LogText")}), Engine::Exception);
  // Here the clash lies within one table. The first "Same" is valid by itself, yet it must not
  // stay registered once the second is refused.
  EXPECT_THROW(Icalls().Add("Kavra.Tests.Pair", {Icall<&Nothing>("Same"), Icall<&Nothing>("Same")}), Engine::Exception);
  EXPECT_FALSE(Icalls().Contains("Kavra.Tests.Pair::Same")) << "a refused table registers nothing";
  EXPECT_TRUE(Icalls().Contains("Kavra.Tests.Twice::Once"));
}

}  // namespace
}  // namespace Runtime::Testing
