/*
 * Starts the managed runtime once for the whole test program and gives each caller a new domain
 * with the same fixture assembly loaded. Lookups by type and method name turn a missing one into
 * an exception that names it, and check classes are run through one managed entry point that
 * reports failures as text.
 */
#include "interop/interop_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "runtime/class.h"
#include "runtime/method.h"
#include "support/managed_host.h"

namespace KavraTest {

namespace {

class InteropEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartFrameworkHost(KAVRA_MANAGED_DIR); }
};

// Registered during static initialisation, before the tests run; gtest owns the environment and
// deletes it.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new InteropEnvironment);

}  // namespace

Runtime::Class& InteropDomain::Type(const std::string& fullName) const {
  Runtime::Class* klass = domain->FindClass(fullName);
  if (!klass) throw std::runtime_error("the fixture has no " + fullName);
  return *klass;
}

Runtime::ObjectRef InteropDomain::Call(const std::string& typeName, const std::string& method) const {
  Runtime::Method* m = Type(typeName).FindMethod(method, 0);
  if (!m) throw std::runtime_error(typeName + " has no " + method + "()");
  return m->Invoke(nullptr);
}

std::string InteropDomain::RunChecks(const std::string& className) const {
  Runtime::Method* run = Type("HotUpdateScripts.Checks").FindMethod("Run", 1);
  return run->Invoke(nullptr, {Runtime::Arg(className)}).Utf8();
}

InteropDomain LoadInteropFixture(const std::string& name) {
  // Read from disk on the first call only; later domains load from the same bytes.
  static const std::vector<std::byte> image =
      ReadFileBytes(std::string(KAVRA_INTEROP_FIXTURE_DIR) + "/HotUpdateScripts.dll");
  static const std::vector<std::byte> symbols =
      ReadFileBytes(std::string(KAVRA_INTEROP_FIXTURE_DIR) + "/HotUpdateScripts.dll.mdb");
  InteropDomain fixture;
  fixture.domain = Runtime::Domain::Create(name);
  fixture.domain->LoadAssembly(image, symbols);
  return fixture;
}

}  // namespace KavraTest
