/*
 * Starts one runtime host for the whole test program and gives each test its own domain with the
 * fixture assembly. The assembly and its symbols are read from disk once and reused for every
 * domain. Managed fixture code reports back in two ways: lines it records, which Take fetches and
 * splits, and direct calls to Heard, which go to a listener shared by the program. The host must
 * be running before a test's SetUp creates its domain, which the global environment ensures.
 */
#include "adaptors/adaptor_fixture.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "adaptors/register_adaptors.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/domain_registration.h"
#include "bridge/load_interpreter.h"
#include "engine/application.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "runtime/method.h"
#include "startup/host_start.h"

namespace Kavra::Adaptors::Testing {

namespace {

// What managed fixture code asks of the native side.
int32_t RepeatingEntries() {
  Core::LifeCycleMgr* mgr = Core::LifeCycleMgr::Instance();
  // -1 tells a missing dispatcher from one with no entries, which gives 0.
  if (mgr == nullptr) return -1;
  const Core::LifeCycleMgr::Counts counts = mgr->GetCounts();
  return static_cast<int32_t>(counts.fixedUpdate + counts.update + counts.lateUpdate);
}

std::function<void(const std::string&)>& HeardListener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}
void Heard(std::string what) {
  // Without a listener the report is dropped, so fixture classes may call this in tests that do
  // not listen.
  if (HeardListener()) HeardListener()(what);
}

class RuntimeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The fixture's own calls go in before the host starts.
    Runtime::Icalls().Add("HotUpdateScripts.Native",
                          {Runtime::Icall<&RepeatingEntries>("RepeatingEntries"), Runtime::Icall<&Heard>("Heard")});
    Kavra::Startup::StartHost(KAVRA_MANAGED_DIR);
  }
};

// Runs during static initialization, before gtest starts the tests. Gtest takes ownership of the
// environment and deletes it.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

std::vector<std::byte> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<char> chars{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> bytes(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

const std::vector<std::byte>& FixtureImage() {
  static const std::vector<std::byte> bytes = Read(std::string(KAVRA_ADAPTORS_FIXTURE_DIR) + "/HotUpdateScripts.dll");
  return bytes;
}
const std::vector<std::byte>& FixtureSymbols() {
  static const std::vector<std::byte> bytes =
      Read(std::string(KAVRA_ADAPTORS_FIXTURE_DIR) + "/HotUpdateScripts.dll.mdb");
  return bytes;
}

}  // namespace

// Adaptors and factories are registered before the domain is loaded. The closing Take discards
// what loading may have recorded, so a test starts with an empty trace.
void AdaptorTest::SetUp() {
  EngineTest::SetUp();
  Engine::Application::SetPlaying(true);
  RegisterAdaptors();
  Core::AddBridgeAdaptorFactories();
  domain = LoadFixtureDomain("adaptors");
  Core::LifeCycleMgr::Initialize();
  mgr = Core::LifeCycleMgr::Instance();
  ASSERT_NE(mgr, nullptr);
  Take();
}

std::unique_ptr<Runtime::Domain> AdaptorTest::LoadFixtureDomain(const std::string& name) {
  std::unique_ptr<Runtime::Domain> loaded = Runtime::Domain::Create(name);
  loaded->LoadAssembly(FixtureImage(), FixtureSymbols());
  Core::LoadInterpreter::InitializeInterpreter(*loaded);
  return loaded;
}

void AdaptorTest::OnHeard(std::function<void(const std::string&)> listener) { HeardListener() = std::move(listener); }

// The order matters. The listener goes first because it may capture locals of the finished test.
// The engine's objects go next, while the domain their adaptors call into still exists.
// Registrations are forgotten only if the test has not unloaded the domain itself, and the domain
// is released last.
void AdaptorTest::TearDown() {
  HeardListener() = nullptr;
  EngineTest::TearDown();  // adaptors call managed code as they go
  if (domain->IsLoaded()) Core::Registrations::Forget(*domain);
  domain.reset();
}

Runtime::Class& AdaptorTest::Type(const std::string& fullName) const {
  Runtime::Class* klass = domain->FindClass(fullName);
  // Throwing makes a misspelt class name fail with that name instead of dereferencing null.
  if (klass == nullptr) throw std::runtime_error("the fixture has no " + fullName);
  return *klass;
}

Lines AdaptorTest::Take() const {
  std::string all = Type("HotUpdateScripts.Trace").FindMethod("Take", 0)->Invoke(nullptr).Utf8();
  Lines lines;
  std::istringstream in(all);
  // An empty trace gives no lines, and a final line break adds no empty one: "a\nb\n" becomes two
  // lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace Kavra::Adaptors::Testing
