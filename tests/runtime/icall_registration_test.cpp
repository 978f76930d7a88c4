// Every internal call of the facades has a native implementation, so the two sides cannot drift apart.

#include <gtest/gtest.h>

#include "runtime/assembly.h"
#include "runtime/fixture_support.h"
#include "runtime/host.h"
#include "runtime/icall.h"

namespace Runtime::Testing {
namespace {

void Nothing() {}

TEST(InternalCalls, EveryFacadeInternalCallIsImplemented) {
  auto domain = Domain::Create("facades");
  int facades = 0;
  for (Assembly* assembly : domain->Assemblies()) {
    if (!assembly->IsFacade()) continue;
    ++facades;
    std::vector<std::string> missing = Host::Get().UnboundInternalCalls(*assembly);
    std::string list;
    for (const auto& name : missing) list += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << assembly->Name() << " has internal calls without a native implementation:" << list;
  }
  EXPECT_EQ(facades, 2);
}

TEST(InternalCalls, TheCheckReportsAnUnimplementedOne) {
  FixtureDomain f = LoadFixture();
  EXPECT_EQ(Host::Get().UnboundInternalCalls(*f.hot), std::vector<std::string>{"HotUpdateScripts.Unbound::Missing(int)"});
}

TEST(InternalCalls, ANameCannotBeRegisteredTwice) {
  Icalls().Add("Kavra.Tests.Twice", {Icall<&Nothing>("Once")});
  EXPECT_THROW(Icalls().Add("Kavra.Tests.Twice", {Icall<&Nothing>("Once")}), Engine::Exception);
  EXPECT_THROW(Icalls().Add("Engine.Debug", {Icall<&Nothing>("LogText")}), Engine::Exception);
  EXPECT_THROW(Icalls().Add("Kavra.Tests.Pair", {Icall<&Nothing>("Same"), Icall<&Nothing>("Same")}), Engine::Exception);
  EXPECT_FALSE(Icalls().Contains("Kavra.Tests.Pair::Same")) << "a refused table registers nothing";
  EXPECT_TRUE(Icalls().Contains("Kavra.Tests.Twice::Once"));
}

}  // namespace
}  // namespace Runtime::Testing
