#pragma once
// The interop tests' shared ground: one runtime for the test program (started by a gtest environment) and a
// domain per test with the fixture "HotUpdateScripts" loaded, whose check classes hold the managed half of
// the tests.

#include <memory>
#include <string>

#include "runtime/domain.h"
#include "runtime/object_ref.h"

namespace KavraTest {

struct InteropDomain {
  std::unique_ptr<Runtime::Domain> domain;

  Runtime::Class& Type(const std::string& fullName) const;
  // Calls a public static method of a fixture class with no arguments; a missing one throws.
  Runtime::ObjectRef Call(const std::string& typeName, const std::string& method) const;
  // Runs a check class of the fixture; empty when every check passed, else one line per failing check.
  std::string RunChecks(const std::string& className) const;
};

// A new domain with the fixture loaded (with symbols, so managed traces carry file and line).
InteropDomain LoadInteropFixture(const std::string& name = "interop");

}  // namespace KavraTest
