#pragma once
// What the registration steps taught one domain, kept natively for the domain's life.
//
//   adaptors       native base (a managed class) → the native adaptor that hosts classes deriving from it;
//                  the first adaptor of a base stays
//   convertors     delegate types native callbacks accept from managed code; a later registration of a
//                  type replaces the earlier one (the entry then names the later step); every registration
//                  as made is kept in convertorRegistrations
//   actions, functions   delegate signatures native code invokes
//   binders        engine value structs that cross by value, each checked against its native twin
//   redirections   facade method → native handler chosen for this domain
//   libraries      hosted libraries whose hooks were installed
//
// Each entry names the step that made it. The boot code stores one per domain and forgets it before the
// domain unloads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/object_ref.h"

namespace Runtime {
class Class;
class Domain;
}  // namespace Runtime

namespace Kavra::Core {

struct RegistrationEntry {
  std::string name;
  std::string value;
  std::string step;  // full name of the registration step
};

struct AdaptorEntry {
  const Runtime::Class* base = nullptr;
  std::string adaptorName;
  std::string step;

  // `klass` is the base itself or, for a generic base, one of its constructions (GenericExample<int> of
  // GenericExample<T>).
  bool Adapts(const Runtime::Class& klass) const;
};

// The handlers a redirection entry names (its value).
enum class Redirect : uint8_t {
  AddComponent,
  GetComponent,
  GetComponents,
  GetComponentByName,
  SendMessage,
  Invoke,
  Find,
  Clone,
  HotLog
};

struct DomainRegistration {
  std::vector<AdaptorEntry> adaptors;
  std::vector<RegistrationEntry> convertors;
  std::vector<RegistrationEntry> convertorRegistrations;
  std::vector<RegistrationEntry> actions;
  std::vector<RegistrationEntry> functions;
  std::vector<RegistrationEntry> binders;
  std::vector<RegistrationEntry> redirections;
  std::vector<RegistrationEntry> libraries;
  // The steps that ran, in order (a failing one included).
  std::vector<std::string> steps;

  // The adaptor registered for the nearest registered base of `type` (itself included); null when none.
  const AdaptorEntry* AdaptorFor(const Runtime::Class& type) const;
  // Whether native callbacks accept a delegate of this object's type.
  bool AcceptsDelegate(Runtime::ObjectRef delegate) const;
  const RegistrationEntry* Convertor(std::string_view delegateType) const;
  // How many converters and delegate signatures the step registered, repeats included.
  int DelegateRegistrationsOf(std::string_view step) const;
  // The handler a facade method reaches in this domain; none when it keeps its own.
  std::optional<std::string> RedirectionOf(std::string_view method) const;
  // Whether some facade method reaches this handler in this domain (one bit test).
  bool Redirects(Redirect handler) const { return (redirectMask & (1u << static_cast<unsigned>(handler))) != 0; }
  uint32_t redirectMask = 0;

  // Builds the table from the managed registry's description ("kind\tname\tvalue\tstep" lines), resolving
  // adaptor bases and checking binders in `domain`. Entries whose base does not resolve are dropped, as a
  // refused registration is. Throws Engine::Exception (System.ArgumentException) for a binder whose struct
  // has no native twin.
  static DomainRegistration Parse(const Runtime::Domain& domain, std::string_view description);
};

class Registrations {
 public:
  static void Store(const Runtime::Domain& domain, DomainRegistration registration);
  // Null when the domain has none (yet).
  static const DomainRegistration* Of(const Runtime::Domain& domain);
  static void Forget(const Runtime::Domain& domain);
};

}  // namespace Kavra::Core
