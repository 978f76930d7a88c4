/*
 * Holds one current script domain and a list of replaced ones that wait to unload. Replace and
 * Reset move the current domain to that list and call Collect, which runs TryUnload on its entries
 * and drops the finished ones. The state is a single static without a lock.
 */
#include "bridge/hot_domains.h"

#include <vector>

#include "bridge/domain_registration.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "managed/glue/managed_life_cycle.h"
#include "managed/glue/thread_icalls.h"
#include "runtime/domain.h"

namespace Kavra::Core {

namespace {

struct State {
  std::unique_ptr<Runtime::Domain> current;
  std::vector<std::unique_ptr<Runtime::Domain>> retired;
  int created = 0;
};

State& S() {
  static State state;
  return state;
}

// True when the domain has unloaded.
bool TryUnload(Runtime::Domain& domain) {
  // Repeated on each attempt, so work queued since a failed one is released too.
  HotDomains::ReleaseNativeWork(domain);
  try {
    domain.Unload();
    return true;
  } catch (const Engine::Exception& e) {
    // Its own code is still running (a reload asked for from game code): try again later.
    if (e.Type() == "System.InvalidOperationException") return false;
    Engine::Debug::LogException(e);
    return true;  // the runtime refused for good; do not retry forever
  }
}

}  // namespace

Runtime::Domain* HotDomains::Current() { return S().current.get(); }

Runtime::Domain& HotDomains::Replace(std::unique_ptr<Runtime::Domain> next) {
  State& s = S();
  // Must come before the assignment below, which would otherwise destroy the old domain without
  // unloading it.
  if (s.current) s.retired.push_back(std::move(s.current));
  s.current = std::move(next);
  ++s.created;
  Collect();
  return *s.current;
}

void HotDomains::ReleaseNativeWork(const Runtime::Domain& domain) {
  Facade::PurgeLifeCycleWork(domain);
  Facade::PurgeThreadWork(domain);
  Tools::ForgetDomain(domain);
  Registrations::Forget(domain);
}

std::size_t HotDomains::Collect() {
  auto& retired = S().retired;
  std::erase_if(retired, [](const std::unique_ptr<Runtime::Domain>& domain) { return TryUnload(*domain); });
  return retired.size();
}

int HotDomains::Created() { return S().created; }

void HotDomains::Reset() {
  State& s = S();
  if (s.current) s.retired.push_back(std::move(s.current));
  Collect();
  // A domain that still refused to unload in Collect is destroyed here regardless.
  s.retired.clear();
  s.created = 0;
}

}  // namespace Kavra::Core
