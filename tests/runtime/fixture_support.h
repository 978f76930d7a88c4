#pragma once
// The runtime tests' shared ground: one process-wide runtime (the runtime starts once per process), started
// by a gtest environment, and a fresh domain per test with the fixture assembly "HotUpdateScripts" loaded
// from bytes.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "runtime/assembly.h"
#include "runtime/domain.h"

namespace Runtime::Testing {

// The fixture's image and symbol bytes, read once.
const std::vector<std::byte>& FixtureImage();
const std::vector<std::byte>& FixtureSymbols();
std::vector<std::byte> ReadFile(const std::string& path);

struct FixtureDomain {
  std::unique_ptr<Domain> domain;
  Assembly* hot = nullptr;

  Class& Type(const std::string& fullName) const;
};
// A new domain with the fixture loaded (with symbols unless told otherwise).
FixtureDomain LoadFixture(const std::string& name = "test", bool symbols = true);

// What the fixture's Probe.Record calls have recorded since the last Clear.
class ProbeLog {
 public:
  static void Record(std::string what);
  static std::vector<std::string> Take();
  // Called with each recorded text right after it is recorded, on the recording thread (a test's native
  // reaction to managed code); none for no listener.
  static void SetListener(std::function<void(const std::string&)> listener);
};

// The domain Probe.UnloadCurrentDomain tries to unload.
void SetDomainUnderTest(Domain* domain);

// Resident memory of this process in bytes.
std::size_t ResidentBytes();

}  // namespace Runtime::Testing
