/*
 * Resolves a managed class to a native component by three lookups, each resting on the one before:
 * the domain's registration, its entry for the class, and the process-wide factory table under
 * that entry's name.
 */
#include "bridge/adaptor_factories.h"

#include <map>

#include "bridge/domain_registration.h"

namespace Kavra::Core {

namespace {
// Built on first use, so an Add from another file's static initialiser finds a constructed map.
std::map<std::string, AdaptorFactories::Factory, std::less<>>& Table() {
  static std::map<std::string, AdaptorFactories::Factory, std::less<>> table;
  return table;
}
}  // namespace

bool AdaptorFactories::Add(std::string adaptorName, Factory factory) {
  return Table().emplace(std::move(adaptorName), std::move(factory)).second;
}

const AdaptorFactories::Factory* AdaptorFactories::Find(std::string_view adaptorName) {
  auto it = Table().find(adaptorName);
  return it != Table().end() ? &it->second : nullptr;
}

std::unique_ptr<Engine::Component> AdaptorFactories::Make(const Runtime::Domain& domain, const Runtime::Class& type) {
  const DomainRegistration* registration = Registrations::Of(domain);
  const AdaptorEntry* entry = registration ? registration->AdaptorFor(type) : nullptr;
  const Factory* factory = entry ? Find(entry->adaptorName) : nullptr;
  // An empty std::function can be stored too; calling it would throw, so it counts as missing.
  return factory && *factory ? (*factory)() : nullptr;
}

}  // namespace Kavra::Core
