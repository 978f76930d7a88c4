#pragma once
// What every benchmark against real Mono does first: bind the framework's internal calls (and the fixture's
// probe calls, which the benchmarks never exercise), start the host, and load the fixture assembly.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/assembly.h"
#include "runtime/domain.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "startup/host_start.h"

namespace KavraBench {

inline std::vector<std::byte> ReadFileBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<std::byte> bytes;
  std::byte chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);
  return bytes;
}

inline void IgnoreRecord(std::string) {}
inline void IgnoreFail(std::string, std::string) {}

inline void StartFixtureHost() {
  Runtime::Icalls().Add("HotUpdateScripts.Probe",
                        {Runtime::Icall<&IgnoreRecord>("Record"), Runtime::Icall<&IgnoreFail>("Fail")});
  Kavra::Startup::StartHost(KAVRA_MANAGED_DIR);
}

inline Runtime::Assembly& LoadFixture(Runtime::Domain& domain) {
  return domain.LoadAssembly(ReadFileBytes(std::string(KAVRA_FIXTURE_DIR) + "/HotUpdateScripts.dll"));
}

// The host started and a new domain "bench" with the fixture loaded; `hot` is the fixture assembly.
inline std::unique_ptr<Runtime::Domain> StartWithFixtureDomain(Runtime::Assembly*& hot) {
  StartFixtureHost();
  auto domain = Runtime::Domain::Create("bench");
  hot = &LoadFixture(*domain);
  return domain;
}

}  // namespace KavraBench
