// Starts the runtime once for the whole test program and binds the fixture's own internal calls.

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "support/managed_host.h"

namespace Runtime::Testing {

// Defined in probe_icalls.cpp and declared here by hand, so both signatures have to be changed
// together.
void RegisterProbeIcalls(IcallRegistry& registry);

namespace {

class RuntimeEnvironment : public ::testing::Environment {
 public:
  // The probe's calls are registered before the host starts, so they are in the registry by the
  // time any managed code can run.
  void SetUp() override {
    RegisterProbeIcalls(Icalls());
    KavraTest::StartFrameworkHost(KAVRA_MANAGED_DIR);
  }
};

// Runs during static initialisation, before the tests start, which is when Google Test has to know
// its environments. Google Test takes ownership of the object and deletes it.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// Guards both the log and the listener below, since either may be used from several threads.
std::mutex g_probeMutex;
std::vector<std::string> g_probe;
std::function<void(const std::string&)> g_probeListener;

}  // namespace

std::vector<std::byte> ReadFile(const std::string& path) { return KavraTest::ReadFileBytes(path); }

// The file is read once, on first use, and later domains load from the same bytes. The reference
// stays valid until the program ends.
const std::vector<std::byte>& FixtureImage() {
  static const std::vector<std::byte> bytes = ReadFile(std::string(KAVRA_FIXTURE_DIR) + "/HotUpdateScripts.dll");
  return bytes;
}

const std::vector<std::byte>& FixtureSymbols() {
  static const std::vector<std::byte> bytes = ReadFile(std::string(KAVRA_FIXTURE_DIR) + "/HotUpdateScripts.dll.mdb");
  return bytes;
}

// Throws with the name instead of returning null, so callers can use the reference without a
// check.
Class& FixtureDomain::Type(const std::string& fullName) const {
  Class* klass = hot->FindClass(fullName);
  if (!klass) throw std::runtime_error("the fixture has no " + fullName);
  return *klass;
}

FixtureDomain LoadFixture(const std::string& name, bool symbols) {
  FixtureDomain fixture;
  fixture.domain = Domain::Create(name);
  // The fixture keeps only a pointer to the assembly, which belongs to the domain. The symbol file
  // is not read unless symbols are asked for.
  fixture.hot = &fixture.domain->LoadAssembly(
      FixtureImage(), symbols ? std::span<const std::byte>(FixtureSymbols()) : std::span<const std::byte>());
  return fixture;
}

void ProbeLog::Record(std::string what) {
  std::function<void(const std::string&)> listener;
  {
    std::lock_guard lock(g_probeMutex);
    g_probe.push_back(what);
    // The listener is copied under the lock but called after its release. It may therefore use the
    // log itself; calling it under this non-recursive mutex would deadlock. A listener that has
    // just been replaced can still receive one late entry.
    listener = g_probeListener;
  }
  if (listener) listener(what);
}

void ProbeLog::SetListener(std::function<void(const std::string&)> listener) {
  std::lock_guard lock(g_probeMutex);
  g_probeListener = std::move(listener);
}

std::vector<std::string> ProbeLog::Take() {
  std::lock_guard lock(g_probeMutex);
  // Reading and emptying happen under one lock, so an entry recorded meanwhile is neither lost nor
  // returned twice.
  return std::exchange(g_probe, {});
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  // The second number in this Linux file is the resident size in pages, hence the multiplication:
  // 300 pages of 4096 bytes are 1228800 bytes. If the file cannot be read the result is 0.
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace Runtime::Testing
