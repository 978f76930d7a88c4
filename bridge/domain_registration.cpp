/*
 * Turns the managed registry's text description into lookup tables and keeps one set per domain.
 * Parse splits the text into lines and tab-separated fields and files each entry by kind; Store
 * keeps the result under the domain's address, Of finds it again, and Forget drops it. Lookups
 * scan the vectors in order, so the first match wins. Pointers they return stay valid only while
 * the table is neither changed nor forgotten.
 */
#include "bridge/domain_registration.h"

#include <iterator>
#include <unordered_map>

#include "engine/exception.h"
#include "runtime/class.h"
#include "runtime/domain.h"

namespace Kavra::Core {

namespace {

struct Stored {
  // Kept beside the address key because a later domain may be allocated where an unloaded one
  // stood.
  int32_t domainId;
  DomainRegistration registration;
};

std::unordered_map<const Runtime::Domain*, Stored>& Table() {
  static std::unordered_map<const Runtime::Domain*, Stored> table;
  return table;
}

std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the last character so that the final field is pushed too. Empty fields are
  // kept: "a,,b" split at commas gives three parts, and an empty line gives one empty part.
  for (size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == separator) {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

}  // namespace

bool AdaptorEntry::Adapts(const Runtime::Class& klass) const {
  // A construction keeps its definition's image and name ("GenericExample`1").
  return base == &klass || (base != nullptr && base->Image() == klass.Image() && base->FullName() == klass.FullName());
}

const AdaptorEntry* DomainRegistration::AdaptorFor(const Runtime::Class& type) const {
  // Walking up from type makes the nearest ancestor win whatever the registration order. Interface
  // entries are tried only after the whole chain fails, and there the first registered wins.
  for (const Runtime::Class* klass = &type; klass != nullptr; klass = klass->Parent())
    for (const AdaptorEntry& entry : adaptors)
      if (entry.Adapts(*klass)) return &entry;
  // Interfaces are bases too (routines, state machines).
  for (const AdaptorEntry& entry : adaptors)
    if (entry.base->IsInterface() && entry.base->IsAssignableFrom(type)) return &entry;
  return nullptr;
}

const RegistrationEntry* DomainRegistration::Convertor(std::string_view delegateType) const {
  for (const RegistrationEntry& entry : convertors)
    if (entry.name == delegateType) return &entry;
  return nullptr;
}

int DomainRegistration::DelegateRegistrationsOf(std::string_view step) const {
  int count = 0;
  for (const auto* list : {&convertorRegistrations, &actions, &functions})
    for (const RegistrationEntry& entry : *list) count += entry.step == step ? 1 : 0;
  return count;
}

bool DomainRegistration::AcceptsDelegate(Runtime::ObjectRef delegate) const {
  // A delegate's text is its type's name, generic arguments included ("System.Predicate`1[System.String]").
  return delegate && Convertor(delegate.ToString()) != nullptr;
}

std::optional<std::string> DomainRegistration::RedirectionOf(std::string_view method) const {
  for (const RegistrationEntry& entry : redirections)
    if (entry.name == method) return entry.value;
  return std::nullopt;
}

DomainRegistration DomainRegistration::Parse(const Runtime::Domain& domain, std::string_view description) {
  DomainRegistration table;
  for (std::string_view line : Split(description, '\n')) {
    if (line.empty()) continue;
    std::vector<std::string_view> f = Split(line, '\t');
    // A field may be blank, since Split keeps empty ones, but its tabs must still be there.
    if (f.size() != 4)
      throw Engine::Exception("System.FormatException", "Malformed registration: " + std::string(line));
    RegistrationEntry entry{std::string(f[1]), std::string(f[2]), std::string(f[3])};
    std::string_view kind = f[0];
    if (kind == "adaptor") {
      const Runtime::Class* base = domain.FindClass(entry.name);
      if (base == nullptr) base = domain.CoreClass(entry.name);
      // Only resolved bases are stored, so AdaptorFor can use entry.base without a null test.
      if (base == nullptr) continue;
      bool taken = false;
      for (const AdaptorEntry& existing : table.adaptors) taken = taken || existing.base == base;
      if (!taken) table.adaptors.push_back({base, entry.value, entry.step});
    } else if (kind == "convertor") {
      // Erasing first leaves at most one convertor per name, so the match Convertor finds is the
      // latest registration.
      std::erase_if(table.convertors, [&](const RegistrationEntry& e) { return e.name == entry.name; });
      // Must copy, and come first, because the next line moves entry away.
      table.convertorRegistrations.push_back(entry);
      table.convertors.push_back(std::move(entry));
    } else if (kind == "action") {
      table.actions.push_back(std::move(entry));
    } else if (kind == "function") {
      table.functions.push_back(std::move(entry));
    } else if (kind == "binder") {
      if (domain.Cache().Mirror(entry.name) == nullptr)
        throw Engine::Exception::Argument(entry.name + " has no native twin to bind by value.");
      table.binders.push_back(std::move(entry));
    } else if (kind == "redirection") {
      // The order must match the Redirect enum, because the index becomes the bit that Redirects
      // tests: "Invoke" is index 5 and sets the bit worth 32. A value not listed sets no bit, yet
      // its entry is still kept for RedirectionOf.
      static constexpr std::string_view kHandlers[] = {
          "AddComponent", "GetComponent", "GetComponents", "GetComponentByName", "SendMessage", "Invoke",
          "Find",         "Clone",        "HotLog"};
      for (unsigned i = 0; i < std::size(kHandlers); ++i)
        if (entry.value == kHandlers[i]) table.redirectMask |= 1u << i;
      table.redirections.push_back(std::move(entry));
    } else if (kind == "library") {
      table.libraries.push_back(std::move(entry));
    }
  }
  return table;
}

void Registrations::Store(const Runtime::Domain& domain, DomainRegistration registration) {
  Table()[&domain] = Stored{domain.Id(), std::move(registration)};
}

const DomainRegistration* Registrations::Of(const Runtime::Domain& domain) {
  auto it = Table().find(&domain);
  // A differing id marks an entry left by another domain at this address, which counts as none.
  return it != Table().end() && it->second.domainId == domain.Id() ? &it->second.registration : nullptr;
}

void Registrations::Forget(const Runtime::Domain& domain) { Table().erase(&domain); }

}  // namespace Kavra::Core
