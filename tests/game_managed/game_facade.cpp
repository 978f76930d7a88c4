/*
 * Reads the fixture assembly from disk once and gives each GameCode a domain of its own with that
 * image loaded. Calls go from names to a class, then to a method, and run without an instance. A
 * global test environment starts the host before the first test runs, so a GameCode belongs inside
 * a test and not in a static initialiser.
 */
#include "game_managed/game_facade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "runtime/assembly.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "runtime/method.h"
#include "startup/host_start.h"

namespace KavraGameTest {

namespace {

class GameFacadeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { Kavra::Startup::StartHost(KAVRA_MANAGED_DIR); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GameFacadeEnvironment);

const std::vector<std::byte>& FixtureImage() {
  // If the read throws, the static stays uninitialised and the next call tries again.
  static const std::vector<std::byte> bytes = [] {
    const std::string path = std::string(KAVRA_GAME_FIXTURE_DIR) + "/HotUpdateScripts.dll";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<char> chars{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::byte> out(chars.size());
    std::memcpy(out.data(), chars.data(), chars.size());
    return out;
  }();
  return bytes;
}

}  // namespace

GameCode::GameCode(const std::string& name) : domain_(Runtime::Domain::Create(name)) {
  domain_->LoadAssembly(FixtureImage());
}

Runtime::ObjectRef GameCode::Call(const std::string& type, const std::string& method,
                                  std::initializer_list<Runtime::Arg> args) const {
  Runtime::Class* klass = domain_->FindClass(type);
  if (!klass) throw std::runtime_error("the fixture has no " + type);
  // The argument count is part of the lookup, so a wrong number of arguments ends in the "no
  // Type.Method" error.
  Runtime::Method* m = klass->FindMethod(method, static_cast<int>(args.size()));
  if (!m) throw std::runtime_error("no " + type + "." + method);
  return m->Invoke(nullptr, args);
}

std::string GameCode::Text(const std::string& type, const std::string& method,
                           std::initializer_list<Runtime::Arg> args) const {
  return Call(type, method, args).Utf8();
}

}  // namespace KavraGameTest
